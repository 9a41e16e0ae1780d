/*
 * Renders a list of stroke segments with cairo: background first, then the segments in list order
 * so that later ones cover earlier ones, then the optional frame on top. Ink and eraser segments
 * are single lines, while pencil, crayon and marker add texture laid out along the segment and its
 * unit normal. The texture depends on position alone, with no random numbers, so repainting gives
 * the same picture.
 */
#include <diro/paint/freehand_canvas_painter.h>

#include <algorithm>
#include <cmath>

namespace diro::paint {
namespace {

// The alpha byte of argb is ignored here and the caller's alpha used instead, clamped because
// opacities are multiplied on the way in.
void setColor(cairo_t* cr, PaintColor argb, double alpha) {
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
                        std::clamp(alpha, 0.0, 1.0));
}

// The colour's own alpha.
void setOpaqueSource(cairo_t* cr, PaintColor argb) { setColor(cr, argb, ((argb >> 24) & 0xFF) / 255.0); }

// With the round cap a segment whose ends coincide comes out as a dot as wide as the line, which
// is how a tap becomes visible.
void line(cairo_t* cr, PaintPoint from, PaintPoint to, double width, cairo_line_cap_t cap) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, cap);
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
  cairo_stroke(cr);
}

// The weighted form returns exactly the end point at t = 1, so the last pencil dot sits on the
// segment's end.
PaintPoint along(PaintPoint from, PaintPoint to, double t) {
  return {from.x * (1 - t) + to.x * t, from.y * (1 - t) + to.y * t};
}

PaintPoint offset(PaintPoint point, PaintPoint by, double factor) {
  return {point.x + by.x * factor, point.y + by.y * factor};
}

// Rounds up and keeps the result from 1 to most: length 10 at 4 per step gives 3, length 1000 at 2
// gives 64 instead of 500. The negated test also sends NaN to 1, and the limit applies before the
// cast, so a huge length can't overflow int. Callers divide by the result.
int steps(double length, double per, int most) {
  const double wanted = std::ceil(length / per);
  if (!(wanted >= 1)) return 1;
  return static_cast<int>(std::min<double>(wanted, most));
}

void pencil(cairo_t* cr, const PaintStroke& s, double length, PaintPoint normal) {
  setColor(cr, s.color, s.opacity * 0.55);
  line(cr, s.start, s.end, s.size, CAIRO_LINE_CAP_ROUND);
  const int n = steps(length, 2, 64);
  const double radius = std::max(0.25, s.size * 0.14);
  setColor(cr, s.color, s.opacity * 0.45);
  for (int i = 0; i <= n; ++i) {
    const PaintPoint p = along(s.start, s.end, static_cast<double>(i) / n);
    // The sine swings the dots up to 0.28 of the size to either side of the centre line.
    const PaintPoint dot = offset(p, normal, std::sin(1.7 * p.x + p.y) * s.size * 0.28);
    cairo_new_sub_path(cr);
    cairo_arc(cr, dot.x, dot.y, radius, 0, 2 * M_PI);
    cairo_fill(cr);
  }
}

void crayon(cairo_t* cr, const PaintStroke& s, double length, PaintPoint normal) {
  setColor(cr, s.color, s.opacity * 0.3);
  line(cr, s.start, s.end, s.size, CAIRO_LINE_CAP_ROUND);
  const int n = steps(length, 4, 48);
  const double width = std::max(0.3, s.size * 0.12);
  // Five lanes side by side, 0.17 of the size apart: for size 10 they lie at 0, 1.7 and 3.4 on
  // both sides of the centre.
  for (int k = -2; k <= 2; ++k) {
    const PaintPoint lane = {normal.x * s.size * k * 0.17, normal.y * s.size * k * 0.17};
    for (int j = 0; j < n; ++j) {
      const PaintPoint p = along(s.start, s.end, static_cast<double>(j) / n);
      // Each dash covers 72 percent of its step and leaves a gap before the next. Its strength
      // varies from 0.35 to 0.47 of the opacity.
      const PaintPoint q = along(s.start, s.end, (j + 0.72) / n);
      setColor(cr, s.color, (std::fabs(std::sin(p.x + p.y + k)) * 0.12 + 0.35) * s.opacity);
      line(cr, offset(p, lane, 1), offset(q, lane, 1), width, CAIRO_LINE_CAP_ROUND);
    }
  }
}

void marker(cairo_t* cr, const PaintStroke& s, PaintPoint normal) {
  setColor(cr, s.color, s.opacity * 0.62);
  line(cr, s.start, s.end, s.size, CAIRO_LINE_CAP_SQUARE);
  // The edge on one side only: below a line drawn left to right (y grows downwards).
  setColor(cr, s.color, s.opacity * 0.18);
  const double shift = s.size * 0.2;
  line(cr, offset(s.start, normal, shift), offset(s.end, normal, shift), s.size * 0.2, CAIRO_LINE_CAP_SQUARE);
}

// The highlight above and the shadow below, shifted vertically whatever the direction.
void gloss(cairo_t* cr, const PaintStroke& s) {
  const PaintPoint up{0, -s.size * 0.23};
  setColor(cr, 0xFFFFFFFF, s.opacity * 0.16);
  line(cr, offset(s.start, up, 1), offset(s.end, up, 1), s.size * 0.16, CAIRO_LINE_CAP_ROUND);
  setColor(cr, 0xFF000000, s.opacity * 0.10);
  line(cr, offset(s.start, up, -1), offset(s.end, up, -1), s.size * 0.12, CAIRO_LINE_CAP_ROUND);
}

}  // namespace

void DiroFreehandCanvasPainter::paint(cairo_t* cr, PaintSize size) const {
  cairo_save(cr);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  setOpaqueSource(cr, canvasColor_);
  cairo_rectangle(cr, 0, 0, size.width, size.height);
  cairo_fill(cr);
  for (const PaintStroke& stroke : *strokes_) {
    // Erasing paints the canvas colour over what is there, at that colour's own alpha and not the
    // stroke's opacity. The continue keeps gloss off erased parts.
    if (stroke.isEraser) {
      setOpaqueSource(cr, canvasColor_);
      line(cr, stroke.start, stroke.end, stroke.size, CAIRO_LINE_CAP_ROUND);
      continue;
    }
    if (stroke.finish == PaintStrokeFinish::ink) {
      setColor(cr, stroke.color, stroke.opacity);
      line(cr, stroke.start, stroke.end, stroke.size, CAIRO_LINE_CAP_ROUND);
    } else {
      const double dx = stroke.end.x - stroke.start.x;
      const double dy = stroke.end.y - stroke.start.y;
      const double length = std::hypot(dx, dy);
      // A segment without length has no direction, and dividing by 0 would give NaN coordinates,
      // so it takes the normal of a line drawn left to right.
      const PaintPoint normal = length > 0 ? PaintPoint{-dy / length, dx / length} : PaintPoint{0, 1};
      switch (stroke.finish) {
        case PaintStrokeFinish::pencil:
          pencil(cr, stroke, length, normal);
          break;
        case PaintStrokeFinish::crayon:
          crayon(cr, stroke, length, normal);
          break;
        case PaintStrokeFinish::marker:
          marker(cr, stroke, normal);
          break;
        case PaintStrokeFinish::ink:
          break;
      }
    }
    if (glossyBrush_ || stroke.glossy) gloss(cr, stroke);
  }
  // The 2 wide line is centred on the border, so half of it falls inside the given size.
  if (canvasFrame_) {
    setOpaqueSource(cr, kPaintFrameColor);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 0, 0, size.width, size.height);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

}  // namespace diro::paint
