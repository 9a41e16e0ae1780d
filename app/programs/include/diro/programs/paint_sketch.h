#pragma once

// The personal paint page's drawing, free of the toolkit: the strokes of one session on the
// 300 x 225 canvas, the brush they are drawn with, the ranges of its controls and the lines
// that show them, and where a point of the zoomed view lies on the canvas. Nothing here is
// stored: the drawing ends with the page.

#include <diro/paint/paint_stroke.h>
#include <diro/platform/value_notifier.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::programs {

enum class PaintTool { brush, eraser };

// The canvas in logical pixels, and the height of the box that shows it at any zoom.
inline constexpr paint::PaintSize kNativePaintCanvas{300, 225};
inline constexpr double kNativePaintBoxHeight = 250;
// The palette the page opens on (the third), and its number of save slots.
inline constexpr int kNativePaintFirstPalette = 2;
inline constexpr int kNativePaintSlots = 10;
// The canvas colour: the awake appearance's, and every other's.
inline constexpr paint::PaintColor kNativePaintAwakeCanvasColor = 0xFF111F1D;
inline constexpr paint::PaintColor kNativePaintCanvasColor = 0xFF1C1814;

inline constexpr double kNativePaintMinSize = 1;
inline constexpr double kNativePaintMaxSize = 80;
inline constexpr double kNativePaintMinOpacity = 0.1;
inline constexpr double kNativePaintMaxOpacity = 1;
inline constexpr double kNativePaintMinZoom = 0.5;
inline constexpr double kNativePaintMaxZoom = 3;
inline constexpr double kNativePaintZoomStep = 0.25;

// The values a control may take: the size within 1..80, the opacity within 0.1..1, the zoom
// within 0.5..3 on its nearest quarter.
double nativePaintSize(double size);
double nativePaintOpacity(double opacity);
double nativePaintZoom(double zoom);

// "Brush Size · 7" (rounded to a whole number), "Opacity · 100%" (the percentage rounded),
// "Zoom · 1.0×" (one decimal, a half rounded up).
std::string nativePaintSizeLine(double size);
std::string nativePaintOpacityLine(double opacity);
std::string nativePaintZoomLine(double zoom);

// Where the canvas is shown in a box of `box` size: centred, scaled by `zoom` about its centre.
struct NativePaintShownCanvas {
  paint::PaintPoint origin;
  paint::PaintSize size;
  bool contains(paint::PaintPoint point) const;
};
NativePaintShownCanvas nativePaintShownCanvas(paint::PaintSize box, double zoom);
// The canvas point shown at `point` of the box: the zoom changes only what is shown, never
// where a touch lands on the canvas.
paint::PaintPoint nativePaintCanvasPoint(paint::PaintPoint point, paint::PaintSize box, double zoom);

// What a new segment is drawn with.
struct NativePaintBrush {
  PaintTool tool = PaintTool::brush;
  paint::PaintColor color = 0;
  double size = 7;
  double opacity = 1;
};

// The session's segments. A drag is a chain of short segments from where it began; a tap is a
// dot (a segment to the point moved by 0.01 in both directions), with either tool, so a tap
// with the eraser erases a dot. Every segment is ink and not glossy.
class DiroPaintSketch {
 public:
  DiroPaintSketch() = default;
  DiroPaintSketch(const DiroPaintSketch&) = delete;
  DiroPaintSketch& operator=(const DiroPaintSketch&) = delete;

  const std::vector<paint::PaintStroke>& strokes() const { return strokes_; }
  bool empty() const { return strokes_.empty(); }
  // One more at every change of the strokes; the canvas and the stroke count follow it.
  platform::Listenable& repaints() { return repaints_; }

  // A drag begins at `point`: the next continueStroke draws from there.
  void startDrag(paint::PaintPoint point) { last_ = point; }
  // One segment from the last point to `point`; without a last point only remembers it.
  void continueStroke(paint::PaintPoint point, const NativePaintBrush& brush);
  // The drag ended (or was taken away): the next move starts a new chain.
  void endDrag() { last_.reset(); }
  void dot(paint::PaintPoint point, const NativePaintBrush& brush);
  // Empties the canvas (also when it is empty: the count is shown again).
  void clear();

 private:
  void append(paint::PaintPoint from, paint::PaintPoint to, const NativePaintBrush& brush);
  void repainted() { repaints_.setValue(repaints_.value() + 1); }

  std::vector<paint::PaintStroke> strokes_;
  std::optional<paint::PaintPoint> last_;
  platform::ValueNotifier<int> repaints_{0};
};

}  // namespace diro::programs
