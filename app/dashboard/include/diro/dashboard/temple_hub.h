#pragma once

// DiroDashTempleHub: the temple suite's main view. The four categories are large covers on an
// endless paged stage, flat or, with the presentation's temple-cube flag, the faces of a cube
// that turns as the user swipes. Previous and next buttons and four dots under the stage step
// through the categories; a tap on a cover opens its face (the face's suite page, and the user
// can still swipe to the other faces' pages); Back closes the face, and Back on the covers
// leaves the suite.
//
// Cairo draws only affine transforms: each cube face is drawn to an image and warped through its
// perspective in triangles (ui::paintInPerspective).
//
//   DiroDashTempleHub hub({.sections = catalogue, .onClose = [&] { navigator.pop(); },
//                          .initialCategory = "Markets"});

#include <diro/dashboard/suite_catalogue.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/tinted_icon.h>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
class HiddenFromAccessibility;
class PagedView;
}

namespace diro::dashboard {

struct DiroDashTempleHubInputs {
  // The home's catalogue sections, after the usage shelves when the ranking is on.
  std::vector<DiroDashSuiteSection> sections;
  std::function<void()> onClose;
  // A catalogue section title to open directly.
  std::optional<std::string> initialCategory;
  bool favesEnabled = false;
  std::function<void(bool)> onFavesChanged;
  std::function<void()> onSuspendEyeTracking;
  // Where the stage's moves take their frames; null is the window's frame clock.
  ui::FrameSource* frames = nullptr;
};

namespace detail {
class TempleStage;
class TempleCurve;
class TempleDots;
}  // namespace detail

class DiroDashTempleHub : public Gtk::Box {
 public:
  // The page a stage starts from, plus the face: the stage can go back from the first face.
  static constexpr int kFirstPage = 4000;

  explicit DiroDashTempleHub(DiroDashTempleHubInputs inputs);
  ~DiroDashTempleHub() override;

  // New sections and ranking state from the home (after FAVES was switched): the face, whether
  // it is open and where the stage is all stay.
  void setSections(std::vector<DiroDashSuiteSection> sections, bool favesEnabled);

  int index() const { return index_; }
  bool detailOpen() const { return detailOpen_; }
  // Whether the covers are the faces of the cube now.
  bool cubeMode() const;
  ui::PagedView& pages() const { return *pages_; }
  // The opacity the curve overlay is drawn at now; 0 when it is not drawn.
  double curveOpacity() const;

  // The cube's side on a stage of `width` x `height`: max(1, min(520, W - 40, H - 40)).
  static double cubeSide(double width, double height);
  // The scale that keeps the turning cube inside its stage, for the fractional position t.
  static double _cubeScale(double t);
  // Paints `picture` (a page of the cube, drawn flat) as the face `page` at the stage position
  // `position`, into `cr` whose origin is the page's own top-left: turned about its centre with
  // perspective, scaled by _cubeScale and shifted back by the page's slide, so the cube turns
  // in place. Draws nothing for a face turned away.
  static void paintCubeFace(const Cairo::RefPtr<Cairo::Context>& cr, const Cairo::RefPtr<Cairo::ImageSurface>& picture,
                            int page, double position, double side);
  // The curve overlay's opacity at a stage position, before the motion setting is asked.
  static double curveOpacityAt(double position);

  void _move(int delta);
  void _back();

 private:
  friend class detail::TempleStage;
  void rebuild();
  void buildTopBar();
  void buildStage(int page);
  std::unique_ptr<Gtk::Widget> buildPage(int page);
  std::unique_ptr<Gtk::Widget> cover(int face, bool cube);
  void openFace();
  void onPosition();
  bool reduced() const;

  DiroDashTempleHubInputs inputs_;
  int index_ = 0;
  bool detailOpen_ = false;
  bool builtCube_ = false;
  bool builtReduced_ = false;
  bool moving_ = false;
  // Horizontal travel of the current drag (the cube without animations).
  double dragDx_ = 0;
  std::optional<double> dragLastX_;

  ui::ColoredBox background_{0};
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<Gtk::Widget> topBar_;
  Gtk::Overlay stageArea_;
  std::unique_ptr<detail::TempleStage> stage_;
  std::unique_ptr<detail::TempleCurve> curve_;
  std::unique_ptr<ui::HiddenFromAccessibility> curveLayer_;
  std::unique_ptr<ui::PagedView> pages_;
  Gtk::Box bottomBar_{Gtk::ORIENTATION_HORIZONTAL};
  // The step buttons' icons, drawn in the ink of the look in force.
  std::vector<ui::TintedIcon*> stepIcons_;
  Gtk::Label name_;
  std::unique_ptr<detail::TempleDots> dots_;
  struct Watches;
  std::unique_ptr<Watches> watches_;
};

}  // namespace diro::dashboard
