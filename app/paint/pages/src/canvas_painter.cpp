/*
 * Paints in two passes, each inside its own cairo save and restore: an unconditional background
 * fill, then the strokes once the scale is positive.
 */
#include "canvas_painter.h"

namespace diro::paint {

void CanvasPainter::paint(cairo_t* cr, PaintSize viewSize) const {
  cairo_save(cr);
  // SOURCE replaces the old pixels, alpha included; blending would let them show through a
  // translucent colour.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, ((canvasColor_ >> 16) & 0xFF) / 255.0, ((canvasColor_ >> 8) & 0xFF) / 255.0,
                        (canvasColor_ & 0xFF) / 255.0, ((canvasColor_ >> 24) & 0xFF) / 255.0);
  cairo_paint(cr);
  cairo_restore(cr);
  // Before the first layout there is nothing to fit the painting into.
  if (!(scale_ > 0)) return;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, viewSize.width, viewSize.height);
  cairo_clip(cr);
  // With origin (10, 20) and scale 2, canvas point (5, 5) lands at (20, 30).
  cairo_translate(cr, origin_.x, origin_.y);
  cairo_scale(cr, scale_, scale_);
  cairo_rectangle(cr, 0, 0, canvasSize_.width, canvasSize_.height);
  cairo_clip(cr);
  DiroFreehandCanvasPainter(*strokes_, canvasColor_, false, canvasFrame_).paint(cr, canvasSize_);
  cairo_restore(cr);
}

}  // namespace diro::paint
