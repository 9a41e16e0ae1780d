/*
 * Fits a grid to a viewport, with 12 to 256 columns and 12 to 192 rows.
 */
#include <diro/games/field_grid.h>

#include <algorithm>
#include <cmath>

namespace diro::games {

std::optional<FieldGrid> fieldGridForViewport(double width, double height) {
  if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0) return std::nullopt;
  // For a width of 800, 752 / 10 is floored to 75 columns; clamping before the cast keeps huge
  // widths within int.
  const int columns = static_cast<int>(std::clamp(std::floor((width - 48) / 10), 12.0, 256.0));
  const int rows = static_cast<int>(std::clamp(std::floor((height - 48) / 10), 12.0, 192.0));
  return FieldGrid{columns, rows};
}

}  // namespace diro::games
