#pragma once

// The paint page's view of its painting: the whole view in the canvas colour, and the painting
// drawn through the freehand renderer at the page's zoom and pan, clipped to its canvas. On the
// live canvas only a segment's own glossy flag shines.

#include <diro/paint/freehand_canvas_painter.h>

#include <cairo.h>

#include <vector>

namespace diro::paint {

class CanvasPainter {
 public:
  CanvasPainter(const std::vector<PaintStroke>& strokes, PaintColor canvasColor, bool canvasFrame, PaintSize canvasSize,
                PaintPoint origin, double scale)
      : strokes_(&strokes),
        canvasColor_(canvasColor),
        canvasFrame_(canvasFrame),
        canvasSize_(canvasSize),
        origin_(origin),
        scale_(scale) {}

  void paint(cairo_t* cr, PaintSize viewSize) const;

  // The stroke list is not compared: the page repaints on every change of it.
  bool shouldRepaint(const CanvasPainter& old) const {
    return canvasFrame_ != old.canvasFrame_ || canvasColor_ != old.canvasColor_ || canvasSize_ != old.canvasSize_ ||
           origin_ != old.origin_ || scale_ != old.scale_;
  }

 private:
  const std::vector<PaintStroke>* strokes_;
  PaintColor canvasColor_;
  bool canvasFrame_;
  PaintSize canvasSize_;
  PaintPoint origin_;
  double scale_;
};

}  // namespace diro::paint
