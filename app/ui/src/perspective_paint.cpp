#include <diro/ui/perspective_paint.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace diro::ui {
namespace {

using Point = Matrix4::Point;

// How far each triangle reaches past its edges. Triangles are drawn without antialiasing and
// overlap their neighbours, so no seam shows between them; the picture's outline is cut once,
// antialiased, afterwards.
constexpr double kSeamOverlap = 1.0;

Point grown(Point p, Point centre) {
  const double dx = p.x - centre.x, dy = p.y - centre.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return p;
  return {p.x + dx / length * kSeamOverlap, p.y + dy / length * kSeamOverlap};
}

// Draws the source triangle s (in the source's own pixels) onto the screen triangle d.
void paintTriangle(const Cairo::RefPtr<Cairo::Context>& cr, const Cairo::RefPtr<Cairo::SurfacePattern>& pattern,
                   const std::array<Point, 3>& s, const std::array<Point, 3>& d) {
  // The affine map with A(s[i]) = d[i]: solve in the source's edge vectors.
  const double ux = s[1].x - s[0].x, uy = s[1].y - s[0].y;
  const double vx = s[2].x - s[0].x, vy = s[2].y - s[0].y;
  const double det = ux * vy - vx * uy;
  if (std::abs(det) < 1e-12) return;
  const double px = d[1].x - d[0].x, py = d[1].y - d[0].y;
  const double qx = d[2].x - d[0].x, qy = d[2].y - d[0].y;
  // [xx xy; yx yy] = [p q] * inverse([u v])
  const double xx = (px * vy - qx * uy) / det;
  const double xy = (qx * ux - px * vx) / det;
  const double yx = (py * vy - qy * uy) / det;
  const double yy = (qy * ux - py * vx) / det;
  const double x0 = d[0].x - xx * s[0].x - xy * s[0].y;
  const double y0 = d[0].y - yx * s[0].x - yy * s[0].y;
  if (std::abs(xx * yy - xy * yx) < 1e-9) return;  // seen edge-on

  const Point centre{(d[0].x + d[1].x + d[2].x) / 3, (d[0].y + d[1].y + d[2].y) / 3};
  cr->begin_new_path();
  Point first = grown(d[0], centre);
  cr->move_to(first.x, first.y);
  for (int i = 1; i < 3; ++i) {
    Point p = grown(d[i], centre);
    cr->line_to(p.x, p.y);
  }
  cr->close_path();
  // The pattern's matrix maps user space to the picture: the inverse of the triangle's map.
  Cairo::Matrix toPicture(xx, yx, xy, yy, x0, y0);
  toPicture.invert();
  pattern->set_matrix(toPicture);
  cr->set_source(pattern);
  cr->fill();
}

}  // namespace

Matrix4 Matrix4::identity() {
  Matrix4 m;
  for (int i = 0; i < 4; ++i) m.m_[i][i] = 1;
  return m;
}

void Matrix4::translate(double x, double y, double z) {
  // this = this * T: the last column gains the first three columns weighted by (x, y, z).
  for (int row = 0; row < 4; ++row) {
    m_[row][3] += m_[row][0] * x + m_[row][1] * y + m_[row][2] * z;
  }
}

void Matrix4::rotateY(double radians) {
  // this = this * R with R = [c 0 s; 0 1 0; -s 0 c]: columns 0 and 2 mix.
  const double c = std::cos(radians), s = std::sin(radians);
  for (int row = 0; row < 4; ++row) {
    const double a = m_[row][0], b = m_[row][2];
    m_[row][0] = a * c - b * s;
    m_[row][2] = a * s + b * c;
  }
}

double Matrix4::wOf(double x, double y) const { return m_[3][0] * x + m_[3][1] * y + m_[3][3]; }

Matrix4::Point Matrix4::project(double x, double y) const {
  const double w = wOf(x, y);
  return {(m_[0][0] * x + m_[0][1] * y + m_[0][3]) / w, (m_[1][0] * x + m_[1][1] * y + m_[1][3]) / w};
}

void paintInPerspective(const Cairo::RefPtr<Cairo::Context>& cr, const Cairo::RefPtr<Cairo::ImageSurface>& source,
                        double x, double y, const Matrix4& transform, PerspectiveGrid grid) {
  const int width = source->get_width();
  const int height = source->get_height();
  if (width <= 0 || height <= 0) return;
  const int columns = std::max(1, grid.columns);
  const int rows = std::max(1, grid.rows);
  auto pattern = Cairo::SurfacePattern::create(source);
  pattern->set_filter(Cairo::FILTER_BILINEAR);
  // The picture's own edge pixels continue outward, so the grown clips take no transparent
  // fringe along the outline.
  pattern->set_extend(Cairo::EXTEND_PAD);

  auto sourceAt = [&](int column, int row) {
    return Point{double(width) * column / columns, double(height) * row / rows};
  };
  struct Cell {
    std::array<Point, 4> source, screen;
  };
  std::vector<Cell> cells;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      Cell cell{{sourceAt(column, row), sourceAt(column + 1, row), sourceAt(column + 1, row + 1),
                 sourceAt(column, row + 1)},
                {}};
      bool behind = false;
      for (int i = 0; i < 4; ++i) {
        const Point p = cell.source[i];
        if (transform.wOf(x + p.x, y + p.y) <= 0) behind = true;
        cell.screen[i] = transform.project(x + p.x, y + p.y);
      }
      if (!behind) cells.push_back(cell);
    }
  }
  if (cells.empty()) return;

  cr->save();
  // The intermediate image only as large as the drawn picture.
  double left = cells[0].screen[0].x, right = left, top = cells[0].screen[0].y, bottom = top;
  for (const Cell& cell : cells) {
    for (const Point& p : cell.screen) {
      left = std::min(left, p.x), right = std::max(right, p.x);
      top = std::min(top, p.y), bottom = std::max(bottom, p.y);
    }
  }
  cr->rectangle(std::floor(left) - 2, std::floor(top) - 2, std::ceil(right - left) + 4, std::ceil(bottom - top) + 4);
  cr->clip();
  cr->push_group();
  cr->set_antialias(Cairo::ANTIALIAS_NONE);
  for (const Cell& cell : cells) {
    const auto& [a, b, c, d] = cell.source;
    const auto& on = cell.screen;
    paintTriangle(cr, pattern, {a, b, c}, {on[0], on[1], on[2]});
    paintTriangle(cr, pattern, {a, c, d}, {on[0], on[2], on[3]});
  }
  cr->pop_group_to_source();
  // The outline: every drawn cell as one path, so shared edges add up to full coverage and only
  // the picture's own edges are antialiased.
  cr->set_antialias(Cairo::ANTIALIAS_DEFAULT);
  cr->set_fill_rule(Cairo::FILL_RULE_WINDING);
  cr->begin_new_path();
  for (const Cell& cell : cells) {
    // A projective map keeps the orientation wherever w > 0: every cell turns the same way.
    cr->move_to(cell.screen[0].x, cell.screen[0].y);
    for (int i = 1; i < 4; ++i) cr->line_to(cell.screen[i].x, cell.screen[i].y);
    cr->close_path();
  }
  cr->fill();
  cr->restore();
}

}  // namespace diro::ui
