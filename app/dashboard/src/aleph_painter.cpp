/*
 * Paints the aleph with Cairo, either as a shaded mesh turned about its vertical axis or as flat
 * filled outlines. The mesh has no depth buffer: its triangles are turned, sorted from far to near
 * and filled in that order, so nearer ones cover farther ones. Both functions leave the context's
 * source colour changed.
 */
#include <diro/dashboard/aleph_painter.h>

#include <diro/dashboard/dash_painters.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace diro::dashboard {
namespace {

struct Turned {
  double x, y, z;
};

}  // namespace

void paintAlephMesh(const Cairo::RefPtr<Cairo::Context>& cr, const AlephMesh& mesh, double theta,
                    double width, double height, ui::Argb color) {
  const double c = std::cos(theta), s = std::sin(theta);
  std::vector<Turned> turned;
  turned.reserve(mesh.vertices.size());
  for (const AlephPoint& p : mesh.vertices) {
    turned.push_back({p.x * c + p.z * s, p.y, -p.x * s + p.z * c});
  }
  const std::size_t triangles = turned.size() / 3;
  std::vector<std::pair<double, std::size_t>> order;
  order.reserve(triangles);
  for (std::size_t t = 0; t < triangles; ++t) {
    // The sum of the three depths sorts just as their average would. Larger z is nearer the
    // viewer, so ascending order starts at the back.
    order.emplace_back(turned[3 * t].z + turned[3 * t + 1].z + turned[3 * t + 2].z, t);
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  // At depth 0 a model unit is one pixel in a 120 pixel square; the shorter side decides, so the
  // shape is not stretched.
  const double unit = std::min(width, height) / 120;
  const double alpha = ui::alphaOf(color) / 255.0;
  for (const auto& [depth, t] : order) {
    const Turned& p0 = turned[3 * t];
    const Turned& p1 = turned[3 * t + 1];
    const Turned& p2 = turned[3 * t + 2];
    const double ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
    const double bx = p2.x - p0.x, by = p2.y - p0.y, bz = p2.z - p0.z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    // A triangle with almost no area has no usable normal, and the division below would blow up.
    if (length < 0.00001) continue;
    // The absolute value lights both sides alike. A triangle facing the viewer gets 0.52 + 0.48 ×
    // 0.85, about 0.93; one edge-on to the light gets 0.52.
    const double shade = std::clamp(0.52 + 0.48 * std::abs(-0.3 * nx + 0.4 * ny + 0.85 * nz) / length, 0.0, 1.0);
    cr->set_source_rgba(std::round(ui::redOf(color) * shade) / 255.0, std::round(ui::greenOf(color) * shade) / 255.0,
                        std::round(ui::blueOf(color) * shade) / 255.0, alpha);
    for (const Turned* p : {&p0, &p1, &p2}) {
      // Parsing refuses points 240 or more from the axis, so the divisor stays positive.
      const double k = unit * AlephMesh::kViewerDistance / (AlephMesh::kViewerDistance - p->z);
      const double x = p->x * k + width / 2, y = height / 2 - p->y * k;
      if (p == &p0) cr->move_to(x, y); else cr->line_to(x, y);
    }
    cr->close_path();
    cr->fill();
  }
}

void paintFlatAleph(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, ui::Argb color) {
  setSource(cr, color);
  for (const auto& polygon : flatAlephPolygons()) {
    for (std::size_t i = 0; i < polygon.size(); ++i) {
      // Width and height scale separately here, so unlike the mesh this form stretches with an
      // area that is not square.
      if (i == 0) cr->move_to(polygon[i].x * width, polygon[i].y * height);
      else cr->line_to(polygon[i].x * width, polygon[i].y * height);
    }
    cr->close_path();
    cr->fill();
  }
}

}  // namespace diro::dashboard
