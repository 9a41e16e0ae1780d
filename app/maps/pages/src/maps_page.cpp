/*
 * Shows a map with a header, a search field and a details panel laid over it, lets the user pick a
 * start and a destination, and keeps places and directions in a store. Handlers change members
 * such as start_, destination_, route_, fix_ and status_ and then call refresh(), which hands them
 * to the map and rebuilds the panel where its content differs. Size and look take a second path,
 * from an allocation or a presentation change through updateLayout() to refreshTheme(). Waiting
 * work runs as coroutines spawned on lifetime_, and store writes pass through writeWhileBusy(),
 * whose busy_ flag disables the buttons that would start another.
 */
#include <diro/maps/pages/maps_page.h>

#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/ui/own_look.h>
#include <diro/maps/pages/map_pin.h>
#include <diro/maps/pages/maps_visual_system.h>
#include <diro/maps/pages/missionaries_map.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/sound/os_sound_engine.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/button_finish.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>
#include <diro/ui/wrap.h>

#include <gtkmm/image.h>
#include <pangomm/attrlist.h>

#include <charconv>
#include <chrono>
#include <cmath>

namespace diro::maps {

namespace {

// Given to the map both at construction and in each refresh(), so the two sets of parameters
// agree.
constexpr double kControlsTop = 154;
// The name under which markBusySensitive() leaves its mark on a widget and applyBusy() looks for
// it.
constexpr const char* kBusyTag = "diro-maps-busy-sensitive";

// The shortest decimal form that reads back to the same number; whole numbers end in ".0".
std::string shortestDecimal(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, error == std::errc() ? end : buffer);
  // 12 is written "12" and becomes "12.0", while 1e+22 is already marked by its "e" and stays as
  // it is. Infinity and NaN are written without a digit, so they get no suffix either.
  if (text.find_first_of(".eE") == std::string::npos && text.find_first_of("0123456789") != std::string::npos) {
    text += ".0";
  }
  return text;
}

std::string coordinateText(const DiroMapCoordinate& coordinate) {
  return shortestDecimal(coordinate.latitude) + ", " + shortestDecimal(coordinate.longitude);
}

// Part of the widget and row keys, so the text has to stay the same for the same coordinate. Two
// places at one coordinate would share a key; save() prevents that by replacing the earlier one.
std::string coordinateKey(const DiroMapCoordinate& coordinate) {
  return shortestDecimal(coordinate.latitude) + "," + shortestDecimal(coordinate.longitude);
}

// Metres become miles with one decimal and seconds become minutes: 5000 m in 600 s reads "3.1 mi •
// 10 min".
std::string routeSummary(const DiroVuduvavionRoute& route) {
  char miles[32];
  std::snprintf(miles, sizeof miles, "%.1f", route.distanceMeters / 1609.344);
  return std::string(miles) + " mi \u2022 " + std::to_string(std::lround(route.durationSeconds / 60)) + " min";
}

// Without a style class the label keeps the plain look, and with an empty key it gets none. The
// label is managed, so the container it is packed into owns it; the reference must not be kept
// past that container's life.
Gtk::Label& textLabel(const std::string& text, const char* styleClass = nullptr, const std::string& key = {}) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  if (styleClass) label->get_style_context()->add_class(styleClass);
  if (!key.empty()) ui::setKey(*label, key);
  return *label;
}

Gtk::Image& icon(const char* name) {
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  // The class lets the style sheet colour the icon, so icons made here need no recolouring in
  // refreshTheme().
  image->get_style_context()->add_class("diro-icon-color");
  return *image;
}

Gtk::Button& textButton(const std::string& text, const char* iconName, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>(text);
  button->set_image_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  // GTK may hide the images of buttons that also have a text, depending on a desktop setting; this
  // shows the icon regardless.
  button->set_always_show_image(true);
  button->get_style_context()->add_class("diro-text");
  button->set_halign(Gtk::ALIGN_START);
  ui::setKey(*button, key);
  return *button;
}

// The finish is chosen from the appearance at the moment of the call and does not follow later
// changes. A button that outlives such a change needs setFinish() again, as refreshTheme() does
// for the search button.
ui::ButtonFinish actionFinish(const Gtk::Widget& context) {
  return _mapsActionStyle(context, page_services::DiroAppearanceScope::isAwake(context)
                                       ? dashboard::diroAwakeActionFinish()
                                       : dashboard::diroItalianActionFinish());
}

// The close button of the details: the Italian ground under the awake wash, edge and shape
// while awake.
ui::ButtonFinish closeFinish(const Gtk::Widget& context) {
  if (!page_services::DiroAppearanceScope::isAwake(context)) {
    return _mapsActionStyle(context, dashboard::diroItalianActionFinish());
  }
  ui::ButtonFinish finish = dashboard::diroAwakeActionFinish();
  finish.background = dashboard::diroItalianActionFinish().background;
  return _mapsActionStyle(context, finish);
}

// The result is a ui::FinishedButton behind a Gtk::Button reference. Callers rely on that when
// they cast it back to change the finish, so the concrete type must not change here alone.
Gtk::Button& finishedIconButton(const Gtk::Widget& context, ui::ButtonFinish finish, const char* iconName,
                                const char* tooltip, const std::string& key) {
  auto* button = Gtk::make_managed<ui::FinishedButton>(std::move(finish));
  button->set_image_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  button->set_tooltip_text(tooltip);
  ui::setKey(*button, key);
  return *button;
}

// A round button of the header and the GPS button: the palette's surface (black at 54 %
// without a presentation) under the action colour.
ui::ButtonFinish overlayFinish(const Gtk::Widget& context) {
  const dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(context);
  ui::ButtonFinish finish;
  // Colours are ARGB with the alpha in the top byte: 0x8A is 138 of 255, which gives the 54 %.
  finish.background = ui::StateValue<ui::Argb>::all(presentation ? presentation->palette().surface : 0x8A000000);
  finish.shape = ui::ShapeBorder{.radius = 24, .form = ui::CornerForm::stadium};
  return finish;
}

// The label is used as the tooltip, as the button itself shows just the icon. The action is taken
// by value and moved into the click handler, so it lives as long as the connection.
Gtk::Button& MapOverlayButton(const Gtk::Widget& context, const char* label, const char* iconName,
                              const std::string& key, std::function<void()> action) {
  Gtk::Button& button = finishedIconButton(context, overlayFinish(context), iconName, label, key);
  button.set_size_request(44, 44);
  button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, std::move(action)));
  return button;
}

// Marks a widget that must follow the busy flag although refreshPanel() does not rebuild it, such
// as the buttons in the rows of a sheet. The stored pointer is a mere sign that differs from null
// and must not be dereferenced. The state is also set at once, so a row built during a write
// starts out disabled.
void markBusySensitive(Gtk::Widget& widget, bool busy) {
  widget.set_data(kBusyTag, reinterpret_cast<void*>(1));
  widget.set_sensitive(!busy);
}

// Walks the whole tree below root but changes marked widgets alone. Unmarked ones keep the state
// they were given, for example the directions button of the panel, which stays disabled whether
// the page is busy or not.
void applyBusy(Gtk::Widget& root, bool busy) {
  if (root.get_data(kBusyTag)) root.set_sensitive(!busy);
  if (auto* container = dynamic_cast<Gtk::Container*>(&root)) {
    for (Gtk::Widget* child : container->get_children()) applyBusy(*child, busy);
  }
}

void inkTitle(Gtk::Label& label, ui::Argb ink, bool tablet) {
  Pango::AttrList attributes;
  // Pango takes 16 bits for each colour channel, and the factor 257 spreads 8 bits over that range
  // exactly: 0 stays 0 and 255 becomes 65535.
  auto colour = Pango::Attribute::create_attr_foreground(ui::redOf(ink) * 257, ui::greenOf(ink) * 257, ui::blueOf(ink) * 257);
  attributes.insert(colour);
  // Absolute sizes are given in Pango units, so 21 on a phone becomes 21 × 1024 = 21504. The
  // letter spacing below uses the same unit: -0.21 × 1024 is cut to -215.
  auto size = Pango::Attribute::create_attr_size_absolute((tablet ? 28 : 21) * PANGO_SCALE);
  attributes.insert(size);
  auto weight = Pango::Attribute::create_attr_weight(Pango::Weight(600));
  attributes.insert(weight);
  auto spacing = Pango::Attribute::create_attr_letter_spacing(static_cast<int>(-0.21 * PANGO_SCALE));
  attributes.insert(spacing);
  if (tablet) {
    auto family = Pango::Attribute::create_attr_family(DiroMapsVisualSystem::kFont);
    attributes.insert(family);
  }
  // This replaces the label's former attribute list as a whole, so each call has to bring the
  // complete set, not just the part that changed.
  label.set_attributes(attributes);
}

}  // namespace

// Builds the widgets in stacking order, since a later overlay lies above an earlier one: map,
// marker, search controls, panel button, details, GPS button. Both services are kept by reference
// and must outlive the page.
DiroMapsPage::DiroMapsPage(DiroLocationService& locationService, DiroMapsStore& store, std::function<void()> onBack,
                           std::function<void()> onHome, DiroMapTileLoader* tiles)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      locationService_(locationService),
      store_(store),
      onBack_(std::move(onBack)),
      onHome_(std::move(onHome)),
      placeRows_([](const DiroMapPlace& place) { return "maps-place-" + coordinateKey(place.coordinate); }),
      directionRows_([](const DiroSavedDirections& entry) { return "maps-directions-" + entry.id; }) {
  ui::setKey(*this, "orvonix-maps");
  ui::setKey(themed_, "orvonix-maps-theme");
  get_style_context()->add_class("diro-scaffold");
  pack_start(themed_, Gtk::PACK_EXPAND_WIDGET);
  themed_.add(layers_);

  MissionariesMap::Parameters parameters;
  parameters.latitude = centre_.latitude;
  parameters.longitude = centre_.longitude;
  parameters.controlsTop = kControlsTop;
  map_ = Gtk::make_managed<MissionariesMap>(parameters, tiles);
  ui::setKey(*map_, "orvonix-maps-viewport");
  layers_.add(*map_);

  marker_ = Gtk::make_managed<DiroMapPin>(DiroMapPin::Kind::destination, "orvonix-maps-marker", "Selected destination");
  marker_->set_halign(Gtk::ALIGN_START);
  marker_->set_valign(Gtk::ALIGN_START);
  marker_->set_margin_start(52);
  marker_->set_margin_top(156);
  // The pin is an overlay on top of the map and would otherwise catch drags and taps meant for the
  // map beneath it.
  ui::letPointersThrough(*marker_);
  // Keeps the show_all() at the end of the constructor from showing the pin before there is a
  // destination. The panel button and the details are held back the same way, and refresh()
  // decides about all three.
  marker_->set_no_show_all(true);
  layers_.add_overlay(*marker_);

  // buildControls() has to run before the first refresh() or refreshTheme(), as it sets header_,
  // title_, search_ and searchButton_. The wrapper is released and then managed, which leaves it
  // to the overlay to delete it; controls_ is just a pointer to it.
  controls_ = _mapsTabletControls(*this, buildControls()).release();
  Gtk::manage(controls_);
  controls_->set_valign(Gtk::ALIGN_START);
  layers_.add_overlay(*controls_);


  openPanel_ = &filledButton("Map details", "mark-location-symbolic", "orvonix-maps-open-panel");
  openPanel_->signal_clicked().connect(sound::DiroOsSoundControls::press(*openPanel_, [this] {
    detailsShown_ = true;
    refresh();
  }));
  openPanel_->set_valign(Gtk::ALIGN_END);
  openPanel_->set_halign(Gtk::ALIGN_CENTER);
  openPanel_->set_margin_bottom(12);
  openPanel_->set_no_show_all(true);
  layers_.add_overlay(*openPanel_);

  // buildPanel() sets panel_ and panelScroll_ but leaves the panel empty; the refresh() at the end
  // of the constructor fills it for the first time.
  details_ = _mapsTabletDetails(*this, buildPanel()).release();
  Gtk::manage(details_);
  details_->set_valign(Gtk::ALIGN_END);
  details_->set_margin_start(12);
  details_->set_margin_end(12);
  details_->set_margin_bottom(12);
  details_->set_no_show_all(true);
  layers_.add_overlay(*details_);
  // Over the panel, so that it stays within reach whatever the panel holds.
  locate_ = &MapOverlayButton(*this, "Use my GPS location", "find-location-symbolic", "orvonix-maps-locate",
                              [this] { lifetime_.spawn(locate(), "Reading the location"); });
  locate_->set_halign(Gtk::ALIGN_END);
  locate_->set_valign(Gtk::ALIGN_END);
  // The bottom margin is missing here on purpose of order: placeLocateButton() sets it with the
  // first refresh(), once it is known whether the details are shown.
  locate_->set_margin_end(12);
  layers_.add_overlay(*locate_);
  show_all();

  lifetime_.spawn(load(), "Loading saved places");
  // The watch answers at once when listened to: it starts once the page is on screen, so the
  // first answer already finds the sound scope above it.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // The look follows the presentation above, which may change while the page is shown.
    dashboard::DiroDashPresentation* presentation = dashboard::DiroDashPresentation::maybeOf(*this);
    // If the page is anchored again, perhaps under another presentation, the new subscription
    // replaces the former one. Where there is no presentation, an empty subscription takes its
    // place.
    presentationChanges_ = presentation ? presentation->listen([this] { updateLayout(); }) : platform::Subscription();
    // The presentation is looked up at each anchoring, but one location watch serves the page for
    // its whole life.
    if (watch_) return;
    watch_.emplace(locationService_.watch());
    // No recenter is asked for here, so a result of the watch moves the map's centre just for the
    // first fix; see applyLocationResult().
    watch_->listen([this](const DiroLocationResult& result) { applyLocationResult(result); });
  });
  // Brings the widgets in line with the initial state, sets the visibility that show_all() left
  // open and builds the panel, so status and links are there before the store has answered.
  refresh();
}

// What could still call into the page is stopped here: the location watch, the spawned coroutines
// and the idle callback. The watch and idle callbacks hold a plain this pointer, and GLib would
// run the idle one even after the page was gone if it stayed connected.
DiroMapsPage::~DiroMapsPage() {
  if (watch_) watch_->cancel();
  lifetime_.end();
  pendingLayout_.disconnect();
}

// The value from the last updateLayout(), which runs when idle, so just after a resize it can
// still be the former one.
bool DiroMapsPage::tabletLayout() const { return tablet_; }

Gtk::Button& DiroMapsPage::filledButton(const std::string& text, const char* iconName, const std::string& key) {
  auto* button = Gtk::make_managed<Gtk::Button>(text);
  button->set_image_from_icon_name(iconName, Gtk::ICON_SIZE_BUTTON);
  button->set_always_show_image(true);
  button->get_style_context()->add_class("diro-filled");
  ui::setKey(*button, key);
  return *button;
}

// Builds the header and the search row, each inside a DecoratedBox that has no colour yet.
// refreshTheme() finds these boxes again through the parents of header_ and searchButton_, so a
// container put in between here must be matched there, or its casts hit the wrong widget.
std::unique_ptr<Gtk::Widget> DiroMapsPage::buildControls() {
  auto block = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  block->set_margin_start(12);
  block->set_margin_end(12);
  block->set_margin_top(8);

  header_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  header_->pack_start(MapOverlayButton(*this, "Back", "go-previous-symbolic", "orvonix-maps-back", [this] {
    // The callbacks may be empty, and calling an empty std::function throws.
    if (onBack_) onBack_();
  }), Gtk::PACK_SHRINK);
  title_ = &textLabel("Orvonix Maps", nullptr, "orvonix-maps-title");
  title_->set_line_wrap(false);
  // One line with an ellipsis, so that a narrow window shortens the title instead of pushing the
  // Home button out or making the header higher.
  title_->set_ellipsize(Pango::ELLIPSIZE_END);
  header_->pack_start(*title_, Gtk::PACK_EXPAND_WIDGET);
  header_->pack_start(MapOverlayButton(*this, "Home", "go-home-symbolic", "orvonix-maps-home", [this] {
    if (onHome_) onHome_();
  }), Gtk::PACK_SHRINK);
  // On the palette's surface under a presentation, on the map itself without one.
  auto* headerGround = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.borderRadius = 18});
  ui::setKey(*headerGround, "orvonix-maps-header");
  headerGround->add(*header_);
  block->pack_start(*headerGround, Gtk::PACK_SHRINK);

  auto* searchRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  searchRow->pack_start(icon("system-search-symbolic"), Gtk::PACK_SHRINK);
  search_ = Gtk::make_managed<ui::TextField>(ui::TextFieldOptions{
      .key = "orvonix-maps-search",
      .label = "Search an address or destination",
      .hint = "Search an address or destination",
      .textInputAction = ui::TextInputAction::search,
      .onChanged = [this](const std::string&) { searchChanged(); },
      .onSubmitted = [this](const std::string&) { find(); },
      .unfocusOnTapOutside = true});
  searchRow->pack_start(*search_, Gtk::PACK_EXPAND_WIDGET);
  // The finish given here holds for the first moment; refreshTheme() replaces it when the theme is
  // worked out.
  searchButton_ = &finishedIconButton(*this, actionFinish(*this), "go-next-symbolic", "Search", "orvonix-maps-search-go");
  searchButton_->signal_clicked().connect(sound::DiroOsSoundControls::press(*searchButton_, [this] { find(); }));
  searchButton_->set_valign(Gtk::ALIGN_CENTER);
  searchRow->pack_start(*searchButton_, Gtk::PACK_SHRINK);
  auto* searchBox = Gtk::make_managed<ui::DecoratedBox>(ui::BoxDecoration{.borderRadius = 18});
  ui::setKey(*searchBox, "orvonix-maps-search-box");
  // Button, row, box: refreshTheme() climbs exactly these two steps from searchButton_ to recolour
  // the box.
  searchBox->add(*searchRow);
  block->pack_start(*searchBox, Gtk::PACK_SHRINK);
  block->show_all();
  return block;
}

// Builds the empty frame of the details: a card, a scroller and the box that refreshPanel() fills.
// The card must stay the outermost widget and a DecoratedBox, as refreshTheme() casts the child of
// details_ to that type.
std::unique_ptr<Gtk::Widget> DiroMapsPage::buildPanel() {
  auto card = std::make_unique<ui::DecoratedBox>(ui::BoxDecoration{});
  ui::setKey(*card, "orvonix-maps-panel");
  panelScroll_ = Gtk::make_managed<Gtk::ScrolledWindow>();
  panelScroll_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  // The panel is as high as its contents while they are short. From the limit set in
  // updateLayout() on it stops growing and scrolls.
  panelScroll_->set_propagate_natural_height(true);
  panel_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  panel_->set_border_width(14);
  panelScroll_->add(*panel_);
  card->add(*panelScroll_);
  card->show_all();
  return card;
}

// Margins and size limits are not changed inside the allocation, since that would ask GTK for a
// new layout in the middle of the present one. The work is put off to an idle callback, and a
// burst of allocations ends in a single pass.
void DiroMapsPage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // With the same height and a pass already waiting there is nothing to add: that pass reads the
  // width itself when it runs. Without one waiting, a pass is scheduled even at the same height,
  // because a new width can change the height of the attribution bar.
  if (allocation.get_height() == height_ && pendingLayout_.connected()) return;
  height_ = allocation.get_height();
  pendingLayout_.disconnect();
  pendingLayout_ = Glib::signal_idle().connect([this] {
    updateLayout();
    // Returning false removes the idle source, so the pass runs once.
    return false;
  });
}

// Depends on detailsShown_ and on footInset_, so refresh() and updateLayout() both call it. With
// an inset of 20 the margin is 184 while the details are shown and 96 while they are hidden.
void DiroMapsPage::placeLocateButton() { locate_->set_margin_bottom((detailsShown_ ? 164 : 76) + footInset_); }

void DiroMapsPage::updateLayout() {
  const bool tablet = dashboard::diroIsTablet(*this);
  // The two wrappers are told just when the layout really switches between phone and tablet.
  // tablet_ has to be set before refreshTheme() below, which reads it.
  if (tablet != tablet_) {
    tablet_ = tablet;
    controls_->setTablet(tablet);
    details_->setTablet(tablet);
  }
  // At a height of 800 the limit is 336 - 28 = 308. In a very low window the sum falls below 1,
  // for example 27 - 28 = -1 at a height of 65, and GTK reads -1 as no limit at all; the lower
  // bound of 1 prevents that.
  panelScroll_->set_max_content_height(std::max(1, static_cast<int>(0.42 * height_) - 28));
  // What stands at the foot of the map stands above its attribution bar, which stays readable
  // and within reach.
  const int footInset = map_->attributionHeight(map_->get_allocated_width());
  // The margins are written just when the inset changed, so a pass that finds nothing new does not
  // set off another round of layout.
  if (footInset != footInset_) {
    footInset_ = footInset;
    openPanel_->set_margin_bottom(12 + footInset_);
    details_->set_margin_bottom(12 + footInset_);
    placeLocateButton();
  }
  // Comes last, as the look depends on tablet_. It also covers the call from the presentation's
  // listener, where the size may be unchanged and the colours are what differs.
  refreshTheme();
}

// Runs after a theme change and again after each rebuild of the panel, since the rebuilt links are
// new widgets without the colour. A link that is not found is skipped.
void DiroMapsPage::inkLinks() {
  // Under a palette the two links of the details are deepened as far as they must be to read
  // where the details stand: on the phone's panel, and on a tablet flat and clear over the map's
  // glass, where the action colour did not. Through that glass the map's light tiles lift the
  // ground far above the surface's own colour, so on a tablet they go further.
  const DiroMapsVisualSystem visual = DiroMapsVisualSystem::of(*this);
  // Without a palette the links keep the colour the style sheet gives them.
  if (!visual.palette()) return;
  const ui::Argb ink = ui::readableOn(visual.action(), visual.surface(), tablet_ ? 10.5 : 8.5, visual.ink());
  for (const char* key : {"maps-saved-directions", "maps-saved-list"}) {
    if (Gtk::Widget* link = ui::findByKey(*this, key, ui::Reach::all)) ui::setOwnLook(*link, "color: " + ui::cssColor(ink) + ";");
  }
}

// Applies colours and shapes to the parts that the theme alone does not reach, and returns early
// when nothing relevant changed, so it may be called after each layout pass.
void DiroMapsPage::refreshTheme() {
  const DiroMapsVisualSystem visual = DiroMapsVisualSystem::of(*this);
  // The key names what the look depends on: four colours, phone or tablet, awake or not. Any
  // further input used below has to be added here, or a change of it alone would end at the
  // comparison and never show.
  const std::string key = std::to_string(visual.background()) + "/" + std::to_string(visual.surface()) + "/" +
                          std::to_string(visual.ink()) + "/" + std::to_string(visual.action()) + "/" +
                          (tablet_ ? "t" : "p") +
                          (page_services::DiroAppearanceScope::isAwake(*this) ? "a" : "d");
  if (key == themedFor_) return;
  themedFor_ = key;
  // The base theme is read from the page, which stands outside themed_. The page's own theme is
  // thus derived from what lies above it and not from its former self.
  themed_.setTheme(std::make_shared<const ui::ThemeData>(visual.theme(ui::Theme::of(*this))));
  inkLinks();
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  // Without a palette the title stands directly on the map, so it is white there.
  inkTitle(*title_, visual.palette() ? visual.ink() : ui::kWhite, tablet_);
  // The header also holds the title label; the cast lets it through as null, and just the two
  // round buttons get the new finish.
  for (Gtk::Widget* child : header_->get_children()) {
    if (auto* round = dynamic_cast<ui::FinishedButton*>(child)) round->setFinish(overlayFinish(*this));
  }
  static_cast<ui::FinishedButton*>(locate_)->setFinish(overlayFinish(*this));
  auto* headerGround = static_cast<ui::DecoratedBox*>(header_->get_parent());
  // An empty colour leaves the ground undrawn, so the map shows behind the header when there is no
  // palette.
  headerGround->setDecoration(ui::BoxDecoration{
      .color = visual.palette() ? std::optional(visual.surface()) : std::nullopt, .borderRadius = 18});
  static_cast<ui::FinishedButton*>(searchButton_)->setFinish(actionFinish(*this));
  auto* searchBox = static_cast<ui::DecoratedBox*>(searchButton_->get_parent()->get_parent());
  searchBox->setDecoration(ui::BoxDecoration{.color = visual.panel(), .borderRadius = awake ? 9.9 : 18});
  // On a phone the panel is the page's surface, nearly opaque; on a tablet the card shows.
  auto& card = static_cast<ui::DecoratedBox&>(details_->child());
  // Keeps the red, green and blue of the surface and sets the alpha to 244 of 255, about 96 %:
  // 0xFF102030 becomes 0xF4102030.
  card.setDecoration(ui::BoxDecoration{.color = (visual.surface() & 0x00FFFFFFu) | (244u << 24),
                                       .borderRadius = awake ? 10.0 : 22.0});
  card.setDecorationHidden(tablet_);
  // What of the panel the style sheet does not reach is recoloured in place.
  if (closeButton_) closeButton_->setFinish(closeFinish(*this));
  // These pointers belong to the present panel; refreshPanel() empties the list before it makes
  // new circles, so none of them refers to a former row.
  for (ui::DecoratedBox* circle : stepCircles_) {
    circle->setDecoration(ui::BoxDecoration{.color = visual.panel(), .borderRadius = 14});
  }
}

platform::Task<void> DiroMapsPage::load() {
  // Taken before the first wait and checked after the last one, before any member is used. The
  // destructor ends lifetime_, so the check is what keeps a coroutine that resumes late away from
  // a page that is gone.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<DiroMapsStoreResult> places = store_.load();
  platform::Task<DiroSavedDirectionsResult> directions = store_.loadDirections();
  const DiroMapsStoreResult loadedPlaces = co_await std::move(places);
  const DiroSavedDirectionsResult loadedDirections = co_await std::move(directions);
  ticket.check();
  // The lists are taken over whether or not the read succeeded, so a failed result still has to
  // carry a usable list, if only an empty one.
  replaceFavorites(loadedPlaces.places);
  savedDirections_ = loadedDirections.directions;
  // A failed result must carry a message, as it is read without a check. If both reads failed, the
  // sentence about the places is the one shown.
  if (!loadedPlaces.ok) {
    status_ = *loadedPlaces.message;
  } else if (!loadedDirections.ok) {
    status_ = *loadedDirections.message;
  }
  refresh();
}

// One store write with the page busy, so that no second one starts: the result when it
// succeeded, else none with its sentence shown.
template <class Result>
platform::Task<std::optional<Result>> DiroMapsPage::writeWhileBusy(platform::Task<Result> write) {
  // On success the method leaves the refresh to its caller, which first takes over the new lists.
  // A caller that did not call refresh() would leave the panel's buttons disabled although busy_
  // is already false. On failure nothing is left to do for the caller, as the message is set and
  // shown here.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  busy_ = true;
  refresh();
  Result result = co_await std::move(write);
  ticket.check();
  busy_ = false;
  if (!result.ok) {
    status_ = *result.message;
    refresh();
    co_return std::nullopt;
  }
  co_return result;
}

// Returns a copy without the place at this coordinate and leaves favourites_ as it is. save() and
// deletePlace() hand that copy to the store, so the page's own list changes only once the write
// has succeeded.
std::vector<DiroMapPlace> DiroMapsPage::favouritesAwayFrom(const DiroMapCoordinate& coordinate) const {
  std::vector<DiroMapPlace> kept;
  for (const DiroMapPlace& favourite : favourites_) {
    if (!(favourite.coordinate == coordinate)) kept.push_back(favourite);
  }
  return kept;
}

void DiroMapsPage::replaceFavorites(std::vector<DiroMapPlace> places) {
  // The list, the search index and the sheet's rows must describe the same places, so they are
  // replaced together and favourites_ is not assigned elsewhere. The index and the rows are made
  // from the member, as the parameter has been moved from. An open places sheet reads placeRows_
  // and so follows a deletion.
  favourites_ = std::move(places);
  placeIndex_ = DiroMapPlaceIndex(favourites_);
  placeRows_.assign(favourites_);
}

// Once the text is edited, the chosen destination and its route no longer belong to it and are
// dropped. The start, the map's centre and the status stay.
void DiroMapsPage::searchChanged() {
  destination_.reset();
  route_.reset();
  refresh();
}

// Reads the text first as coordinates and, if it is none, as the name of a saved place. Text of
// blanks alone changes nothing, not even the route.
void DiroMapsPage::find() {
  const std::string text = diroMapsTrimmed(search_->controller().text());
  if (text.empty()) return;
  route_.reset();
  if (const auto coordinate = DiroMapCoordinate::tryParse(text)) {
    // The address is empty, so the panel shows no address line and the row of a saved place falls
    // back to the coordinate. The name is also what save() suggests in its dialog.
    destination_ = DiroMapPlace{"Pinned destination", "", *coordinate};
    centre_ = *coordinate;
    status_ = "May your time at this destination be blessed.";
  } else if (const auto hit = placeIndex_.find(queryCache_.normalizeQuery(text))) {
    // choose() sets its own status and refreshes, hence the return before the shared refresh()
    // below.
    choose(*hit);
    return;
  } else {
    status_ = "Enter coordinates or a saved place name.";
  }
  refresh();
}

// Makes a place the destination and centres the map on it. A route that was shown led to another
// destination and is dropped; a chosen start stays.
void DiroMapsPage::choose(const DiroMapPlace& place) {
  destination_ = place;
  centre_ = place.coordinate;
  route_.reset();
  status_ = "May your time at " + place.name + " be blessed.";
  refresh();
}

// The counterpart of choose(): the place becomes the start, and destination, route and search text
// are emptied so that the user can look for where to go. While start_ is set, the results of the
// watch no longer change the user's pin.
void DiroMapsPage::startFrom(const DiroMapPlace& place) {
  start_ = place;
  centre_ = place.coordinate;
  destination_.reset();
  route_.reset();
  search_->controller().setText("");
  status_ = "Starting from " + place.name + ". Search for your destination.";
  refresh();
}

// Asks for a name in a dialog and yields it trimmed, or nothing when the dialog is cancelled. The
// strings are taken by value because the coroutine may wait long after the caller's own strings
// are gone. It uses no member after the wait and so takes no ticket; its callers check theirs.
platform::Task<std::optional<std::string>> DiroMapsPage::askName(std::string title, std::string fieldKey,
                                                                  std::string text, std::string confirm) {
  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->set_border_width(20);
  Gtk::Box& box = *content;
  box.pack_start(textLabel(title, "diro-dialog-title"), Gtk::PACK_SHRINK);
  auto* field = Gtk::make_managed<ui::TextField>(
      ui::TextFieldOptions{.key = fieldKey, .maxLength = 100, .autofocus = true, .unfocusOnTapOutside = true});
  field->controller().setText(text);
  box.pack_start(*field, Gtk::PACK_SHRINK);
  auto* actions = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  actions->set_halign(Gtk::ALIGN_END);
  auto* cancel = Gtk::make_managed<Gtk::Button>("Cancel");
  cancel->get_style_context()->add_class("diro-text");
  ui::setKey(*cancel, fieldKey + "-cancel");
  // Closes the dialog without a value, which reaches the caller as an empty optional and ends its
  // work without a message.
  cancel->signal_clicked().connect([cancel] { ui::Navigator::of(*cancel).pop(); });
  auto* accept = Gtk::make_managed<Gtk::Button>(confirm);
  accept->get_style_context()->add_class("diro-filled");
  ui::setKey(*accept, fieldKey + "-confirm");
  accept->signal_clicked().connect([accept, field] {
    const std::string name = diroMapsTrimmed(field->controller().text());
    // A name of blanks alone does not close the dialog, so callers that get a name can count on it
    // not being empty.
    if (!name.empty()) ui::Navigator::of(*accept).pop(name);
  });
  actions->pack_start(*cancel, Gtk::PACK_SHRINK);
  actions->pack_start(*accept, Gtk::PACK_SHRINK);
  box.pack_start(*actions, Gtk::PACK_SHRINK);
  // In a low window the dialog scrolls, so the buttons below the field can still be reached.
  auto scroller = std::make_unique<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  // The box changes its owner here, from the unique_ptr to the scroller. It is the same object, so
  // the reference used above stays valid.
  scroller->add(*Gtk::manage(content.release()));
  scroller->show_all();
  ui::RouteResult result = ui::showDialog(*this, std::move(scroller), ui::DialogOptions{.key = fieldKey + "-dialog"});
  co_return co_await result.as<std::string>();
}

platform::Task<void> DiroMapsPage::save() {
  if (!destination_ || busy_) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // A copy, since the search can replace destination_ while the dialog is open. The name then
  // belongs to the place that was shown when the user pressed Save.
  const DiroMapPlace destination = *destination_;
  platform::Task<std::optional<std::string>> asking = askName("Name this place", "maps-place-name", destination.name, "Save");
  const std::optional<std::string> name = co_await std::move(asking);
  ticket.check();
  if (!name) co_return;
  // A place already saved at this coordinate is left out and the new one is put at the end, so
  // saving the same spot twice renames it instead of listing it twice.
  std::vector<DiroMapPlace> places = favouritesAwayFrom(destination.coordinate);
  const DiroMapPlace saved{*name, destination.address, destination.coordinate};
  places.push_back(saved);
  platform::Task<std::optional<DiroMapsStoreResult>> storing = writeWhileBusy(store_.save(std::move(places)));
  const std::optional<DiroMapsStoreResult> result = co_await std::move(storing);
  // The failure has already been shown by writeWhileBusy(), and the page's lists are still the
  // former ones.
  if (!result) co_return;
  replaceFavorites(result->places);
  // The destination takes the name just given, so the panel shows the place as it was saved.
  destination_ = saved;
  status_ = "Saved on this device.";
  refresh();
}

// Theme, ground and box are nested in exactly this order. savedPlaces() and showSavedDirections()
// reach the box by two get_child() steps and static casts, so a change of the nesting has to be
// made in all three methods.
std::unique_ptr<Gtk::Widget> DiroMapsPage::sheetContent(const std::string& heading, double heightShare) {
  const DiroMapsVisualSystem visual = DiroMapsVisualSystem::of(*this);
  auto themed = std::make_unique<ui::SubtreeTheme>();
  // The sheet is not a child of themed_, so it does not get the page's theme from there and needs
  // one of its own.
  themed->setTheme(std::make_shared<const ui::ThemeData>(visual.theme(ui::Theme::of(*this))));
  auto* ground = Gtk::make_managed<ui::ColoredBox>(visual.surface());
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 6);
  box->set_border_width(16);
  // The share is taken from the height of the window's media query: 0.72 of 800 gives 576. The -1
  // leaves the width to the layout.
  box->set_size_request(-1, static_cast<int>(heightShare * ui::MediaQuery::of(*this).height));
  Gtk::Label& title = textLabel(heading, "diro-headline-small");
  box->pack_start(title, Gtk::PACK_SHRINK);
  ground->add(*box);
  themed->add(*ground);
  return themed;
}

void DiroMapsPage::savedPlaces() {
  auto content = sheetContent("Saved places", 0.72);
  auto* box = static_cast<Gtk::Box*>(static_cast<Gtk::Bin*>(static_cast<Gtk::Bin*>(content.get())->get_child())->get_child());
  box->pack_start(textLabel("Choose where you are starting."), Gtk::PACK_SHRINK);
  Gtk::Button& add = textButton("Add an address", "list-add-symbolic", "maps-add-address");
  add.signal_clicked().connect([this, &add] {
    // Closes the sheet without a place, so the coroutine waiting for it does not choose a start.
    // The search field, which lies under the sheet, can then take the focus.
    ui::Navigator::of(add).pop();
    search_->controller().setText("");
    destination_.reset();
    route_.reset();
    search_->requestFocus();
    status_ = "Type your address above, select its match, then Save place.";
    refresh();
  });
  box->pack_start(add, Gtk::PACK_SHRINK);
  Gtk::Label& empty = textLabel("No saved places yet. Add an address.", nullptr, "maps-saved-places-empty");
  empty.set_xalign(0.5);
  empty.set_justify(Gtk::JUSTIFY_CENTER);
  empty.set_vexpand(true);
  empty.set_no_show_all(true);
  empty.set_visible(favourites_.empty());
  box->pack_start(empty, Gtk::PACK_EXPAND_WIDGET);
  // Rows are built on demand from placeRows_, not from favourites_, so they follow each
  // replaceFavorites() while the sheet is open.
  auto* list = Gtk::make_managed<ui::ListView>(placeRows_, [this](int i) { return buildPlaceRow(placeRows_.at(i)); },
                                               ui::ListViewOptions{.rowSpacing = 4});
  ui::setKey(*list, "maps-saved-places-list");
  list->set_vexpand(true);
  box->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  content->show_all();
  // Set after show_all(), which would otherwise show the list again. Either the sentence or the
  // list is visible.
  empty.set_visible(favourites_.empty());
  list->set_visible(!favourites_.empty());

  // Read by deletePlace(), which drops a deletion whose sheet was closed while its question was
  // open.
  placesSheetOpen_ = true;
  ui::RouteResult closed = ui::showModalBottomSheet(
      *this, std::move(content), ui::BottomSheetOptions{.key = "maps-saved-places-sheet", .isScrollControlled = true});
  // The page, the result and the ticket are parameters and not captures. The lambda object dies
  // when this method returns, while the coroutine still waits for the sheet; captures would die
  // with it, but parameters are kept in the coroutine's frame.
  const auto returned = [](DiroMapsPage* page, ui::RouteResult closed,
                           platform::LifetimeTicket ticket) -> platform::Task<void> {
    const std::optional<DiroMapPlace> place = co_await closed.as<DiroMapPlace>();
    ticket.check();
    page->placesSheetOpen_ = false;
    // Empty when the sheet was dismissed or closed by the button for a new address; in both cases
    // the start stays as it was.
    if (place) page->startFrom(*place);
  };
  lifetime_.spawn(returned(this, closed, lifetime_.ticket()), "Choosing a saved place");
}

std::unique_ptr<Gtk::Widget> DiroMapsPage::buildPlaceRow(const DiroMapPlace& place) {
  const std::string key = coordinateKey(place.coordinate);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_size_request(-1, 48);
  auto* choose = Gtk::make_managed<Gtk::Button>();
  choose->get_style_context()->add_class("diro-list-tile");
  choose->set_relief(Gtk::RELIEF_NONE);
  ui::setKey(*choose, "maps-place-choose-" + key);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  inner->pack_start(icon("mark-location-symbolic"), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(textLabel(place.name, "diro-list-tile-title"), Gtk::PACK_SHRINK);
  // A place without an address, such as one found by coordinates, shows these instead, for example
  // "40.5, -111.0".
  texts->pack_start(textLabel(place.address.empty() ? coordinateText(place.coordinate) : place.address,
                              "diro-list-tile-subtitle"),
                    Gtk::PACK_SHRINK);
  inner->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  choose->add(*inner);
  // The handler holds its own copy of the place, as the list it came from may be replaced while
  // the row stands. The value given to pop() is what savedPlaces() waits for.
  choose->signal_clicked().connect([choose, place] { ui::Navigator::of(*choose).pop(place); });
  // The row lives in the sheet and is not rebuilt with the panel, so it carries the mark that lets
  // applyBusy() disable it during a write and enable it afterwards.
  markBusySensitive(*choose, busy_);
  row->pack_start(*choose, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& remove = finishedIconButton(*this, actionFinish(*this), "user-trash-symbolic",
                                           ("Delete " + place.name).c_str(), "maps-place-delete-" + key);
  remove.set_valign(Gtk::ALIGN_CENTER);
  remove.signal_clicked().connect([this, place] { lifetime_.spawn(deletePlace(place), "Deleting a saved place"); });
  markBusySensitive(remove, busy_);
  row->pack_start(remove, Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// The place is taken by value, since the row that asked for the deletion can disappear during the
// waits.
platform::Task<void> DiroMapsPage::deletePlace(DiroMapPlace place) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::RouteResult asked = ui::showAlertDialog(
      *this,
      ui::AlertDialog{.title = "Delete " + place.name + "?",
                      .actions = {{.label = "Cancel", .value = false, .key = "maps-delete-cancel"},
                                  {.label = "Delete", .value = true, .key = "maps-delete-confirm", .filled = true}}},
      ui::DialogOptions{.key = "maps-delete-dialog"});
  const std::optional<bool> confirmed = co_await asked.as<bool>();
  ticket.check();
  // A dialog closed without an answer counts as no. The state is looked at again after the wait,
  // because the sheet may have closed or another write may have begun meanwhile.
  if (!confirmed.value_or(false) || !placesSheetOpen_ || busy_) co_return;
  platform::Task<std::optional<DiroMapsStoreResult>> storing = writeWhileBusy(store_.save(favouritesAwayFrom(place.coordinate)));
  const std::optional<DiroMapsStoreResult> result = co_await std::move(storing);
  if (!result) co_return;
  replaceFavorites(result->places);
  // If the deleted place was the start, the route from it goes too. The destination stays, and
  // without a start the results of the watch are applied again.
  if (start_ && start_->coordinate == place.coordinate) {
    start_.reset();
    route_.reset();
  }
  refresh();
}

void DiroMapsPage::showSavedDirections() {
  // load() fills savedDirections_ alone, so the rows are brought up to date here, before the list
  // is built from them.
  directionRows_.assign(savedDirections_);
  auto content = sheetContent("Saved directions", 0.62);
  auto* box = static_cast<Gtk::Box*>(static_cast<Gtk::Bin*>(static_cast<Gtk::Bin*>(content.get())->get_child())->get_child());
  Gtk::Label& empty = textLabel("No saved directions yet.", nullptr, "maps-saved-directions-empty");
  empty.set_xalign(0.5);
  empty.set_vexpand(true);
  box->pack_start(empty, Gtk::PACK_EXPAND_WIDGET);
  auto* list = Gtk::make_managed<ui::ListView>(
      directionRows_, [this](int i) { return buildDirectionsRow(directionRows_.at(i)); }, ui::ListViewOptions{.rowSpacing = 4});
  ui::setKey(*list, "maps-saved-directions-list");
  list->set_vexpand(true);
  box->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  content->show_all();
  // As in the places sheet, the choice between sentence and list has to follow show_all().
  empty.set_visible(savedDirections_.empty());
  list->set_visible(!savedDirections_.empty());
  ui::RouteResult closed = ui::showModalBottomSheet(
      *this, std::move(content), ui::BottomSheetOptions{.key = "maps-saved-directions-sheet", .isScrollControlled = true});
  const auto returned = [](DiroMapsPage* page, ui::RouteResult closed,
                           platform::LifetimeTicket ticket) -> platform::Task<void> {
    const std::optional<DiroSavedDirections> entry = co_await closed.as<DiroSavedDirections>();
    ticket.check();
    if (entry) page->openSavedDirections(*entry);
  };
  // The page, the result and the ticket go in as parameters for the same reason as in
  // savedPlaces(): the coroutine outlasts the lambda object.
  lifetime_.spawn(returned(this, closed, lifetime_.ticket()), "Opening saved directions");
}

std::unique_ptr<Gtk::Widget> DiroMapsPage::buildDirectionsRow(const DiroSavedDirections& entry) {
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_size_request(-1, 48);
  auto* open = Gtk::make_managed<Gtk::Button>();
  open->get_style_context()->add_class("diro-list-tile");
  open->set_relief(Gtk::RELIEF_NONE);
  ui::setKey(*open, "maps-directions-open-" + entry.id);
  auto* inner = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  inner->pack_start(icon("mark-location-symbolic"), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(textLabel(entry.name, "diro-list-tile-title"), Gtk::PACK_SHRINK);
  texts->pack_start(textLabel(routeSummary(entry.route), "diro-list-tile-subtitle"), Gtk::PACK_SHRINK);
  inner->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  open->add(*inner);
  // The whole entry is copied into the handler and given back through the sheet, so opening it
  // needs no second look into savedDirections_.
  open->signal_clicked().connect([open, entry] { ui::Navigator::of(*open).pop(entry); });
  row->pack_start(*open, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& remove = finishedIconButton(*this, actionFinish(*this), "user-trash-symbolic",
                                           ("Delete " + entry.name).c_str(), "maps-directions-delete-" + entry.id);
  remove.set_valign(Gtk::ALIGN_CENTER);
  remove.signal_clicked().connect(sound::DiroOsSoundControls::press(remove, [this, id = entry.id] {
    lifetime_.spawn(deleteDirections(id), "Deleting saved directions");
  }));
  // Just the delete button follows the busy flag. Opening an entry writes nothing to the store, so
  // it stays possible during a write.
  markBusySensitive(remove, busy_);
  row->pack_start(remove, Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// Unlike a place, an entry is deleted without a question. The id is taken by value, as the row it
// comes from may be gone before the write ends. Entries are matched by id, so two with the same
// name are kept apart.
platform::Task<void> DiroMapsPage::deleteDirections(std::string id) {
  if (busy_) co_return;
  std::vector<DiroSavedDirections> kept;
  for (const DiroSavedDirections& entry : savedDirections_) {
    if (entry.id != id) kept.push_back(entry);
  }
  platform::Task<std::optional<DiroSavedDirectionsResult>> storing =
      writeWhileBusy(store_.saveDirections(std::move(kept)));
  const std::optional<DiroSavedDirectionsResult> result = co_await std::move(storing);
  if (!result) co_return;
  savedDirections_ = result->directions;
  // Updates the rows of the sheet that is still open; refresh() then corrects the number on the
  // panel's button.
  directionRows_.assign(savedDirections_);
  refresh();
}

// Restores start, destination and route exactly as they were stored, so the route is shown without
// being worked out again. The details are opened, as the steps are listed there.
void DiroMapsPage::openSavedDirections(const DiroSavedDirections& entry) {
  start_ = entry.origin;
  destination_ = entry.destination;
  centre_ = entry.destination.coordinate;
  route_ = entry.route;
  search_->controller().setText("");
  detailsShown_ = true;
  status_ = "Saved directions opened.";
  refresh();
}

platform::Task<void> DiroMapsPage::saveCurrentDirections() {
  if (!destination_ || !route_ || busy_) co_return;
  std::optional<DiroMapPlace> origin = start_;
  // Without a chosen start the route is taken to begin at the last fix, under a general name. With
  // neither of them there is nothing to save, and the method ends silently.
  if (!origin && fix_) origin = DiroMapPlace{"Current location", "", {fix_->latitude, fix_->longitude}};
  if (!origin) co_return;
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Destination and route are copied before the dialog opens, so that an edit of the search
  // meanwhile, which resets both, does not change what is saved.
  const DiroMapPlace destination = *destination_;
  const DiroVuduvavionRoute route = *route_;
  platform::Task<std::optional<std::string>> asking =
      askName("Save these directions", "maps-directions-name", origin->name + " to " + destination.name, "Save directions");
  const std::optional<std::string> name = co_await std::move(asking);
  ticket.check();
  if (!name) co_return;
  // The microseconds since the epoch serve as the id, by which deleteDirections() later finds the
  // entry and from which the row keys are made.
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::system_clock::now().time_since_epoch()).count();
  // The new entry stands first, and an older one with exactly the same name is left out below.
  // Saving under a known name therefore replaces that entry and moves it to the top.
  std::vector<DiroSavedDirections> entries{DiroSavedDirections{std::to_string(micros), *name, *origin, destination, route}};
  for (const DiroSavedDirections& entry : savedDirections_) {
    if (entry.name != *name) entries.push_back(entry);
  }
  platform::Task<std::optional<DiroSavedDirectionsResult>> storing = writeWhileBusy(store_.saveDirections(std::move(entries)));
  const std::optional<DiroSavedDirectionsResult> result = co_await std::move(storing);
  if (!result) co_return;
  savedDirections_ = result->directions;
  directionRows_.assign(savedDirections_);
  status_ = "Directions saved on this device.";
  refresh();
}

// The answer to the GPS button. It passes recenter, so the map moves to the user even when a start
// is chosen or an earlier fix exists, which the watch does not do.
platform::Task<void> DiroMapsPage::locate() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<DiroLocationResult> reading = locationService_.read(DiroLocationService::kMapsClient);
  const DiroLocationResult result = co_await std::move(reading);
  ticket.check();
  applyLocationResult(result, true);
}

void DiroMapsPage::applyLocationResult(const DiroLocationResult& result, bool recenter) {
  // The sound marks the change into the denied state, not each result: for ready, denied, denied,
  // ready, denied it is played twice.
  if (result.status == DiroLocationStatus::permissionDenied &&
      previousLocationStatus_ != DiroLocationStatus::permissionDenied) {
    if (sound::DiroOsSoundEngine* engine = sound::DiroOsSoundScope::maybeOf(*this)) {
      engine->emit(sound::DiroOsSoundEvent::permissionDenied);
    }
  }
  // Recorded before the return below, so that a result that is otherwise ignored still counts for
  // the next comparison.
  previousLocationStatus_ = result.status;
  // While a start is chosen the watch does not move the user's pin.
  if (start_ && !recenter) return;
  if (result.status == DiroLocationStatus::ready && result.fix) {
    const bool first = !fix_;
    fix_ = *result.fix;
    // The first fix brings the map to the user. Later ones from the watch move just the pin, so
    // the map does not jump back while the user looks elsewhere.
    if (first || recenter) centre_ = DiroMapCoordinate{fix_->latitude, fix_->longitude};
    status_ = std::string(fix_->source == DiroLocationSource::gps ? "GPS" : "Cell-tower") + " accuracy: about " +
              std::to_string(std::lround(fix_->accuracyMeters)) + " meters.";
  } else if (!fix_) {
    // Reached just while there is no fix. Once there is one, a later failure leaves the pin and
    // the last status in place.
    if (result.status == DiroLocationStatus::permissionDenied) {
      status_ = "Location permission is unavailable.";
    } else if (result.status == DiroLocationStatus::unavailable) {
      status_ = result.message.value_or("Location unavailable.");
    } else {
      // The case for the remaining states, including a ready result that carries no fix.
      status_ = "Finding your location\u2026";
    }
  }
  refresh();
}

// Carries the page's state into the widgets and is called after each change of it. The map gets a
// complete new set of parameters each time, so a value left out, such as the destination after a
// search edit, is cleared there too.
void DiroMapsPage::refresh() {
  MissionariesMap::Parameters parameters;
  parameters.latitude = centre_.latitude;
  parameters.longitude = centre_.longitude;
  if (destination_) {
    parameters.destinationLatitude = destination_->coordinate.latitude;
    parameters.destinationLongitude = destination_->coordinate.longitude;
  }
  if (fix_) {
    parameters.userLatitude = fix_->latitude;
    parameters.userLongitude = fix_->longitude;
  }
  parameters.userLabel = fix_ && fix_->source == DiroLocationSource::cellTower ? "Your estimated cell-tower location"
                                                                               : "Your GPS location";
  if (route_) parameters.route = route_->path;
  // Without a fix the label above is set all the same, but the user's pin is not shown.
  parameters.showUser = fix_.has_value();
  parameters.fill = true;
  parameters.controlsTop = kControlsTop;
  map_->setParameters(std::move(parameters));
  marker_->set_visible(destination_.has_value());
  // The height of the button depends on detailsShown_, which may have just changed.
  placeLocateButton();
  // The button and the details take turns: exactly one of them is made visible here.
  openPanel_->set_visible(!detailsShown_);
  // The watch calls this every 2 s: GTK makes a button's label anew at each set_label, and a
  // new label, icon or text is laid out and painted even when it reads the same.
  const char* panelLabel = route_ ? "Directions" : "Map details";
  if (openPanel_->get_label() != panelLabel) openPanel_->set_label(panelLabel);
  details_->set_visible(detailsShown_);
  refreshPanel();
}

// Everything the panel shows, so that it is built again only when that changed: a watch result
// that changes nothing must not take a button away from under a finger.
std::string DiroMapsPage::panelContent() const {
  // The status and the fix are left out, as refreshPanel() updates these in place. Anything else
  // newly shown in the panel must be added here, or its change would not appear. Of the saved
  // directions the panel shows just the number, so that is enough. Idle, with two entries and
  // nothing else, the text is "-2|-|-".
  std::string content = std::string(busy_ ? "b" : "-") + std::to_string(savedDirections_.size());
  const auto add = [&](const DiroMapPlace& place) {
    // The separator keeps the borders of the fields apart: name "A" with address "BC" would
    // otherwise read the same as "AB" with "C".
    content += "|" + place.name + "\x1f" + place.address + "\x1f" + coordinateKey(place.coordinate);
  };
  // The marks tell a lone start from a lone destination, which would give the same text if the
  // place were the same.
  content += start_ ? "|s" : "|-";
  if (start_) add(*start_);
  content += destination_ ? "|d" : "|-";
  if (destination_) add(*destination_);
  for (const DiroMapPlace& place : favourites_) add(place);
  // The route is wrapped in an entry with filler names to reuse its JSON form, so any stored
  // detail of the route that differs leads to a rebuild.
  if (route_) content += "|r" + DiroSavedDirections{"r", "r", {}, {}, *route_}.toJson().dump();
  return content;
}

// Has two ways: if the content is unchanged, status text and icon are altered in place, otherwise
// the whole panel is made anew. panelContent() is never empty, so an empty panelShows_ leads to a
// build, and the label and icon pointers are set before the short way uses them.
void DiroMapsPage::refreshPanel() {
  std::string content = panelContent();
  if (content == panelShows_) {
    // The status line changes in place, and only where it reads otherwise.
    if (statusLabel_->get_text() != status_) statusLabel_->set_text(status_);
    const char* statusIcon = fix_ ? "find-location-symbolic" : "mark-location-symbolic";
    if (statusIcon_->property_icon_name().get_value() != statusIcon) {
      statusIcon_->set_from_icon_name(statusIcon, Gtk::ICON_SIZE_BUTTON);
    }
    return;
  }
  panelShows_ = std::move(content);
  // A button of the panel may be what called: the old contents go once it has returned.
  for (Gtk::Widget* child : panel_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  Gtk::Box& panel = *panel_;

  auto* statusRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  statusIcon_ = &icon(fix_ ? "find-location-symbolic" : "mark-location-symbolic");
  statusIcon_->set_pixel_size(18);
  statusRow->pack_start(*statusIcon_, Gtk::PACK_SHRINK);
  statusLabel_ = &textLabel(status_, "diro-body-medium", "orvonix-maps-status");
  statusRow->pack_start(*statusLabel_, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& close = finishedIconButton(*this, closeFinish(*this), "window-close-symbolic", "Close map details",
                                          "orvonix-maps-close-panel");
  // The cast holds because finishedIconButton() makes a ui::FinishedButton. The pointer is renewed
  // with each build, so refreshTheme() reaches the present button and not the one being removed.
  closeButton_ = static_cast<ui::FinishedButton*>(&close);
  // The circles of the former steps are about to be destroyed; left in the list, they would be
  // touched at the next theme change.
  stepCircles_.clear();
  close.set_valign(Gtk::ALIGN_START);
  close.signal_clicked().connect(sound::DiroOsSoundControls::press(close, [this] {
    detailsShown_ = false;
    refresh();
  }));
  statusRow->pack_start(close, Gtk::PACK_SHRINK);
  panel.pack_start(*statusRow, Gtk::PACK_SHRINK);

  const std::string directionsLabel = savedDirections_.empty()
                                          ? "Saved directions"
                                          : "Saved directions \u00b7 " + std::to_string(savedDirections_.size());
  Gtk::Button& directions = textButton(directionsLabel, "mark-location-symbolic", "maps-saved-directions");
  directions.signal_clicked().connect(sound::DiroOsSoundControls::press(directions, [this] { showSavedDirections(); }));
  directions.set_sensitive(!busy_);
  panel.pack_start(directions, Gtk::PACK_SHRINK);
  Gtk::Button& places = textButton("Saved places \u00b7 Add address", "user-bookmarks-symbolic", "maps-saved-list");
  places.signal_clicked().connect(sound::DiroOsSoundControls::press(places, [this] { savedPlaces(); }));
  places.set_sensitive(!busy_);
  panel.pack_start(places, Gtk::PACK_SHRINK);
  // Has to come after both links are packed, since they are looked up by key from the page.
  // refreshTheme() would not do it, as it returns early while the theme is the same.
  inkLinks();

  if (start_) panel.pack_start(textLabel("From: " + start_->name, "diro-body-medium", "maps-starting-place"), Gtk::PACK_SHRINK);

  if (destination_) {
    Gtk::Label& name = textLabel(destination_->name, "diro-title-medium", "orvonix-maps-destination-name");
    name.set_margin_top(10);
    panel.pack_start(name, Gtk::PACK_SHRINK);
    if (!destination_->address.empty()) panel.pack_start(textLabel(destination_->address, "diro-body-medium"), Gtk::PACK_SHRINK);
    auto* actions = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
    actions->set_margin_top(8);
    Gtk::Button& save = filledButton("Save place", "bookmark-new-symbolic", "orvonix-maps-save");
    // The button named save hides the method of that name inside this block, hence this->save().
    save.signal_clicked().connect(sound::DiroOsSoundControls::press(save, [this] { lifetime_.spawn(this->save(), "Saving a place"); }));
    save.set_sensitive(!busy_);
    actions->add(save);
    Gtk::Button& navigate =
        filledButton(start_ ? "Directions from " + start_->name : "Directions", "go-jump-symbolic", "orvonix-maps-navigate");
    // Nothing computes a route here: the button stays as the place where one would start.
    navigate.set_sensitive(false);
    actions->add(navigate);
    panel.pack_start(*actions, Gtk::PACK_SHRINK);
  }

  if (!favourites_.empty()) {
    Gtk::Label& heading = textLabel("Saved places", "diro-title-small");
    heading.set_margin_top(10);
    panel.pack_start(heading, Gtk::PACK_SHRINK);
    auto* chips = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
    for (const DiroMapPlace& place : favourites_) {
      auto* chip = Gtk::make_managed<Gtk::Button>(place.name);
      chip->get_style_context()->add_class("diro-chip");
      ui::setKey(*chip, "maps-chip-" + coordinateKey(place.coordinate));
      // The place is captured by value: the click leads to a refresh that can rebuild this panel,
      // and the loop's reference points into a list that may be replaced.
      chip->signal_clicked().connect([this, place] { startFrom(place); });
      chips->add(*chip);
    }
    panel.pack_start(*chips, Gtk::PACK_SHRINK);
  }

  if (route_) {
    Gtk::Label& summary = textLabel(routeSummary(*route_), "diro-title-medium", "orvonix-maps-route-summary");
    summary.set_margin_top(12);
    panel.pack_start(summary, Gtk::PACK_SHRINK);
    Gtk::Button& saveRoute = filledButton("Save route", "document-save-symbolic", "orvonix-maps-save-directions");
    saveRoute.set_halign(Gtk::ALIGN_START);
    saveRoute.set_margin_top(8);
    saveRoute.signal_clicked().connect(sound::DiroOsSoundControls::press(
        saveRoute, [this] { lifetime_.spawn(saveCurrentDirections(), "Saving directions"); }));
    saveRoute.set_sensitive(!busy_);
    panel.pack_start(saveRoute, Gtk::PACK_SHRINK);
    int number = 0;
    for (const DiroVuduvavionStep& step : route_->steps) {
      ++number;
      auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
      row->set_size_request(-1, 48);
      // The colour is right for the present theme alone. The circle is therefore also entered in
      // stepCircles_, through which refreshTheme() recolours it without a rebuild.
      auto* circle = Gtk::make_managed<ui::DecoratedBox>(
          ui::BoxDecoration{.color = DiroMapsVisualSystem::of(*this).panel(), .borderRadius = 14});
      circle->set_size_request(28, 28);
      stepCircles_.push_back(circle);
      circle->set_valign(Gtk::ALIGN_CENTER);
      circle->add(textLabel(std::to_string(number), "diro-label-large"));
      row->pack_start(*circle, Gtk::PACK_SHRINK);
      auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
      texts->pack_start(textLabel(step.instruction, "diro-list-tile-title", "orvonix-maps-step-" + std::to_string(number)),
                        Gtk::PACK_SHRINK);
      // Rounded to whole metres, so 149.6 reads "150 m".
      texts->pack_start(textLabel(std::to_string(std::lround(step.distanceMeters)) + " m", "diro-list-tile-subtitle",
                                  "orvonix-maps-step-distance-" + std::to_string(number)),
                        Gtk::PACK_SHRINK);
      row->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
      panel.pack_start(*row, Gtk::PACK_SHRINK);
    }
  }
  // New GTK widgets start hidden, so the rebuilt contents need this to appear. It works on the
  // panel alone and does not open details that are hidden.
  panel.show_all();
  // The rows of an open sheet follow the busy flag too.
  if (Gtk::Window* window = dynamic_cast<Gtk::Window*>(get_toplevel())) applyBusy(*window, busy_);
}

}  // namespace diro::maps
