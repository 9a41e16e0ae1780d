#pragma once

// DiroOstrelPaintPage: the shell's freehand painting program for one account scope. The canvas
// fills the page; over it lie the top bar (Back, Colors, Palette, Eraser, Save), the bottom bar
// (the tools and mode menus, MyPaintings, Clear all, Undo) and the status card. On a tablet in
// the dashboard's presentation the bars hide at the edges until the mouse comes near. The tools
// sheet holds the colour picker and the tools, the palettes sheet the twenty artwork palettes,
// the gallery the ten save slots. The painting is autosaved 500 ms after each change and
// restored when the page opens again.

#include <diro/paint/ostrel_color_catalog.h>
#include <diro/paint/paint_preferences.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/timer.h>
#include <diro/ui/pointer_events.h>

#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::paint {

class PaintPageController;
class PaintPageState;
class PaintCanvasArea;
class PaintBars;
class PaintToolsSheet;

// Where the page keeps and puts things, and its clock; every part can be replaced for tests.
struct DiroOstrelPaintPageDependencies {
  DiroPreferenceSource preferences;
  // The user's documents directory for PNG exports; empty: the user's own.
  std::function<platform::Task<std::string>()> documentsDirectory;
  // The clock of the autosave, the picker's waits and export names; null: the system clock.
  platform::Clock* clock = nullptr;
  // The colour picker's catalogue; empty: the shared one.
  std::function<platform::Task<std::shared_ptr<DiroOstrelColorCatalog>>()> colorCatalog;
};

class DiroOstrelPaintPage : public Gtk::Box {
 public:
  DiroOstrelPaintPage(std::string scope, std::function<void()> onBack, std::function<void()> onHome);
  DiroOstrelPaintPage(std::string scope, std::function<void()> onBack, std::function<void()> onHome,
                      DiroOstrelPaintPageDependencies dependencies);
  ~DiroOstrelPaintPage() override;

  // The canvas area's pointer handlers, positions in its coordinates: the window system's events
  // reach them through the canvas, and a pen's can be given here.
  void canvasPointer(const ui::PointerEvent& event);

  // What the page holds now.
  const PaintPageState& state() const;

 private:
  enum class Sheet { tools, palettes, gallery };

  void build();
  void refresh();
  void repaintCanvas();
  void hideEdgeControls();
  void openSheet(Sheet sheet);
  platform::Task<void> showSheet(Sheet sheet);
  platform::Task<void> presentSheet(Sheet sheet, platform::LifetimeTicket ticket);
  bool shortcut(const GdkEventKey& key);
  void hover(const ui::PointerEvent& event);
  bool tablet() const;

  std::unique_ptr<PaintPageController> controller_;
  std::function<void()> onBack_;
  std::function<void()> onHome_;
  bool sheetOpen_ = false;
  bool topBarShown_ = false;
  bool bottomBarShown_ = false;
  bool bottomMenuOpen_ = false;
  bool opened_ = false;  // the page was shown once: the bars were revealed for it
  Gtk::Overlay overlay_;
  std::unique_ptr<PaintCanvasArea> canvas_;
  std::unique_ptr<PaintBars> bars_;
  PaintToolsSheet* toolsSheet_ = nullptr;
  platform::Subscription keys_;
  platform::Subscription hovering_;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::paint
