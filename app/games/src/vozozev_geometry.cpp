#include <diro/games/vozozev_geometry.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <cmath>

namespace diro::games {

VozozevGridDimensions VozozevGridDimensions::forViewport(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return {10, 18};
  const int columns = static_cast<int>(std::clamp(std::floor((width - 48) / 10), 12.0, 256.0));
  const int rows = static_cast<int>(std::clamp(std::floor((height - 48) / 10), 12.0, 192.0));
  return {columns, rows};
}

VozozevBoardGeometry VozozevBoardGeometry::fit(double width, double height, int columns, int rows) {
  if (columns < 1 || rows < 1) throw ArgumentError("Board dimensions must be positive");
  if (!std::isfinite(width) || width < 0) width = 0;
  if (!std::isfinite(height) || height < 0) height = 0;
  const double cell = std::min(width / columns, height / rows);
  const double boardWidth = columns * cell, boardHeight = rows * cell;
  return {{(width - boardWidth) / 2, (height - boardHeight) / 2, boardWidth, boardHeight}, cell};
}

}  // namespace diro::games
