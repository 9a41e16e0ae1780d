#pragma once

// The arithmetic of the tile map: Web Mercator pixels of 256-pixel tiles at zoom levels 0 to
// 18, the zoom fitted to an anchor and a destination, the user's zoom steps and the tiles that
// cover a view. Free of the toolkit so it can be checked on its own.

#include <diro/maps/maps_records.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::maps {

struct DiroMapPixel {
  double x = 0;
  double y = 0;

  bool operator==(const DiroMapPixel&) const = default;
};

inline constexpr int kDiroMapTileSize = 256;
inline constexpr int kDiroMapMaxZoom = 18;
inline constexpr int kDiroMapMinZoomOffset = -18;
inline constexpr int kDiroMapMaxZoomOffset = 4;

// The point in the world image of `zoom` (256 * 2^zoom pixels a side); the latitude is held
// to the projection's +-85.0511, the longitude neither held nor wrapped.
DiroMapPixel diroMapProject(int zoom, double latitude, double longitude);

// The largest zoom from 16 down at which anchor and destination are less than width - 72
// pixels apart across and less than 160 down; 16 without a destination. The user's offset is
// added and the result held to 0..18.
int diroMapFittedZoom(const DiroMapCoordinate& anchor, const std::optional<DiroMapCoordinate>& destination,
                      double width, int zoomOffset);

// The offset after `steps` more, held to -18..4.
int diroMapZoomOffsetAfter(int offset, int steps);

// The view's top-left corner in world pixels: its centre is the anchor, or the midpoint of
// anchor and destination, moved by the committed pan.
DiroMapPixel diroMapViewTopLeft(int zoom, const DiroMapCoordinate& anchor,
                                const std::optional<DiroMapCoordinate>& destination, double width,
                                double height, DiroMapPixel pan);

struct DiroMapTilePlacement {
  int zoom = 0;
  int column = 0;         // wrapped into 0..2^zoom-1
  int row = 0;
  int unwrappedColumn = 0;
  DiroMapPixel topLeft;   // in the view
  // "map-tile-<zoom>-<unwrapped column>-<row>"
  std::string key() const;

};

// The tiles of a `width` x `height` view whose top-left corner is `topLeft` in world pixels,
// with one tile more on every side; rows outside the world are left out.
std::vector<DiroMapTilePlacement> diroMapTilesCovering(int zoom, DiroMapPixel topLeft, double width,
                                                       double height);

}  // namespace diro::maps
