#include <diro/dashboard/app_bar.h>

#include <diro/dashboard/community_colors.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/image.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/stylecontext.h>

#include <algorithm>
#include <cmath>

namespace diro::dashboard {
namespace {

constexpr double kMinimumToolbar = 56;
constexpr double kRow = 48;
// The toolkit's room between the title and what stands beside it.
constexpr double kTitleSpacing = 16;
// The size of a bar's icons when its theme gives none (as a Material app bar's).
constexpr int kIconSize = 24;

// Rows of at most `perLine` children, each row aligned to the end. (GtkFlowBox asks only for
// the width of its narrowest line, so an end-aligned one breaks after every child.)
Gtk::Box* makeWrap(const std::vector<Gtk::Widget*>& children, std::size_t perLine) {
  auto* wrap = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  wrap->get_style_context()->add_class("diro-wrap");
  wrap->set_halign(Gtk::ALIGN_END);
  wrap->set_valign(Gtk::ALIGN_CENTER);
  Gtk::Box* line = nullptr;
  std::size_t inLine = 0;
  for (Gtk::Widget* child : children) {
    if (!line || inLine == std::max<std::size_t>(1, perLine)) {
      line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
      line->set_halign(Gtk::ALIGN_END);
      wrap->pack_start(*line, Gtk::PACK_SHRINK);
      inLine = 0;
    }
    line->pack_start(*child, Gtk::PACK_SHRINK);
    ++inLine;
  }
  return wrap;
}

// A text or filled button gets at least a 48 x 48 hit area; anything else is left as it is.
void enlargeTextAction(Gtk::Widget& action) {
  if (auto* button = dynamic_cast<Gtk::Button*>(&action)) {
    int width = 0, height = 0;
    button->get_size_request(width, height);
    button->set_size_request(std::max(width, 48), std::max(height, 48));
  }
}

bool isSpacer(const Gtk::Widget& widget) {
  const auto* box = dynamic_cast<const Gtk::Box*>(&widget);
  return box && const_cast<Gtk::Box*>(box)->get_children().empty();
}

Gtk::Widget& cornered(Gtk::Widget& child) {
  if (dynamic_cast<DiroCornerControl*>(&child) || isSpacer(child)) return child;
  return *Gtk::make_managed<DiroCornerControl>(child);
}

}  // namespace

DiroCornerControl::DiroCornerControl(Gtk::Widget& child) {
  set_visible_window(false);
  add(child);
  child.set_halign(Gtk::ALIGN_CENTER);
  child.set_valign(Gtk::ALIGN_CENTER);
  show_all();
}

void DiroCornerControl::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = kExtent; }
void DiroCornerControl::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = kExtent; }
void DiroCornerControl::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = kExtent;
}
void DiroCornerControl::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = kExtent;
}

void DiroCornerControl::on_size_allocate(Gtk::Allocation& allocation) {
  // Always exactly 48 x 48, centred in what the parent offers; the child is laid out in the
  // box and so scaled down to it when it asks for more.
  Gtk::Allocation box(allocation.get_x() + (allocation.get_width() - kExtent) / 2,
                      allocation.get_y() + (allocation.get_height() - kExtent) / 2, kExtent, kExtent);
  Gtk::EventBox::on_size_allocate(box);
}

Gtk::Button& diroIconButton(const char* icon, const std::string& tooltip, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->set_tooltip_text(tooltip);
  button->get_style_context()->add_class("diro-icon");
  if (auto accessible = button->get_accessible()) accessible->set_name(tooltip);
  ui::setKey(*button, key);
  return *button;
}

bool diroIsIconControl(const Gtk::Widget& widget) {
  if (dynamic_cast<const DiroCornerControl*>(&widget) || dynamic_cast<const Gtk::MenuButton*>(&widget)) return true;
  const auto* button = dynamic_cast<const Gtk::Button*>(&widget);
  if (!button) return false;
  if (const_cast<Gtk::Button*>(button)->get_style_context()->has_class("diro-icon")) return true;
  if (button->get_image() && button->get_label().empty()) return true;
  const Gtk::Widget* child = button->get_child();
  return child && dynamic_cast<const Gtk::Image*>(child);
}

DiroAppBar::DiroAppBar(Options options) : Gtk::Box(Gtk::ORIENTATION_VERTICAL), options_(std::move(options)) {
  get_style_context()->add_class("diro-app-bar");
  ui::setKey(*this, "diro-app-bar");
  std::vector<Gtk::Widget*> all = options_.leadingActions;
  all.insert(all.end(), options_.actions.begin(), options_.actions.end());
  for (Gtk::Widget* action : all) {
    if (!action) continue;
    (diroIsIconControl(*action) ? icons_ : natural_).push_back(action);
  }

  toolbar_.set_size_request(-1, static_cast<int>(toolbarHeight()));
  leadingSlot_.set_no_show_all(true);
  toolbar_.pack_start(leadingSlot_, Gtk::PACK_SHRINK);
  if (options_.title) {
    options_.title->set_hexpand(true);
    options_.title->set_halign(Gtk::ALIGN_START);
    options_.title->set_valign(Gtk::ALIGN_CENTER);
    options_.title->get_style_context()->add_class("diro-app-bar-title");
    toolbar_.pack_start(*Gtk::manage(options_.title), Gtk::PACK_EXPAND_WIDGET);
  } else {
    toolbar_.pack_start(*Gtk::make_managed<Gtk::Box>(), Gtk::PACK_EXPAND_WIDGET);
  }
  for (Gtk::Widget* icon : icons_) {
    Gtk::Widget& corner = cornered(*Gtk::manage(icon));
    // Held here too: a new width moves it between the toolbar and the rows below.
    g_object_ref(corner.gobj());
    corners_.push_back(&corner);
  }
  pack_start(toolbar_, Gtk::PACK_SHRINK);

  for (Gtk::Widget* action : natural_) {
    enlargeTextAction(*action);
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    row->set_size_request(-1, static_cast<int>(kRow));
    action->set_halign(Gtk::ALIGN_END);
    action->set_valign(Gtk::ALIGN_CENTER);
    row->pack_end(*Gtk::manage(action), Gtk::PACK_SHRINK);
    actionsColumn_.pack_start(*row, Gtk::PACK_SHRINK);
  }
  if (options_.bottom) actionsColumn_.pack_start(*Gtk::manage(options_.bottom), Gtk::PACK_SHRINK);
  pack_start(actionsColumn_, Gtk::PACK_SHRINK);
  arrange(wantedWidth());
  applyOwnLook();

  placeLeading();
  spaceToolbar();
  applyFinish();
  // The route is known for sure once the page is shown (a navigator installs a page before it
  // records its route).
  anchored_ = signal_hierarchy_changed().connect([this](Gtk::Widget*) { onAnchored(); });
  mapped_ = signal_map().connect([this] { onAnchored(); });
  show_all();
}

DiroAppBar::~DiroAppBar() {
  // Taking the bar apart moves its parts between parents; none of that is a new place.
  anchored_.disconnect();
  mapped_.disconnect();
  pendingArrange_.disconnect();
  for (Gtk::Widget* corner : corners_) g_object_unref(corner->gobj());
}

void DiroAppBar::applyOwnLook() {
  std::string bar;
  if (options_.backgroundColor) bar += "background-color: " + ui::cssColor(*options_.backgroundColor) + "; background-image: none;";
  if (options_.foregroundColor) bar += " color: " + ui::cssColor(*options_.foregroundColor) + ";";
  if (options_.elevation && *options_.elevation <= 0) bar += " box-shadow: none;";
  if (bar.empty()) return;
  ui::setOwnLook(*this, bar);
  if (options_.title) takeForeground(*options_.title);
  for (Gtk::Widget* icon : icons_) takeForeground(*icon);
  if (options_.leading) takeForeground(*options_.leading);
}

void DiroAppBar::setColours(ui::Argb background, ui::Argb foreground) {
  if (options_.backgroundColor == background && options_.foregroundColor == foreground) return;
  options_.backgroundColor = background;
  options_.foregroundColor = foreground;
  applyOwnLook();
  if (leadingImplied_ && leadingControl_) takeForeground(*leadingControl_);
}

void DiroAppBar::takeForeground(Gtk::Widget& widget) {
  // The title and the icon controls draw in the bar's foreground, over the theme's rule for
  // the bar's buttons; text actions keep their own colours.
  if (!options_.foregroundColor) return;
  ui::setOwnLook(widget, "color: " + ui::cssColor(*options_.foregroundColor) + ";");
}

double DiroAppBar::usableWidthOf(const Gtk::Widget& widget) {
  const ui::MediaQueryData media = ui::MediaQuery::of(widget);
  return std::max(0.0, media.width - media.padding.left - media.padding.right);
}

double DiroAppBar::wantedWidth() const {
  if (options_.usableWidth) return *options_.usableWidth;
  const int own = get_allocated_width();
  return own > 1 ? own : usableWidthOf(*this);
}

bool DiroAppBar::keyboardOpen() const {
  return options_.keyboardOpen.value_or(ui::MediaQuery::of(*this).keyboardOpen());
}

const std::optional<ui::ButtonFinish>& DiroAppBar::buttonFinish() const {
  return tablet_ && options_.tabletButtonFinish ? options_.tabletButtonFinish : options_.buttonFinish;
}

void DiroAppBar::arrange(double width) {
  width_ = width;
  for (Gtk::Widget* corner : corners_) {
    if (Gtk::Container* parent = corner->get_parent()) parent->remove(*corner);
  }
  if (wrap_) {
    // Its rows go with it; the corners were taken out above.
    ui::removeAndDestroy(actionsColumn_, *wrap_);
    wrap_ = nullptr;
  }
  if (!iconsBelow()) {
    for (Gtk::Widget* corner : corners_) toolbar_.pack_start(*corner, Gtk::PACK_SHRINK);
  } else {
    const auto perRow = static_cast<std::size_t>(std::max(1.0, std::floor((width_ - 16) / kRow)));
    wrap_ = makeWrap(corners_, perRow);
    wrap_->set_margin_start(8);
    wrap_->set_margin_end(8);
    actionsColumn_.pack_start(*wrap_, Gtk::PACK_SHRINK);
    actionsColumn_.reorder_child(*wrap_, 0);
    wrap_->show_all();
  }
  set_size_request(-1, static_cast<int>(preferredHeight()));
}

void DiroAppBar::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  const bool moved = !options_.usableWidth && allocation.get_width() > 1 && allocation.get_width() != width_;
  const bool tablet = diroIsTablet(*this);
  if ((!moved && tablet == tablet_) || pendingArrange_.connected()) return;
  // The tree may not change while GTK lays the bar out: right after.
  pendingArrange_ = Glib::signal_idle().connect([this] {
    if (!options_.usableWidth && get_allocated_width() > 1 && get_allocated_width() != width_) {
      arrange(get_allocated_width());
    }
    applyFinish();
    return false;
  }, Glib::PRIORITY_HIGH_IDLE);
}

void DiroAppBar::applyFinish() {
  tablet_ = diroIsTablet(*this);
  const std::optional<ui::ButtonFinish>& finish = buttonFinish();
  if (!finish) return;
  std::vector<Gtk::Widget*> buttons = icons_;
  buttons.insert(buttons.end(), natural_.begin(), natural_.end());
  if (leadingControl_) buttons.push_back(leadingControl_);
  for (Gtk::Widget* button : buttons) {
    if (auto* finished = dynamic_cast<ui::FinishedButton*>(button)) finished->setFinish(*finish);
  }
  // An implied plain button becomes a finished one.
  if (leadingImplied_ && !dynamic_cast<ui::FinishedButton*>(leadingControl_)) {
    leadingImplied_ = false;
    onAnchored();
  }
}

double DiroAppBar::toolbarHeight() const { return std::max(kMinimumToolbar, options_.toolbarHeight.value_or(kMinimumToolbar)); }

double DiroAppBar::leadingWidth() const {
  if (leadingControl_ && diroIsIconControl(*leadingControl_)) return kRow;
  if (options_.leading && diroIsIconControl(*options_.leading)) return kRow;
  return std::max(kRow, options_.leadingWidth.value_or(kRow));
}

double DiroAppBar::titleSpacing() const {
  if (options_.titleSpacing) return std::max(0.0, *options_.titleSpacing);
  return ui::Theme::of(*this).appBar.titleSpacing.value_or(kTitleSpacing);
}

void DiroAppBar::spaceToolbar() {
  // Hidden when empty: a shown box takes a pixel even with nothing in it.
  if (leadingControl_) {
    leadingSlot_.set_size_request(static_cast<int>(leadingWidth()), -1);
    for (Gtk::Widget* child : leadingSlot_.get_children()) child->show_all();
    leadingSlot_.show();
  } else {
    leadingSlot_.hide();
  }
  if (!options_.title) return;
  const int spacing = static_cast<int>(std::lround(titleSpacing()));
  options_.title->set_margin_start(spacing);
  options_.title->set_margin_end(spacing);
}

bool DiroAppBar::iconsBelow() const {
  return icons_.size() >= 2 && width_ < icons_.size() * kRow + 256;
}

double DiroAppBar::iconsHeight() const {
  if (!iconsBelow()) return 0;
  const double perRow = std::max(1.0, std::floor((width_ - 16) / kRow));
  return std::ceil(icons_.size() / perRow) * kRow;
}

double DiroAppBar::actionsHeight() const { return iconsHeight() + kRow * natural_.size(); }

double DiroAppBar::preferredHeight() const {
  return toolbarHeight() + actionsHeight() + (options_.bottom ? options_.bottomHeight : 0);
}

void DiroAppBar::placeLeading() {
  if (options_.leading) {
    leadingControl_ = options_.leading;
    leadingSlot_.pack_start(cornered(*Gtk::manage(options_.leading)), Gtk::PACK_SHRINK);
  }
}

void DiroAppBar::onAnchored() {
  // A bar made before it had a place was arranged for no width at all. Arranged again for
  // where it is put now, its first frame already shows the layout it keeps; arranged only
  // after its first allocation, that frame would show every icon in a column of its own and
  // the page below would jump on the next one.
  if (!options_.usableWidth && get_allocated_width() <= 1) {
    const double width = usableWidthOf(*this);
    if (width > 0 && width != width_) arrange(width);
  }
  // The scopes above may differ in the new place.
  const bool tablet = diroIsTablet(*this);
  if (tablet != tablet_) applyFinish();
  // The theme above may differ in the new place.
  spaceToolbar();
  sizeIcons();
  if (options_.leading || !options_.automaticallyImplyLeading) return;
  ui::Route* route = ui::Route::maybeOf(*this);
  const bool canLeave = route && route->isActive() && !route->isFirst();
  if (leadingImplied_ == canLeave) return;
  // The implied control is the bar's own; it goes later, since the pop that moved the bar may
  // have come from its own click.
  for (Gtk::Widget* child : leadingSlot_.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  leadingControl_ = nullptr;
  leadingImplied_ = canLeave;
  if (!canLeave) {
    spaceToolbar();
    return;
  }
  const bool close = route->settings().fullscreenDialog;
  const std::optional<ui::ButtonFinish>& finish = buttonFinish();
  Gtk::Button* button = finish ? Gtk::make_managed<ui::FinishedButton>(*finish) : Gtk::make_managed<Gtk::Button>();
  button->set_image_from_icon_name(close ? "window-close-symbolic" : "go-previous-symbolic", Gtk::ICON_SIZE_BUTTON);
  button->set_tooltip_text(close ? "Close" : "Back");
  button->get_style_context()->add_class("diro-icon");
  ui::setKey(*button, close ? "diro-app-bar-close" : "diro-app-bar-back");
  button->signal_clicked().connect([this] {
    if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) navigator->maybePop();
  });
  takeForeground(*button);
  leadingControl_ = button;
  leadingSlot_.pack_start(cornered(*button), Gtk::PACK_SHRINK);
  sizeIcons();
  spaceToolbar();
}

void DiroAppBar::sizeIcons() {
  // A theme icon at GTK's button size (16 px) draws its diagonal strokes in half-covered pixels:
  // on a coloured bar they look faint. The bar's icons are drawn at the size of its theme.
  const double themed = ui::Theme::of(*this).appBar.iconSize;
  const int size = themed > 0 ? static_cast<int>(std::lround(themed)) : kIconSize;
  std::vector<Gtk::Widget*> controls = icons_;
  if (leadingControl_) controls.push_back(leadingControl_);
  for (Gtk::Widget* control : controls) {
    auto* button = dynamic_cast<Gtk::Button*>(control);
    auto* image = button ? dynamic_cast<Gtk::Image*>(button->get_image()) : nullptr;
    if (!image || image->get_storage_type() != Gtk::IMAGE_ICON_NAME) continue;
    // An icon with a size of its own keeps it; one the bar sized follows a new theme.
    const int own = image->get_pixel_size();
    if ((own <= 0 || own == iconSize_) && own != size) image->set_pixel_size(size);
  }
  iconSize_ = size;
}

DiroCornerHeader::DiroCornerHeader(std::vector<Gtk::Widget*> children) : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
  ui::setKey(*this, "diro-corner-header");
  auto expanded = std::find_if(children.begin(), children.end(),
                               [](Gtk::Widget* child) { return child && child->get_hexpand(); });
  // The controls after the title stand on one row at the end.
  auto wrapOf = [](auto first, auto last) {
    std::vector<Gtk::Widget*> controls;
    for (auto it = first; it != last; ++it) {
      if (*it) controls.push_back(&cornered(*Gtk::manage(*it)));
    }
    return makeWrap(controls, controls.size());
  };
  if (expanded == children.end()) {
    pack_start(*wrapOf(children.begin(), children.end()), Gtk::PACK_SHRINK);
  } else {
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
    for (auto it = children.begin(); it != std::next(expanded); ++it) {
      if (!*it) continue;
      Gtk::Widget& child = *Gtk::manage(*it);
      const bool icon = it != expanded && diroIsIconControl(child);
      row->pack_start(icon ? cornered(child) : child, it == expanded ? Gtk::PACK_EXPAND_WIDGET : Gtk::PACK_SHRINK);
    }
    pack_start(*row, Gtk::PACK_SHRINK);
    if (std::next(expanded) != children.end()) {
      pack_start(*wrapOf(std::next(expanded), children.end()), Gtk::PACK_SHRINK);
    }
  }
  show_all();
}

}  // namespace diro::dashboard
