#pragma once

// DiroVeshOrbitCanvas: the shared files as orbs on orbits around a central "Shared" sun. Each orb
// stands for a list of shares (the screen decides which); the whole constellation turns with
// the screen's rotation, and the view pans and zooms without bounds (0.0001 to 3 times). A tap
// opens an orb (or toggles its selection while a selection exists), a long press selects it, and
// while the orbits stand still an orb can be dragged: dropped near another one it offers to
// merge the two or to keep the dragged one as a subfolder of the other ("Initiate").
//
// An orb is known by its set of shares: the same shares in another order or in new lists keep
// their key, colour and the place they were dragged to. Dragged places live as long as the
// canvas; the screen gives the canvas a new key (a new canvas) when the account or the tab
// changes.
//
// The orbs are painted: a tick of the rotation repaints the spheres and places the faces, which
// are painted once, and moves each orb's box (an accessible button keyed "vesh-orb-<key>" with
// the label as its tooltip) to where the orb stands; nothing else is built again.

#include <diro/cloud/pages/vesh_orb_painting.h>
#include <diro/cloud/vesh_orbit_layout.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/value_notifier.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/fixed.h>
#include <pangomm/layout.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::cloud::pages {

struct DiroVeshOrbitCanvasInputs {
  // In the screen's order, which decides each orb's default place.
  std::vector<DiroVeshOrb> orbs;
  // The screen's rotation: one cycle of the value from 0 to 1 is one full turn. Must outlive
  // the canvas (or the next update).
  platform::ValueNotifier<double>* rotation = nullptr;
  // The orbits turn: nothing can be dragged, and the spin button reads "Stop".
  bool spinning = false;
  std::set<std::string> selectedShareIds;
  // The spin button's action; none disables it.
  std::function<void()> onToggleSpin;
  std::function<void(const DiroVeshOrb& orb)> onOpen;
  // Toggles the orb's shares in the selection; none: no long press, no selection tap and no
  // "Select for combining".
  std::function<void(const DiroVeshOrb& orb)> onSelect;
  // "Merge" after a drop; none: nothing can be dragged.
  std::function<platform::Task<void>(DiroVeshOrb dragged, DiroVeshOrb target)> onCombine;
  // "Initiate" after a drop; none disables that choice.
  std::function<platform::Task<void>(DiroVeshOrb dragged, DiroVeshOrb target)> onInitiate;
};

class DiroVeshOrbitCanvas : public Gtk::Overlay {
 public:
  explicit DiroVeshOrbitCanvas(DiroVeshOrbitCanvasInputs inputs, ui::FrameSource& frames = ui::frameClockSource());
  ~DiroVeshOrbitCanvas() override;

  // New inputs for the same canvas: identities again, places of orbs that are gone dropped, a
  // drag that is no longer allowed put back.
  void update(DiroVeshOrbitCanvasInputs inputs);
  const DiroVeshOrbitCanvasInputs& inputs() const { return inputs_; }

  // ---- What the canvas shows, for the screen and tests ----
  const std::vector<DiroVeshOrbIdentity>& identities() const { return identities_; }
  // Where the orb stands now, unturned: its dragged place, else its default one.
  std::optional<DiroOrbPoint> offsetOf(const std::string& key) const;
  bool dragged(const std::string& key) const { return storedOffsets_.contains(key); }
  double extent() const { return extent_; }
  double angle() const { return angle_; }
  const DiroOrbViewTransform& viewTransform() const { return viewport_.transform(); }
  // The middle of the orb's sphere in the canvas's own coordinates.
  std::optional<DiroOrbPoint> orbOnScreen(const std::string& key) const;
  std::optional<std::string> draggedKey() const;
  std::optional<std::string> combineTarget() const;
  // How often the tracks were painted, and faces painted, since the canvas was made.
  int tracksPainted() const { return tracksPainted_; }
  int facesPainted() const { return facesPainted_; }

  // The zoom row's actions: by 1.25 ("Zoom in"), 0.8 ("Zoom out"); fitting ("Center orbits").
  void zoom(double factor);
  void fit();

 private:
  class Stage;
  class OrbBox;
  struct Orb {
    DiroVeshOrb shares;
    DiroVeshOrbIdentity identity;
    DiroOrbPoint defaultOffset;
    std::optional<DiroVeshSpherePainter> painter;
    DiroVeshOrbFace face;
    Cairo::RefPtr<Cairo::ImageSurface> faceSurface;
    double faceScale = 0;
    // The orb's box in the stage, owned by the canvas.
    OrbBox* box = nullptr;
  };
  struct Drag {
    std::string key;
    ui::PointerId pointer = 0;
    DiroOrbPoint startOffset;
    std::optional<DiroOrbPoint> last;
    std::optional<DiroOrbPoint> pending;
    // The frame in which the pending position is applied.
    platform::Subscription frame;
    std::optional<std::string> target;
  };
  struct Track {
    DiroOrbPoint start;
    DiroOrbPoint last;
    std::uint32_t downTime = 0;
  };
  // The tracks as last painted, for the view and size they were painted for.
  struct TracksLayer {
    std::vector<double> radii;
    DiroOrbViewTransform view;
    int width = 0;
    int height = 0;
    DiroOrbPoint centre;
    Cairo::RefPtr<Cairo::ImageSurface> surface;
  };

  void buildControls();
  void styleControls();
  void refreshControls();
  void cacheIdentities();
  void restyleOrbs();
  void removeBoxes(std::vector<Orb>& orbs);
  void listenToRotation();
  void refreshRotation();
  void updateExtent();
  void laidOut(int width, int height);
  Gtk::Allocation boxRect(std::size_t index) const;
  void placeBoxes();
  bool draggable() const;
  std::size_t indexOf(const std::string& key) const;
  DiroOrbPoint offsetAt(std::size_t index) const;
  DiroOrbPoint positionAt(std::size_t index) const;
  bool glowing(std::size_t index) const;
  bool selected(std::size_t index) const;
  std::uint32_t inkColour() const;

  bool onDraw(const Cairo::RefPtr<Cairo::Context>& cr);
  void paintTracks(const Cairo::RefPtr<Cairo::Context>& cr, int width, int height);
  void paintSun(const Cairo::RefPtr<Cairo::Context>& cr);
  void paintOrb(const Cairo::RefPtr<Cairo::Context>& cr, Orb& orb, std::size_t index);

  bool onScroll(GdkEventScroll* event);
  void onPointer(const ui::PointerEvent& event);
  DiroOrbPoint stagePoint(const ui::PointerEvent& event) const;
  std::optional<std::size_t> orbAt(DiroOrbPoint stagePoint) const;
  DiroOrbPoint focal() const;
  double span() const;
  void panAndZoom();
  void startDrag(std::size_t index, ui::PointerId pointer, DiroOrbPoint at);
  void queueDrag(DiroOrbPoint at);
  void flushDrag();
  void dragTo(DiroOrbPoint at);
  void dropPendingDrag();
  void endDrag();
  // Ends the drag with its orb back where it started; cancelDrag also shows that.
  void abandonDrag();
  void cancelDrag();
  platform::Task<void> offerCombination(DiroVeshOrb dragged, DiroVeshOrb target);
  void tapOrb(const std::string& key, bool longPress);

  DiroVeshOrbitCanvasInputs inputs_;
  ui::FrameSource& frames_;
  std::vector<Orb> orbs_;
  std::vector<DiroVeshOrbIdentity> identities_;
  std::map<std::string, DiroOrbPoint> storedOffsets_;
  double extent_ = kDiroVeshMinExtent;
  double angle_ = 0;
  double rotationValue_ = 0;
  files::DiroPanZoomViewport viewport_{kDiroVeshMaxScale};
  std::optional<std::pair<int, int>> viewportSize_;
  std::optional<Drag> drag_;
  std::map<ui::PointerId, Track> tracks_;
  // The orb the gesture began on, while it may still be a tap.
  std::optional<std::string> pressedOrb_;
  bool moved_ = false;
  DiroOrbPoint lastFocal_;
  double lastSpan_ = 0;
  std::optional<TracksLayer> tracksLayer_;
  Glib::RefPtr<Pango::Layout> sunLabel_;
  int tracksPainted_ = 0;
  int facesPainted_ = 0;

  std::unique_ptr<Stage> stage_;
  Gtk::DrawingArea area_;
  Gtk::Button spin_;
  Gtk::Box zoomRow_{Gtk::ORIENTATION_HORIZONTAL, 4};
  Gtk::Label release_{"Release to combine"};
  platform::Subscription rotationListener_;
  platform::Subscription pointers_;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::cloud::pages
