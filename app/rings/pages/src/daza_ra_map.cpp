/*
 * Draws a world map with country shapes and markers, and turns pointer and wheel input into
 * panning, zooming and the choice of a country. Input changes scale_, panX_ and panY_ through
 * setTransform(), which keeps them in range; a point on screen is the map point times the scale
 * plus the pan, and a tap runs that backwards before the country is looked up. on_draw() applies
 * the same transform and has paintDazaRaWorld() paint in degrees, with the gradient and the paths
 * cached in the paint resources. update() swaps the inputs and asks for a redraw if something
 * differs.
 */
#include <diro/rings/pages/daza_ra_map.h>

#include <diro/ui/pointer_events.h>

#include <atkmm/object.h>
#include <cairomm/surface.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::rings::pages {

namespace {

// A press that moves this far (in pixels) is a drag, not a tap.
constexpr double kTapSlop = 8;
// One wheel notch with Ctrl held zooms by this much.
constexpr double kNotchFactor = 1.2;

void setArgb(const Cairo::RefPtr<Cairo::Context>& cr, std::uint32_t argb) {
  cr->set_source_rgba(((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                      ((argb >> 24) & 0xFF) / 255.0);
}

void setArgb(const Cairo::RefPtr<Cairo::LinearGradient>& gradient, double offset, std::uint32_t argb) {
  gradient->add_color_stop_rgba(offset, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                                (argb & 0xFF) / 255.0, ((argb >> 24) & 0xFF) / 255.0);
}

// The map's fixed paints.
constexpr std::uint32_t kGrid = 0x155ED7CF;
constexpr std::uint32_t kOutline = 0xFF6794A0;
constexpr std::uint32_t kSelectedFill = 0xFFF1CA80;
constexpr std::uint32_t kListedAwake = 0xFF347C78;
constexpr std::uint32_t kListedDream = 0xFF375B8A;
constexpr std::uint32_t kOtherLand = 0xFF263448;
constexpr std::uint32_t kMarkerHalo = 0xFF101C32;
constexpr std::uint32_t kSelectedMarker = 0xFFFFDB93;
constexpr std::uint32_t kMarker = 0xFF94D7D0;
// In degrees, since it is set after the world scale. In a box 720 wide an upright line is 0.25 *
// 720 / 360 = 0.5 pixels at scale 1, and it thickens with the zoom.
constexpr double kLineWidth = 0.25;

// Compares by value. A pointer not yet set counts as different, so the first refresh stores a set
// even if it is empty.
template <typename T>
bool sameContents(const std::shared_ptr<const T>& stored, const T& fresh) {
  return stored && *stored == fresh;
}

}  // namespace

// ---- paint resources ----

const Cairo::RefPtr<Cairo::LinearGradient>& DazaRaWorldPaintResources::background(DazaRaMapSize size, bool awake) {
  // The gradient runs from corner to corner, so it depends on the size as well as the mode.
  // Panning and zooming change neither and reuse it.
  if (!background_ || backgroundSize_.width != size.width || backgroundSize_.height != size.height ||
      backgroundAwake_ != awake) {
    background_ = Cairo::LinearGradient::create(0, 0, size.width, size.height);
    setArgb(background_, 0, awake ? 0xFF113F42 : 0xFF16274A);
    setArgb(background_, 1, awake ? 0xFF081B2E : 0xFF080F25);
    backgroundSize_ = size;
    backgroundAwake_ = awake;
    ++backgroundsMade_;
  }
  return background_;
}

const std::vector<Cairo::Path*>& DazaRaWorldPaintResources::paths(
    const std::shared_ptr<const std::vector<DazaRaShape>>& shapes) {
  // The list is compared by identity, not content, so changed shapes must come as a new list.
  // Keeping the pointer also keeps the old list alive, so a new one cannot turn up at the same
  // address and pass for it.
  if (shapes == pathShapes_) return paths_;
  dropPaths();
  pathShapes_ = shapes;
  if (!shapes) return paths_;
  // Paths are copied out of a scratch context once per shape list, so painting only appends
  // ready paths.
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_A8, 1, 1);
  // One pixel is enough, because paths are only built here and nothing is painted.
  auto scratch = Cairo::Context::create(surface);
  paths_.reserve(shapes->size());
  for (const DazaRaShape& shape : *shapes) {
    scratch->begin_new_path();
    for (const std::vector<DazaRaPoint>& ring : shape.path.rings) {
      // An empty ring has no first point to move to.
      if (ring.empty()) continue;
      scratch->move_to(ring.front().x, ring.front().y);
      for (std::size_t i = 1; i < ring.size(); ++i) scratch->line_to(ring[i].x, ring[i].y);
      scratch->close_path();
    }
    // copy_path() hands over a new object that this class must delete. A shape without points
    // still adds an empty path, so path i belongs to shape i.
    paths_.push_back(scratch->copy_path());
  }
  return paths_;
}

// The paths are owned raw pointers, so they are deleted before the list is cleared. Forgetting the
// shape list as well makes the next call with shapes build them again.
void DazaRaWorldPaintResources::dropPaths() {
  for (Cairo::Path* path : paths_) delete path;
  paths_.clear();
  pathShapes_.reset();
}

DazaRaWorldPaintResources::~DazaRaWorldPaintResources() { dropPaths(); }

// ---- painting ----

void paintDazaRaWorld(const Cairo::RefPtr<Cairo::Context>& cr, DazaRaMapSize size, const DazaRaWorldPaint& paint,
                      DazaRaWorldPaintResources& resources) {
  // Written this way round, the test also turns away a size that is not a number. An empty box
  // would make the scale below singular.
  if (!(size.width > 0) || !(size.height > 0)) return;
  cr->save();
  cr->set_source(resources.background(size, paint.awake));
  cr->rectangle(0, 0, size.width, size.height);
  cr->fill();

  // World coordinates from here on: degrees, latitude growing upwards.
  cr->scale(size.width / 360, size.height / 180);
  // Cairo applies the last call to a point first: flip, shift, then scale. In a box of 720 by 360,
  // longitude 30 and latitude 45 become (30, -45), then (210, 45), then (420, 90).
  cr->translate(180, 90);
  cr->scale(1, -1);
  cr->set_line_width(kLineWidth);

  setArgb(cr, kGrid);
  for (int longitude = -180; longitude <= 180; longitude += 30) {
    cr->move_to(longitude, -90);
    cr->line_to(longitude, 90);
  }
  for (int latitude = -60; latitude <= 60; latitude += 30) {
    cr->move_to(-180, latitude);
    cr->line_to(180, latitude);
  }
  // The grid is one stroke, so the translucent colour does not build up where lines cross.
  cr->stroke();

  // Takes the place of a missing set and must outlive the two references below. With no listed
  // codes, land that is not selected gets the colour of other land.
  const std::set<std::string> none;
  const std::set<std::string>& listed = paint.countryCodes ? *paint.countryCodes : none;
  const std::set<std::string>& shaped = paint.shapeCodes ? *paint.shapeCodes : none;
  if (paint.shapes) {
    const std::vector<Cairo::Path*>& paths = resources.paths(paint.shapes);
    // With this rule a ring inside another is a hole, whichever way round its points run.
    cr->set_fill_rule(Cairo::FILL_RULE_EVEN_ODD);
    for (std::size_t i = 0; i < paint.shapes->size() && i < paths.size(); ++i) {
      const std::string& code = (*paint.shapes)[i].code;
      cr->begin_new_path();
      cr->append_path(*paths[i]);
      // Selection is tested first, so it shows even on a country that is not listed.
      if (paint.selectedCode && code == *paint.selectedCode) {
        setArgb(cr, kSelectedFill);
      } else if (listed.count(code) == 0) {
        setArgb(cr, kOtherLand);
      } else {
        setArgb(cr, paint.awake ? kListedAwake : kListedDream);
      }
      // The path is kept for the outline, which is drawn over the fill.
      cr->fill_preserve();
      setArgb(cr, kOutline);
      cr->stroke();
    }
  }

  if (paint.countries) {
    // Markers keep their size on screen at every zoom.
    const double unit = 360 / size.width / paint.scale;
    for (const DazaRaCountry& country : *paint.countries) {
      const bool selected = paint.selectedCode && country.code == *paint.selectedCode;
      // A country with a shape needs no marker unless it is selected, when it gets one on top of
      // its fill.
      if (!selected && shaped.count(country.code) > 0) continue;
      cr->begin_new_path();
      cr->arc(country.longitude, country.latitude, kDazaRaMarkerRadius * unit, 0, 2 * std::numbers::pi);
      setArgb(cr, kMarkerHalo);
      cr->fill();
      cr->arc(country.longitude, country.latitude, kDazaRaMarkerDotRadius * unit, 0, 2 * std::numbers::pi);
      setArgb(cr, selected ? kSelectedMarker : kMarker);
      cr->fill();
    }
  }
  cr->restore();
}

// ---- the view ----

DazaRaMap::DazaRaMap(Inputs inputs, OnSelect onSelect) : inputs_(std::move(inputs)), onSelect_(std::move(onSelect)) {
  // GDK delivers the kinds of events that are asked for, so touch and smooth scrolling are listed
  // along with the buttons.
  add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::TOUCH_MASK |
             Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  set_hexpand(true);
  get_accessible()->set_name(kAccessibleName);
  refreshMembership();
  pointers_ = ui::listenToPointers(*this, [this](const ui::PointerEvent& event) { onPointer(event); });
}

DazaRaMap::~DazaRaMap() = default;

// A missing list gives an empty set, not a null pointer, so both members are set from the
// constructor onwards.
void DazaRaMap::refreshMembership() {
  std::set<std::string> countries;
  if (inputs_.countries) {
    for (const DazaRaCountry& country : *inputs_.countries) countries.insert(country.code);
  }
  std::set<std::string> shapes;
  if (inputs_.shapes) {
    for (const DazaRaShape& shape : *inputs_.shapes) shapes.insert(shape.code);
  }
  // An unchanged set keeps its identity, so it does not count as a change.
  if (!sameContents(countryCodes_, countries)) {
    countryCodes_ = std::make_shared<const std::set<std::string>>(std::move(countries));
  }
  if (!sameContents(shapeCodes_, shapes)) {
    shapeCodes_ = std::make_shared<const std::set<std::string>>(std::move(shapes));
  }
}

void DazaRaMap::update(Inputs inputs) {
  // Holding the old sets keeps their addresses in use, so the pointer comparison at the end is
  // reliable.
  const auto oldCountryCodes = countryCodes_;
  const auto oldShapeCodes = shapeCodes_;
  // Has to run before the inputs are moved in, after which the two sides could no longer be
  // compared.
  const bool inputsChanged = inputs.countries != inputs_.countries || inputs.shapes != inputs_.shapes ||
                             inputs.selectedCode != inputs_.selectedCode || inputs.awake != inputs_.awake;
  inputs_ = std::move(inputs);
  refreshMembership();
  if (inputsChanged || oldCountryCodes != countryCodes_ || oldShapeCodes != shapeCodes_) requestRedraw();
}

// Counts the request as well as queueing it. A plain pan queues directly in setTransform() and is
// not counted.
void DazaRaMap::requestRedraw() {
  ++redrawRequests_;
  queue_draw();
}

DazaRaMapSize DazaRaMap::size() const {
  return {static_cast<double>(get_allocated_width()), static_cast<double>(get_allocated_height())};
}

void DazaRaMap::setTransform(double scale, double panX, double panY) {
  scale = std::clamp(scale, kMinScale, kMaxScale);
  // At width 720 and scale 3 the pan may run from 720 * (1 - 3) = -1440 to 0; at scale 1 both ends
  // are 0 and the map cannot move. The minimum scale must not be below 1, or the limits would
  // cross.
  const DazaRaMapSize box = size();
  // The zoomed map always covers its box.
  panX = std::clamp(panX, box.width * (1 - scale), 0.0);
  panY = std::clamp(panY, box.height * (1 - scale), 0.0);
  const bool zoomed = scale != scale_;
  const bool moved = panX != panX_ || panY != panY_;
  scale_ = scale;
  panX_ = panX;
  panY_ = panY;
  // Values that come out of the clamps unchanged queue nothing. on_draw() relies on this, since it
  // calls here with the current transform and would otherwise keep redrawing.
  if (zoomed && get_mapped()) {
    requestRedraw();
  } else if (moved) {
    queue_draw();
  }
}

// From scale 1 without pan, doubling at x = 100 gives map point 100 and pan 100 - 200 = -100, and
// 100 * 2 - 100 is 100 again.
void DazaRaMap::zoomAbout(double factor, double x, double y) {
  // Clamped before the pan is worked out, so at the zoom limit the map stays still and does not
  // slide.
  const double next = std::clamp(scale_ * factor, kMinScale, kMaxScale);
  // The map point under (x, y) stays there.
  const double mapX = (x - panX_) / scale_;
  const double mapY = (y - panY_) / scale_;
  setTransform(next, x - mapX * next, y - mapY * next);
}

DazaRaMapPoint DazaRaMap::widgetPoint(const ui::PointerEvent& event) {
  // Events come in the toplevel's coordinates.
  int originX = 0;
  int originY = 0;
  Gtk::Widget* top = get_toplevel();
  // Yields the map's own origin in the window. With the origin at (40, 100), an event at (50, 130)
  // becomes (10, 30).
  if (top && top != this) translate_coordinates(*top, 0, 0, originX, originY);
  return {event.x - originX, event.y - originY};
}

DazaRaMapPoint DazaRaMap::focal() const {
  DazaRaMapPoint sum;
  for (const auto& [id, track] : tracks_) {
    sum.x += track.last.x;
    sum.y += track.last.y;
  }
  // With no pointer down the divisor is still 1, and the result is (0, 0).
  const double n = std::max<std::size_t>(tracks_.size(), 1);
  return {sum.x / n, sum.y / n};
}

// The mean distance of the pointers from their centre. Two fingers 100 pixels apart give 50 and a
// single one gives 0, which follow() takes as "no zoom".
double DazaRaMap::span() const {
  const DazaRaMapPoint centre = focal();
  double total = 0;
  for (const auto& [id, track] : tracks_) total += std::hypot(track.last.x - centre.x, track.last.y - centre.y);
  return tracks_.empty() ? 0 : total / tracks_.size();
}

void DazaRaMap::onPointer(const ui::PointerEvent& event) {
  const DazaRaMapPoint at = widgetPoint(event);
  switch (event.kind) {
    case ui::PointerKind::down:
      // The flags last for a whole gesture and are reset by its first press alone, so lifting one
      // finger of a pinch does not turn the other into a tap.
      if (tracks_.empty()) {
        moved_ = false;
        multiTouch_ = false;
      }
      tracks_[event.pointer] = Track{at, at};
      if (tracks_.size() > 1) multiTouch_ = true;
      // Another finger shifts the centre. Taking the new one as the reference keeps the map from
      // jumping on the next move.
      lastFocal_ = focal();
      lastSpan_ = span();
      break;
    case ui::PointerKind::move:
      follow(event.pointer, at);
      break;
    case ui::PointerKind::up:
      if (tracks_.count(event.pointer) == 0) break;
      // The final position is followed first, so a release far from the press counts as a drag.
      follow(event.pointer, at);
      release(event.pointer, at);
      break;
    case ui::PointerKind::cancel:
      tracks_.erase(event.pointer);
      // Whatever fingers remain after a cancel can no longer produce a tap.
      moved_ = true;
      lastFocal_ = focal();
      lastSpan_ = span();
      break;
    default:
      break;
  }
}

void DazaRaMap::follow(std::uintptr_t pointer, DazaRaMapPoint at) {
  auto track = tracks_.find(pointer);
  // Moves of a pointer that did not press here, such as plain hovering, are ignored.
  if (track == tracks_.end()) return;
  track->second.last = at;
  if (std::hypot(at.x - track->second.start.x, at.y - track->second.start.y) > kTapSlop) moved_ = true;
  const DazaRaMapPoint nowFocal = focal();
  const double nowSpan = span();
  double scale = scale_;
  // The scale follows the ratio of the spans: at scale 2, fingers spreading from 50 to 75 give 2 *
  // 75 / 50 = 3. Zero spans are left out, as they would divide by zero or collapse the map.
  if (tracks_.size() > 1 && lastSpan_ > 0 && nowSpan > 0) scale = scale_ * nowSpan / lastSpan_;
  scale = std::clamp(scale, kMinScale, kMaxScale);
  // The map point under the last focal point follows the fingers.
  const double mapX = (lastFocal_.x - panX_) / scale_;
  const double mapY = (lastFocal_.y - panY_) / scale_;
  setTransform(scale, nowFocal.x - mapX * scale, nowFocal.y - mapY * scale);
  lastFocal_ = nowFocal;
  lastSpan_ = nowSpan;
}

void DazaRaMap::release(std::uintptr_t pointer, DazaRaMapPoint at) {
  // Only a lone press that stayed put is a tap; a drag or a pinch chooses nothing.
  const bool tapped = tracks_.size() == 1 && !moved_ && !multiTouch_;
  // Removed after the tap test, which counts this pointer, and before the tap itself, so the
  // gesture state is settled when the selection callback runs.
  tracks_.erase(pointer);
  lastFocal_ = focal();
  lastSpan_ = span();
  if (tapped) tap({(at.x - panX_) / scale_, (at.y - panY_) / scale_});
}

void DazaRaMap::tap(DazaRaMapPoint at) {
  if (!inputs_.countries || !onSelect_) return;
  // Lives for the whole program, so the argument below can be a reference to either list without
  // copying the shapes.
  static const std::vector<DazaRaShape> noShapes;
  std::optional<DazaRaCountry> found =
      dazaRaCountryAt(*inputs_.countries, at, inputs_.shapes ? *inputs_.shapes : noShapes, size(), scale_);
  if (found) onSelect_(*found);
}

bool DazaRaMap::on_scroll_event(GdkEventScroll* event) {
  // A plain wheel scrolls the page; with Ctrl it zooms about the pointer.
  if ((event->state & GDK_CONTROL_MASK) == 0) return false;
  double steps = 0;
  if (event->direction == GDK_SCROLL_UP) steps = 1;
  if (event->direction == GDK_SCROLL_DOWN) steps = -1;
  // A positive delta means scrolling down, so the sign is turned to make upward movement zoom in.
  if (event->direction == GDK_SCROLL_SMOOTH) steps = -event->delta_y;
  // Two notches up give 1.2 * 1.2 = 1.44, and a notch down divides by 1.2, so up and down cancel
  // out within the limits.
  if (steps != 0) zoomAbout(std::pow(kNotchFactor, steps), event->x, event->y);
  return true;
}

// The pointer listener does the work; the handlers keep the presses from the page around.
bool DazaRaMap::on_button_press_event(GdkEventButton* event) { return event->button == 1; }
bool DazaRaMap::on_button_release_event(GdkEventButton* event) { return event->button == 1; }
// Hovering is passed on; motion is held back only while a press is being tracked.
bool DazaRaMap::on_motion_notify_event(GdkEventMotion*) { return !tracks_.empty(); }
// Touch events end here. Returning false for the rest lets GTK go on to the specific handlers,
// such as those for scrolling and buttons.
bool DazaRaMap::on_event(GdkEvent* event) {
  switch (event->type) {
    case GDK_TOUCH_BEGIN:
    case GDK_TOUCH_UPDATE:
    case GDK_TOUCH_END:
    case GDK_TOUCH_CANCEL:
      return true;
    default:
      return false;
  }
}

Gtk::SizeRequestMode DazaRaMap::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void DazaRaMap::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 120;
  natural = 900;
}

// Keeps the box at two to one, like 360 by 180 degrees: width 720 asks for 360. A width of 1 would
// halve to 0, so at least 1 is asked for.
void DazaRaMap::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  minimum = natural = std::max(width / 2, 1);
}

void DazaRaMap::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = 60;
  natural = 450;
}

bool DazaRaMap::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const DazaRaMapSize box = size();
  if (!(box.width > 0) || !(box.height > 0)) return true;
  // A new box keeps the map covering it.
  setTransform(scale_, panX_, panY_);
  // Capped at half of each side, so that the corner arcs of a small box do not overlap.
  const double r = std::min({kCornerRadius, box.width / 2, box.height / 2});
  cr->begin_new_path();
  cr->arc(box.width - r, r, r, -std::numbers::pi / 2, 0);
  cr->arc(box.width - r, box.height - r, r, 0, std::numbers::pi / 2);
  cr->arc(r, box.height - r, r, std::numbers::pi / 2, std::numbers::pi);
  cr->arc(r, r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
  cr->close_path();
  // The clip is set before the pan and zoom, so the rounded corners stay put while the map moves
  // beneath them.
  cr->clip();
  // Shifting before scaling makes the pan count in screen pixels, which is what the pointer code
  // assumes.
  cr->translate(panX_, panY_);
  cr->scale(scale_, scale_);
  paintDazaRaWorld(cr, box,
                   DazaRaWorldPaint{inputs_.countries, inputs_.shapes, inputs_.selectedCode, inputs_.awake, scale_,
                                    countryCodes_, shapeCodes_},
                   resources_);
  return true;
}

}  // namespace diro::rings::pages
