/*
 * Derives a grid size for the garden from a viewport, and from a grid size the centred rectangle
 * that holds it with square cells.
 */
#include <diro/games/caterpillar_geometry.h>

#include <diro/games/caterpillar_rules.h>

#include <algorithm>
#include <cmath>

namespace diro::games {

CaterpillarGridDimensions CaterpillarGridDimensions::forViewport(double width, double height) {
  const std::optional<FieldGrid> grid = fieldGridForViewport(width, height);
  if (!grid) return {CaterpillarRules::kDefaultColumns, CaterpillarRules::kDefaultRows};
  return {grid->columns, grid->rows};
}

FieldRect CaterpillarGridDimensions::gardenRect(double width, double height, int columns, int rows) {
  if (!std::isfinite(width) || !std::isfinite(height) || columns < 1 || rows < 1) return {};
  // The tighter axis sets the cell size: 800 by 600 with 75 by 55 cells gives min(10.03, 10.04).
  const double cell = std::max(0.0, std::min((width - 48) / columns, (height - 48) / rows));
  const double gardenWidth = columns * cell, gardenHeight = rows * cell;
  return {(width - gardenWidth) / 2, (height - gardenHeight) / 2, gardenWidth, gardenHeight};
}

}  // namespace diro::games
