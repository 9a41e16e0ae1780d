#pragma once

// The grid a full-screen game field is given for the space it is laid out in (the Vozozev field
// and the Caterpillar garden of the tablet arcade): one cell per 10 logical pixels after a
// margin of 48, limited to 12..256 columns and 12..192 rows.

#include <optional>

namespace diro::games {

struct FieldGrid {
  int columns, rows;
  bool operator==(const FieldGrid&) const = default;
};

// None for a width or height that is not finite or not positive (an unbounded space).
std::optional<FieldGrid> fieldGridForViewport(double width, double height);

// A rectangle of a painted area, in its logical pixels.
struct FieldRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return !(width > 0) || !(height > 0); }
};

}  // namespace diro::games
