// The geometry of the temple cube and of the fan over the flat stage: no widgets, so that the
// benchmark and the tests can use it as it is.

#include <diro/dashboard/temple_hub.h>

#include "temple_stage.h"

#include <diro/ui/perspective_paint.h>

#include <algorithm>
#include <cmath>

namespace diro::dashboard {

namespace detail {

bool CubeTurn::visible() const {
  return std::abs(diff) < 1 && std::cos(M_PI * diff / 2) > 1.0 / 9;
}

}  // namespace detail

double DiroDashTempleHub::cubeSide(double width, double height) {
  return std::max(1.0, std::min({520.0, width - 40, height - 40}));
}

double DiroDashTempleHub::_cubeScale(double t) {
  double b = 0.5;
  for (double x : {-t, 1 - t}) {
    const double a = x * M_PI / 2;
    const double c = std::cos(a);
    if (c <= 1.0 / 9) continue;
    const double s = std::sin(a);
    for (double v : {-0.5, 0.5}) {
      const double w = 1 - ((c - 1) / 2 - v * s) * 0.25;
      b = std::max(b, std::max(std::abs(c * v + s / 2) / w, 0.5 / w));
    }
  }
  return 0.5 / b;
}

void DiroDashTempleHub::paintCubeFace(const Cairo::RefPtr<Cairo::Context>& cr,
                                      const Cairo::RefPtr<Cairo::ImageSurface>& picture, int page, double position,
                                      double side) {
  const detail::CubeTurn turn{page - position, position, side};
  if (!turn.visible()) return;
  const double angle = M_PI * turn.diff / 2;
  ui::Matrix4 m = ui::Matrix4::identity();
  m.setEntry(3, 2, -0.25 / side);
  m.translate(std::sin(angle) * side / 2, 0, (std::cos(angle) - 1) * side / 2);
  m.rotateY(angle);
  const double scale = _cubeScale(position - std::floor(position));
  const double width = picture->get_width(), height = picture->get_height();
  cr->save();
  cr->translate(width / 2 - turn.diff * side, height / 2);
  cr->scale(scale, scale);
  // A turn about the vertical axis keeps every column straight: one row of columns is exact
  // in height, and 24 columns keep the error along the width well under a pixel.
  ui::paintInPerspective(cr, picture, -width / 2, -height / 2, m, {24, 1});
  cr->restore();
}

double DiroDashTempleHub::curveOpacityAt(double position) {
  const double o = std::abs(std::sin((position - std::floor(position)) * M_PI)) * 0.13;
  return o < 0.005 ? 0 : o;
}

}  // namespace diro::dashboard
