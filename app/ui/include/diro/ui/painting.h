#pragma once

// Small cairo helpers every painter uses: a theme colour as the source, rounded rectangles.

#include <diro/ui/color.h>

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

}  // namespace diro::ui
