/*
 * Limits and labels brush settings, places a zoomed canvas in a box, and records drawing as line
 * segments. nativePaintCanvasPoint undoes the placement that nativePaintShownCanvas computes, so
 * the two must change together.
 */
#include <diro/programs/paint_sketch.h>

#include <algorithm>
#include <cmath>

namespace diro::programs {
namespace {

// Half away from zero, as the lines show their figures.
long rounded(double value) { return std::lround(value); }

}  // namespace

double nativePaintSize(double size) { return std::clamp(size, kNativePaintMinSize, kNativePaintMaxSize); }

double nativePaintOpacity(double opacity) {
  return std::clamp(opacity, kNativePaintMinOpacity, kNativePaintMaxOpacity);
}

double nativePaintZoom(double zoom) {
  // Snapping comes before clamping, so the result stays within the limits even if rounding steps
  // past one.
  const double stepped = std::round(zoom / kNativePaintZoomStep) * kNativePaintZoomStep;
  return std::clamp(stepped, kNativePaintMinZoom, kNativePaintMaxZoom);
}

std::string nativePaintSizeLine(double size) { return "Brush Size · " + std::to_string(rounded(size)); }

std::string nativePaintOpacityLine(double opacity) {
  return "Opacity · " + std::to_string(rounded(opacity * 100)) + "%";
}

std::string nativePaintZoomLine(double zoom) {
  // Rounding to whole tenths first lets a carry reach the units: 1.96 becomes 20 tenths and shows
  // as 2.0.
  const long tenths = rounded(zoom * 10);
  return "Zoom · " + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + "×";
}

bool NativePaintShownCanvas::contains(paint::PaintPoint point) const {
  return point.x >= origin.x && point.y >= origin.y && point.x <= origin.x + size.width &&
         point.y <= origin.y + size.height;
}

NativePaintShownCanvas nativePaintShownCanvas(paint::PaintSize box, double zoom) {
  const paint::PaintSize size{kNativePaintCanvas.width * zoom, kNativePaintCanvas.height * zoom};
  // A canvas larger than the box gets a negative origin: 400 shown in a box of 300 starts at -50.
  return {{(box.width - size.width) / 2, (box.height - size.height) / 2}, size};
}

paint::PaintPoint nativePaintCanvasPoint(paint::PaintPoint point, paint::PaintSize box, double zoom) {
  const NativePaintShownCanvas shown = nativePaintShownCanvas(box, zoom);
  // Zoom must not be zero. Points are not clamped, so one outside the shown canvas maps outside
  // the canvas too.
  return {(point.x - shown.origin.x) / zoom, (point.y - shown.origin.y) / zoom};
}

void DiroPaintSketch::continueStroke(paint::PaintPoint point, const NativePaintBrush& brush) {
  // The first point only sets the start; a segment needs a second one.
  if (!last_) {
    last_ = point;
    return;
  }
  append(*last_, point, brush);
  last_ = point;
  repainted();
}

void DiroPaintSketch::dot(paint::PaintPoint point, const NativePaintBrush& brush) {
  // The small offset gives the segment a length above zero, and last_ is left alone.
  append(point, {point.x + 0.01, point.y + 0.01}, brush);
  repainted();
}

void DiroPaintSketch::clear() {
  strokes_.clear();
  repainted();
}

void DiroPaintSketch::append(paint::PaintPoint from, paint::PaintPoint to, const NativePaintBrush& brush) {
  // An eraser mark is one more stroke with a flag; earlier strokes stay in the list.
  strokes_.push_back({.start = from,
                      .end = to,
                      .color = brush.color,
                      .size = brush.size,
                      .opacity = brush.opacity,
                      .isEraser = brush.tool == PaintTool::eraser,
                      .glossy = false,
                      .finish = paint::PaintStrokeFinish::ink});
}

}  // namespace diro::programs
