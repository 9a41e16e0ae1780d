#pragma once

// What the paint page holds and how it changes, apart from the widgets that show it: the
// drawing state, the history of strokes, clears and installed paintings, the tools' rules, the
// geometry between the screen and the painting, and the pointer handlers that turn input on
// the canvas into segments and two-finger gestures. The page answers the hooks: a repaint of
// the canvas, a scheduled autosave, a redraw of everything else, the tools sheet.

#include <diro/paint/ostrel_paint_tool.h>
#include <diro/paint/paint_document.h>
#include <diro/platform/text_editing.h>
#include <diro/ui/pointer_events.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::paint {

inline constexpr PaintColor kIvoryCanvas = 0xFFFDFBF5;
inline constexpr PaintColor kNightCanvas = 0xFF1C1814;
inline constexpr PaintColor kWhiteCanvas = 0xFFFFFFFF;
inline constexpr const char* kFreeColorsPaletteName = "Ostrel RGB";

struct PaintHistoryEntry {
  // A Clear all (its strokes were on the canvas before it), else strokes appended at the end.
  bool clear = false;
  std::vector<PaintStroke> strokes;
};

class PaintPageState {
 public:
  struct Hooks {
    std::function<void()> repaint;           // the stroke list changed: the canvas repaints
    std::function<void()> schedule;          // a change the autosave keeps
    std::function<void()> redraw;            // the rest of the page shows the state again
    std::function<void()> openTools;         // a two-finger tap
    std::function<void()> hideEdgeControls;  // a pointer went down, an undo, a clear
  };

  explicit PaintPageState(Hooks hooks) : hooks_(std::move(hooks)) {}

  // The drawing state.
  std::vector<PaintStroke> strokes;
  std::vector<PaintHistoryEntry> undoEntries;
  std::vector<PaintHistoryEntry> redoEntries;
  OstrelPaintTool tool = OstrelPaintTool::brush;
  OstrelPaintTool toolBeforeEraser = OstrelPaintTool::brush;
  double strokeWidth = 8;
  double widthBeforeEraser = 8;
  double opacity = 1;
  PaintColor color = 0xFF800080;
  PaintColor canvasColor = kNightCanvas;
  bool canvasFrame = false;
  bool smoothStrokes = false;
  bool stylusPressure = true;
  bool paintingMode = false;
  int paletteIndex = 0;
  std::optional<PaintSize> canvasSize;
  PaintSize viewSize;
  double pixelRatio = 1;
  // The screen's device pixels per view unit.
  double devicePixelRatio = 1;
  double zoom = 1;
  PaintPoint pan;
  int slotIndex = 0;
  std::optional<std::string> statusMessage;
  bool saving = false;
  bool restored = false;
  int repaintCount = 0;
  int revision = 0;
  platform::TextEditingController titleController;

  // Pointer tracking, in insertion order.
  std::vector<std::pair<ui::PointerId, PaintPoint>> pointers;
  std::vector<std::pair<ui::PointerId, PaintPoint>> downPositions;
  std::optional<ui::PointerId> activePointer;
  std::size_t strokeStart = 0;
  std::optional<PaintPoint> lastPoint;
  bool twoFinger = false;
  bool gestureMoved = false;
  std::int64_t gestureStartTime = 0;  // microseconds
  PaintPoint gestureStartCenter;
  double gestureStartDistance = 1;
  double gestureStartZoom = 1;
  PaintPoint gestureStartPan;

  bool stroking() const { return activePointer.has_value(); }

  // History.
  void undo();
  void redo();
  void clearAll();
  // Shows `document` as the painting with its own history of one step; zoom and pan stay.
  void install(const DiroPaintDocument& document);
  // The painting as a document now.
  DiroPaintDocument document() const;

  // Tools.
  void chooseTool(OstrelPaintTool tool);
  void toggleEraser();

  // Geometry.
  PaintSize shownCanvas() const { return canvasSize.value_or(viewSize); }
  double scale() const;
  PaintPoint origin() const;
  PaintPoint point(PaintPoint view) const;
  PaintPoint center() const;
  double distance() const;

  // Input on the canvas area: positions in its coordinates, times in milliseconds.
  void down(const ui::PointerEvent& event);
  void move(const ui::PointerEvent& event);
  void up(const ui::PointerEvent& event);
  void cancel(const ui::PointerEvent& event);

  // A change of the stroke list: the repaint counter moves and the canvas repaints.
  void repaint();

 private:
  void segment(PaintPoint from, PaintPoint to, const ui::PointerEvent& event);
  void discardStroke();
  void call(const std::function<void()>& hook) const {
    if (hook) hook();
  }

  Hooks hooks_;
};

}  // namespace diro::paint
