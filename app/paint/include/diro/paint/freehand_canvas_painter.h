#pragma once

// The one drawing rule of paintings: the live canvas, the gallery's thumbnails, the PNG export
// and the personal programs' small paint page all draw through it. It fills the painting's
// rectangle with the canvas colour, draws every segment by its finish (erasers in the canvas
// colour), the glossy lines, and the gold frame over everything. Pure drawing: the texture of
// pencil and crayon follows from each segment's own numbers, so every repaint, thumbnail and
// export gives the same pixels.

#include <diro/paint/paint_stroke.h>

#include <cairo.h>

#include <vector>

namespace diro::paint {

// The colour of the frame line along the painting's edges.
inline constexpr PaintColor kPaintFrameColor = 0xFFF4C95D;

class DiroFreehandCanvasPainter {
 public:
  // `strokes` is read at each paint() and must outlive the painter; a list changed in place
  // is drawn as it is then (its owner asks for the repaint).
  DiroFreehandCanvasPainter(const std::vector<PaintStroke>& strokes, PaintColor canvasColor, bool glossyBrush,
                            bool canvasFrame)
      : strokes_(&strokes), canvasColor_(canvasColor), glossyBrush_(glossyBrush), canvasFrame_(canvasFrame) {}

  // Draws into the rectangle from (0, 0) to `size`, in the context's current coordinates.
  void paint(cairo_t* cr, PaintSize size) const;

  // Whether a painter that replaces `old` draws differently: another canvas colour or flag,
  // or another list object (not a list changed in place).
  bool shouldRepaint(const DiroFreehandCanvasPainter& old) const {
    return canvasColor_ != old.canvasColor_ || glossyBrush_ != old.glossyBrush_ ||
           canvasFrame_ != old.canvasFrame_ || strokes_ != old.strokes_;
  }

 private:
  const std::vector<PaintStroke>* strokes_;
  PaintColor canvasColor_;
  bool glossyBrush_;
  bool canvasFrame_;
};

}  // namespace diro::paint
