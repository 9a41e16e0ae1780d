#pragma once

// DiroOrbCanvas: folders as orbs on orbits around the centre artwork, revolving once in 90
// seconds while the user browses. One finger on the background pans, two zoom; a tap on an orb
// opens it, a long press asks for its folder actions, a tap on the centre opens Shared Files.
// In organize mode the revolution stops and orbs are dragged, pinched, dropped on each other or
// on the "Move to parent folder" bar; what a drop means is the caller's, through the inputs.
// The orbs are painted, each body once per layout, and only placed by every frame.

#include <diro/files/orb_canvas_geometry.h>
#include <diro/files/orb_canvas_gestures.h>
#include <diro/files/orb_directory.h>
#include <diro/files/orbs/orb_sphere_painting.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/ui/accessible_canvas.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/frame_ticker.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/repeating_motion.h>

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::files::orbs {

struct DiroOrbCanvasInputs {
  // The open folder's path, or "shelf": the prefix of every layout key.
  std::string path;
  // Labels by orb path; the name of the path where none is given.
  std::map<std::string, std::string> names;
  DiroOrbDirectoryGrouping grouping;
  // Saved placements; a different object than before drops the placements changed here.
  std::shared_ptr<const DiroOrbLayouts> layouts;
  std::function<void(const DiroDirectoryEntry& folder)> onOpen;
  std::function<void(const DiroDirectoryEntry& folder)> onFolderActions;
  std::function<void()> onOpenMiscellaneous;
  std::function<platform::Task<void>(std::string orbPath, DiroOrbLayout layout)> onLayoutChanged;
  std::function<platform::Task<void>(std::string dragged, std::string target)> onDrop;
  std::function<platform::Task<void>(std::string orbPath)> onMoveToParent;
  std::function<void()> onOpenCenter;
  bool organizing = false;
};

class DiroOrbCanvas : public Gtk::Overlay {
 public:
  explicit DiroOrbCanvas(DiroOrbCanvasInputs inputs, ui::FrameSource& frames = ui::frameClockSource());
  ~DiroOrbCanvas() override;

  void update(DiroOrbCanvasInputs inputs);

  // The revolution angle in radians, and whether it turns now.
  double angle() const;
  bool revolving() const { return rotation_.isRunning(); }
  const DiroOrbViewTransform& viewTransform() const { return viewport_.transform(); }
  DiroOrbPoint canvasSize() const { return canvasSize_; }
  // The placement orb `orbPath` is drawn with now (pending, saved or default).
  std::optional<DiroOrbLayout> placementOf(const std::string& orbPath) const;
  // Where the centre of an orb, or of the centre artwork, is in the canvas widget now.
  std::optional<DiroOrbPoint> orbOnScreen(const std::string& orbPath) const;
  DiroOrbPoint centreOnScreen() const;
  const DiroOrbGestureState& gestures() const { return gestures_; }
  // Bodies painted since the canvas was made, and orbs drawn by the last frame.
  int bodiesPainted() const { return bodiesPainted_; }
  int orbsDrawn() const { return orbsDrawn_; }
  // Whether the centre artwork shows its giggle.
  bool giggling() const { return giggling_; }
  // How far an orb is lit as the drop target now: 0 at rest, 1 when the highlight has come.
  double highlightOf(const std::string& orbPath) const;
  // The highlight moves on the frame clock.
  bool highlightMoving() const { return highlighter_.isActive(); }

 private:
  struct Item {
    std::string path;
    std::string label;
    std::uint32_t colour = 0;
    bool miscellaneous = false;
    std::optional<DiroDirectoryEntry> folder;
    DiroOrbLayout placement{0, 0, 88};
    DiroOrbBody body;
    // How far the orb is lit as the drop target (0 to 1, moving over 150 ms), and what its
    // body was painted for.
    double highlight = 0;
    double bodyHighlight = 0;
    bool bodyIsTarget = false;
  };
  enum class Owner { none, orb, centre, background };
  struct Track {
    DiroOrbPoint start;
    DiroOrbPoint last;
    std::uint32_t downTime = 0;
  };

  void rebuildItems();
  void describeItems();
  // Where an orb's whole box (label, sphere and the space below) lies in the canvas widget now;
  // none while it is not drawn or lies outside the widget.
  std::optional<Gdk::Rectangle> orbArea(const std::string& path) const;
  std::optional<Gdk::Rectangle> centreArea() const;
  void relayout(double width, double height);
  void syncMotion();
  DiroOrbGestureScene scene() const;
  bool onDraw(const Cairo::RefPtr<Cairo::Context>& cr);
  void drawCentre(const Cairo::RefPtr<Cairo::Context>& cr, DiroOrbPoint at);
  void paintBody(Item& item);
  void onPointer(const ui::PointerEvent& event);
  DiroOrbPoint widgetPoint(const ui::PointerEvent& event) const;
  std::optional<std::size_t> orbAt(DiroOrbPoint widgetPoint) const;
  bool centreAt(DiroOrbPoint widgetPoint) const;
  DiroOrbPoint focal() const;
  double span() const;
  bool overParentBar(DiroOrbPoint widgetPoint) const;
  void act(const DiroOrbGestureOutcome& outcome);
  void tapOrb(const std::string& path, bool longPress);
  void tapCentre(std::uint32_t time);
  void wiggle(bool giggle);
  // Starts the orbs' highlights towards the drop target as it is now (at once without
  // animations), and moves them on each frame.
  void followTarget();
  void moveHighlights(ui::FrameTime elapsed);
  void showParentBar();
  std::uint32_t inkColour() const;

  DiroOrbCanvasInputs inputs_;
  ui::FrameSource& frames_;
  // The painted canvas; each orb, and the centre, is an element of its own for readers.
  ui::AccessibleCanvas area_;
  Gtk::Box parentBar_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label parentLabel_{"Move to parent folder"};
  Gtk::Label hint_;
  std::vector<Item> items_;
  DiroPanZoomViewport viewport_;
  bool placed_ = false;
  DiroOrbPoint canvasSize_;
  double allocatedWidth_ = 0;
  double allocatedHeight_ = 0;
  std::optional<DiroOrbitPathGeometry> paths_;
  DiroOrbGestureState gestures_;
  std::map<ui::PointerId, Track> tracks_;
  Owner owner_ = Owner::none;
  std::string ownerOrb_;
  bool scaling_ = false;
  bool moved_ = false;
  DiroOrbPoint lastFocal_;
  double spanAtChange_ = 0;
  double lastSpan_ = 0;
  double scaleAtChange_ = 1;
  double lastScale_ = 1;
  std::optional<std::uint32_t> lastCentreTap_;
  bool giggling_ = false;
  double wiggleValue_ = 0;
  std::chrono::milliseconds wiggleLength_{420};
  bool openAfterWiggle_ = false;
  int bodiesPainted_ = 0;
  int orbsDrawn_ = 0;
  ui::RepeatingMotion rotation_;
  ui::FrameTicker wiggle_;
  ui::FrameTicker highlighter_;
  std::optional<ui::FrameTime> lastHighlightFrame_;
  ui::AppLifecycle lifecycle_;
  platform::Subscription lifecycleChanges_;
  platform::Subscription animationChanges_;
  platform::Subscription pointers_;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::files::orbs
