/*
 * Builds the page frame and the cards, and paints them. The widgets share one pattern: the
 * constructor assembles the children, then calls restyle, which reads the ink afresh and applies
 * it; the watch member calls the same restyle later. SuiteScaffold has a second trigger, its
 * allocated width, because its app bar has a tablet and a phone form. A change of form is only
 * noticed during layout and is carried out in an idle callback, which must be cancelled before the
 * scaffold goes.
 */
#include "suite_blocks.h"

#include <diro/boost/pages/native_tablet_frame.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/theme_host.h>

#include <glibmm/main.h>

namespace diro::desktop::throne {
namespace {

// Inclusive: with a palette, a usable width of 760 gives the tablet bar and 759 the phone bar.
constexpr int kTabletWidth = 760;

ThroneInk suiteInk(const Gtk::Widget& widget) {
  return throneInkOf(widget, dashboard::diroCommunityPalette(widget));
}

std::string upperCased(const std::string& text) { return Glib::ustring(text).uppercase(); }

}  // namespace

// The icon takes 48% of the seal, cut down to whole pixels: 46 gives 22 and 38 gives 18. The black
// passed here is replaced by restyle at the end of the constructor.
IconSeal::IconSeal(std::string icon, int diameter)
    : ui::DecoratedBox({}), icon_(std::move(icon), static_cast<int>(diameter * 0.48), 0xFF000000) {
  set_size_request(diameter, diameter);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
  icon_.set_halign(Gtk::ALIGN_CENTER);
  icon_.set_valign(Gtk::ALIGN_CENTER);
  add(icon_);
  restyle();
}

void IconSeal::restyle() {
  const ThroneInk ink = suiteInk(*this);
  int diameter = 0, unused = 0;
  // The diameter is read back from the size request, so that must be set before the first restyle.
  // Half of it as the radius makes a circle, 23 for a seal of 46.
  get_size_request(diameter, unused);
  setDecoration({.color = ink.panel, .borderRadius = diameter / 2.0, .borderColor = ink.border});
  icon_.setColour(ink.action);
}

IntroCard::IntroCard(const std::string& kicker, const std::string& title, const std::string& body)
    : ui::DecoratedBox({}),
      kicker_(throneLabel(kicker, "suite-intro-kicker")),
      title_(throneLabel(title, "suite-intro-title")),
      body_(throneLabel(body, "suite-intro-body")) {
  column_.set_border_width(18);
  column_.pack_start(kicker_, Gtk::PACK_SHRINK);
  kicker_.set_margin_bottom(7);
  column_.pack_start(title_, Gtk::PACK_SHRINK);
  title_.set_margin_bottom(9);
  column_.pack_start(body_, Gtk::PACK_SHRINK);
  add(column_);
  restyle();
}

void IntroCard::restyle() {
  const ThroneInk ink = suiteInk(*this);
  setDecoration({.color = ink.panel, .borderRadius = ink.awake ? 10.0 : 24.0, .borderColor = ink.border});
  setTextLook(kicker_, {.colour = ink.action, .pixelSize = 11, .weight = 800, .letterSpacing = 1.6});
  setTextLook(title_, {.colour = ink.ink, .pixelSize = 22});
  setTextLook(body_, {.colour = ink.muted, .pixelSize = 14});
}

// The padding is applied as margins on the child, replacing whatever margins it had on its four
// sides.
WorkspaceCard::WorkspaceCard(Gtk::Widget& child, std::optional<CardTint> tint, int padding)
    : ui::DecoratedBox({}), tint_(tint) {
  child.set_margin_start(padding);
  child.set_margin_end(padding);
  child.set_margin_top(padding);
  child.set_margin_bottom(padding);
  add(child);
  restyle();
}

void WorkspaceCard::setTint(std::optional<CardTint> tint) {
  tint_ = tint;
  restyle();
}

void WorkspaceCard::restyle() {
  const ThroneInk ink = suiteInk(*this);
  // A palette wins over the tint, and a missing tint also gives the panel colour. Without a
  // palette, the kept tint of the Peaks list gives 0xFFDDF0EA when awake and 0xFFEAE1F6 otherwise.
  const ui::Argb fill = ink.fromPalette || !tint_ ? ink.panel : ink.awake ? tint_->awake : tint_->dream;
  setDecoration({.color = fill, .borderRadius = ink.awake ? 9.9 : 18.0, .borderColor = ink.border});
}

BoundaryCard::BoundaryCard(std::string icon, const std::string& text, const std::string& key)
    : ui::DecoratedBox({}), icon_(std::move(icon), 20, 0xFF000000), text_(throneLabel(text, key)) {
  row_.set_border_width(13);
  // Top alignment keeps the icon beside the first line when the text wraps.
  icon_.set_valign(Gtk::ALIGN_START);
  row_.pack_start(icon_, Gtk::PACK_SHRINK);
  row_.pack_start(text_, Gtk::PACK_EXPAND_WIDGET);
  add(row_);
  restyle();
}

void BoundaryCard::restyle() {
  const ThroneInk ink = suiteInk(*this);
  setDecoration({.color = ink.panel, .borderRadius = ink.awake ? 8.8 : 16.0, .borderColor = ink.border});
  icon_.setColour(ink.action);
  setTextLook(text_, {.colour = ink.action, .pixelSize = 12});
}

SuiteScaffold::SuiteScaffold(const std::string& key, std::string title, std::string subtitle, std::string icon,
                             std::unique_ptr<Gtk::Widget> column, bool impliesBack)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      title_(std::move(title)),
      subtitle_(std::move(subtitle)),
      icon_(std::move(icon)),
      impliesBack_(impliesBack) {
  ui::setKey(*this, key);
  // The page's column, at most 720 wide, in the middle of the list.
  auto* narrow = Gtk::make_managed<ui::MaxSizeBox>(720, std::nullopt);
  narrow->set_halign(Gtk::ALIGN_CENTER);
  // Ownership passes from the unique_ptr to the container, which deletes the column from here on.
  narrow->add(*Gtk::manage(column.release()));
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  header->pack_start(*narrow, Gtk::PACK_SHRINK);
  // The list has no rows; the whole page is its header, so it scrolls and is padded as one piece.
  // noRows_ is declared before frame_ in the class, so the list is destroyed before the model it
  // refers to.
  auto list = std::make_unique<ui::ListView>(
      noRows_, [](int) { return std::unique_ptr<Gtk::Widget>(); },
      ui::ListViewOptions{.header = std::move(header), .padding = {16, 8, 16, 32}, .dropFocusOnDrag = true});
  ui::setKey(*list, key + "-scroll");
  frame_ = boost::diroNativeTabletFrame(std::move(list));
  background_.add(*frame_);
  pack_start(barSlot_, Gtk::PACK_SHRINK);
  pack_start(background_, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  restyle();
}

// The idle callback holds a bare this, and a sigc::connection does not disconnect itself when
// destroyed.
SuiteScaffold::~SuiteScaffold() { pendingRestyle_.disconnect(); }

void SuiteScaffold::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // Must give the same answer as the test in restyle, or each layout would schedule another idle
  // call.
  const bool tablet = dashboard::diroCommunityPalette(*this) &&
                      dashboard::DiroAppBar::usableWidthOf(*this) >= kTabletWidth;
  // At most one idle call is waiting. It measures again when it runs, so several width changes in
  // between end in one rebuild, or in none if the old form fits again.
  if (tablet == tablet_ || pendingRestyle_.connected()) return;
  // The bar is built again for the other form, which may not happen during the layout.
  pendingRestyle_ = Glib::signal_idle().connect([this] {
    restyle();
    // Returning false removes the callback and frees pendingRestyle_ for the next change of form.
    // The high idle priority puts it ahead of GTK's own resizing and redrawing.
    return false;
  }, Glib::PRIORITY_HIGH_IDLE);
}

void SuiteScaffold::restyle() {
  const ThroneInk ink = suiteInk(*this);
  background_.setColor(ink.background);
  const bool tablet = ink.fromPalette && dashboard::DiroAppBar::usableWidthOf(*this) >= kTabletWidth;
  if (tablet != tablet_ || !barBuilt_) {
    // Set before buildBar, which reads it for the title's size and face and for the toolbar
    // height.
    tablet_ = tablet;
    buildBar();
  }
}

void SuiteScaffold::buildBar() {
  barBuilt_ = true;
  for (Gtk::Widget* old : barSlot_.get_children()) delete old;
  const ThroneInk ink = suiteInk(*this);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  row->pack_start(*Gtk::make_managed<IconSeal>(icon_, 38), Gtk::PACK_SHRINK);
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  titles->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Label& title = throneLabel(title_, "suite-title", 1);
  Gtk::Label& subtitle = throneLabel(upperCased(subtitle_), "suite-subtitle", 1);
  const ui::Argb headerInk = dashboard::diroCommunityHeaderInk(*this, ink.ink);
  // On a phone the title is in the theme's body face, whatever the bar's title style says.
  const ui::ThemeData& theme = ui::Theme::of(*this);
  const std::string bodyFace =
      theme.textTheme.bodyMedium.fontFamily.empty() ? theme.fontFamily : theme.textTheme.bodyMedium.fontFamily;
  setTextLook(title, {.colour = headerInk, .pixelSize = tablet_ ? 30.0 : 18.0, .weight = 700,
                      .family = tablet_ ? "Libre Caslon Display" : bodyFace});
  setTextLook(subtitle, {.colour = headerInk, .pixelSize = 9, .weight = 700, .letterSpacing = 0.6});
  titles->pack_start(title, Gtk::PACK_SHRINK);
  titles->pack_start(subtitle, Gtk::PACK_SHRINK);
  row->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);

  dashboard::DiroAppBar::Options options;
  options.title = row;
  options.automaticallyImplyLeading = impliesBack_;
  options.elevation = 0;
  options.titleSpacing = 4;
  options.leadingWidth = 84;
  if (tablet_) options.toolbarHeight = 84;
  options.backgroundColor = ink.topbar;
  if (ink.fromPalette) options.foregroundColor = headerInk;
  auto* bar = Gtk::make_managed<dashboard::DiroAppBar>(std::move(options));
  ui::setKey(*bar, "suite-app-bar");
  barSlot_.pack_start(*bar, Gtk::PACK_SHRINK);
  barSlot_.show_all();
}

// The line counts stay at their defaults; PeakDetail sets 5 and 10 on the options it gets back.
ui::TextFieldOptions fieldDecoration(std::string key) {
  ui::TextFieldOptions options;
  options.key = std::move(key);
  options.label = "Reflection";
  options.unfocusOnTapOutside = true;
  return options;
}

}  // namespace diro::desktop::throne
