#include "view_matrix.h"

#include <algorithm>
#include <cmath>

namespace diro::model {

std::array<float, 16> view_matrix(const ViewPose& pose) {
  const double w = std::max(pose.width, 1.0), h = std::max(pose.height, 1.0);
  const double aspect = w / h;
  const double base = 0.95 / (pose.radius * pose.zoom);
  const double kx = base / std::max(aspect, 1.0);
  const double ky = base * std::min(aspect, 1.0);
  // Depth is scaled without the zoom, so zooming in never pushes the model through the near
  // or far plane, and negated, so that the surface nearer the viewer (larger z after turning)
  // wins the depth test.
  const double kz = -0.95 / pose.radius;
  const double cY = std::cos(pose.yaw), sY = std::sin(pose.yaw);
  const double cP = std::cos(pose.pitch), sP = std::sin(pose.pitch);
  const double mx = pose.centre[0], my = pose.centre[1], mz = pose.centre[2];

  const double rows[3][4] = {
      {kx * cY, 0, kx * sY, -kx * (cY * mx + sY * mz)},
      {ky * sP * sY, ky * cP, -ky * sP * cY, -ky * (sP * sY * mx + cP * my - sP * cY * mz)},
      {kz * -cP * sY, kz * sP, kz * cP * cY, -kz * (-cP * sY * mx + sP * my + cP * cY * mz)},
  };
  std::array<float, 16> m{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) m[column * 4 + row] = static_cast<float>(rows[row][column]);
  }
  m[15] = 1.0f;
  return m;
}

}  // namespace diro::model
