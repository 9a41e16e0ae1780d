/*
 * Works out which map tiles to draw and where. Coordinates are projected to pixels on a square
 * world map whose side doubles with each zoom level. The other functions build on that projection
 * to choose a zoom that fits two points, place the view's top left corner, and list the tiles
 * around the view.
 */
#include <diro/maps/map_geometry.h>

#include <algorithm>
#include <cmath>

namespace diro::maps {

// Web Mercator, with y growing southwards: latitude 0, longitude 0 lands in the middle of the map.
// The latitude is clamped because the logarithm has no finite value at the poles.
DiroMapPixel diroMapProject(int zoom, double latitude, double longitude) {
  const double scale = kDiroMapTileSize * std::ldexp(1.0, zoom);
  const double clamped = std::clamp(latitude, -DiroMapCoordinate::kMaxLatitude, DiroMapCoordinate::kMaxLatitude);
  const double s = std::sin(clamped * M_PI / 180);
  return DiroMapPixel{(longitude + 180) / 360 * scale, (0.5 - std::log((1 + s) / (1 - s)) / (4 * M_PI)) * scale};
}

// Takes the closest zoom, from 16 down, at which both points fit with 72 pixels of width to spare,
// or 0 if none does. In a view 400 wide the limit is 328, so points 500 apart across at zoom 16
// fit at 15, where they are 250 apart. The offset is added afterwards and may break the fit.
int diroMapFittedZoom(const DiroMapCoordinate& anchor, const std::optional<DiroMapCoordinate>& destination,
                      double width, int zoomOffset) {
  int fitted = 16;
  if (destination) {
    fitted = 0;
    for (int n = 16; n >= 0; --n) {
      const DiroMapPixel a = diroMapProject(n, anchor.latitude, anchor.longitude);
      const DiroMapPixel b = diroMapProject(n, destination->latitude, destination->longitude);
      // The vertical allowance is a fixed 160 pixels whatever the view's height.
      if (std::abs(a.x - b.x) < width - 72 && std::abs(a.y - b.y) < 160) {
        fitted = n;
        break;
      }
    }
  }
  return std::clamp(fitted + zoomOffset, 0, kDiroMapMaxZoom);
}

int diroMapZoomOffsetAfter(int offset, int steps) {
  return std::clamp(offset + steps, kDiroMapMinZoomOffset, kDiroMapMaxZoomOffset);
}

// Centres on the anchor, or midway between the two points. A positive pan moves the corner left
// and up, so the map appears to move right and down.
DiroMapPixel diroMapViewTopLeft(int zoom, const DiroMapCoordinate& anchor,
                                const std::optional<DiroMapCoordinate>& destination, double width,
                                double height, DiroMapPixel pan) {
  DiroMapPixel centre = diroMapProject(zoom, anchor.latitude, anchor.longitude);
  if (destination) {
    const DiroMapPixel other = diroMapProject(zoom, destination->latitude, destination->longitude);
    centre = DiroMapPixel{(centre.x + other.x) / 2, (centre.y + other.y) / 2};
  }
  return DiroMapPixel{centre.x - width / 2 - pan.x, centre.y - height / 2 - pan.y};
}

// Uses the unwrapped column, so one tile shown twice in a wide view gets two different keys.
std::string DiroMapTilePlacement::key() const {
  return "map-tile-" + std::to_string(zoom) + "-" + std::to_string(unwrappedColumn) + "-" + std::to_string(row);
}

std::vector<DiroMapTilePlacement> diroMapTilesCovering(int zoom, DiroMapPixel topLeft, double width,
                                                       double height) {
  const int tiles = 1 << zoom;
  // Rounds down rather than toward zero, so pixel -10 belongs to tile -1, not 0.
  const auto tileOf = [](double pixel) { return static_cast<int>(std::floor(pixel / kDiroMapTileSize)); };
  std::vector<DiroMapTilePlacement> placements;
  // One extra tile is taken on each side of the view.
  for (int i = tileOf(topLeft.x) - 1; i <= tileOf(topLeft.x + width) + 1; ++i) {
    for (int j = tileOf(topLeft.y) - 1; j <= tileOf(topLeft.y + height) + 1; ++j) {
      // Columns wrap around the world, but there are no rows beyond its top and bottom.
      if (j < 0 || j >= tiles) continue;
      // The remainder of a negative number is negative in C++, hence the added tiles: at zoom 2,
      // column -1 becomes 3. The position uses the unwrapped column, so the repeated worlds lie
      // side by side.
      placements.push_back(DiroMapTilePlacement{
          zoom, ((i % tiles) + tiles) % tiles, j, i,
          DiroMapPixel{static_cast<double>(i) * kDiroMapTileSize - topLeft.x,
                       static_cast<double>(j) * kDiroMapTileSize - topLeft.y}});
    }
  }
  return placements;
}

}  // namespace diro::maps
