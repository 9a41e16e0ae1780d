/*
 * Shows a tiled map with a route, two pins, zoom buttons and an attribution band. Input changes
 * the pan, the zoom offset or the live drag; rebuild() derives the zoom, the view origin, the tile
 * set and the screen points from them, and placeLayer() puts the widgets at those points plus the
 * live drag. A drag in progress therefore only moves widgets, and its distance joins the pan when
 * the last pointer lifts. Tiles load on their own and repaint themselves, while a change of size
 * queues a rebuild for the next idle moment.
 */
#include <diro/maps/pages/missionaries_map.h>

#include <diro/maps/pages/map_tile_loader.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/color.h>
#include <diro/ui/dialog.h>
#include <diro/ui/kept_picture.h>
#include <diro/ui/keys.h>

#include <gdkmm/general.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <cmath>

namespace diro::maps {

namespace {

constexpr ui::Argb kBackdrop = 0xFF18232D;
constexpr ui::Argb kTileInk = 0xFFE6EDF3;
constexpr ui::Argb kRouteBlue = 0xFF1769E0;
constexpr ui::Argb kAttributionBand = 0xF2FFFFFF;
constexpr ui::Argb kAttributionInk = 0xFF1F2328;
constexpr double kCardRadius = 16;
constexpr int kCardHeight = 260;
constexpr int kPinSize = DiroMapPin::kSize;
constexpr std::uint32_t kDoubleTapMs = 300;
constexpr double kDoubleTapSlop = 32;
// Travel of up to 6 still counts as a tap: a drag of (4, 4) is about 5.7 long and passes, (5, 4)
// is about 6.4 and does not.
constexpr double kTapSlop = 6;

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour) {
  cr->set_source_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0, ui::blueOf(colour) / 255.0,
                      ui::alphaOf(colour) / 255.0);
}

// A label in a fixed ink: the map draws on its own dark ground and white band, whatever theme
// is around it.
void inkLabel(Gtk::Label& label, ui::Argb ink, double sizePx, bool bold) {
  Pango::AttrList attributes;
  // Pango colour channels have 16 bits, and 257 maps the 8-bit range onto them exactly: 255
  // becomes 65535 and 230 becomes 59110.
  auto colour = Pango::Attribute::create_attr_foreground(ui::redOf(ink) * 257, ui::greenOf(ink) * 257,
                                                         ui::blueOf(ink) * 257);
  attributes.insert(colour);
  // An absolute size is in device units times PANGO_SCALE (1024), so 12 becomes 12288 and the text
  // does not follow the font resolution.
  auto size = Pango::Attribute::create_attr_size_absolute(static_cast<int>(sizePx * PANGO_SCALE));
  attributes.insert(size);
  if (bold) {
    auto weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
    attributes.insert(weight);
  }
  label.set_attributes(attributes);
}

double distance(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

}  // namespace

// One 256 x 256 square: "Loading map…", then the image or "Map unavailable".
class MissionariesMap::Tile : public Gtk::Overlay {
 public:
  // Loading starts in the constructor, so creating a tile is what requests its image; the label
  // shows the progress until load() finishes.
  Tile(const DiroMapTilePlacement& placement, DiroMapTileLoader& loader) : placement_(placement) {
    set_size_request(kDiroMapTileSize, kDiroMapTileSize);
    ui::setKey(*this, placement.key());
    ui::setKey(status_, placement.key() + "-status");
    inkLabel(status_, kTileInk, 12, true);
    status_.set_text("Loading map\u2026");
    // Drawn by the tile itself, which has no window of its own: a finger that went down on a
    // tile goes on moving the map when the tile is dropped under it.
    add(status_);
    show_all();
    lifetime_.spawn(load(loader), "Loading a map tile");
  }
  const DiroMapTilePlacement& placement() const { return placement_; }
  // Records the new position only; placeLayer() does the moving. The caller must pass a placement
  // with the same key, because the image and the widget keys are not renewed.
  void place(const DiroMapTilePlacement& placement) { placement_ = placement; }
  bool hasImage() const { return static_cast<bool>(image_); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (image_) {
      // Fits an image of any size to the tile: one 512 wide is scaled by 0.5. The restore matters
      // because the label is drawn afterwards with the same context and must not be scaled.
      cr->save();
      cr->scale(static_cast<double>(kDiroMapTileSize) / image_->get_width(),
                static_cast<double>(kDiroMapTileSize) / image_->get_height());
      picture_.paint(cr, image_, 0, 0);
      cr->restore();
    }
    return Gtk::Overlay::on_draw(cr);
  }
  void on_unrealize() override {
    // Dropped before the base class unrealizes the widget, since the kept picture goes with the
    // window's pixels. The decoded image stays in image_.
    picture_.drop();
    Gtk::Overlay::on_unrealize();
  }

 private:
  // A failed load and an empty result end the same way, with the "Map unavailable" text. The tile
  // does not try again by itself; a new request comes only with a new tile.
  platform::Task<void> load(DiroMapTileLoader& loader) {
    // Taken before the first suspension, so that the check after it refers to the lifetime the
    // load began in.
    const platform::LifetimeTicket ticket = lifetime_.ticket();
    Glib::RefPtr<Gdk::Pixbuf> image;
    try {
      platform::Task<Glib::RefPtr<Gdk::Pixbuf>> loading = loader.load(placement_.zoom, placement_.column, placement_.row);
      image = co_await std::move(loading);
    } catch (const std::exception&) {
    }
    // Must come before any member is used: the tile may have been dropped by a rebuild while the
    // image was loading.
    ticket.check();
    if (!image) {
      status_.set_text("Map unavailable");
      co_return;
    }
    image_ = image;
    status_.hide();
    queue_draw();
  }

  DiroMapTilePlacement placement_;
  Gtk::Label status_;
  Glib::RefPtr<Gdk::Pixbuf> image_;
  // Beside the window's pixels: the light over a still map repaints tiles many times a second.
  ui::KeptPicture picture_;
  // Declared last and so destroyed first, while the label and image that load() writes to still
  // exist.
  platform::Lifetime lifetime_;
};

// The route: one stroked path through the points. Without a window of its own it takes no
// touches (they go to the map under it) and is painted in the layout's order.
class MissionariesMap::RouteLine : public Gtk::DrawingArea {
 public:
  RouteLine() {
    ui::setKey(*this, "map-route-line");
    set_has_window(false);
  }
  // Points are relative to the widget's own corner. A drag moves the whole widget, so they need no
  // update until the next rebuild.
  void setPoints(std::vector<DiroMapPixel> points) {
    points_ = std::move(points);
    queue_draw();
  }
  const std::vector<DiroMapPixel>& points() const { return points_; }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    if (points_.size() < 2) return true;
    cr->move_to(points_.front().x, points_.front().y);
    for (std::size_t i = 1; i < points_.size(); ++i) cr->line_to(points_[i].x, points_[i].y);
    setSource(cr, kRouteBlue);
    cr->set_line_width(6);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    cr->set_line_join(Cairo::LINE_JOIN_ROUND);
    cr->stroke();
    return true;
  }

 private:
  std::vector<DiroMapPixel> points_;
};

// A null loader selects the shared one. No tile is requested yet, because rebuild() needs a size,
// which arrives with the first allocation.
MissionariesMap::MissionariesMap(Parameters parameters, DiroMapTileLoader* loader)
    : parameters_(std::move(parameters)),
      loader_(loader ? *loader : DiroMapTileLoader::shared()),
      routeLine_(std::make_unique<RouteLine>()),
      userPin_(std::make_unique<DiroMapPin>(DiroMapPin::Kind::user, "map-user-pin")),
      destinationPin_(std::make_unique<DiroMapPin>(DiroMapPin::Kind::destination, "map-destination-pin", "Mission destination")) {
  ui::setKey(*this, "missionaries-map");
  get_accessible()->set_name(kLabel);
  if (!parameters_.fill) set_size_request(-1, kCardHeight);

  ui::setKey(gestures_, "interactive-map-gestures");
  gestures_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK |
                       Gdk::TOUCH_MASK);
  gestures_.add(canvas_);
  // The order of these calls is the painting order: route at the bottom, then the user's pin, then
  // the destination.
  canvas_.put(*routeLine_, 0, 0);
  canvas_.put(*userPin_, 0, 0);
  canvas_.put(*destinationPin_, 0, 0);
  add(gestures_);
  pointerSubscription_ = ui::listenToPointers(gestures_, [this](const ui::PointerEvent& event) { onPointer(event); });

  const auto roundButton = [this](Gtk::Button& button, const char* icon, const char* tooltip, const char* key,
                                  std::function<void()> action) {
    button.set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    button.set_tooltip_text(tooltip);
    button.get_style_context()->add_class("circular");
    ui::setKey(button, key);
    button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, std::move(action)));
    controls_.pack_start(button, Gtk::PACK_SHRINK);
  };
  roundButton(zoomIn_, "list-add-symbolic", "Zoom in", "map-zoom-in", [this] { zoomBy(+1); });
  roundButton(zoomOut_, "list-remove-symbolic", "Zoom out", "map-zoom-out", [this] { zoomBy(-1); });
  roundButton(recenter_, "find-location-symbolic", "Recenter map", "map-recenter", [this] { recenter(); });
  controls_.set_halign(Gtk::ALIGN_END);
  controls_.set_valign(Gtk::ALIGN_START);
  controls_.set_margin_top(static_cast<int>(parameters_.controlsTop));
  controls_.set_margin_end(8);
  add_overlay(controls_);

  attributionText_.set_text(loader_.settings().attribution);
  attributionText_.set_justify(Gtk::JUSTIFY_CENTER);
  attributionText_.set_line_wrap(true);
  attributionText_.set_margin_top(3);
  attributionText_.set_margin_bottom(3);
  inkLabel(attributionText_, kAttributionInk, 11, false);
  ui::setKey(attribution_, "map-attribution");
  attribution_.add(attributionText_);
  attribution_.set_valign(Gtk::ALIGN_END);
  attribution_.set_visible_window(true);
  // Connected to run before the default handler, so the band lies under the text; returning false
  // lets the default handler go on and draw the label.
  attribution_.signal_draw().connect(
      [](const Cairo::RefPtr<Cairo::Context>& cr) {
        setSource(cr, kAttributionBand);
        cr->paint();
        return false;
      },
      false);
  attribution_.signal_button_release_event().connect([this](GdkEventButton*) {
    showCredits();
    return true;
  });
  add_overlay(attribution_);
  show_all();
  // These must follow show_all(), which would show them again. They stay hidden until rebuild()
  // knows where they belong.
  routeLine_->hide();
  destinationPin_->hide();
  userPin_->hide();
}

// The queued idle callback captures this and must not run once the map is gone.
MissionariesMap::~MissionariesMap() { pendingRebuild_.disconnect(); }

// Both halves are required; a lone latitude or longitude counts as no destination.
std::optional<DiroMapCoordinate> MissionariesMap::destination() const {
  if (!parameters_.destinationLatitude || !parameters_.destinationLongitude) return std::nullopt;
  return DiroMapCoordinate{*parameters_.destinationLatitude, *parameters_.destinationLongitude};
}

// Equal parameters return early and cost no rebuild. Pan and zoom offset are kept, so the user's
// view adjustments survive new data.
void MissionariesMap::setParameters(Parameters parameters) {
  if (parameters == parameters_) return;
  parameters_ = std::move(parameters);
  set_size_request(-1, parameters_.fill ? -1 : kCardHeight);
  controls_.set_margin_top(static_cast<int>(parameters_.controlsTop));
  rebuild();
}

// Describes the committed pan, not a drag still under way. Zoom 12 with a pan of (30.4, -8.6)
// reads "Zoom 12, pan 30,-9".
std::string MissionariesMap::accessibleValue() const {
  return "Zoom " + std::to_string(zoom_) + ", pan " + std::to_string(std::lround(pan_.x)) + "," +
         std::to_string(std::lround(pan_.y));
}

void MissionariesMap::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Overlay::on_size_allocate(allocation);
  // GTK may allocate the same size repeatedly; only a real change is worth a rebuild.
  if (allocation.get_width() == width_ && allocation.get_height() == height_) return;
  width_ = allocation.get_width();
  height_ = allocation.get_height();
  // Children are moved outside the allocation pass.
  pendingRebuild_.disconnect();
  // The earlier callback was disconnected first, so several size changes in a row end in a single
  // rebuild. Returning false makes it run once.
  pendingRebuild_ = Glib::signal_idle().connect([this] {
    rebuild();
    return false;
  });
}

bool MissionariesMap::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double w = get_allocated_width();
  const double h = get_allocated_height();
  if (!parameters_.fill) {
    const double r = kCardRadius;
    // Traces the card outline clockwise from the top right corner. The clip stays in force for the
    // base class call below, so tiles and controls are cut to the rounded shape too.
    cr->begin_new_sub_path();
    cr->arc(w - r, r, r, -M_PI / 2, 0);
    cr->arc(w - r, h - r, r, 0, M_PI / 2);
    cr->arc(r, h - r, r, M_PI / 2, M_PI);
    cr->arc(r, r, r, M_PI, 3 * M_PI / 2);
    cr->close_path();
    cr->clip();
  }
  setSource(cr, kBackdrop);
  cr->paint();
  return Gtk::Overlay::on_draw(cr);
}

// Brings every derived value and widget in line with the parameters, pan, zoom offset and size. It
// is called after each change to one of these, and returns early while there is no area to cover.
void MissionariesMap::rebuild() {
  get_accessible()->set_description(accessibleValue());
  if (width_ <= 0 || height_ <= 0) return;
  const DiroMapCoordinate anchor{parameters_.latitude, parameters_.longitude};
  const std::optional<DiroMapCoordinate> target = destination();
  zoom_ = diroMapFittedZoom(anchor, target, width_, zoomOffset_);
  topLeft_ = diroMapViewTopLeft(zoom_, anchor, target, width_, height_, pan_);

  // Tiles still needed move from tiles_ into this map with their images, so a pan reloads only
  // what is new. Whatever remains in tiles_ afterwards is no longer in view.
  std::map<std::string, std::unique_ptr<Tile>> kept;
  bool tilesAdded = false;
  for (const DiroMapTilePlacement& placement : diroMapTilesCovering(zoom_, topLeft_, width_, height_)) {
    const std::string key = placement.key();
    auto found = tiles_.find(key);
    std::unique_ptr<Tile> tile;
    if (found != tiles_.end()) {
      tile = std::move(found->second);
      tiles_.erase(found);
      // The key may be the same while the position is not, because the view origin has moved.
      tile->place(placement);
    } else {
      tile = std::make_unique<Tile>(placement, loader_);
      canvas_.put(*tile, 0, 0);
      tilesAdded = true;
    }
    kept.emplace(key, std::move(tile));
  }
  // Leftover tiles leave the canvas before the assignment below destroys them.
  for (auto& [key, tile] : tiles_) canvas_.remove(*tile);
  tiles_ = std::move(kept);
  if (tilesAdded) {
    // The layout paints its children, none of which has a window of its own, in the order they
    // were put: the route, the user's pin and the destination go back on top of the tiles just
    // added, in that order, or the ground would cover them.
    for (Gtk::Widget* layer : {static_cast<Gtk::Widget*>(routeLine_.get()), static_cast<Gtk::Widget*>(userPin_.get()),
                               static_cast<Gtk::Widget*>(destinationPin_.get())}) {
      // Taking a layer off the canvas does not destroy it, as the map's own pointers still hold
      // it. Putting it back appends it to the end of the painting order.
      canvas_.remove(*layer);
      canvas_.put(*layer, 0, 0);
    }
  }

  const auto onScreen = [this](double latitude, double longitude) {
    // World pixels at the current zoom minus the view origin: a point at (1000, 600) with the
    // origin at (900, 500) lands at (100, 100).
    const DiroMapPixel world = project(zoom_, latitude, longitude);
    return DiroMapPixel{world.x - topLeft_.x, world.y - topLeft_.y};
  };
  const bool hasUser = parameters_.userLatitude && parameters_.userLongitude;
  // Without a full user position the pin falls back to the anchor. Whether it is visible depends
  // on showUser alone.
  userPoint_ = hasUser ? onScreen(*parameters_.userLatitude, *parameters_.userLongitude)
                            : onScreen(anchor.latitude, anchor.longitude);
  userPin_->setLabel(parameters_.userLabel);
  userPin_->set_visible(parameters_.showUser);
  // Without a destination the old point is left as it was; the pin is hidden, so it does not show.
  if (target) destinationPoint_ = onScreen(target->latitude, target->longitude);
  destinationPin_->set_visible(target.has_value());

  if (parameters_.route.size() >= 2) {
    // World pixels depend only on the zoom and the list of points. A pan or resize at the same
    // zoom reuses them and merely subtracts the new origin.
    if (routeCacheZoom_ != zoom_ || routeCacheList_ != parameters_.route) {
      routeCacheList_ = parameters_.route;
      routeCacheZoom_ = zoom_;
      routeCachePoints_.clear();
      for (const DiroMapCoordinate& point : routeCacheList_) {
        routeCachePoints_.push_back(project(zoom_, point.latitude, point.longitude));
      }
    }
    std::vector<DiroMapPixel> screen;
    screen.reserve(routeCachePoints_.size());
    for (const DiroMapPixel& point : routeCachePoints_) screen.push_back({point.x - topLeft_.x, point.y - topLeft_.y});
    routeLine_->set_size_request(width_, height_);
    routeLine_->setPoints(std::move(screen));
    routeLine_->show();
  } else {
    routeLine_->hide();
  }
  // Comes last because it reads the tiles and points settled above; new tiles and re-added layers
  // are still at (0, 0) until then.
  placeLayer();
}

// Everything drawn over the ground moves with the drag; nothing is built again.
void MissionariesMap::placeLayer() {
  const auto at = [this](Gtk::Widget& child, double x, double y) {
    // Canvas positions are whole numbers, so the sum is rounded, not each part: -40.3 with a drag
    // of 12 gives -28.
    canvas_.move(child, static_cast<int>(std::lround(x + liveDrag_.x)), static_cast<int>(std::lround(y + liveDrag_.y)));
  };
  for (auto& [key, tile] : tiles_) at(*tile, tile->placement().topLeft.x, tile->placement().topLeft.y);
  at(*routeLine_, 0, 0);
  // Half the pin size is taken off so that the middle of the pin widget lies on the point.
  at(*userPin_, userPoint_.x - kPinSize / 2.0, userPoint_.y - kPinSize / 2.0);
  at(*destinationPin_, destinationPoint_.x - kPinSize / 2.0, destinationPoint_.y - kPinSize / 2.0);
}

// An unchanged offset means the step had no effect, so nothing is rebuilt. The pan is not altered
// here.
void MissionariesMap::zoomBy(int steps) {
  const int offset = diroMapZoomOffsetAfter(zoomOffset_, steps);
  if (offset == zoomOffset_) return;
  zoomOffset_ = offset;
  rebuild();
}

// Returns to the fitted view by clearing both user adjustments; already being there costs nothing.
void MissionariesMap::recenter() {
  if (pan_ == DiroMapPixel{} && zoomOffset_ == 0) return;
  pan_ = {};
  zoomOffset_ = 0;
  rebuild();
}

// A gesture lasts from the first pointer down to the last one up or cancelled. One pointer drags,
// two or more pinch, and pointers_ holds the latest position of each.
void MissionariesMap::onPointer(const ui::PointerEvent& event) {
  switch (event.kind) {
    case ui::PointerKind::down: {
      // Only the first pointer resets the gesture. A second finger keeps the distance dragged so
      // far, which is committed at the end.
      if (pointers_.empty()) {
        lastPinchScale_ = 1;
        liveDrag_ = {};
        gestureMoved_ = false;
      }
      pointers_[event.pointer] = Touching{event.x, event.y};
      // The pinch is measured between the first two entries of pointers_; a third finger does not
      // restart the measurement.
      if (pointers_.size() == 2) {
        const auto first = pointers_.begin()->second;
        const auto second = std::next(pointers_.begin())->second;
        pinchStartDistance_ = distance(first.x, first.y, second.x, second.y);
        lastPinchScale_ = 1;
      }
      break;
    }
    case ui::PointerKind::move: {
      const auto found = pointers_.find(event.pointer);
      // Ignores motion of a pointer that was not pressed here, such as a hovering mouse.
      if (found == pointers_.end()) break;
      const Touching before = found->second;
      found->second = Touching{event.x, event.y};
      if (pointers_.size() == 1) {
        liveDrag_.x += event.x - before.x;
        liveDrag_.y += event.y - before.y;
        if (std::hypot(liveDrag_.x, liveDrag_.y) > kTapSlop) gestureMoved_ = true;
        placeLayer();
      } else if (pinchStartDistance_ > 0) {
        gestureMoved_ = true;
        const auto first = pointers_.begin()->second;
        const auto second = std::next(pointers_.begin())->second;
        const double scale = distance(first.x, first.y, second.x, second.y) / pinchStartDistance_;
        // One zoom step stands for a doubling, rounded to the nearest step. From 100 apart to 150,
        // log2(1.5) is about 0.58 and gives one step; 1.5 becomes the new reference, so the next
        // step needs a scale of about 2.12.
        const int steps = static_cast<int>(std::lround(std::log2(scale / lastPinchScale_)));
        if (steps != 0) {
          lastPinchScale_ = scale;
          zoomBy(steps);
        }
      }
      break;
    }
    case ui::PointerKind::up:
    case ui::PointerKind::cancel: {
      if (pointers_.erase(event.pointer) == 0) break;
      // Zero turns pinching off until another second finger is measured. The remaining finger goes
      // on dragging from its last position, without a jump.
      if (pointers_.size() == 1) pinchStartDistance_ = 0;
      if (!pointers_.empty()) break;
      const bool tapped = !gestureMoved_ && event.kind == ui::PointerKind::up;
      // Runs before recenter() below, so the slight movement of a double tap joins the pan first
      // and is then cleared with it.
      endGesture();
      if (!tapped) {
        // A drag or cancel between two taps breaks the pair.
        lastTap_.reset();
      } else if (lastTap_ && event.time - lastTap_->first <= kDoubleTapMs &&
                 distance(event.x, event.y, lastTap_->second.x, lastTap_->second.y) <= kDoubleTapSlop) {
        // Forgetting the tap makes a third quick one start a new pair instead of recentering
        // again.
        lastTap_.reset();
        recenter();
      } else {
        lastTap_ = std::make_pair(event.time, Touching{event.x, event.y});
      }
      break;
    }
    default:
      break;
  }
}

void MissionariesMap::endGesture() {
  if (liveDrag_ == DiroMapPixel{}) return;
  pan_.x += liveDrag_.x;
  pan_.y += liveDrag_.y;
  // Cleared before the rebuild, because placeLayer() adds the live drag to positions that already
  // include the pan. A pan of 10 and a drag of 30 must give 40, not 70.
  liveDrag_ = {};
  rebuild();
}

// The wrapped text grows taller as the width shrinks, so the height is asked for a given width.
// The lower bound of 1 keeps zero and negative widths out of the request.
int MissionariesMap::attributionHeight(int width) const {
  int minimum = 0;
  int natural = 0;
  attribution_.get_preferred_height_for_width(std::max(1, width), minimum, natural);
  return natural;
}

void MissionariesMap::showCredits() {
  auto content = std::make_unique<Gtk::Label>(loader_.settings().attribution + "\n" + loader_.settings().licenceUrl);
  // Selectable, so that the licence address can be copied from the dialog.
  content->set_selectable(true);
  content->set_line_wrap(true);
  content->set_xalign(0);
  ui::setKey(*content, "map-credits-text");
  (void)ui::showAlertDialog(*this, ui::AlertDialog{.title = "Map credits",
                                                   .content = std::move(content),
                                                   .actions = {{.label = "Close", .key = "map-credits-close"}},
                                                   .scrollable = true},
                            ui::DialogOptions{.key = "map-credits"});
}

}  // namespace diro::maps
