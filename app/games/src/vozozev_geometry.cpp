/*
 * Chooses a grid for a viewport and fits a centred board of square cells into it.
 */
#include <diro/games/vozozev_geometry.h>

#include <diro/games/field_grid.h>
#include <diro/platform/errors.h>

#include <algorithm>
#include <cmath>

namespace diro::games {

VozozevGridDimensions VozozevGridDimensions::forViewport(double width, double height) {
  const std::optional<FieldGrid> grid = fieldGridForViewport(width, height);
  if (!grid) return {10, 18};
  return {grid->columns, grid->rows};
}

VozozevBoardGeometry VozozevBoardGeometry::fit(double width, double height, int columns, int rows) {
  if (columns < 1 || rows < 1) throw ArgumentError("Board dimensions must be positive");
  // An unusable size counts as zero, which gives a board of zero-sized cells.
  if (!std::isfinite(width) || width < 0) width = 0;
  if (!std::isfinite(height) || height < 0) height = 0;
  // The tighter side decides: 400 by 900 with 10 by 18 cells gives min(40, 50) = 40, leaving 90
  // above and below.
  const double cell = std::min(width / columns, height / rows);
  const double boardWidth = columns * cell, boardHeight = rows * cell;
  return {{(width - boardWidth) / 2, (height - boardHeight) / 2, boardWidth, boardHeight}, cell};
}

}  // namespace diro::games
