#pragma once

// Drawing a flat picture through a 3-D transform with perspective, which cairo (affine only)
// cannot do in one step: every device pixel the picture covers is taken back through the
// transform into the picture and read there (one pass over the pixels), and the outline of a
// grid of cells, each cell's corners where the transform takes them, cuts the result with
// antialiased edges. Cells behind the eye are left out.
//
//   ui::Matrix4 turn = ui::Matrix4::identity();
//   turn.setEntry(3, 2, 0.001);
//   turn.rotateY(-0.2);
//   ui::paintInPerspective(cr, card, -w / 2, -h / 2, turn);  // about the card's centre

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <array>

namespace diro::ui {

// A 4 x 4 transform on column vectors (x, y, z, 1), the toolkit's matrix: entries by row and
// column, and the operations multiply on the right as the toolkit's do (translate, then
// rotate: the rotation is applied to a point first).
class Matrix4 {
 public:
  static Matrix4 identity();

  double entry(int row, int column) const { return m_[row][column]; }
  void setEntry(int row, int column, double value) { m_[row][column] = value; }
  void translate(double x, double y, double z);
  // A turn by `radians` about the vertical (y) axis.
  void rotateY(double radians);

  struct Point {
    double x, y;
  };
  // Where the point (x, y, 0) lands on the screen: the transformed x and y divided by w.
  // w <= 0 (behind the eye) gives no meaningful point; callers keep turns below that.
  Point project(double x, double y) const;
  double wOf(double x, double y) const;

 private:
  std::array<std::array<double, 4>, 4> m_{};
};

struct PerspectiveGrid {
  int columns = 24;
  int rows = 4;
};

// Paints `source` as if its top-left corner lay at (x, y) of the plane z = 0, transformed by
// `transform`, into `cr`'s user space. Nothing is drawn where w <= 0.
void paintInPerspective(const Cairo::RefPtr<Cairo::Context>& cr, const Cairo::RefPtr<Cairo::ImageSurface>& source,
                        double x, double y, const Matrix4& transform, PerspectiveGrid grid = {});

}  // namespace diro::ui
