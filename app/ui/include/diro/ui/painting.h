#pragma once

// Small cairo helpers every painter uses: a theme colour as the source, rounded and bevelled
// rectangles, the outline of a theme shape.

#include <diro/ui/color.h>
#include <diro/ui/theme_data.h>

#include <cairomm/context.h>

namespace diro::ui {

struct CornerRadii {
  double topLeft = 24, topRight = 24, bottomRight = 24, bottomLeft = 24;
  static CornerRadii all(double radius) { return {radius, radius, radius, radius}; }
  bool operator==(const CornerRadii&) const = default;
};

// Sets `colour` as the source of `cr`.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, Argb colour);
// A rounded-rectangle path; each radius is limited to half the shorter side, and zero gives
// square corners.
void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                      double height, const CornerRadii& radii);
// A rectangle whose corners are cut straight, each cut `radius` long along both sides; radii
// are limited as for roundedRectangle.
void bevelledRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                       double height, const CornerRadii& radii);
// The outline of `shape` over the rectangle, inset by `inset` on every side (a side's stroke
// lies inside the outline: inset it by half its width). Corners keep their form.
void shapePath(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width, double height,
               const ShapeBorder& shape, double inset = 0);

}  // namespace diro::ui
