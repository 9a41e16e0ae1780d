/*
 * Builds the widgets that the lite desktop's pages share and styles them with CSS strings made
 * from the colours at a context widget. liteColours decides between the dash palette and two fixed
 * colour sets, liteTextLook and liteBoxLook turn those colours into CSS, and the builder functions
 * return references to widgets that the caller must pack into a container. SegmentedBar reports
 * clicks through its callback and is repainted by select, while its label visibility follows the
 * width it is allocated. LitePageShell builds its header once and leaves the body and the back
 * text to setBody and setBack.
 */
#include "lite/lite_views.h"

#include "tools/tool_elements.h"

#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>

#include <atkmm/object.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace diro::desktop::lite {
namespace {

// The stream drops trailing zeros, so 8.0 becomes "8px", where std::to_string would write
// "8.000000".
std::string px(double value) {
  std::ostringstream out;
  out << value << "px";
  return out.str();
}

}  // namespace

// The palette flag in the result tells callers which set they got, and several of them choose
// fills and outlines by it. Being awake picks the tighter corners in both sets: 8 and 10 instead
// of 14 and 22.
LiteColours liteColours(const Gtk::Widget& context) {
  const bool awake = page_services::DiroAppearanceScope::isAwake(context);
  const ui::Argb green = awake ? 0xFF8DE8B1 : 0xFF8DE8B5;
  if (auto* presentation = dashboard::DiroDashPresentation::maybeOf(context)) {
    const dashboard::DiroDashPalette& p = presentation->palette();
    // The values are matched to the fields of LiteColours by position, so a field added or moved
    // there has to be changed in both return statements. The palette's action colour is used
    // twice, as accent and as green.
    return {true,     awake,        p.background, p.surface, p.panel, p.border, p.ink, p.muted, p.action,
            p.softAccent, p.primary, p.onPrimary, p.action, awake ? 8.0 : 14.0, awake ? 10.0 : 22.0};
  }
  // Without a palette, the border and the soft accent are derived from this one accent, at 34% and
  // 18% opacity. Surface and panel have an alpha below FF, for example D9 is 217 of 255 or about
  // 85%, so what lies behind them shows through.
  const ui::Argb accent = awake ? 0xFF90E7D2 : 0xFFFFD978;
  return {false,
          awake,
          awake ? 0xFF050A09 : 0xFF05070A,
          awake ? 0xE6103A35 : 0xE6101D3A,
          awake ? 0xD90C2C28 : 0xD90C1A2C,
          ui::withOpacity(accent, 0.34),
          0xFFFFFFFF,
          0xFFBFCBD6,
          accent,
          ui::withOpacity(accent, 0.18),
          awake ? 0xFF19723D : 0xFF19724C,
          0xFFFFFFFF,
          green,
          awake ? 8.0 : 14.0,
          awake ? 10.0 : 22.0};
}

// The result ends with a semicolon, so callers can append further declarations. A letter spacing
// of zero or less writes nothing and leaves the inherited value in force.
std::string liteTextLook(double size, int weight, ui::Argb colour, double letterSpacing) {
  std::string look = "font-size: " + px(size) + "; font-weight: " + std::to_string(weight) +
                     "; color: " + ui::cssColor(colour) + ";";
  if (letterSpacing > 0) look += " letter-spacing: " + px(letterSpacing) + ";";
  return look;
}

// The image and shadow are reset because a GTK theme may draw buttons with them, which would cover
// or surround the plain fill. An absent border is written as "none" for the same reason: leaving
// it out would let the theme's own border show.
std::string liteBoxLook(ui::Argb fill, std::optional<ui::Argb> border, double radius, int padding) {
  std::string look = "background-color: " + ui::cssColor(fill) + "; background-image: none; box-shadow: none;" +
                     " border-radius: " + px(radius) + "; padding: " + px(padding) + ";";
  look += border ? " border: 1px solid " + ui::cssColor(*border) + ";" : std::string(" border: none;");
  return look;
}

// get_children returns a separate list, so deleting a child, which also takes it out of the box,
// does not disturb the loop. Pointers kept elsewhere to these children, or to managed widgets
// inside them, dangle afterwards and must be reset by the caller.
void clearBox(Gtk::Box& box) {
  for (Gtk::Widget* child : box.get_children()) delete child;
}

// Text is centred by default; callers that need it flush left set the alignment back to 0 on the
// returned label.
Gtk::Label& liteLabel(const std::string& text, const std::string& look, bool wrap) {
  Gtk::Label& label = tools::toolLabel(text, look, wrap);
  label.set_xalign(0.5);
  return label;
}

Gtk::Widget& liteIcon(const std::string& name, int size, ui::Argb colour) {
  return *Gtk::make_managed<ui::TintedIcon>(tools::iconFor(name), size, colour);
}

// An explicit fill or ink wins over the colours implied by filled, but the outline depends on
// filled alone. An empty key, icon or label is skipped, so an empty label gives a button with only
// an icon.
Gtk::Button& liteButton(const Gtk::Widget& context, const std::string& key, const std::string& icon,
                        const std::string& label, bool filled, std::function<void()> action,
                        std::optional<ui::Argb> fill, std::optional<ui::Argb> ink, LiteButtonType type) {
  const LiteColours c = liteColours(context);
  // An outlined button uses the panel colour at zero opacity, so the surface behind it stays
  // visible.
  const ui::Argb background = fill.value_or(filled ? c.primary : ui::withOpacity(c.panel, 0.0));
  const ui::Argb foreground = ink.value_or(filled ? c.onPrimary : c.ink);
  auto* button = Gtk::make_managed<Gtk::Button>();
  if (!key.empty()) ui::setKey(*button, key);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_CENTER);
  if (!icon.empty()) row->pack_start(liteIcon(icon, type.iconSize, foreground), Gtk::PACK_SHRINK);
  if (!label.empty()) {
    row->pack_start(liteLabel(label, liteTextLook(type.textSize, type.weight, foreground)), Gtk::PACK_SHRINK);
  }
  button->add(*row);
  // The text colour is appended to the box look because liteBoxLook sets none. The label and icon
  // carry the same colour themselves.
  ui::setOwnLook(*button, liteBoxLook(background, filled ? std::nullopt : std::optional<ui::Argb>(c.border),
                                      c.radius, 6) +
                              " color: " + ui::cssColor(foreground) + ";");
  // This test must come before the move: an empty function would otherwise be wrapped and fail
  // only when the button is clicked.
  if (action) {
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(context, std::move(action)));
  } else {
    button->set_sensitive(false);
  }
  return *button;
}

// The colour argument counts only without a palette, where it gives the text, a 12% fill and a 52%
// outline. With a palette, the panel, border and accent replace it.
Gtk::Widget& statusPill(const Gtk::Widget& context, const std::string& text, ui::Argb colour) {
  const LiteColours c = liteColours(context);
  auto* pill = Gtk::make_managed<Gtk::Box>();
  pill->set_valign(Gtk::ALIGN_CENTER);
  const ui::Argb fill = c.palette ? c.panel : ui::withOpacity(colour, 0.12);
  const ui::Argb outline = c.palette ? c.border : ui::withOpacity(colour, 0.52);
  // The appended padding overrides the 0 that liteBoxLook wrote, since the later of two equal CSS
  // properties wins; liteBoxLook takes just one value for all sides. A radius of 999 exceeds half
  // the pill's height, which gives fully round ends.
  ui::setOwnLook(*pill, liteBoxLook(fill, outline, c.awake ? 10 : 999, 0) + " padding: 4px 10px;");
  Gtk::Label& label = liteLabel(text, liteTextLook(11, 900, c.palette ? c.accent : colour, 1.1));
  label.set_ellipsize(Pango::ELLIPSIZE_NONE);
  pill->pack_start(label, Gtk::PACK_SHRINK);
  return *pill;
}

// As in statusPill, the colour argument is ignored when there is a palette. The key is set on the
// label and not on the box, so a lookup by key yields the widget that holds the text.
Gtk::Widget& inlineNotice(const Gtk::Widget& context, const std::string& text, ui::Argb colour) {
  const LiteColours c = liteColours(context);
  auto* box = Gtk::make_managed<Gtk::Box>();
  ui::setOwnLook(*box, liteBoxLook(c.palette ? c.panel : ui::withOpacity(colour, 0.10),
                                   c.palette ? c.border : ui::withOpacity(colour, 0.34), c.awake ? 5.5 : 10, 10));
  Gtk::Label& label = liteLabel(text, liteTextLook(14, 700, c.palette ? c.accent : colour), true);
  // The label's alignment places the text block as a whole; wrapped lines are centred within that
  // block only through the justification.
  label.set_justify(Gtk::JUSTIFY_CENTER);
  ui::setKey(label, "lite-inline-notice");
  box->pack_start(label, Gtk::PACK_EXPAND_WIDGET);
  return *box;
}

Gtk::Widget& adapterPanel(const Gtk::Widget& context, const std::string& icon, const std::string& title,
                          const std::string& body) {
  const LiteColours c = liteColours(context);
  auto* panel = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  ui::setOwnLook(*panel, liteBoxLook(c.panel, c.border, c.largeRadius, 20));
  auto* circle = Gtk::make_managed<Gtk::Box>();
  circle->set_size_request(58, 58);
  // Without this alignment the vertical panel would stretch the box to its full width and the
  // circle would become a wide bar.
  circle->set_halign(Gtk::ALIGN_CENTER);
  // The radius of 29 is half of the 58 px side, which makes the square a circle.
  ui::setOwnLook(*circle, liteBoxLook(c.softAccent, c.border, 29, 0));
  Gtk::Widget& glyph = liteIcon(icon, 28, c.accent);
  glyph.set_halign(Gtk::ALIGN_CENTER);
  glyph.set_valign(Gtk::ALIGN_CENTER);
  circle->pack_start(glyph, Gtk::PACK_EXPAND_WIDGET);
  panel->pack_start(*circle, Gtk::PACK_SHRINK);
  Gtk::Label& heading = liteLabel(title, liteTextLook(19, 600, c.ink), true);
  heading.set_justify(Gtk::JUSTIFY_CENTER);
  panel->pack_start(heading, Gtk::PACK_SHRINK);
  Gtk::Label& text = liteLabel(body, liteTextLook(15, 400, c.muted), true);
  text.set_justify(Gtk::JUSTIFY_CENTER);
  panel->pack_start(text, Gtk::PACK_SHRINK);
  return *panel;
}

// Both labels come centred from liteLabel and are set back to the left edge so that they line up
// with each other.
Gtk::Widget& sectionHeading(const Gtk::Widget& context, const std::string& title, const std::string& subtitle) {
  const LiteColours c = liteColours(context);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  Gtk::Label& heading = liteLabel(title, liteTextLook(11, 600, c.accent));
  heading.set_xalign(0);
  Gtk::Label& sub = liteLabel(subtitle, liteTextLook(10.5, 400, c.muted));
  sub.set_xalign(0);
  column->pack_start(heading, Gtk::PACK_SHRINK);
  column->pack_start(sub, Gtk::PACK_SHRINK);
  return *column;
}

std::string liteCloseKey(const std::string& title) {
  std::string key = "lite-close-";
  // The character is taken as unsigned because isspace and tolower are undefined for negative
  // values, which the bytes of non-ASCII text can have. The title "My Apps" gives
  // "lite-close-my-apps".
  for (unsigned char ch : title) key += std::isspace(ch) ? '-' : static_cast<char>(std::tolower(ch));
  return key;
}

// SegmentedBar ------------------------------------------------------------------------------

SegmentedBar::SegmentedBar(const Gtk::Widget& context, std::vector<Segment> segments, std::function<void(int)> onSelect)
    : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 3), context_(context) {
  // Equal widths are what allow on_size_allocate to work out one segment width for the whole bar
  // by division.
  set_homogeneous(true);
  set_size_request(-1, 60);
  const LiteColours c = liteColours(context);
  // The padding of 3 here and the spacing of 3 given to the base class are counted again as plain
  // numbers in on_size_allocate, so they have to change together.
  ui::setOwnLook(*this, liteBoxLook(c.panel, c.border, c.radius, 3));
  for (std::size_t i = 0; i < segments.size(); ++i) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    std::string key = "lite-segment-";
    for (unsigned char ch : segments[i].label) key += static_cast<char>(std::tolower(ch));
    ui::setKey(*button, key);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    row->set_halign(Gtk::ALIGN_CENTER);
    Gtk::Widget& icon = liteIcon(segments[i].icon, 21, c.accent);
    Gtk::Label& label = liteLabel(segments[i].label, liteTextLook(12, 800, c.ink));
    // A show_all on a parent would otherwise reveal the label even in a segment too narrow for it.
    // Its visibility is left to applyLabelVisibility.
    label.set_no_show_all(true);
    row->pack_start(icon, Gtk::PACK_SHRINK);
    row->pack_start(label, Gtk::PACK_SHRINK);
    button->add(*row);
    // The accessible name keeps the segment identifiable to assistive tools while its label is
    // hidden.
    button->get_accessible()->set_name(segments[i].label);
    // A click only reports the index and does not touch selected_; the highlight moves when select
    // is called. The callback is invoked unchecked, so it must not be empty.
    button->signal_clicked().connect([onSelect, i] { onSelect(static_cast<int>(i)); });
    pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
    // The three vectors run in parallel: entry i of each belongs to segment i, and paint relies on
    // that.
    buttons_.push_back(button);
    labels_.push_back(&label);
    icons_.push_back(&icon);
  }
}

// The selection starts at -1, so the first call with a real index paints the segments. Repeating
// the current index does nothing. An index outside the bar leaves no segment highlighted.
void SegmentedBar::select(int index) {
  if (index == selected_) return;
  selected_ = index;
  paint();
}

// The colours are read afresh on each call, and every segment is restyled, since the one losing
// the selection changes as well as the one gaining it.
void SegmentedBar::paint() {
  const LiteColours c = liteColours(context_);
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    const bool on = static_cast<int>(i) == selected_;
    std::optional<ui::Argb> outline;
    ui::Argb fill = 0x00000000;
    if (on) {
      fill = c.palette ? c.softAccent : ui::withOpacity(c.accent, 0.19);
      outline = c.palette ? c.border : ui::withOpacity(c.accent, 0.40);
    } else if (c.palette) {
      fill = c.panel;
      outline = c.border;
    }
    ui::setOwnLook(*buttons_[i], liteBoxLook(fill, outline, c.radius, 2));
    // The palette's muted labels are kept readable on the selected fill.
    const ui::Argb drawnOn = ui::mix(c.panel, fill | 0xFF000000, ui::alphaOf(fill) / 255.0);
    // The ink is chosen against the colour actually seen: drawnOn blends the fill over the panel
    // by the fill's alpha, with the fill made opaque first so that its alpha counts once. An alpha
    // of 51, for example, gives a weight of 0.2.
    const ui::Argb ink = c.palette ? ui::readableOn(c.muted, drawnOn, 4.6, c.ink)
                                   : (on ? c.accent : ui::withOpacity(0xFFFFFFFF, 0.7));
    ui::setOwnLook(*labels_[i], liteTextLook(12, 800, ink));
    // The icons are stored as plain widgets, so the cast is needed to reach setColour.
    if (auto* tinted = dynamic_cast<ui::TintedIcon*>(icons_[i])) {
      tinted->setColour(c.palette ? c.accent : (on ? c.accent : ui::withOpacity(0xFFFFFFFF, 0.7)));
    }
    buttons_[i]->get_accessible()->set_description(on ? "selected" : "");
  }
}

// The label's real visibility is read and not showLabels_, so between a resize and the delayed
// update this still reports what is on screen. An index out of range gives false.
bool SegmentedBar::showsLabel(int index) const {
  return index >= 0 && index < static_cast<int>(labels_.size()) && labels_[index]->get_visible();
}

void SegmentedBar::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const int count = static_cast<int>(buttons_.size());
  if (count == 0) return;
  // The 6 is the padding on both sides and the 3s are the gaps. With three segments, a width of
  // 216 gives (216 - 6 - 6) / 3 = 68 and labels show; 215 rounds down to 67 and they hide. The
  // return above keeps an empty bar from dividing by zero.
  const int segment = (allocation.get_width() - 6 - 3 * (count - 1)) / count;
  showLabels_ = segment >= 68;
  for (Gtk::Label* label : labels_) {
    // An update is requested only if a label differs from the wanted state, so the layout pass
    // caused by the update itself does not request another one.
    if (label->get_visible() != showLabels_) labelsSoon_.ask();
  }
}

void SegmentedBar::applyLabelVisibility() {
  for (Gtk::Label* label : labels_) label->set_visible(showLabels_);
}

// LitePageShell ----------------------------------------------------------------------------

LitePageShell::LitePageShell(const Gtk::Widget& context, Titles titles, std::function<void()> onBack)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  const LiteColours c = liteColours(context);
  // The column is held by a unique_ptr because the module frame takes ownership of it at the end;
  // the raw pointer is for filling it until then.
  auto owned = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  Gtk::Box* column = owned.get();
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  header->set_size_request(-1, 76);
  back_ = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*back_, liteCloseKey(titles.title));
  back_->set_size_request(104, 52);
  back_->set_valign(Gtk::ALIGN_CENTER);
  auto* backRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  backRow->set_halign(Gtk::ALIGN_CENTER);
  backRow->pack_start(liteIcon("arrow_back", 18, c.ink), Gtk::PACK_SHRINK);
  // The label stays empty until setBack is called, so before that the button shows only its arrow.
  backLabel_ = &liteLabel("", liteTextLook(12, 700, c.ink));
  backRow->pack_start(*backLabel_, Gtk::PACK_SHRINK);
  back_->add(*backRow);
  ui::setOwnLook(*back_, liteBoxLook(0x00000000, c.border, c.radius, 4));
  back_->signal_clicked().connect(sound::DiroOsSoundControls::press(context, std::move(onBack)));
  header->pack_start(*back_, Gtk::PACK_SHRINK);

  auto* circle = Gtk::make_managed<Gtk::Box>();
  circle->set_size_request(46, 46);
  circle->set_valign(Gtk::ALIGN_CENTER);
  ui::setOwnLook(*circle, liteBoxLook(c.panel, c.border, 23, 0));
  Gtk::Widget& glyph = liteIcon(titles.icon, 24, c.accent);
  glyph.set_halign(Gtk::ALIGN_CENTER);
  circle->pack_start(glyph, Gtk::PACK_EXPAND_WIDGET);
  header->pack_start(*circle, Gtk::PACK_SHRINK);

  auto* names = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  names->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& eyebrow = liteLabel(titles.eyebrow, liteTextLook(11, 700, c.muted));
  eyebrow.set_xalign(0);
  Gtk::Label& title = liteLabel(titles.title, liteTextLook(21, 800, c.ink));
  title.set_xalign(0);
  names->pack_start(eyebrow, Gtk::PACK_SHRINK);
  names->pack_start(title, Gtk::PACK_SHRINK);
  header->pack_start(*names, Gtk::PACK_EXPAND_WIDGET);
  // Packed from the end, the pill stays at the right edge while the names take up the free width
  // between it and the circle.
  header->pack_end(statusPill(context, "DIRO", c.palette ? c.accent : c.green), Gtk::PACK_SHRINK);
  column->pack_start(*header, Gtk::PACK_SHRINK);

  content_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  column->pack_start(*content_, Gtk::PACK_EXPAND_WIDGET);

  dashboard::DiroDashModuleFrame::Options frame;
  frame.maxWidth = 1240;
  frame.insets = {24, 20, 24, 24};
  frame.halign = Gtk::ALIGN_CENTER;
  frame.valign = Gtk::ALIGN_FILL;
  auto* framed = Gtk::make_managed<dashboard::DiroDashModuleFrame>(std::move(owned), frame);
  pack_start(*framed, Gtk::PACK_EXPAND_WIDGET);
}

// Nothing is cleared first, so a second call would place another body below the first and share
// the height with it.
void LitePageShell::setBody(Gtk::Widget& body) { content_->pack_start(body, Gtk::PACK_EXPAND_WIDGET); }

void LitePageShell::setBack(const std::string& label, const std::string& tooltip) {
  backLabel_->set_text(label);
  back_->set_tooltip_text(tooltip);
}

}  // namespace diro::desktop::lite
