/*
 * Joins the canvas, the bars and the sheets to one controller, whose state they all share. Pointer
 * events go from the canvas to that state, and the controller calls back through its hooks to
 * repaint, refresh, open the tools or hide the bars. refresh() pushes the page's flags to the bars
 * and updates the canvas and an open tools sheet. One sheet may be open at a time, and sheetOpen_
 * also turns off hovering and shortcuts meanwhile. The controller must exist before build(), which
 * hands its state to the canvas and bars.
 */
#include <diro/paint/pages/ostrel_paint_page.h>

#include "paint_bars.h"
#include "paint_canvas_area.h"
#include "paint_gallery_sheet.h"
#include "paint_page_controller.h"
#include "paint_palettes_sheet.h"
#include "paint_tools_sheet.h"

#include <diro/dashboard/community_colors.h>
#include <diro/page_services/appearance.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/keyboard_handlers.h>
#include <diro/ui/keys.h>
#include <diro/ui/media_query.h>

#include <gdk/gdkkeysyms.h>

namespace diro::paint {
namespace {

// The strip at a tablet's top and bottom edge that a hovering mouse reveals a bar from.
constexpr double kEdgeStrip = 64;

}  // namespace

DiroOstrelPaintPage::DiroOstrelPaintPage(std::string scope, std::function<void()> onBack, std::function<void()> onHome)
    : DiroOstrelPaintPage(std::move(scope), std::move(onBack), std::move(onHome), {}) {}

DiroOstrelPaintPage::DiroOstrelPaintPage(std::string scope, std::function<void()> onBack, std::function<void()> onHome,
                                         DiroOstrelPaintPageDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), onBack_(std::move(onBack)), onHome_(std::move(onHome)) {
  set_name("paint-page");
  controller_ = std::make_unique<PaintPageController>(std::move(scope), std::move(dependencies),
                                                      PaintPageController::Hooks{
                                                          .repaint = [this] { repaintCanvas(); },
                                                          .redraw = [this] { refresh(); },
                                                          .openTools = [this] { openSheet(Sheet::tools); },
                                                          .hideEdgeControls = [this] { hideEdgeControls(); },
                                                      });
  build();
  keys_ = ui::KeyboardHandlers::addFor(*this, [this](const GdkEventKey& key) { return shortcut(key); });
  ui::reportHoverMoves(*this);
  hovering_ = ui::listenToPointers(*this, [this](const ui::PointerEvent& event) { hover(event); });
  // Runs each time the page is anchored in a window, since scale factor, awake state and focus
  // depend on that window. opened_ limits the revealing of the bars to the first time.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    PaintPageState& state = controller_->state();
    state.devicePixelRatio = std::max(1, get_scale_factor());
    controller_->open(page_services::DiroAppearanceScope::isAwake(*this));
    canvas_->view().grab_focus();
    // On a tablet the bars hide until a mouse hovers at an edge: a page that opened with them
    // hidden would show nothing but the canvas (no tools, no Save, no way back) to a user who
    // has not found the edges yet, and to a finger, which never hovers. They show when the page
    // opens and hide as the bars always do (the first stroke, the mouse moving off them).
    if (tablet() && !opened_) topBarShown_ = bottomBarShown_ = true;
    opened_ = true;
    refresh();
  });
}

// Ending the lifetime first makes refresh() and menuDismissed return at once, so a callback that
// arrives during the teardown cannot use bars that are going. The controller is closed while the
// canvas and bars still exist, and those two go before the controller whose state they were given.
DiroOstrelPaintPage::~DiroOstrelPaintPage() {
  lifetime_.end();
  anchoring_.cancel();
  hovering_.cancel();
  keys_.cancel();
  controller_->close();
  bars_.reset();
  canvas_.reset();
}

const PaintPageState& DiroOstrelPaintPage::state() const { return controller_->state(); }

void DiroOstrelPaintPage::build() {
  PaintPageState& state = controller_->state();
  canvas_ = std::make_unique<PaintCanvasArea>(
      state, [this](const ui::PointerEvent& event) { canvasPointer(event); },
      [this](PaintSize size) {
        PaintPageState& shown = controller_->state();
        // A layout that reports the same size again causes no repaint.
        if (shown.viewSize == size) return;
        shown.viewSize = size;
        repaintCanvas();
      },
      [this] { openSheet(Sheet::tools); });
  overlay_.add(*canvas_);
  bars_ = std::make_unique<PaintBars>(
      overlay_, state,
      PaintBarActions{
          .back = [this] { if (onBack_) onBack_(); },
          .colors = [this] { openSheet(Sheet::tools); },
          .palette = [this] { openSheet(Sheet::palettes); },
          .eraser =
              [this] {
                topBarShown_ = bottomBarShown_ = false;
                controller_->state().toggleEraser();
              },
          .save = [this] { controller_->savePainting(); },
          .myPaintings = [this] { openSheet(Sheet::gallery); },
          .clearAll =
              [this] {
                controller_->state().clearAll();
                refresh();
              },
          .undo =
              [this] {
                controller_->state().undo();
                refresh();
              },
          .chooseTool = [this](OstrelPaintTool tool) { controller_->state().chooseTool(tool); },
          .chooseWidth = [this](double width) { controller_->state().strokeWidth = width; },
          .chooseMode =
              [this](bool painting) {
                controller_->state().paintingMode = painting;
                if (painting) openSheet(Sheet::palettes);
              },
          .menuOpened =
              [this] {
                bottomMenuOpen_ = true;
                refresh();
              },
          .menuChosen =
              [this] {
                // Choosing from a menu hides both bars, to clear the canvas for drawing;
                // dismissing the menu, below, hides the bottom bar and leaves the top one as it
                // is.
                bottomMenuOpen_ = bottomBarShown_ = topBarShown_ = false;
                refresh();
              },
          .menuDismissed =
              [this] {
                if (lifetime_.ended()) return;
                bottomMenuOpen_ = bottomBarShown_ = false;
                refresh();
              },
      });
  pack_start(overlay_, Gtk::PACK_EXPAND_WIDGET);
  overlay_.show_all();
}

bool DiroOstrelPaintPage::tablet() const { return dashboard::diroIsTablet(*this); }

// Brings everything visible in line with the page's flags and the shared state. An open menu keeps
// the bottom bar revealed even when bottomBarShown_ is false, because the menu belongs to that
// bar.
void DiroOstrelPaintPage::refresh() {
  if (lifetime_.ended()) return;
  bars_->show(PaintBarsShown{.sheetOpen = sheetOpen_,
                             .tablet = tablet(),
                             .topRevealed = topBarShown_,
                             .bottomRevealed = bottomBarShown_ || bottomMenuOpen_},
              ui::MediaQuery::of(*this).padding);
  // Also refreshes the canvas view, whereas repaintCanvas() only queues a redraw and leaves the
  // bars alone.
  if (canvas_) canvas_->view().refresh();
  if (toolsSheet_) toolsSheet_->refresh();
}

void DiroOstrelPaintPage::repaintCanvas() {
  if (canvas_) canvas_->view().queue_draw();
}

// Returns early when both bars are already hidden, so repeated calls cost no refresh.
void DiroOstrelPaintPage::hideEdgeControls() {
  if (!topBarShown_ && !bottomBarShown_) return;
  topBarShown_ = bottomBarShown_ = false;
  refresh();
}

void DiroOstrelPaintPage::canvasPointer(const ui::PointerEvent& event) {
  PaintPageState& state = controller_->state();
  switch (event.kind) {
    case ui::PointerKind::down:
      state.down(event);
      break;
    case ui::PointerKind::move:
      state.move(event);
      break;
    case ui::PointerKind::up:
      state.up(event);
      break;
    case ui::PointerKind::cancel:
      state.cancel(event);
      break;
    default:
      break;
  }
}

// Reveals or hides the tablet bars for a mouse moving with no button pressed. Positions arrive in
// the toplevel's coordinates and are shifted to the page's own. On a page 800 high the top strip
// covers y from 0 to below 64 and the bottom strip y from 736 to below 800.
void DiroOstrelPaintPage::hover(const ui::PointerEvent& event) {
  if (event.kind != ui::PointerKind::move || event.touch || event.buttons != 0 || sheetOpen_ || !tablet()) return;
  Gtk::Widget* top = get_toplevel();
  int left = 0, upper = 0;
  if (!top || !translate_coordinates(*top, 0, 0, left, upper)) return;
  const double x = event.x - left;
  const double y = event.y - upper;
  // Needed only for revealing: a bar must not appear over a stroke in progress, but may still be
  // hidden.
  const bool nothingDown = controller_->state().pointers.empty();
  const bool inTopStrip = y >= 0 && y < kEdgeStrip;
  const bool inBottomStrip = y >= get_allocated_height() - kEdgeStrip && y < get_allocated_height();
  bool changed = false;
  // The strip reveals the bar, but the bar's own area also keeps it, so the mouse can move onto a
  // button outside the strip without the bar vanishing.
  if (!topBarShown_ && inTopStrip && nothingDown) {
    topBarShown_ = changed = true;
  } else if (topBarShown_ && !inTopStrip && !bars_->topBarHolds(*this, x, y)) {
    topBarShown_ = false;
    changed = true;
  }
  // While a menu is open the bottom bar's flag is left alone; menuChosen or menuDismissed settles
  // it.
  if (!bottomMenuOpen_) {
    if (!bottomBarShown_ && inBottomStrip && nothingDown) {
      bottomBarShown_ = changed = true;
    } else if (bottomBarShown_ && !inBottomStrip && !bars_->bottomBarHolds(*this, x, y)) {
      bottomBarShown_ = false;
      changed = true;
    }
  }
  if (changed) refresh();
}

// Returns true only for a key it acted on. Keys are ignored while a sheet is open, while the page
// is not mapped, or with Alt or Meta held. Ctrl+Space opens the tools, Ctrl+Z undoes and
// Ctrl+Shift+Z redoes.
bool DiroOstrelPaintPage::shortcut(const GdkEventKey& key) {
  if (sheetOpen_ || !get_mapped()) return false;
  if (key.state & (GDK_MOD1_MASK | GDK_META_MASK)) return false;
  const bool control = key.state & GDK_CONTROL_MASK;
  const bool shift = key.state & GDK_SHIFT_MASK;
  // Lowered because Shift or Caps Lock delivers Z instead of z; without it Ctrl+Shift+Z would not
  // match.
  const guint pressed = gdk_keyval_to_lower(key.keyval);
  PaintPageState& state = controller_->state();
  if (control && !shift && pressed == GDK_KEY_space) {
    openSheet(Sheet::tools);
    return true;
  }
  if (control && pressed == GDK_KEY_z) {
    if (shift) {
      state.redo();
    } else {
      state.undo();
    }
    refresh();
    return true;
  }
  // The tool letters work only without Ctrl and Shift, so Ctrl+P, for instance, does not choose
  // the pencil.
  if (control || shift) return false;
  std::optional<OstrelPaintTool> tool;
  if (pressed == GDK_KEY_p) tool = OstrelPaintTool::pencil;
  if (pressed == GDK_KEY_i) tool = OstrelPaintTool::pen;
  if (pressed == GDK_KEY_b) tool = OstrelPaintTool::brush;
  if (pressed == GDK_KEY_e) tool = OstrelPaintTool::eraser;
  if (!tool) return false;
  state.chooseTool(*tool);
  refresh();
  return true;
}

// Refuses a second sheet, and the gallery while a save is running or before the painting is
// restored. sheetOpen_ is set before the coroutine starts, so a second press is turned away even
// while the first sheet still waits for its data.
void DiroOstrelPaintPage::openSheet(Sheet sheet) {
  if (lifetime_.ended() || sheetOpen_) return;
  const PaintPageState& state = controller_->state();
  if (sheet == Sheet::gallery && (state.saving || !state.restored)) return;
  sheetOpen_ = true;
  topBarShown_ = bottomBarShown_ = false;
  refresh();
  lifetime_.spawn(showSheet(sheet), "Opening a paint sheet");
}

// Clears sheetOpen_ however the sheet ends, by closing or by an error, because a flag left set
// would block later sheets, shortcuts and hovering. If the page itself has gone, the flag is not
// touched.
platform::Task<void> DiroOstrelPaintPage::showSheet(Sheet sheet) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    platform::Task<void> showing = presentSheet(sheet, ticket);
    co_await std::move(showing);
  } catch (...) {
    if (!ticket.holds()) throw;
    sheetOpen_ = false;
    refresh();
    throw;
  }
  ticket.check();
  sheetOpen_ = false;
  refresh();
}

// Waits for the restored painting before building a sheet, so that no sheet works on a state about
// to be replaced. The height is read after that wait, to match the window as it is then: 1000
// gives the tools sheet 880 and the gallery 800.
platform::Task<void> DiroOstrelPaintPage::presentSheet(Sheet sheet, platform::LifetimeTicket ticket) {
  platform::Task<void> restoring = controller_->whenRestored();
  co_await std::move(restoring);
  ticket.check();
  const double height = ui::MediaQuery::of(*this).height;
  PaintSheetHost host{*controller_, controller_->lifetime().ticket(), [this] { refresh(); }, onHome_, *this};
  std::unique_ptr<Gtk::Widget> content;
  std::string key;
  switch (sheet) {
    case Sheet::tools: {
      auto tools = std::make_unique<PaintToolsSheet>(host, static_cast<int>(height * 0.88));
      toolsSheet_ = tools.get();
      // toolsSheet_ does not own the sheet, whose ownership passes to the bottom sheet. It has to
      // be cleared when the sheet goes, or refresh() would call into a destroyed widget.
      tools->onGone = [this] { toolsSheet_ = nullptr; };
      content = std::move(tools);
      key = "paint-tools";
      break;
    }
    case Sheet::palettes:
      content = std::make_unique<PaintPalettesSheet>(host);
      key = "paint-palettes";
      break;
    case Sheet::gallery: {
      platform::Task<PaintGallerySlots> reading = controller_->gallerySlots();
      PaintGallerySlots slots = co_await std::move(reading);
      // Reading the slots is another wait, so the page is checked again before this and host are
      // used.
      ticket.check();
      content = std::make_unique<PaintGallerySheet>(host, std::move(slots), static_cast<int>(height * 0.8));
      key = "paint-gallery";
      break;
    }
  }
  ui::BottomSheetOptions options;
  options.key = key;
  options.isScrollControlled = true;
  ui::RouteResult closed = ui::showModalBottomSheet(*this, std::move(content), std::move(options));
  // Staying here until the sheet closes is what keeps sheetOpen_ true in showSheet() for as long
  // as the sheet is up.
  co_await closed;
}

}  // namespace diro::paint
