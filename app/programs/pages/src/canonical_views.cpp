/*
 * Builds the pieces that the profile programs' pages share: status boxes, action cards, buttons,
 * switch rows, and the push and pop of pages. Each visual piece takes its colours and sizes from
 * the ProgramLook it is given and does not follow later changes, so a page builds it again for a
 * new look. Keys are optional, and the inner labels derive theirs from the outer one. The switch
 * row holds no setting of its own: it reports what the user asked for and shows the page's value
 * until it is rebuilt.
 */
#include "canonical_views.h"

#include "program_views.h"

#include <diro/boost/pages/native_controls.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/tinted_icon.h>

#include <atkmm/object.h>
#include <algorithm>
#include <gtkmm/button.h>

namespace diro::programs {
namespace {

constexpr const char* kTabletTitleFamily = "Libre Caslon Display";
constexpr double kRadius = 14;
// The least height of the filled and outlined buttons; a taller request is kept.
constexpr int kButtonHeight = 56;

// The fixed tones, made for the dark grounds of the appearance.
constexpr ui::Argb kMint = 0xFF8DE5B0;
constexpr ui::Argb kMintText = 0xFFC9F7DF;
constexpr ui::Argb kAmber = 0xFFF4B860;
constexpr ui::Argb kAmberText = 0xFFFFDDA8;

// The three colours of a status box, chosen together so that the text suits its fill.
struct Tone {
  ui::Argb fill, border, text;
};

// With a palette, the hue is its accent (positive) or primary (attention), and the text starts
// from the ink and is checked against the fill at a contrast of 4.5, as a palette's surface may be
// light or dark. Without one the fixed mint or amber is used, with its own text colour and a
// border at 0.6 opacity.
Tone toneOf(const ProgramLook& look, bool positive) {
  if (look.palette) {
    const ui::Argb hue = positive ? look.palette->accent : look.palette->primary;
    const ui::Argb fill = ui::mix(look.surface, hue, 0.14);
    return {fill, hue, ui::readableOn(look.ink, fill, 4.5, look.ink)};
  }
  const ui::Argb hue = positive ? kMint : kAmber;
  return {ui::mix(look.surface, hue, 0.16), ui::withOpacity(hue, 0.6), positive ? kMintText : kAmberText};
}

// Gives the widget its name and role for assistive technology; a widget without an accessible
// object is left as it is.
void announce(Gtk::Widget& widget, const std::string& label, Atk::Role role) {
  if (Glib::RefPtr<Atk::Object> accessible = widget.get_accessible()) {
    accessible->set_name(label);
    accessible->set_role(role);
  }
}

// The card's row: the icon (on a tinted tile on a tablet), the texts and the chevron.
std::unique_ptr<Gtk::Box> cardRow(const ProgramLook& look, const CanonicalActionCardOptions& options) {
  const bool tablet = look.tablet;
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
  auto* icon = Gtk::make_managed<ui::TintedIcon>(options.icon, tablet ? 26 : 27, look.action);
  icon->set_valign(Gtk::ALIGN_CENTER);
  if (tablet) {
    // The 26-pixel icon sits centred in a 52-pixel tile, which leaves 13 pixels on each side.
    auto* tile = Gtk::make_managed<ui::DecoratedBox>(
        ui::BoxDecoration{.color = ui::mix(look.surface, look.action, 0.16), .borderRadius = 12});
    tile->set_size_request(52, 52);
    tile->set_valign(Gtk::ALIGN_CENTER);
    icon->set_halign(Gtk::ALIGN_CENTER);
    tile->add(*icon);
    row->pack_start(*tile, Gtk::PACK_SHRINK);
  } else {
    row->pack_start(*icon, Gtk::PACK_SHRINK);
  }

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  texts->set_valign(Gtk::ALIGN_CENTER);
  const boost::NativeTextStyle titleStyle =
      tablet ? boost::NativeTextStyle{.size = 24, .colour = look.ink, .family = kTabletTitleFamily}
             : boost::NativeTextStyle{.size = 17, .weight = 700, .colour = look.ink};
  std::unique_ptr<Gtk::Label> title = programLabel(look, options.title, titleStyle);
  // A card keyed "x" has labels keyed "x-title" and "x-subtitle"; without a key, neither label
  // gets one, so no bare "-title" appears.
  if (!options.key.empty()) ui::setKey(*title, options.key + "-title");
  texts->pack_start(*Gtk::manage(title.release()), Gtk::PACK_SHRINK);
  // A tablet card is a dashboard surface, whose gradient (and frost, in glass) ends darker than
  // the palette's surface: its muted ink keeps a margin over the surface colour.
  const ui::Argb muted = tablet ? ui::readableOn(look.muted, look.surface, 5.5, look.ink) : look.muted;
  std::unique_ptr<Gtk::Label> subtitle =
      programLabel(look, options.subtitle, {.size = tablet ? 14.0 : 13.0, .colour = muted});
  if (!options.key.empty()) ui::setKey(*subtitle, options.key + "-subtitle");
  texts->pack_start(*Gtk::manage(subtitle.release()), Gtk::PACK_SHRINK);
  row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  auto* chevron = Gtk::make_managed<ui::TintedIcon>(kCanonicalChevronIcon, 18, look.muted);
  chevron->set_valign(Gtk::ALIGN_CENTER);
  row->pack_end(*chevron, Gtk::PACK_SHRINK);
  return row;
}

}  // namespace

CanonicalStatus::CanonicalStatus(const ProgramLook& look, std::string message, bool positive, const std::string& key)
    : ui::DecoratedBox(ui::BoxDecoration{}), message_(std::move(message)), positive_(positive) {
  // `message` has been moved into message_ by now, so the members are read from here on.
  const Tone tone = toneOf(look, positive_);
  setDecoration({.color = tone.fill, .borderRadius = kRadius, .borderColor = tone.border});
  std::unique_ptr<Gtk::Label> text = programLabel(look, message_, {.size = 13, .colour = tone.text});
  text->set_margin_start(14);
  text->set_margin_end(14);
  text->set_margin_top(12);
  text->set_margin_bottom(12);
  if (!key.empty()) {
    ui::setKey(*this, key);
    ui::setKey(*text, key + "-text");
  }
  add(*Gtk::manage(text.release()));
  set_hexpand(true);
  set_margin_bottom(12);
  show_all_children();
}

ui::DescribedRow canonicalStatusRow(const ProgramLook& look, std::string key, std::string message, bool positive) {
  // The tone is part of the content, so the same sentence changing from attention to positive
  // gives a different content string. It is put together before the message moves into the build
  // function.
  std::string content = (positive ? "positive:" : "attention:") + message;
  // The build function keeps `look` by reference, so the look must outlive the returned row. The
  // key and the message are its own copies.
  return {.key = key, .content = std::move(content), .build = [&look, key, message = std::move(message), positive] {
            return std::make_unique<CanonicalStatus>(look, message, positive, key);
          }};
}

// Builds the face first, a dashboard surface on a tablet or a bordered box on a phone, and wraps
// it in a button only when there is something to tap.
std::unique_ptr<Gtk::Widget> canonicalActionCard(const ProgramLook& look, CanonicalActionCardOptions options) {
  std::unique_ptr<Gtk::Box> row = cardRow(look, options);
  std::unique_ptr<Gtk::Widget> face;
  if (look.tablet) {
    auto surface = std::make_unique<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
        .borderRadius = dashboard::CornerRadii::all(24), .insets = {.left = 20, .top = 16, .right = 20, .bottom = 16}});
    surface->add(*Gtk::manage(row.release()));
    face = std::move(surface);
  } else {
    row->set_margin_start(16);
    row->set_margin_end(14);
    row->set_margin_top(14);
    row->set_margin_bottom(14);
    auto card = std::make_unique<ui::DecoratedBox>(
        ui::BoxDecoration{.color = look.surface, .borderRadius = 18, .borderColor = look.border});
    // A minimum height only: a subtitle that wraps over more lines makes the card taller.
    card->set_size_request(-1, 76);
    card->add(*Gtk::manage(row.release()));
    face = std::move(card);
  }

  std::unique_ptr<Gtk::Widget> card;
  if (options.onTap) {
    auto button = std::make_unique<Gtk::Button>();
    // A flat button: the card draws its own face.
    button->get_style_context()->add_class("diro-list-tile");
    button->set_relief(Gtk::RELIEF_NONE);
    button->add(*Gtk::manage(face.release()));
    // Only onTap is moved out of the options; the title and the key are still read below.
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, std::move(options.onTap)));
    announce(*button, options.title, Atk::ROLE_PUSH_BUTTON);
    card = std::move(button);
  } else {
    // A card without an action is announced as a panel, so that it does not pass for a button.
    announce(*face, options.title, Atk::ROLE_PANEL);
    card = std::move(face);
  }
  // The key goes on the outermost widget, which is the button when the card can be tapped and the
  // face otherwise.
  if (!options.key.empty()) ui::setKey(*card, options.key);
  card->set_hexpand(true);
  card->set_margin_bottom(10);
  card->show_all();
  return card;
}

std::unique_ptr<Gtk::Button> canonicalFilledButton(const ProgramLook& look, ProgramButtonOptions options) {
  // A floor, not a fixed height: 48 becomes 56, while 64 stays 64.
  options.height = std::max(options.height, kButtonHeight);
  return primaryButton(look, std::move(options));
}

std::unique_ptr<Gtk::Button> canonicalOutlinedButton(const ProgramLook& look, ProgramButtonOptions options) {
  // The same floor as the filled button, so the two match when placed side by side with default
  // heights below it.
  options.height = std::max(options.height, kButtonHeight);
  return secondaryButton(look, std::move(options));
}

CanonicalSwitchRow::CanonicalSwitchRow(const ProgramLook& look, CanonicalSwitchOptions options)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 14), options_(std::move(options)) {
  if (!options_.key.empty()) {
    ui::setKey(*this, options_.key + "-row");
    ui::setKey(switch_, options_.key);
  }
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 3);
  texts->set_valign(Gtk::ALIGN_CENTER);
  std::unique_ptr<Gtk::Label> title =
      programLabel(look, options_.title, {.size = options_.titleSize, .weight = 800, .colour = look.ink});
  // The row lies on the page's ground (a card on a tablet): the muted ink is darkened toward
  // the ink where it would not read there.
  const ui::Argb ground = look.tablet ? look.surface : look.background;
  std::unique_ptr<Gtk::Label> subtitle =
      programLabel(look, options_.subtitle, {.size = 13, .colour = ui::readableOn(look.muted, ground, 4.5, look.ink)});
  if (!options_.key.empty()) {
    ui::setKey(*title, options_.key + "-title");
    ui::setKey(*subtitle, options_.key + "-subtitle");
  }
  // A setting's name and description are the program's own words, none wider than a row:
  // broken between words only, the row's narrowest width is measured a word a line, where
  // between letters it is a letter a line at each layout of the row.
  title->set_line_wrap_mode(Pango::WRAP_WORD);
  subtitle->set_line_wrap_mode(Pango::WRAP_WORD);
  texts->pack_start(*Gtk::manage(title.release()), Gtk::PACK_SHRINK);
  texts->pack_start(*Gtk::manage(subtitle.release()), Gtk::PACK_SHRINK);
  pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);

  // Set before the signal is connected below, so showing the starting value does not count as a
  // flip by the user.
  switch_.set_active(options_.value);
  switch_.set_valign(Gtk::ALIGN_CENTER);
  if (Glib::RefPtr<Atk::Object> accessible = switch_.get_accessible()) accessible->set_name(options_.title);
  pack_end(switch_, Gtk::PACK_SHRINK);
  // Without a handler the switch is greyed out and nothing is connected, so changed_ stays empty
  // and flipped() never runs.
  if (!options_.onChanged) {
    switch_.set_sensitive(false);
  } else {
    // changed_ is the page's handler, wrapped by the sound controls when toggleSound is set;
    // flipped() calls it the same way in both cases.
    changed_ = options_.toggleSound ? sound::DiroOsSoundControls::toggle(switch_, options_.onChanged) : options_.onChanged;
    switch_.property_active().signal_changed().connect([this] { flipped(); });
  }
  set_margin_top(6);
  set_margin_bottom(6);
  show_all_children();
}

// Turns a flip into a request. With the value off, a tap makes `asked` true, the switch goes back
// to off, and changed_(true) runs; if the page refuses the change, the switch already shows the
// right state.
void CanonicalSwitchRow::flipped() {
  if (restoring_) return;
  const bool asked = switch_.get_active();
  // The switch shows the page's value until the page builds the row again.
  restoring_ = true;
  // set_active signals the change at once and so enters flipped() again; restoring_ makes that
  // inner call return immediately.
  switch_.set_active(options_.value);
  restoring_ = false;
  // Comes last, after the switch is restored, because the handler may lead the page to rebuild its
  // rows. A notification that leaves the value unchanged is not reported.
  if (asked != options_.value) changed_(asked);
}

// Puts the page on the navigator that holds `context`, in the dashboard's spirit route; the caller
// gets the route's result.
ui::RouteResult pushCanonical(const Gtk::Widget& context, std::unique_ptr<Gtk::Widget> page, ui::RouteSettings settings) {
  return ui::Navigator::of(context).push(dashboard::diroSpiritRoute(std::move(page), std::move(settings)));
}

// Does nothing, and drops the result, when `context` lies in no navigator or there is no page to
// go back to.
void canonicalPop(const Gtk::Widget& context, std::any result) {
  ui::Navigator* navigator = ui::Navigator::maybeOf(context);
  if (navigator != nullptr && navigator->canPop()) navigator->pop(std::move(result));
}

}  // namespace diro::programs
