/*
 * Builds a page with a choice of three flames, a notice and a prayer field, and fits it to a
 * narrow or a wide form. The column is built once and handed to the chrome, whose slot buildForm
 * wraps in a glow or in glass over a backdrop. While building, the column registers its widgets in
 * inked_, muted_ and cards_, and restyle() later walks those lists to colour them. A change of
 * size or of appearance asks for deferred work through layoutSoon_ or restyleSoon_, and both paths
 * end in restyle(), which finishes by selecting the current flame again.
 */
#include <diro/church/pages/lite_altar.h>

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/column_parts.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_tree.h>

#include <gdkmm/pixbuf.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <cmath>

namespace diro::church {

// A flame's place in this table is its index in selectFlame and segments_. The id completes the
// key of its button, as in "altar-flame-normal", and the first word of the name becomes the
// button's caption.
const std::array<AltarFlame, 3> kAltarFlames = {{
    {"normal", "Normal Flame", "assets/altar/normal.png", 0xFFFFB13B,
     "A quiet flame for prayer, reflection, and first offerings."},
    {"medium", "Medium Flame", "assets/altar/medium.png", 0xFFB44CFF,
     "A stronger flame representing steady spiritual growth."},
    {"god", "God Flame", "assets/altar/god.png", 0xFFFFD700, "The highest Altar flame presentation."},
}};

// Looks for colours in a fixed order: a dashboard presentation above the widget wins, then the
// awake appearance, then the dark set. Only the presentation fills the last field, action;
// selectFlame reads its absence as a sign to derive the name's colour from the flame. The values
// are matched to the fields by position.
AltarColours diroAltarColours(const Gtk::Widget& context) {
  if (const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(context)) {
    const dashboard::DiroDashPalette& p = presentation->palette();
    // Secondary lines keep a margin over the backdrop, which the glass lets through and its
    // grain darkens.
    return {p.panel, p.background, p.ink, ui::readableOn(p.muted, p.background, 5.5, p.ink), p.surface, p.border,
            p.action};
  }
  if (page_services::DiroAppearanceScope::isAwake(context)) {
    // Morning light: a pale teal glow with deep green ink.
    return {0xFFFFFFFF, 0xFFD3EFE8, 0xFF0E2A26, 0xFF35524D, 0xF2FFFFFF, 0x662DD2AB, std::nullopt};
  }
  // Candlelight: a warm glow in the dark with parchment ink.
  return {0xFF3B2713, 0xFF0B0806, 0xFFF7EEDC, 0xFFD8C8AD, 0xE61C140C, 0x66FFB13B, std::nullopt};
}

namespace {

// Loads the picture scaled to fit a square of the given size with its proportions kept, so a 560
// by 280 file asked for at 280 comes out as 280 by 140. Loading errors of both kinds, from the
// file and from the decoder, derive from Glib::Error and give an empty pointer, which leaves the
// image blank.
Glib::RefPtr<Gdk::Pixbuf> picture(const char* asset, int size) {
  try {
    return Gdk::Pixbuf::create_from_file((platform::AssetBundle::root() / asset).string(), size, size, true);
  } catch (const Glib::Error&) {
    return {};  // a bundle without its pictures shows the frame alone
  }
}

// For "Normal Flame" the space is at 6, so the result is "Normal". A name without a space comes
// back whole, since find then returns npos and substr takes everything.
std::string firstWord(const char* name) {
  const std::string text = name;
  return text.substr(0, text.find(' '));
}

void setInk(Gtk::Widget& widget, ui::Argb ink) { ui::setOwnLook(widget, "color: " + ui::cssColor(ink) + ";"); }

// The phone form's background: a glow from the upper middle, where the flame stands, to the
// corners.
class AltarGlow : public Gtk::EventBox {
 public:
  AltarGlow() {
    // An event box that is not app paintable renders the theme's background in its own on_draw,
    // which here runs after the glow and would cover it.
    set_app_paintable(true);
    ui::setKey(*this, "altar-glow");
  }
  void setColours(ui::Argb centre, ui::Argb edge) {
    // Restyling passes the same colours again and again, so an unchanged pair costs no redraw.
    if (centre == centre_ && edge == edge_) return;
    centre_ = centre;
    edge_ = edge;
    queue_draw();
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double width = get_allocated_width();
    const double height = get_allocated_height();
    const double x = width / 2, y = height * 0.3;
    // The distance from the glow's centre to the farthest corner, so the edge colour is reached
    // just there at any proportion. At 400 by 800 the centre is (200, 240), the larger distances
    // are 200 and 560, and the radius is about 595.
    const double radius = std::hypot(std::max(x, width - x), std::max(y, height - y));
    auto glow = Cairo::RadialGradient::create(x, y, 0, x, y, radius);
    auto stop = [&glow](double at, ui::Argb colour) {
      glow->add_color_stop_rgba(at, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0, ui::blueOf(colour) / 255.0,
                                ui::alphaOf(colour) / 255.0);
    };
    stop(0, centre_);
    stop(1, edge_);
    cr->set_source(glow);
    cr->paint();
    // The base class draws the child, so it has to come after the glow is painted.
    return Gtk::EventBox::on_draw(cr);
  }

 private:
  // The same pair as the dark set in diroAltarColours, so a draw before the first restyle already
  // shows a matching glow.
  ui::Argb centre_ = 0xFF3B2713;
  ui::Argb edge_ = 0xFF0B0806;
};

}  // namespace

DiroLiteAltar::DiroLiteAltar()
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      prayerField_(prayer_, {.key = "altar-prayer", .label = "Prayer", .hint = "Write a prayer for this moment...",
                             .minLines = 2, .maxLines = 5}),
      layoutSoon_([this] { applyLayout(); }),
      restyleSoon_([this] { restyle(); }) {
  ui::setKey(*this, "diro-lite-altar");
  // The column is built here once; the two builders only wrap the slot they are given, the first
  // for the wide form and the second for the narrow one.
  chrome_ = std::make_unique<dashboard::DiroDashResponsiveChrome>(
      false, buildColumn(), [this](Gtk::Container& slot) { return buildForm(slot, true); },
      [this](Gtk::Container& slot) { return buildForm(slot, false); });
  pack_start(*chrome_, Gtk::PACK_EXPAND_WIDGET);
  // Needs flamePanel_ and segments_, which buildColumn has set by now. The colours found here are
  // provisional, as the page has no parent yet, and a later restyle replaces them.
  selectFlame(0);
  show_all_children();
  // Colours follow the presentation and the appearance above the page, once it has them.
  watch_ = std::make_unique<dashboard::DiroDashMaterialWatch>(*this, [this] { restyleSoon_.ask(); });
}

DiroLiteAltar::~DiroLiteAltar() = default;

// Must run only once for a page: it appends to the colour lists and packs member widgets such as
// flameImage_ and prayerField_, which can have one parent only. The lists hold plain pointers, so
// a widget registered in them has to live as long as the column does.
std::unique_ptr<Gtk::Box> DiroLiteAltar::buildColumn() {
  auto column = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  column->set_border_width(16);
  // Makes a card without any decoration; being in cards_ is what gets it its colours in restyle().
  auto card = [this](const std::string& key) -> ui::DecoratedBox& {
    auto* box = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
    ui::setKey(*box, key);
    cards_.push_back(box);
    return *box;
  };
  // Makes a wrapping label and registers it for the main or the secondary ink. A label created
  // without this helper has to be added to a list by hand, or it keeps the theme's colour.
  auto line = [this](const std::string& text, const char* styleClass, bool muted) -> Gtk::Label& {
    Gtk::Label& label = ui::wrappingLabel(text, styleClass);
    (muted ? muted_ : inked_).push_back(&label);
    return label;
  };

  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* heart = Gtk::make_managed<Gtk::Image>(picture("assets/altar/heart.png", 58));
  // The fixed request keeps the heading in place even when the picture could not be loaded.
  heart->set_size_request(58, 58);
  ui::setKey(*heart, "altar-heart");
  head->pack_start(*heart, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  words->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& heading = line("Sacred Altar", "diro-headline-small", false);
  heading.set_xalign(0);
  Gtk::Label& subtitle = line("A quiet place for prayer and reflection", "diro-body-medium", true);
  subtitle.set_xalign(0);
  words->pack_start(heading, Gtk::PACK_SHRINK);
  words->pack_start(subtitle, Gtk::PACK_SHRINK);
  head->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  auto* badge = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  auto* bolt = Gtk::make_managed<Gtk::Image>();
  bolt->set_from_icon_name("weather-storm-symbolic", Gtk::ICON_SIZE_BUTTON);
  inked_.push_back(bolt);
  badge->pack_start(*bolt, Gtk::PACK_SHRINK);
  auto* diro = Gtk::make_managed<Gtk::Label>("DIRO");
  diro->get_style_context()->add_class("diro-label-medium");
  inked_.push_back(diro);
  badge->pack_start(*diro, Gtk::PACK_SHRINK);
  badge->set_valign(Gtk::ALIGN_CENTER);
  head->pack_start(*badge, Gtk::PACK_SHRINK);
  column->pack_start(*head, Gtk::PACK_SHRINK);

  flamePanel_ = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{});
  ui::setKey(*flamePanel_, "altar-flame-panel");
  flamePanel_->set_size_request(-1, 300);
  // The picture's own size may differ from flame to flame or be missing; requesting the full
  // square keeps the column from shifting when another flame is chosen.
  flameImage_.set_size_request(280, 280);
  flameImage_.set_halign(Gtk::ALIGN_CENTER);
  flameImage_.set_valign(Gtk::ALIGN_CENTER);
  ui::setKey(flameImage_, "altar-flame-image");
  flamePanel_->add(flameImage_);
  column->pack_start(*flamePanel_, Gtk::PACK_SHRINK);

  // The name is left out of inked_ and muted_ on purpose of its colour: selectFlame works that out
  // from the chosen flame.
  flameName_.get_style_context()->add_class("diro-title-large");
  flameName_.set_justify(Gtk::JUSTIFY_CENTER);
  ui::setKey(flameName_, "altar-flame-name");
  column->pack_start(flameName_, Gtk::PACK_SHRINK);
  flameDescription_.set_line_wrap(true);
  flameDescription_.set_justify(Gtk::JUSTIFY_CENTER);
  flameDescription_.get_style_context()->add_class("diro-body-medium");
  ui::setKey(flameDescription_, "altar-flame-description");
  muted_.push_back(&flameDescription_);
  column->pack_start(flameDescription_, Gtk::PACK_SHRINK);

  auto* selector = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  selector->set_homogeneous(true);
  selector->get_style_context()->add_class("linked");
  selector->get_style_context()->add_class("diro-segmented");
  for (int i = 0; i < static_cast<int>(kAltarFlames.size()); ++i) {
    const AltarFlame& flame = kAltarFlames[static_cast<std::size_t>(i)];
    auto* segment = Gtk::make_managed<Gtk::Button>();
    auto* inside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
    inside->set_halign(Gtk::ALIGN_CENTER);
    inside->pack_start(*Gtk::make_managed<ui::TintedIcon>("weather-clear-symbolic", 16, flame.color), Gtk::PACK_SHRINK);
    inside->pack_start(*Gtk::make_managed<Gtk::Label>(firstWord(flame.name)), Gtk::PACK_SHRINK);
    segment->add(*inside);
    ui::setKey(*segment, std::string("altar-flame-") + flame.id);
    // Three to a row fit a phone's width: the segments share it, however wide the theme's are.
    ui::setOwnLook(*segment, "min-width: 0; padding-left: 6px; padding-right: 6px;");
    // The index is captured by value, so a button keeps its own number after the loop has moved
    // on.
    segment->signal_clicked().connect([this, i] { selectFlame(i); });
    // Kept so that selectFlame can mark the chosen segment; these are plain buttons with no
    // selection of their own.
    segments_[static_cast<std::size_t>(i)] = segment;
    selector->pack_start(*segment, Gtk::PACK_EXPAND_WIDGET);
  }
  column->pack_start(*selector, Gtk::PACK_SHRINK);

  // The status card: a constant notice.
  ui::DecoratedBox& statusCard = card("altar-status-card");
  auto* status = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  status->set_border_width(16);
  auto* cloud = Gtk::make_managed<Gtk::Image>();
  cloud->set_from_icon_name("network-offline-symbolic", Gtk::ICON_SIZE_DND);
  cloud->set_halign(Gtk::ALIGN_START);
  inked_.push_back(cloud);
  status->pack_start(*cloud, Gtk::PACK_SHRINK);
  status->pack_start(line("Account progress protected", "diro-title-medium", false), Gtk::PACK_SHRINK);
  status->pack_start(line("Rings, sacrifices, rewards, and flame level changes stay safely read-only until your "
                          "verified account is connected. No progress is invented.",
                          "diro-body-medium", true),
                     Gtk::PACK_SHRINK);
  statusCard.add(*status);
  column->pack_start(statusCard, Gtk::PACK_SHRINK);

  ui::DecoratedBox& prayerCard = card("altar-prayer-card");
  auto* prayer = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  prayer->set_border_width(16);
  prayer->pack_start(line("Prayer at the Altar", "diro-title-medium", false), Gtk::PACK_SHRINK);
  prayer->pack_start(prayerField_, Gtk::PACK_SHRINK);
  auto* hold = Gtk::make_managed<Gtk::Button>();
  hold->get_style_context()->add_class("diro-filled");
  auto* holdInside = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  holdInside->set_halign(Gtk::ALIGN_CENTER);
  auto* heartSymbol = Gtk::make_managed<Gtk::Image>();
  heartSymbol->set_from_icon_name("emblem-favorite-symbolic", Gtk::ICON_SIZE_BUTTON);
  holdInside->pack_start(*heartSymbol, Gtk::PACK_SHRINK);
  holdInside->pack_start(*Gtk::make_managed<Gtk::Label>("HOLD IN THIS SESSION"), Gtk::PACK_SHRINK);
  hold->add(*holdInside);
  ui::setKey(*hold, "altar-hold");
  hold->signal_clicked().connect(sound::DiroOsSoundControls::press(*hold, [this] { holdPrayerLocally(); }));
  prayer->pack_start(*hold, Gtk::PACK_SHRINK);
  status_.set_line_wrap(true);
  status_.set_xalign(0);
  status_.get_style_context()->add_class("diro-body-medium");
  ui::setKey(status_, "altar-prayer-status");
  // Keeps the still empty line hidden through the show_all calls in buildForm and the constructor.
  // holdPrayerLocally shows it explicitly.
  status_.set_no_show_all(true);
  inked_.push_back(&status_);
  prayer->pack_start(status_, Gtk::PACK_SHRINK);
  prayerCard.add(*prayer);
  column->pack_start(prayerCard, Gtk::PACK_SHRINK);
  return column;
}

// Wraps the chrome's slot in the page for one form and returns the new root. It also points
// barSlot_ and glow_ at this form's widgets, so restyle() works on the form built last. The bar
// slot starts empty and is filled only by the restyle asked for at the end.
Gtk::Widget* DiroLiteAltar::buildForm(Gtk::Container& slot, bool wide) {
  // Top to bottom: the app bar (see restyle), then the column scrolling under it.
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  barSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->pack_start(*barSlot_, Gtk::PACK_SHRINK);
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  ui::setKey(*scroller, "altar-scroller");
  page->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Container* root = nullptr;
  if (wide) {
    // From the inside out, the wide form is the slot on glass, a box that limits the width and
    // centres it, the scroller, and the backdrop behind them all.
    auto* glass = Gtk::make_managed<dashboard::DiroDashSurface>(dashboard::DiroDashSurface::Options{
        .borderRadius = ui::CornerRadii::all(28), .insets = dashboard::DiroDashSurfaceInsets::all(12), .frost = true});
    ui::setKey(*glass, "altar-glass");
    glass->add(slot);
    auto* width = Gtk::make_managed<ui::MaxSizeBox>(kWideContentWidth, std::nullopt);
    width->set_halign(Gtk::ALIGN_CENTER);
    width->set_margin_top(8);
    width->set_margin_bottom(24);
    width->set_margin_start(24);
    width->set_margin_end(24);
    width->add(*glass);
    scroller->add(*width);
    root = Gtk::make_managed<dashboard::DiroDashBackdrop>();
    // The wide form has no glow, and a pointer to the narrow form's glow must not outlast that
    // form. restyle() skips the glow when this is null.
    glow_ = nullptr;
  } else {
    scroller->add(slot);
    auto* glow = Gtk::make_managed<AltarGlow>();
    glow_ = glow;
    root = glow;
  }
  root->add(*page);
  // New GTK widgets start hidden, so the whole form is shown here and not left to the code that
  // receives it.
  root->show_all();
  restyleSoon_.ask();
  return root;
}

void DiroLiteAltar::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // Read after the base class has given the page its new allocation. Work is asked for only when
  // the answer changes, so ordinary resizing within one form costs just this comparison.
  const bool wide = dashboard::diroIsTablet(*this);
  if (wide != wide_) {
    wide_ = wide;
    layoutSoon_.ask();  // not inside this layout pass
  }
}

void DiroLiteAltar::applyLayout() {
  // Switching the form can run buildForm, which replaces the bar slot, so the restyle has to
  // follow. Calling it directly also cancels the request buildForm has just made, and the colours
  // are set once, not twice.
  chrome_->setTablet(wide_);
  restyle();
}

// Applies the current colours to whatever form is in place. It can be repeated at will, since it
// sets looks from the lists and adds nothing to them. barSlot_ must already be set, so a form has
// to exist before this runs.
void DiroLiteAltar::restyle() {
  // This pass does the work of any request still waiting, which would otherwise repeat it.
  restyleSoon_.cancel();
  const AltarColours colours = diroAltarColours(*this);
  // In the wide form glow_ is null, the cast gives null as well, and the step is skipped.
  if (auto* glow = dynamic_cast<AltarGlow*>(glow_)) glow->setColours(colours.glowCentre, colours.glowEdge);
  for (Gtk::Widget* widget : inked_) setInk(*widget, colours.ink);
  for (Gtk::Widget* widget : muted_) setInk(*widget, colours.muted);
  for (ui::DecoratedBox* card : cards_) {
    card->setDecoration({.color = colours.card, .borderRadius = 22, .borderColor = colours.border});
  }
  // Under a presentation the theme colours the field for its cards; without one the field's
  // label stands on the altar's own card and takes its ink.
  if (Gtk::Widget* label = ui::findByKey(prayerField_, "altar-prayer-label", ui::Reach::all)) {
    if (dashboard::DiroDashPresentation::maybeOf(*this)) {
      ui::setOwnLook(*label, "");
    } else {
      setInk(*label, colours.ink);
    }
  }
  // The app bar is transparent over the page, its title and controls in the page's ink.
  ui::removeAndDestroyChildren(*barSlot_);
  // The earlier title was destroyed together with its bar, so both are made anew. The ink is
  // handed over in the bar's options, which is why a change of colour rebuilds the bar.
  auto* title = Gtk::make_managed<Gtk::Label>("Altar");
  ui::setKey(*title, "altar-title");
  dashboard::DiroAppBar::Options bar;
  bar.title = title;
  bar.backgroundColor = 0x00000000;
  bar.foregroundColor = colours.ink;
  bar.elevation = 0;
  auto* appBar = Gtk::make_managed<dashboard::DiroAppBar>(std::move(bar));
  barSlot_->pack_start(*appBar, Gtk::PACK_SHRINK);
  appBar->show_all();
  // The flame's name is coloured against the page behind it, so a change of colours has to run the
  // selection again, with the index unchanged.
  selectFlame(selected_);
}

// Makes one flame the current one and updates picture, texts, panel and segments together. The
// index is a place in kAltarFlames, 0 to 2; it comes from the constructor, a segment's click or
// selected_. Selecting the current flame again is allowed, and restyle() relies on it.
void DiroLiteAltar::selectFlame(int index) {
  selected_ = index;
  const AltarFlame& flame = kAltarFlames[static_cast<std::size_t>(index)];
  flameImage_.set(picture(flame.asset, 280));
  flameName_.set_text(flame.name);
  flameDescription_.set_text(flame.description);
  // Fill and border are both tints of the flame's own colour, faint inside and stronger at the
  // edge, so the panel needs no colours from the page and changes only with the flame.
  flamePanel_->setDecoration({.color = ui::withOpacity(flame.color, 0.08), .borderRadius = 24,
                              .borderColor = ui::withOpacity(flame.color, 0.4), .borderWidth = 2});
  // The palette's action colour where one is in force; else the flame's own, deepened or
  // lightened until it reads on the page.
  const AltarColours colours = diroAltarColours(*this);
  // The glow has no single colour, so a blend of its two ends stands for what lies behind the name
  // when its readability is judged.
  const ui::Argb behind = ui::mix(colours.glowCentre, colours.glowEdge, 0.6);
  const ui::Argb name = colours.action ? *colours.action : ui::readableOn(flame.color, behind, 5.0, colours.ink);
  setInk(flameName_, name);
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    if (static_cast<int>(i) == index) {
      // The false keeps the button's other state flags, such as hover or focus; true would clear
      // them along with setting this one. Unsetting the flag on the others leaves exactly one
      // segment checked.
      segments_[i]->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    } else {
      segments_[i]->unset_state_flags(Gtk::STATE_FLAG_CHECKED);
    }
  }
}

void DiroLiteAltar::holdPrayerLocally() {
  // The text is trimmed first, so a prayer of spaces alone counts as empty and gets the request to
  // write something. The outcome is only shown: this method passes the prayer to nothing else and
  // leaves the field as it is.
  status_.set_text(platform::diroTrimmedText(prayer_.text()).empty() ? kWriteFirst : kHeld);
  status_.show();
}

}  // namespace diro::church
