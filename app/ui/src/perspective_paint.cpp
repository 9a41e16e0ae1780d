#include <diro/ui/perspective_paint.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

namespace diro::ui {
namespace {

using Point = Matrix4::Point;

// A 3 x 3 projective map of the plane on column vectors (x, y, 1).
struct Homography {
  std::array<std::array<double, 3>, 3> m{};

  Homography times(const Homography& other) const {
    Homography product;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) {
        for (int k = 0; k < 3; ++k) product.m[r][c] += m[r][k] * other.m[k][c];
      }
    }
    return product;
  }
  // The inverse through the adjugate; nothing when the map flattens the plane to a line.
  std::optional<Homography> inverse() const {
    const auto& a = m;
    Homography adj;
    adj.m[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    adj.m[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
    adj.m[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
    adj.m[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    adj.m[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
    adj.m[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
    adj.m[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    adj.m[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
    adj.m[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
    const double det = a[0][0] * adj.m[0][0] + a[0][1] * adj.m[1][0] + a[0][2] * adj.m[2][0];
    if (std::abs(det) < 1e-12) return std::nullopt;
    for (auto& row : adj.m) {
      for (double& value : row) value /= det;
    }
    return adj;
  }
};

// One channel of a premultiplied pixel.
inline std::uint32_t channel(std::uint32_t pixel, int shift) { return (pixel >> shift) & 0xFF; }

// Fills `target` (device pixels from `originX`, `originY`) with the picture seen through
// `toPicture`, the map from device pixels to the picture's pixels: each pixel's centre is
// taken back into the picture and read there, mixing its four nearest pixels (the picture's
// edge pixels continue outward; pixels that fall more than one pixel outside it, or behind the
// eye, stay clear). One pass over the pixels, where cairo would composite each piece of a grid
// of affine triangles over its whole box.
void warp(const Cairo::RefPtr<Cairo::ImageSurface>& source, const Cairo::RefPtr<Cairo::ImageSurface>& target,
          int originX, int originY, const Homography& toPicture) {
  source->flush();
  target->flush();
  const int width = source->get_width();
  const int height = source->get_height();
  const int sourceStride = source->get_stride();
  const unsigned char* sourceData = source->get_data();
  const int targetWidth = target->get_width();
  const int targetHeight = target->get_height();
  const int targetStride = target->get_stride();
  unsigned char* targetData = target->get_data();
  const auto& g = toPicture.m;
  auto at = [&](int x, int y) {
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    return *reinterpret_cast<const std::uint32_t*>(sourceData + y * sourceStride + x * 4);
  };
  for (int row = 0; row < targetHeight; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(targetData + row * targetStride);
    const double deviceY = originY + row + 0.5;
    const double firstX = originX + 0.5;
    double a = g[0][0] * firstX + g[0][1] * deviceY + g[0][2];
    double b = g[1][0] * firstX + g[1][1] * deviceY + g[1][2];
    double c = g[2][0] * firstX + g[2][1] * deviceY + g[2][2];
    for (int column = 0; column < targetWidth; ++column, a += g[0][0], b += g[1][0], c += g[2][0]) {
      if (c <= 0) continue;
      // Pixel centres of the picture lie at half pixels.
      const double u = a / c - 0.5;
      const double v = b / c - 0.5;
      if (u < -1.5 || v < -1.5 || u > width + 0.5 || v > height + 0.5) continue;
      const int x0 = static_cast<int>(std::floor(u));
      const int y0 = static_cast<int>(std::floor(v));
      const std::uint32_t fx = static_cast<std::uint32_t>((u - x0) * 256);
      const std::uint32_t fy = static_cast<std::uint32_t>((v - y0) * 256);
      const std::uint32_t p00 = at(x0, y0), p10 = at(x0 + 1, y0), p01 = at(x0, y0 + 1), p11 = at(x0 + 1, y0 + 1);
      std::uint32_t mixed = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t top = channel(p00, shift) * (256 - fx) + channel(p10, shift) * fx;
        const std::uint32_t bottom = channel(p01, shift) * (256 - fx) + channel(p11, shift) * fx;
        const std::uint32_t value = (top * (256 - fy) + bottom * fy + 32768) >> 16;
        mixed |= std::min<std::uint32_t>(value, 255) << shift;
      }
      out[column] = mixed;
    }
  }
  target->mark_dirty();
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

  // The map from the picture's pixels to device pixels: the picture at (x, y) of the plane
  // z = 0, the transform's x, y and w of that plane, then the context's own matrix.
  Homography plane;
  plane.m = {{{transform.entry(0, 0), transform.entry(0, 1), transform.entry(0, 3)},
              {transform.entry(1, 0), transform.entry(1, 1), transform.entry(1, 3)},
              {transform.entry(3, 0), transform.entry(3, 1), transform.entry(3, 3)}}};
  Homography placed;
  placed.m = {{{1, 0, x}, {0, 1, y}, {0, 0, 1}}};
  // Device pixels: the context's matrix and the surface's scale (two on a screen of double
  // density), so that the picture is warped at the resolution it is shown at.
  cairo_matrix_t toDevice;
  cairo_get_matrix(cr->cobj(), &toDevice);
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(cairo_get_target(cr->cobj()), &scaleX, &scaleY);
  cairo_matrix_t scale;
  cairo_matrix_init_scale(&scale, scaleX, scaleY);
  cairo_matrix_multiply(&toDevice, &toDevice, &scale);
  Homography device;
  device.m = {{{toDevice.xx, toDevice.xy, toDevice.x0}, {toDevice.yx, toDevice.yy, toDevice.y0}, {0, 0, 1}}};
  const std::optional<Homography> toPicture = device.times(plane).times(placed).inverse();
  if (!toPicture) return;

  // The warped picture only as large as the drawn cells, in device pixels.
  double left = 0, right = 0, top = 0, bottom = 0;
  bool first = true;
  for (const Cell& cell : cells) {
    for (const Point& p : cell.screen) {
      double dx = p.x, dy = p.y;
      cairo_matrix_transform_point(&toDevice, &dx, &dy);
      if (first) {
        left = right = dx;
        top = bottom = dy;
        first = false;
      }
      left = std::min(left, dx), right = std::max(right, dx);
      top = std::min(top, dy), bottom = std::max(bottom, dy);
    }
  }
  // A turn nearly edge-on can throw a corner far away; no picture is larger than this.
  constexpr double kLargest = 16384;
  const int originX = static_cast<int>(std::floor(std::max(left, -kLargest))) - 1;
  const int originY = static_cast<int>(std::floor(std::max(top, -kLargest))) - 1;
  const int warpedWidth = static_cast<int>(std::ceil(std::min(right, kLargest))) + 2 - originX;
  const int warpedHeight = static_cast<int>(std::ceil(std::min(bottom, kLargest))) + 2 - originY;
  if (warpedWidth <= 0 || warpedHeight <= 0) return;
  auto warped = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, warpedWidth, warpedHeight);
  warp(source, warped, originX, originY, *toPicture);

  cr->save();
  // The warped pixels are device pixels: the pattern maps user space through the context's
  // matrix and the warped image's place.
  auto warpedPattern = Cairo::SurfacePattern::create(warped);
  warpedPattern->set_filter(Cairo::FILTER_NEAREST);
  cairo_matrix_t toWarped;
  cairo_matrix_t shift;
  cairo_matrix_init_translate(&shift, -originX, -originY);
  cairo_matrix_multiply(&toWarped, &toDevice, &shift);
  cairo_pattern_set_matrix(warpedPattern->cobj(), &toWarped);
  cr->set_source(warpedPattern);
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
