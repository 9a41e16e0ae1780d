#pragma once

// Where the Vozozev field sits: the field size a viewport is given on the full-screen layout,
// and the board rectangle and cell size inside a painted area.

namespace diro::games {

struct VozozevGridDimensions {
  int columns, rows;
  bool operator==(const VozozevGridDimensions&) const = default;

  // The field grid of the space (field_grid.h); 10 x 18 for a width or height that is not finite or not positive (unbounded).
  static VozozevGridDimensions forViewport(double width, double height);
};

struct VozozevRect {
  double x, y, width, height;
};

struct VozozevBoardGeometry {
  VozozevRect rect;
  double cellSize;

  // The largest square cells that fit `columns` x `rows` into the area, centred in it. A width
  // or height that is not finite or is negative counts as 0; ArgumentError "Board dimensions
  // must be positive" for columns or rows below 1.
  static VozozevBoardGeometry fit(double width, double height, int columns, int rows);
};

}  // namespace diro::games
