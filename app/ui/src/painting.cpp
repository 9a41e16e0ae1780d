#include <diro/ui/painting.h>

#include <algorithm>
#include <cmath>

namespace diro::ui {
namespace {

// Each radius limited to half the shorter side, none below zero.
CornerRadii limited(double width, double height, const CornerRadii& radii) {
  const double most = std::max(0.0, std::min(width, height) / 2);
  auto limit = [most](double radius) { return std::clamp(radius, 0.0, most); };
  return {limit(radii.topLeft), limit(radii.topRight), limit(radii.bottomRight), limit(radii.bottomLeft)};
}

}  // namespace

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, Argb colour) {
  cr->set_source_rgba(redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0,
                      alphaOf(colour) / 255.0);
}

void roundedRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                      double height, const CornerRadii& radii) {
  const auto [topLeft, topRight, bottomRight, bottomLeft] = limited(width, height, radii);
  cr->begin_new_sub_path();
  cr->arc(x + width - topRight, y + topRight, topRight, -M_PI / 2, 0);
  cr->arc(x + width - bottomRight, y + height - bottomRight, bottomRight, 0, M_PI / 2);
  cr->arc(x + bottomLeft, y + height - bottomLeft, bottomLeft, M_PI / 2, M_PI);
  cr->arc(x + topLeft, y + topLeft, topLeft, M_PI, 3 * M_PI / 2);
  cr->close_path();
}

void bevelledRectangle(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width,
                       double height, const CornerRadii& radii) {
  const auto [topLeft, topRight, bottomRight, bottomLeft] = limited(width, height, radii);
  cr->begin_new_sub_path();
  cr->move_to(x + topLeft, y);
  cr->line_to(x + width - topRight, y);
  cr->line_to(x + width, y + topRight);
  cr->line_to(x + width, y + height - bottomRight);
  cr->line_to(x + width - bottomRight, y + height);
  cr->line_to(x + bottomLeft, y + height);
  cr->line_to(x, y + height - bottomLeft);
  cr->line_to(x, y + topLeft);
  cr->close_path();
}

void shapePath(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double width, double height,
               const ShapeBorder& shape, double inset) {
  const double w = std::max(0.0, width - 2 * inset), h = std::max(0.0, height - 2 * inset);
  if (shape.form == CornerForm::stadium) {
    roundedRectangle(cr, x + inset, y + inset, w, h, CornerRadii::all(std::min(w, h) / 2));
    return;
  }
  // Inset corners shrink with the outline so the stroke follows it at an even distance.
  const double top = std::max(0.0, shape.radius - inset);
  const double bottom = std::max(0.0, shape.bottomRadius.value_or(shape.radius) - inset);
  const CornerRadii radii{top, top, bottom, bottom};
  if (shape.form == CornerForm::bevelled) {
    bevelledRectangle(cr, x + inset, y + inset, w, h, radii);
  } else {
    roundedRectangle(cr, x + inset, y + inset, w, h, radii);
  }
}

}  // namespace diro::ui
