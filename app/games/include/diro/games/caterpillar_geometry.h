#pragma once

// Where the Caterpillar garden lies: the grid of a garden made for the tablet arcade's field,
// and the garden's square-celled rectangle inside a painting area.

#include <diro/games/field_grid.h>

namespace diro::games {

struct CaterpillarGridDimensions {
  int columns, rows;
  bool operator==(const CaterpillarGridDimensions&) const = default;

  // The field grid of the space (field_grid.h); the default 18 x 24 garden for an unbounded one.
  static CaterpillarGridDimensions forViewport(double width, double height);
  // Square cells of min((width - 48) / columns, (height - 48) / rows), at least 0, the garden
  // centred in the area; empty when the area leaves no room.
  static FieldRect gardenRect(double width, double height, int columns, int rows);
};

}  // namespace diro::games
