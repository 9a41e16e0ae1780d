/*
 * Checks the arithmetic that lays out the map: coordinates to world pixels, the zoom that shows
 * two points, the effect of zoom presses, and the tiles and corner of a view. The expected numbers
 * rest on a square world of 256 px at zoom 0 that doubles with each zoom.
 */
#include <diro/maps/map_geometry.h>

#include <gtest/gtest.h>

#include <cmath>

namespace diro::maps {
namespace {

TEST(MapGeometry, ProjectsWebMercatorAndHoldsOnlyTheLatitude) {
  struct Case {
    const char* name;
    int zoom;
    double latitude, longitude;
    DiroMapPixel expected;
  };
  // The pixel row of latitude 85.0511 at zoom 0 by the Web Mercator formula. It comes out near 0,
  // the top edge, so higher latitudes are held there.
  const double poleY = (0.5 - std::log((1 + std::sin(85.0511 * M_PI / 180)) / (1 - std::sin(85.0511 * M_PI / 180))) /
                                  (4 * M_PI)) * 256;
  // Longitude is neither held nor wrapped: 190 gives 256 * 370 / 360, about 263, past the right
  // edge of 256.
  const Case cases[] = {
      {"the origin at zoom 0", 0, 0, 0, {128, 128}},
      {"the date line at zoom 1", 1, 0, -180, {0, 256}},
      {"latitude 89 as 85.0511", 0, 89, 0, {128, poleY}},
      {"latitude -89 as -85.0511", 0, -89, 0, {128, 256 - poleY}},
      {"longitude 190 beyond the world", 0, 0, 190, {256 * 370.0 / 360, 128}},
      {"Honolulu at zoom 16", 16, 21.3069, -157.8583, {1031878.01, 7371923.37}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DiroMapPixel point = diroMapProject(c.zoom, c.latitude, c.longitude);
    EXPECT_NEAR(point.x, c.expected.x, 0.1);
    EXPECT_NEAR(point.y, c.expected.y, 0.1);
  }
  EXPECT_NEAR(poleY, 0, 0.01);
}

TEST(MapGeometry, FitsTheZoomToBothPoints) {
  const DiroMapCoordinate anchor{21.3069, -157.8583};
  // 1 km is 0.0089932 degrees of latitude, and 0.0096544 degrees of longitude at 21.3069.
  struct Case {
    const char* name;
    std::optional<DiroMapCoordinate> destination;
    double width;
    int offset;
    int expected;
  };
  // A pair fits when it is less than width - 72 px apart across and less than 160 px down. 1 km
  // north is about 112 px at zoom 14 and 225 at 15, so 14 is chosen; 1 km east is about 225 px at
  // 15 and 450 at 16, so a width of 360 gives 15. A width of 72 leaves 0 px, where not even equal
  // points fit. The offset is added after fitting.
  const Case cases[] = {
      {"no destination", std::nullopt, 360, 0, 16},
      {"1 km north on 360 px (160 px down)", DiroMapCoordinate{21.3069 + 0.0089932, -157.8583}, 360, 0, 14},
      {"1 km east on 360 px (288 px across)", DiroMapCoordinate{21.3069, -157.8583 + 0.0096544}, 360, 0, 15},
      {"1 km east on 1440 px", DiroMapCoordinate{21.3069, -157.8583 + 0.0096544}, 1440, 0, 16},
      {"the far side of the world", DiroMapCoordinate{-21.3, 60.0}, 360, 0, 0},
      {"a view too narrow for anything", DiroMapCoordinate{21.3069, -157.8583}, 72, 0, 0},
      {"the same point", anchor, 360, 0, 16},
      {"the offset added", DiroMapCoordinate{21.3069 + 0.0089932, -157.8583}, 360, -3, 11},
      {"held at 18", std::nullopt, 360, 4, 18},
      {"held at 0", DiroMapCoordinate{-21.3, 60.0}, 360, -5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int zoom = diroMapFittedZoom(anchor, c.destination, c.width, c.offset);
    EXPECT_EQ(zoom, c.expected);
    // At 16 the search stops at its upper bound, so one more zoom may fit too, and at 0 the pair
    // may not fit at all; an offset moves the result away from the fit.
    if (!c.destination || c.offset != 0 || zoom == 0 || zoom == 16) continue;
    // The chosen zoom fits; one more does not.
    const auto apart = [&](int n) {
      const DiroMapPixel a = diroMapProject(n, anchor.latitude, anchor.longitude);
      const DiroMapPixel b = diroMapProject(n, c.destination->latitude, c.destination->longitude);
      return std::abs(a.x - b.x) < c.width - 72 && std::abs(a.y - b.y) < 160;
    };
    EXPECT_TRUE(apart(zoom));
    EXPECT_FALSE(apart(zoom + 1));
  }
}

TEST(MapGeometry, ZoomStepsStopAtTheirBounds) {
  const DiroMapCoordinate anchor{21.3069, -157.8583};
  const auto zoomAt = [&](int offset) { return diroMapFittedZoom(anchor, std::nullopt, 360, offset); };
  int offset = 0;
  std::vector<int> zooms, offsets;
  for (int press = 0; press < 6; ++press) {
    offset = diroMapZoomOffsetAfter(offset, +1);
    zooms.push_back(zoomAt(offset));
    offsets.push_back(offset);
  }
  EXPECT_EQ(zooms, (std::vector<int>{17, 18, 18, 18, 18, 18}));
  EXPECT_EQ(offsets, (std::vector<int>{1, 2, 3, 4, 4, 4}));
  zooms.clear();
  for (int press = 0; press < 3; ++press) {
    offset = diroMapZoomOffsetAfter(offset, -1);
    zooms.push_back(zoomAt(offset));
  }
  // The offset had run on to 4 while the zoom stood at 18, so two presses back still give 18 (16 +
  // 3, 16 + 2) and the third gives 17.
  EXPECT_EQ(zooms, (std::vector<int>{18, 18, 17}));

  offset = 0;
  for (int press = 0; press < 16; ++press) offset = diroMapZoomOffsetAfter(offset, -1);
  EXPECT_EQ(zoomAt(offset), 0);
  for (int press = 0; press < 5; ++press) offset = diroMapZoomOffsetAfter(offset, -1);
  EXPECT_EQ(offset, -18);
  EXPECT_EQ(diroMapZoomOffsetAfter(-18, 30), 4);
}

TEST(MapGeometry, TilesCoverTheViewWrapSidewaysAndStopAtThePoles) {
  // Zoom 1: a 512 px world. A 300 x 200 view whose corner is at (-100, -50).
  const auto tiles = diroMapTilesCovering(1, {-100, -50}, 300, 200);
  // Columns -2..1, rows -2..1 of which only 0 and 1 exist.
  ASSERT_EQ(tiles.size(), 8u);
  // The key keeps the unwrapped column -2, so it differs from that of column 0, which shows the
  // same tile. The corner is -2 * 256 + 100 = -412.
  EXPECT_EQ(tiles.front().key(), "map-tile-1--2-0");
  EXPECT_EQ(tiles.front().column, 0);
  EXPECT_EQ(tiles.front().topLeft, (DiroMapPixel{-412, 50}));
  EXPECT_EQ(tiles[2].key(), "map-tile-1--1-0");
  EXPECT_EQ(tiles[2].column, 1);
  EXPECT_EQ(tiles.back().key(), "map-tile-1-1-1");
  EXPECT_EQ(tiles.back().topLeft, (DiroMapPixel{356, 306}));
  for (const auto& tile : tiles) {
    EXPECT_GE(tile.row, 0);
    EXPECT_LE(tile.row, 1);
    EXPECT_GE(tile.column, 0);
    EXPECT_LE(tile.column, 1);
  }

  // The corner: the centre (anchor, or the midpoint with a destination) less half the view and the pan.
  const DiroMapPixel corner = diroMapViewTopLeft(0, {0, 0}, std::nullopt, 100, 60, {10, -20});
  EXPECT_EQ(corner, (DiroMapPixel{128 - 50 - 10, 128 - 30 + 20}));
  const DiroMapPixel between = diroMapViewTopLeft(1, {0, -180}, DiroMapCoordinate{0, 0}, 100, 60, {0, 0});
  EXPECT_EQ(between, (DiroMapPixel{128 - 50, 256 - 30}));
}

}  // namespace
}  // namespace diro::maps
