/*
 * Shows orbs circling a sun in a view that can be panned and zoomed, and lets one orb be dropped
 * on another to combine them. Inputs are rebuilt into a list of orbs matched by key, and stored
 * offsets, the rotation angle and the extent together give each orb its position. One painted
 * layer draws everything, while invisible boxes follow the orbs for accessibility and tooltips.
 * Pointer events go through one handler that tells taps, drags and view gestures apart. State that
 * must survive an update is held by key, since indices change with the inputs.
 */
#include <diro/cloud/pages/vesh_orbit_canvas.h>

#include "vesh_combine_sheet.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/accessible_actions.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_css.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::cloud::pages {
namespace {

// How far a finger moves before a touch is a drag of the view rather than a tap.
constexpr double kTouchSlop = 8;
// The least time between press and release for a long press, in the units of the pointer events'
// time.
constexpr std::uint32_t kLongPress = 500;
constexpr ui::Argb kTrackColour = 0xFFA8D7DF;
constexpr ui::Argb kReleaseColour = 0xFFD0FFF0;

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour, double opacity = 1) {
  cr->set_source_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0, ui::blueOf(colour) / 255.0,
                      ui::alphaOf(colour) / 255.0 * opacity);
}

// Translates before scaling, so the translation is in viewport pixels and is not multiplied by the
// zoom.
void applyView(const Cairo::RefPtr<Cairo::Context>& cr, const DiroOrbViewTransform& view) {
  cr->translate(view.translateX, view.translateY);
  cr->scale(view.scale, view.scale);
}

// A tonal button of the theme in scope: the secondary container's colours.
void styleTonal(Gtk::Widget& button) {
  const ui::ColorScheme& scheme = ui::Theme::of(button).colorScheme;
  ui::setOwnLook(button, "background-image: none; background-color: " + ui::cssColor(scheme.secondaryContainer) +
                             "; color: " + ui::cssColor(scheme.onSecondaryContainer) +
                             "; border: none; border-radius: 20px; box-shadow: none;");
}

}  // namespace

// One orb's box for the window system and assistive technology: the rectangle the orb covers,
// a button named by its label (also its tooltip), offering to open it and to select it. It
// paints nothing; the canvas paints the orb beneath it.
class DiroVeshOrbitCanvas::OrbBox : public ui::ActionableBox {
 public:
  OrbBox() {
    // Without a visible window the box does not cover the orb painted beneath it, but it still
    // receives events.
    set_visible_window(false);
    add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::TOUCH_MASK |
               Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
    sphere_.set_valign(Gtk::ALIGN_START);
    add(sphere_);
    sphere_.show();
  }

  // The sphere area's key tells a glowing orb from the others.
  void describe(const DiroVeshOrbIdentity& identity, bool selected, bool glowing) {
    // Brings key, tooltip and accessible texts up to date. It runs on each restyle, also while
    // zooming, so the tooltip is left alone unless its text differs.
    ui::setKey(*this, "vesh-orb-" + identity.key);
    ui::setKey(sphere_, (glowing ? "vesh-combine-glow-" : "vesh-orb-sphere-") + identity.key);
    if (get_tooltip_text() != identity.label) set_tooltip_text(identity.label);
    if (auto accessible = get_accessible()) {
      accessible->set_role(Atk::ROLE_PUSH_BUTTON);
      accessible->set_name(identity.label);
      accessible->set_description(selected ? "Selected" : "");
    }
  }

 protected:
  // The request is a mere placeholder; the real size comes from the rectangle that the stage
  // allocates.
  void get_preferred_width_vfunc(int& minimum, int& natural) const override { minimum = natural = 1; }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override { minimum = natural = 1; }

 private:
  // An empty child that paints nothing and carries the key by which the orb's state can be read.
  Gtk::Box sphere_;
};

// The place of the orbs' boxes and the painted layer beneath them: a container that gives the
// layer its whole room and each box the rectangle its orb covers now, so a tick moves the boxes
// without asking anything for its size again.
class DiroVeshOrbitCanvas::Stage : public Gtk::Fixed {
 public:
  explicit Stage(DiroVeshOrbitCanvas& canvas) : canvas_(canvas) {}

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override {
    Gtk::Fixed::get_preferred_width_vfunc(minimum, natural);
    // The stage asks for no room, so orbs spread far out or zoomed in never force the window to
    // grow.
    minimum = natural = 0;
  }
  void get_preferred_height_vfunc(int& minimum, int& natural) const override {
    Gtk::Fixed::get_preferred_height_vfunc(minimum, natural);
    minimum = natural = 0;
  }
  void on_size_allocate(Gtk::Allocation& allocation) override {
    set_allocation(allocation);
    canvas_.area_.size_allocate(allocation);
    // This must come before the boxes are placed: a new size refits the view, and boxRect() reads
    // that view.
    canvas_.laidOut(allocation.get_width(), allocation.get_height());
    for (std::size_t i = 0; i < canvas_.orbs_.size(); ++i) {
      Gtk::Widget* box = canvas_.orbs_[i].box;
      if (!box) continue;
      int minimum = 0;
      int natural = 0;
      // The values are not used, but GTK expects a widget to be asked for its size before it is
      // allocated and warns otherwise.
      box->get_preferred_width(minimum, natural);
      box->get_preferred_height(minimum, natural);
      Gtk::Allocation rect = canvas_.boxRect(i);
      // boxRect() counts from the stage's corner, while a child's allocation is relative to the
      // window the stage lies in, so the stage's own offset is added.
      rect.set_x(rect.get_x() + allocation.get_x());
      rect.set_y(rect.get_y() + allocation.get_y());
      box->size_allocate(rect);
    }
  }

 private:
  DiroVeshOrbitCanvas& canvas_;
};

// Sets up the layers from bottom to top and then derives the state in order of need: orbs first,
// then the angle, then the extent, which reads the orbs' offsets. The view itself is not fitted
// until the first allocation tells the size.
DiroVeshOrbitCanvas::DiroVeshOrbitCanvas(DiroVeshOrbitCanvasInputs inputs, ui::FrameSource& frames)
    : inputs_(std::move(inputs)), frames_(frames), stage_(std::make_unique<Stage>(*this)) {
  ui::setKey(*this, "vesh-orbit-canvas");
  set_hexpand(true);
  set_vexpand(true);
  area_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::POINTER_MOTION_MASK | Gdk::TOUCH_MASK |
                   Gdk::SCROLL_MASK | Gdk::SMOOTH_SCROLL_MASK);
  area_.signal_draw().connect(sigc::mem_fun(*this, &DiroVeshOrbitCanvas::onDraw));
  area_.signal_scroll_event().connect(sigc::mem_fun(*this, &DiroVeshOrbitCanvas::onScroll));
  // The painted area goes in first so that the orb boxes, added later, lie above it.
  stage_->put(area_, 0, 0);
  add(*stage_);
  buildControls();
  pointers_ = ui::listenToPointers(*stage_, [this](const ui::PointerEvent& event) { onPointer(event); });
  cacheIdentities();
  listenToRotation();
  refreshRotation();
  updateExtent();
  // Colours depend on the theme in scope, which can be looked up properly once the canvas sits in
  // a window, so the styling waits for that.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    styleControls();
    restyleOrbs();
  });
  show_all_children();
  // Comes after showing the children, because it decides by the drag state whether the release
  // hint is visible.
  refreshControls();
}

// Ends what could still call back before the members go: running tasks first, then the frame
// request, the rotation and pointer listeners. The boxes come last; they are plain pointers owned
// by the orb list and have to leave the stage before they are deleted.
DiroVeshOrbitCanvas::~DiroVeshOrbitCanvas() {
  lifetime_.end();
  if (drag_) drag_->frame = {};
  rotationListener_ = {};
  pointers_ = {};
  anchoring_ = {};
  removeBoxes(orbs_);
}

// ---- Controls -------------------------------------------------------------------------------

// Each control is a layer of its own over the stage, as large as the control, so the rest of
// the stage takes every touch.
void DiroVeshOrbitCanvas::buildControls() {
  ui::setKey(spin_, "vesh-spin-toggle");
  spin_.set_always_show_image(true);
  spin_.set_halign(Gtk::ALIGN_END);
  spin_.set_valign(Gtk::ALIGN_START);
  spin_.set_margin_top(4);
  spin_.set_margin_end(12);
  spin_.signal_clicked().connect(sound::DiroOsSoundControls::press(spin_, [this] {
    if (inputs_.onToggleSpin) inputs_.onToggleSpin();
  }));
  add_overlay(spin_);

  struct Zoom {
    const char* icon;
    const char* tooltip;
    const char* key;
    double factor;
  };
  // A factor of 0 marks the button that fits the view instead of zooming. The other two are
  // inverse to each other, 0.8 times 1.25 being 1, so a step in and a step out cancel out.
  for (const Zoom& zoom : {Zoom{"zoom-out-symbolic", "Zoom out", "vesh-zoom-out", 0.8},
                           Zoom{"zoom-in-symbolic", "Zoom in", "vesh-zoom-in", 1.25},
                           Zoom{"zoom-fit-best-symbolic", "Center orbits", "vesh-center-orbits", 0}}) {
    Gtk::Button& button = dashboard::diroIconButton(zoom.icon, zoom.tooltip, zoom.key);
    // Copied out because the loop variable is gone when the button is pressed. That variable also
    // hides the method of the same name, hence the explicit this in the handler.
    const double factor = zoom.factor;
    button.signal_clicked().connect(sound::DiroOsSoundControls::press(button, [this, factor] {
      if (factor > 0) {
        this->zoom(factor);
      } else {
        fit();
      }
    }));
    zoomRow_.pack_start(button, Gtk::PACK_SHRINK);
  }
  zoomRow_.set_halign(Gtk::ALIGN_START);
  zoomRow_.set_valign(Gtk::ALIGN_END);
  zoomRow_.set_margin_start(8);
  zoomRow_.set_margin_bottom(8);
  add_overlay(zoomRow_);

  ui::setKey(release_, "vesh-release-to-combine");
  release_.set_halign(Gtk::ALIGN_END);
  release_.set_valign(Gtk::ALIGN_END);
  release_.set_margin_end(16);
  release_.set_margin_bottom(16);
  // Keeps a show_all() from above from revealing the hint when no drag has a target.
  release_.set_no_show_all(true);
  ui::setOwnLook(release_, "color: " + ui::cssColor(kReleaseColour) + "; font-weight: 600;");
  add_overlay(release_);
  // The hint lies over the stage during a drag, so it has to let the pointer reach the orbs
  // beneath it.
  ui::letPointersThrough(release_);
}

void DiroVeshOrbitCanvas::styleControls() {
  styleTonal(spin_);
  for (Gtk::Widget* button : zoomRow_.get_children()) styleTonal(*button);
}

// Derives the controls from the inputs and the drag. It has to follow each change of the drag's
// target, since the release hint depends on it.
void DiroVeshOrbitCanvas::refreshControls() {
  spin_.set_label(inputs_.spinning ? "Stop" : "Spin");
  spin_.set_image_from_icon_name(inputs_.spinning ? "media-playback-pause-symbolic" : "media-playback-start-symbolic",
                                 Gtk::ICON_SIZE_BUTTON);
  spin_.set_sensitive(static_cast<bool>(inputs_.onToggleSpin));
  release_.set_visible(drag_ && drag_->target);
}

// ---- Inputs and identities ------------------------------------------------------------------

void DiroVeshOrbitCanvas::update(DiroVeshOrbitCanvasInputs inputs) {
  // Compared before the inputs are replaced; subscribing again is needed only when the source
  // itself is another one.
  const bool newRotation = inputs.rotation != inputs_.rotation;
  inputs_ = std::move(inputs);
  if (newRotation) listenToRotation();
  refreshRotation();
  cacheIdentities();
  // Offsets of orbs that no longer exist are forgotten. This needs the new orb list, so it follows
  // cacheIdentities().
  std::erase_if(storedOffsets_, [this](const auto& entry) { return indexOf(entry.first) == orbs_.size(); });
  if (drag_) {
    // A drag survives an update as long as dragging is still allowed and the dragged orb still
    // exists; otherwise the orb returns to where it started.
    const bool stillAllowed = draggable() && indexOf(drag_->key) < orbs_.size();
    if (!stillAllowed) abandonDrag();
  }
  // Runs after a possible abandonDrag(), because putting an orb back changes the offsets the
  // extent is computed from.
  updateExtent();
  restyleOrbs();
  refreshControls();
}

// Rebuilds the orb list from the inputs and carries over what was made for orbs with the same key:
// painter, face image and box. The default offset depends on the place and the count, so an orb
// that was never dragged may move when others come or go.
void DiroVeshOrbitCanvas::cacheIdentities() {
  std::vector<Orb> previous = std::move(orbs_);
  orbs_.clear();
  identities_.clear();
  const std::size_t count = inputs_.orbs.size();
  for (std::size_t i = 0; i < count; ++i) {
    Orb orb;
    orb.shares = inputs_.orbs[i];
    orb.identity = diroVeshOrbIdentity(orb.shares);
    orb.defaultOffset = diroVeshDefaultOffset(i, count);
    // What was painted for the same orb is kept.
    for (Orb& old : previous) {
      // A box that is not null marks an old orb as unclaimed. Clearing it after the hand-over
      // stops a second orb with the same key from taking it, and keeps removeBoxes() from deleting
      // a box that is in use again.
      if (old.box && old.identity.key == orb.identity.key) {
        orb.painter = std::move(old.painter);
        orb.face = old.face;
        orb.faceSurface = old.faceSurface;
        orb.faceScale = old.faceScale;
        orb.box = old.box;
        old.box = nullptr;
        break;
      }
    }
    identities_.push_back(orb.identity);
    orbs_.push_back(std::move(orb));
  }
  removeBoxes(previous);
  for (Orb& orb : orbs_) {
    if (orb.box) continue;
    orb.box = new OrbBox();
    stage_->put(*orb.box, 0, 0);
    // A box receives the scroll events over its orb in place of the area, so it needs the same
    // handler for zooming to work there.
    orb.box->signal_scroll_event().connect(sigc::mem_fun(*this, &DiroVeshOrbitCanvas::onScroll));
    orb.box->show();
  }
}

// Takes the boxes off the stage and deletes them, skipping those already handed on. The pointers
// are cleared so that a second call does no harm.
void DiroVeshOrbitCanvas::removeBoxes(std::vector<Orb>& orbs) {
  for (Orb& orb : orbs) {
    if (!orb.box) continue;
    stage_->remove(*orb.box);
    delete orb.box;
    orb.box = nullptr;
  }
}

// Brings the look and the accessible state of all orbs in line with selection, drag and theme, and
// ends with a new placement and redraw. Callers therefore need no placeBoxes() of their own. It
// expects each orb to have its box.
void DiroVeshOrbitCanvas::restyleOrbs() {
  const std::uint32_t ink = inkColour();
  for (std::size_t i = 0; i < orbs_.size(); ++i) {
    Orb& orb = orbs_[i];
    const bool isSelected = selected(i);
    const bool isGlowing = glowing(i);
    DiroVeshSpherePainter painter(orb.identity.hueSeed, isGlowing || isSelected);
    // An equal painter is kept because it holds the cached gradient for its size.
    if (!orb.painter || orb.painter->differsFrom(painter)) orb.painter = painter;
    DiroVeshOrbFace face{orb.identity.label, orb.identity.stacked, isSelected, orb.identity.diameter, ink};
    if (face != orb.face) {
      orb.face = face;
      // Dropping the image makes the next paint render the face again; an unchanged face keeps it.
      orb.faceSurface = {};
    }
    orb.box->describe(orb.identity, isSelected, isGlowing);
    const std::string key = orb.identity.key;
    // The actions hold the key and not the index, because the orbs may have been reordered or
    // removed by the time one is performed.
    std::vector<ui::AccessibleAction> actions{{.name = "Open", .perform = [this, key] { tapOrb(key, false); }}};
    if (inputs_.onSelect) {
      actions.push_back({.name = "Select for combining", .perform = [this, key] {
                           const std::size_t index = indexOf(key);
                           if (index < orbs_.size() && inputs_.onSelect) {
                             // A copy, because the callback may lead to an update that replaces
                             // the list this orb lives in.
                             const DiroVeshOrb orb = orbs_[index].shares;
                             inputs_.onSelect(orb);
                           }
                         }});
    }
    orb.box->setAccessibleActions(std::move(actions));
  }
  placeBoxes();
}

std::uint32_t DiroVeshOrbitCanvas::inkColour() const { return dashboard::diroCommunityInk(*this, ui::kWhite); }

// Orbs can be dragged while the orbits stand still and there is someone to receive a combination.
bool DiroVeshOrbitCanvas::draggable() const { return !inputs_.spinning && static_cast<bool>(inputs_.onCombine); }

// Returns the number of orbs when the key is not found; callers test for that value before they
// use the index.
std::size_t DiroVeshOrbitCanvas::indexOf(const std::string& key) const {
  for (std::size_t i = 0; i < orbs_.size(); ++i) {
    if (orbs_[i].identity.key == key) return i;
  }
  return orbs_.size();
}

// A place the user dragged the orb to wins over the computed one. Both are relative to the centre
// and free of the current rotation.
DiroOrbPoint DiroVeshOrbitCanvas::offsetAt(std::size_t index) const {
  auto stored = storedOffsets_.find(orbs_[index].identity.key);
  return stored != storedOffsets_.end() ? stored->second : orbs_[index].defaultOffset;
}

// The orb's centre in content coordinates, with the rotation applied and the origin moved to the
// extent. dragTo() goes the opposite way, and the two must stay inverse.
DiroOrbPoint DiroVeshOrbitCanvas::positionAt(std::size_t index) const {
  return diroVeshPosition(offsetAt(index), angle_, extent_);
}

bool DiroVeshOrbitCanvas::selected(std::size_t index) const {
  // One selected share is enough to mark the whole orb as selected.
  for (const std::string& id : orbs_[index].identity.shareIds) {
    if (inputs_.selectedShareIds.contains(id)) return true;
  }
  return false;
}

// During a drag over a target both partners glow; without a target neither does.
bool DiroVeshOrbitCanvas::glowing(std::size_t index) const {
  if (!drag_ || !drag_->target) return false;
  const std::string& key = orbs_[index].identity.key;
  return key == *drag_->target || key == drag_->key;
}

std::optional<DiroOrbPoint> DiroVeshOrbitCanvas::offsetOf(const std::string& key) const {
  const std::size_t index = indexOf(key);
  if (index == orbs_.size()) return std::nullopt;
  return offsetAt(index);
}

// The centre of the orb in viewport coordinates, or nothing for an unknown key.
std::optional<DiroOrbPoint> DiroVeshOrbitCanvas::orbOnScreen(const std::string& key) const {
  const std::size_t index = indexOf(key);
  if (index == orbs_.size()) return std::nullopt;
  return viewport_.toViewport(positionAt(index));
}

std::optional<std::string> DiroVeshOrbitCanvas::draggedKey() const {
  return drag_ ? std::optional<std::string>(drag_->key) : std::nullopt;
}

std::optional<std::string> DiroVeshOrbitCanvas::combineTarget() const { return drag_ ? drag_->target : std::nullopt; }

// ---- Rotation, extent and the view ----------------------------------------------------------

void DiroVeshOrbitCanvas::listenToRotation() {
  // Assigning the new subscription lets go of the old one. A tick only refreshes the angle and
  // moves the boxes; it does not restyle, which keeps the spinning cheap.
  rotationListener_ = inputs_.rotation ? inputs_.rotation->listen([this] {
    refreshRotation();
    placeBoxes();
  })
                                       : platform::Subscription();
}

void DiroVeshOrbitCanvas::refreshRotation() {
  rotationValue_ = inputs_.rotation ? inputs_.rotation->value() : 0;
  // The source counts in turns: a value of 0.25 is a quarter turn, or pi / 2.
  angle_ = rotationValue_ * 2 * std::numbers::pi;
}

// Recomputes how far the content reaches from its centre. An unchanged extent returns early
// without a redraw, so callers that moved an orb have to ask for one themselves.
void DiroVeshOrbitCanvas::updateExtent() {
  std::vector<DiroVeshPlacedOrb> placed;
  for (std::size_t i = 0; i < orbs_.size(); ++i) placed.push_back({offsetAt(i), orbs_[i].identity.diameter});
  const double extent = diroVeshExtent(placed);
  if (extent == extent_) return;
  // The centre lies at (extent, extent), so a new extent shifts all positions. The view is
  // corrected by the old and new values to hold the picture still, which is why the member is
  // assigned afterwards.
  if (viewportSize_) viewport_.setTransform(diroVeshKeepView(viewport_.transform(), extent_, extent));
  extent_ = extent;
  placeBoxes();
}

// Called on each allocation, and so on each tick. Unless the size differs it returns at once,
// which is what lets the user's pan and zoom outlast a tick; a real resize fits the view again.
void DiroVeshOrbitCanvas::laidOut(int width, int height) {
  if (width <= 0 || height <= 0) return;
  if (viewportSize_ && viewportSize_->first == width && viewportSize_->second == height) return;
  viewportSize_ = std::make_pair(width, height);
  viewport_.setTransform(diroVeshFitView(width, height, extent_));
  // A redraw is enough here, because the stage places the boxes right after this call.
  area_.queue_draw();
}

void DiroVeshOrbitCanvas::fit() {
  if (!viewportSize_) return;
  viewport_.setTransform(diroVeshFitView(viewportSize_->first, viewportSize_->second, extent_));
  restyleOrbs();
}

// Zooms about the middle of the view. When the viewport leaves the transform as it was, there is
// nothing to repaint.
void DiroVeshOrbitCanvas::zoom(double factor) {
  const DiroOrbPoint middle =
      viewportSize_ ? DiroOrbPoint{viewportSize_->first / 2.0, viewportSize_->second / 2.0} : DiroOrbPoint{0, 0};
  const DiroOrbViewTransform before = viewport_.transform();
  viewport_.zoom(factor, middle);
  if (viewport_.transform() == before) return;
  restyleOrbs();
}

// The rectangle of an orb and its label room in whole pixels of the stage. It serves both the box
// and the hit test, so the two agree. A diameter of 100 at scale 0.5 gives a width of 50, and no
// side falls below 1.
Gtk::Allocation DiroVeshOrbitCanvas::boxRect(std::size_t index) const {
  const DiroOrbViewTransform& view = viewport_.transform();
  const double d = orbs_[index].identity.diameter;
  const DiroOrbPoint position = positionAt(index);
  const DiroOrbPoint corner = viewport_.toViewport({position.x - d / 2, position.y - d / 2});
  const int x = static_cast<int>(std::floor(corner.x));
  const int y = static_cast<int>(std::floor(corner.y));
  const int width = std::max(1, static_cast<int>(std::lround(d * view.scale)));
  const int height = std::max(1, static_cast<int>(std::lround((d + kDiroVeshOrbLabelRoom) * view.scale)));
  return Gtk::Allocation(x, y, width, height);
}

void DiroVeshOrbitCanvas::placeBoxes() {
  // Asks for a new allocation without a new size request, so the stage runs its placement again
  // while the rest of the window is not measured.
  stage_->queue_allocate();
  area_.queue_draw();
}

// ---- Painting -------------------------------------------------------------------------------

bool DiroVeshOrbitCanvas::onDraw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = area_.get_allocated_width();
  const int height = area_.get_allocated_height();
  // The tracks come first and outside the view transform, since their layer is a pixel image that
  // already has the view applied. The orbs follow in list order, so later ones cover earlier ones,
  // and orbAt() searches in reverse to match.
  paintTracks(cr, width, height);
  cr->save();
  applyView(cr, viewport_.transform());
  paintSun(cr);
  for (std::size_t i = 0; i < orbs_.size(); ++i) paintOrb(cr, orbs_[i], i);
  cr->restore();
  return true;
}

// Draws a circle through each orb's place, using an image kept from the last time when it still
// fits.
void DiroVeshOrbitCanvas::paintTracks(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height) {
  if (width <= 0 || height <= 0) return;
  std::vector<double> radii;
  for (std::size_t i = 0; i < orbs_.size(); ++i) {
    const DiroOrbPoint offset = offsetAt(i);
    // The radius is the distance from the centre, 50 for an offset of (30, 40). Rotation does not
    // alter it, so the layer can be reused throughout a spin.
    radii.push_back(std::hypot(offset.x, offset.y));
  }
  const DiroOrbPoint centre{extent_, extent_};
  const DiroOrbViewTransform& view = viewport_.transform();
  // The layer is painted again only when the circles or the view differ; a NaN always differs.
  const bool same = tracksLayer_ && tracksLayer_->width == width && tracksLayer_->height == height &&
                    tracksLayer_->view == view && tracksLayer_->centre.x == centre.x &&
                    tracksLayer_->centre.y == centre.y && tracksLayer_->radii == radii &&
                    std::none_of(radii.begin(), radii.end(), [](double r) { return std::isnan(r); });
  if (!same) {
    TracksLayer layer{radii, view, width, height, centre, Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height)};
    auto painter = Cairo::Context::create(layer.surface);
    applyView(painter, view);
    setSource(painter, kTrackColour, 0.12);
    painter->set_line_width(1);
    for (double radius : radii) {
      painter->begin_new_sub_path();
      painter->arc(centre.x, centre.y, radius, 0, 2 * std::numbers::pi);
      painter->stroke();
    }
    layer.surface->flush();
    // Stored only when fully painted, together with the values it was painted for, against which
    // the next call compares.
    tracksLayer_ = std::move(layer);
    ++tracksPainted_;
  }
  cr->set_source(tracksLayer_->surface, 0, 0);
  cr->paint();
}

void DiroVeshOrbitCanvas::paintSun(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double radius = kDiroVeshSunDiameter / 2;
  setSource(cr, dashboard::diroCommunityPanel(*this, 0xFF1E3540));
  cr->arc(extent_, extent_, radius, 0, 2 * std::numbers::pi);
  cr->fill_preserve();
  setSource(cr, dashboard::diroCommunityBorder(*this, 0xFF82B5BD));
  cr->set_line_width(1);
  cr->stroke();
  // The layout is made once and kept. Its size is in content units and the view transform scales
  // it, so a zoom does not require a new one.
  if (!sunLabel_) {
    sunLabel_ = area_.create_pango_layout("Shared");
    Pango::FontDescription font = area_.get_style_context()->get_font();
    font.set_absolute_size(20 * PANGO_SCALE);
    sunLabel_->set_font_description(font);
    Pango::AttrList attributes;
    // A spacing of 0.025 of the font size: 0.5 units for size 20, or 512 in Pango's units.
    Pango::Attribute spacing = Pango::Attribute::create_attr_letter_spacing(static_cast<int>(0.025 * 20 * PANGO_SCALE));
    attributes.insert(spacing);
    sunLabel_->set_attributes(attributes);
  }
  int w = 0;
  int h = 0;
  sunLabel_->get_pixel_size(w, h);
  setSource(cr, dashboard::diroCommunityInk(*this, 0xFFD9FAF3));
  cr->move_to(extent_ - w / 2.0, extent_ - h / 2.0);
  sunLabel_->show_in_cairo_context(cr);
}

void DiroVeshOrbitCanvas::paintOrb(const Cairo::RefPtr<Cairo::Context>& cr, Orb& orb, std::size_t index) {
  const double d = orb.identity.diameter;
  const double scale = viewport_.transform().scale;
  const DiroOrbPoint position = positionAt(index);
  const double left = position.x - d / 2;
  const double top = position.y - d / 2;
  // Orbs wholly outside the view are not painted.
  if (viewportSize_) {
    const DiroOrbPoint from = viewport_.toViewport({left, top});
    const DiroOrbPoint to = viewport_.toViewport({left + d, top + d + kDiroVeshOrbLabelRoom});
    // The margin has to be wider than the glow, which reaches 8 + 32 = 40 units beyond the ball;
    // with less, a glowing orb just outside the view would lose its visible rim.
    const double bleed = 48 * scale;
    if (to.x < -bleed || to.y < -bleed || from.x > viewportSize_->first + bleed ||
        from.y > viewportSize_->second + bleed) {
      return;
    }
  }
  cr->save();
  cr->translate(left, top);
  // Painted before the ball so that it lies underneath.
  if (glowing(index)) paintDiroVeshCombineGlow(cr, d);
  if (orb.painter) orb.painter->paint(cr, d, rotationValue_);
  cr->restore();
  // The image fits one zoom level only, so another scale renders it again. Panning and spinning
  // keep the scale and reuse it.
  if (!orb.faceSurface || orb.faceScale != scale) {
    orb.faceSurface = paintDiroVeshOrbFace(orb.face, scale, area_.get_style_context()->get_font());
    orb.faceScale = scale;
    ++facesPainted_;
  }
  placeDiroVeshOrbFace(cr, orb.faceSurface, scale, left, top);
}

// ---- Pointers -------------------------------------------------------------------------------

DiroOrbPoint DiroVeshOrbitCanvas::stagePoint(const ui::PointerEvent& event) const {
  int x = 0;
  int y = 0;
  Gtk::Widget* top = const_cast<DiroVeshOrbitCanvas*>(this)->get_toplevel();
  if (top) top->translate_coordinates(const_cast<Gtk::DrawingArea&>(area_), static_cast<int>(event.x),
                                      static_cast<int>(event.y), x, y);
  return {x + (event.x - std::floor(event.x)), y + (event.y - std::floor(event.y))};
}

std::optional<std::size_t> DiroVeshOrbitCanvas::orbAt(DiroOrbPoint point) const {
  // The orb painted last lies on top.
  for (std::size_t i = orbs_.size(); i-- > 0;) {
    const Gtk::Allocation rect = boxRect(i);
    // The right and bottom edges are excluded, so neighbouring rectangles never share a point. The
    // label's room counts as part of the orb.
    if (point.x >= rect.get_x() && point.x < rect.get_x() + rect.get_width() && point.y >= rect.get_y() &&
        point.y < rect.get_y() + rect.get_height()) {
      return i;
    }
  }
  return std::nullopt;
}

bool DiroVeshOrbitCanvas::onScroll(GdkEventScroll* event) {
  // The scroll is swallowed during a drag, so the scale cannot change under the orb being moved.
  if (drag_) return true;
  double factor = 1;
  if (event->direction == GDK_SCROLL_UP) factor = 1.1;
  if (event->direction == GDK_SCROLL_DOWN) factor = 1 / 1.1;
  // The exponent makes small smooth steps add up to a full one: two of -0.5 multiply to 1.1, the
  // same as one notch up. Horizontal scrolling leaves the factor at 1.
  if (event->direction == GDK_SCROLL_SMOOTH) factor = std::pow(1.1, -event->delta_y);
  // About the point under the pointer, in the stage's coordinates.
  double originX = 0;
  double originY = 0;
  if (Glib::RefPtr<Gdk::Window> window = area_.get_window()) {
    int wx = 0;
    int wy = 0;
    // The event may come from an orb's box, whose own coordinates start elsewhere. Root
    // coordinates minus the area's origin give the same point whichever widget reported it.
    window->get_origin(wx, wy);
    originX = wx;
    originY = wy;
  }
  const DiroOrbViewTransform before = viewport_.transform();
  viewport_.zoom(factor, {event->x_root - originX, event->y_root - originY});
  if (viewport_.transform() != before) restyleOrbs();
  return true;
}

// The single entry for presses, moves and releases. The first pointer down decides what is pressed
// and may start a drag; further pointers turn the gesture into pan and zoom unless a drag is
// running.
void DiroVeshOrbitCanvas::onPointer(const ui::PointerEvent& event) {
  // A touch also reaches the stage as an emulated pointer; the touch itself is what counts.
  if (!event.touch && event.deviceKind == ui::PointerDeviceKind::touch) return;
  // Scrolling has its own handler, onScroll(), and would otherwise act twice.
  if (event.kind == ui::PointerKind::scroll || event.kind == ui::PointerKind::panZoom) return;
  // Ignores pointers whose press was not seen here, so the lookup further down never creates an
  // entry.
  if (event.kind != ui::PointerKind::down && !tracks_.contains(event.pointer)) return;
  const DiroOrbPoint point = stagePoint(event);

  if (event.kind == ui::PointerKind::down) {
    if (tracks_.empty()) {
      moved_ = false;
      pressedOrb_.reset();
      if (auto hit = orbAt(point)) {
        pressedOrb_ = orbs_[*hit].identity.key;
        // The drag starts with the press, not after the slop. A release without movement thus ends
        // a drag that moved nothing and can still count as a tap.
        if (draggable() && !drag_) startDrag(*hit, event.pointer, point);
      }
    } else {
      // A second finger makes no tap; while an orb is dragged it takes no part at all.
      moved_ = true;
      pressedOrb_.reset();
    }
    tracks_[event.pointer] = {point, point, event.time};
    // The reference values are reset whenever a finger joins or leaves, otherwise the jump of the
    // mean would be taken for a movement of the view.
    lastFocal_ = focal();
    lastSpan_ = span();
    return;
  }

  Track& track = tracks_[event.pointer];
  if (event.kind == ui::PointerKind::move) {
    track.last = point;
    // Once set it stays set until the next first press, so coming back to the start does not make
    // the gesture a tap again.
    if (std::hypot(point.x - track.start.x, point.y - track.start.y) > kTouchSlop) moved_ = true;
    if (drag_) {
      if (event.pointer == drag_->pointer) queueDrag(point);
      return;
    }
    if (moved_) panAndZoom();
    lastFocal_ = focal();
    lastSpan_ = span();
    return;
  }

  // Up or cancel.
  const bool cancelled = event.kind == ui::PointerKind::cancel;
  // A copy, because the reference dies with the erase below, and the press time is needed after
  // it.
  const Track ended = track;
  tracks_.erase(event.pointer);
  lastFocal_ = focal();
  lastSpan_ = span();
  // Another finger was lifted while the drag goes on with its own pointer.
  if (drag_ && event.pointer != drag_->pointer) return;
  const std::optional<std::string> pressed = pressedOrb_;
  const bool tap = pressed && !moved_ && !cancelled && tracks_.empty();
  if (drag_) {
    if (cancelled) {
      cancelDrag();
    } else {
      endDrag();
    }
  }
  if (tracks_.empty()) pressedOrb_.reset();
  // Comes last: tapOrb() refuses to act while a drag exists, and its callbacks may end this
  // canvas.
  if (tap) tapOrb(*pressed, event.time - ended.downTime >= kLongPress);
}

// The mean of the current positions. With no pointers the divisor is still 1, giving (0, 0).
DiroOrbPoint DiroVeshOrbitCanvas::focal() const {
  DiroOrbPoint sum;
  for (const auto& [id, track] : tracks_) {
    sum.x += track.last.x;
    sum.y += track.last.y;
  }
  const double n = static_cast<double>(std::max<std::size_t>(1, tracks_.size()));
  return {sum.x / n, sum.y / n};
}

// The mean distance of the pointers from their focal point; 0 for one pointer or none. Fingers at
// (0, 0) and (100, 0) give 50.
double DiroVeshOrbitCanvas::span() const {
  const DiroOrbPoint centre = focal();
  double total = 0;
  for (const auto& [id, track] : tracks_) total += std::hypot(track.last.x - centre.x, track.last.y - centre.y);
  return tracks_.empty() ? 0 : total / static_cast<double>(tracks_.size());
}

// Applies the change since the last event: the focal point's movement as a pan, then the change of
// spread as a zoom about the new focal point. If fingers at (0, 0) and (100, 0) become (0, 0) and
// (200, 0), the view pans by 50 and doubles about (100, 0).
void DiroVeshOrbitCanvas::panAndZoom() {
  const DiroOrbPoint now = focal();
  const double spread = span();
  const DiroOrbViewTransform before = viewport_.transform();
  viewport_.pan(now.x - lastFocal_.x, now.y - lastFocal_.y);
  if (tracks_.size() > 1 && lastSpan_ > 0 && spread > 0) viewport_.zoom(spread / lastSpan_, now);
  // A new scale needs the full restyle; a mere shift only needs the boxes moved.
  if (viewport_.transform().scale != before.scale) {
    restyleOrbs();
  } else if (viewport_.transform() != before) {
    placeBoxes();
  }
}

// ---- Dragging -------------------------------------------------------------------------------

void DiroVeshOrbitCanvas::startDrag(std::size_t index, ui::PointerId pointer, DiroOrbPoint at) {
  Drag drag;
  drag.key = orbs_[index].identity.key;
  drag.pointer = pointer;
  drag.startOffset = offsetAt(index);
  drag.last = at;
  drag_ = std::move(drag);
  refreshControls();
}

void DiroVeshOrbitCanvas::queueDrag(DiroOrbPoint at) {
  if (!drag_) return;
  // A move to the point already handled is dropped, but only if nothing is waiting; otherwise the
  // waiting point must be replaced even by this one.
  if (!drag_->pending && drag_->last && drag_->last->x == at.x && drag_->last->y == at.y) return;
  drag_->pending = at;
  if (drag_->frame.active()) return;
  // Every move within one frame makes one step.
  drag_->frame = frames_.requestFrames(area_, [this](ui::FrameTime) {
    if (!drag_) return;
    // The request is cleared first, so the next move can ask for a new frame.
    drag_->frame = {};
    flushDrag();
  });
}

// Forgets the waiting point and its frame request while the drag itself goes on.
void DiroVeshOrbitCanvas::dropPendingDrag() {
  if (!drag_) return;
  drag_->frame = {};
  drag_->pending.reset();
}

void DiroVeshOrbitCanvas::flushDrag() {
  if (!drag_ || !drag_->pending) return;
  // Copied before the next call clears it.
  const DiroOrbPoint at = *drag_->pending;
  dropPendingDrag();
  dragTo(at);
}

// Moves the dragged orb by the pointer's step since the last one, looks for a target at the new
// place and stores the result as an offset.
void DiroVeshOrbitCanvas::dragTo(DiroOrbPoint at) {
  const std::size_t index = indexOf(drag_->key);
  if (index == orbs_.size()) return;
  const DiroOrbPoint delta = drag_->last ? DiroOrbPoint{at.x - drag_->last->x, at.y - drag_->last->y} : DiroOrbPoint{};
  drag_->last = at;
  if (delta.x == 0 && delta.y == 0) return;
  const double scale = viewport_.transform().scale;
  const DiroOrbPoint position = positionAt(index);
  // The step is in pixels and positions are in content units, so it is divided by the scale: 10
  // pixels at scale 0.5 are 20 units.
  const DiroOrbPoint moved{position.x + delta.x / scale, position.y + delta.y / scale};
  std::vector<DiroOrbPoint> positions;
  std::vector<double> diameters;
  for (std::size_t j = 0; j < orbs_.size(); ++j) {
    positions.push_back(positionAt(j));
    diameters.push_back(orbs_[j].identity.diameter);
  }
  const std::optional<std::size_t> target = diroVeshCombineTarget(moved, index, positions, diameters);
  // The position is turned back by the current angle, so that the stored offset follows the orbit
  // when spinning resumes. It uses the extent the position was computed with and so has to come
  // before updateExtent().
  storedOffsets_[drag_->key] = files::diroRotated(moved.x - extent_, moved.y - extent_, -angle_);
  updateExtent();
  const std::optional<std::string> targetKey =
      target ? std::optional<std::string>(orbs_[*target].identity.key) : std::nullopt;
  if (targetKey != drag_->target) {
    // Glow and release hint change only with the target, so the costlier restyle is kept for that
    // case.
    drag_->target = targetKey;
    restyleOrbs();
    refreshControls();
  } else {
    placeBoxes();
  }
}

void DiroVeshOrbitCanvas::endDrag() {
  // Applies a move still waiting for its frame, so the target is judged at the last reported
  // position.
  flushDrag();
  if (!drag_) return;
  const std::optional<std::string> target = drag_->target;
  const std::size_t targetIndex = target ? indexOf(*target) : orbs_.size();
  const std::size_t draggedIndex = indexOf(drag_->key);
  std::optional<std::pair<DiroVeshOrb, DiroVeshOrb>> combination;
  if (targetIndex < orbs_.size() && draggedIndex < orbs_.size()) {
    // On a target the orb returns to its start while the user is asked; without one it stays where
    // it was dropped.
    storedOffsets_[drag_->key] = drag_->startOffset;
    combination = std::make_pair(orbs_[draggedIndex].shares, orbs_[targetIndex].shares);
  }
  // Cleared before the restyle, because the glow and the hint are derived from the drag.
  drag_.reset();
  updateExtent();
  restyleOrbs();
  refreshControls();
  if (combination) {
    lifetime_.spawn(offerCombination(std::move(combination->first), std::move(combination->second)),
                    "Offering to combine two orbs");
  }
}

// Needs a running drag, which the callers check. It does not redraw, so they have to update the
// extent and the look afterwards.
void DiroVeshOrbitCanvas::abandonDrag() {
  dropPendingDrag();
  // The orb goes back to where the drag took it from.
  if (indexOf(drag_->key) < orbs_.size()) storedOffsets_[drag_->key] = drag_->startOffset;
  drag_.reset();
}

void DiroVeshOrbitCanvas::cancelDrag() {
  if (!drag_) return;
  abandonDrag();
  updateExtent();
  restyleOrbs();
  refreshControls();
}

// Asks how to combine the two orbs and passes them to the matching callback. The orbs are taken by
// value, since the canvas may get other inputs while the sheet is open.
platform::Task<void> DiroVeshOrbitCanvas::offerCombination(DiroVeshOrb dragged, DiroVeshOrb target) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<std::optional<std::string>> asking =
      chooseDiroVeshCombination(*this, static_cast<bool>(inputs_.onCombine), static_cast<bool>(inputs_.onInitiate));
  const std::optional<std::string> choice = co_await std::move(asking);
  // Checked before any member is read again, because the canvas may have ended during the wait.
  ticket.check();
  // A canvas that has left its window no longer acts on the answer.
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) co_return;
  // The callback is tested again, as an update may have removed it in the meantime. A dismissed
  // sheet gives an empty choice, which equals neither string.
  if (choice == std::string("merge") && inputs_.onCombine) {
    platform::Task<void> merging = inputs_.onCombine(std::move(dragged), std::move(target));
    co_await std::move(merging);
  } else if (choice == std::string("initiate") && inputs_.onInitiate) {
    platform::Task<void> initiating = inputs_.onInitiate(std::move(dragged), std::move(target));
    co_await std::move(initiating);
  }
}

// ---- Taps -----------------------------------------------------------------------------------

void DiroVeshOrbitCanvas::tapOrb(const std::string& key, bool longPress) {
  // While another orb is dragged a tap does nothing.
  if (drag_) return;
  const std::size_t index = indexOf(key);
  if (index == orbs_.size()) return;
  // A copy: what the callback does may rebuild this canvas, or end it.
  const DiroVeshOrb orb = orbs_[index].shares;
  // A long press selects if selecting is possible. Once something is selected, a short tap selects
  // too, and otherwise the orb is opened. Without a select callback a long press opens as well.
  if (longPress && inputs_.onSelect) {
    // The function is copied for the same reason as the orb: replacing the inputs during the call
    // would destroy the function being run.
    std::function<void(const DiroVeshOrb&)> select = inputs_.onSelect;
    select(orb);
  } else if (!inputs_.selectedShareIds.empty() && inputs_.onSelect) {
    std::function<void(const DiroVeshOrb&)> select = inputs_.onSelect;
    select(orb);
  } else if (inputs_.onOpen) {
    std::function<void(const DiroVeshOrb&)> open = inputs_.onOpen;
    open(orb);
  }
}

}  // namespace diro::cloud::pages
