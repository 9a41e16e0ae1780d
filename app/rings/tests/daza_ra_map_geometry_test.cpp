// The world map's projection and tap hit test on a small hand-made world in a 720 x 360 box
// (two pixels to a degree).

#include <diro/rings/daza_ra_map_geometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace diro::rings {
namespace {

DazaRaCountry country(const std::string& code, double longitude, double latitude) {
  DazaRaCountry made;
  made.code = code;
  made.name = code + " land";
  made.longitude = longitude;
  made.latitude = latitude;
  return made;
}

// Starts at the south-west corner and repeats it at the end, so the ring is already closed.
std::vector<DazaRaPoint> box(double west, double south, double east, double north) {
  return {{west, south}, {east, south}, {east, north}, {west, north}, {west, south}};
}

// A path has no mark for holes: the second ring of H is one just because the even-odd rule counts
// it against the first.
DazaRaShape shape(const std::string& code, std::vector<std::vector<DazaRaPoint>> rings) {
  return DazaRaShape{code, DazaRaPath{std::move(rings)}};
}

constexpr DazaRaMapSize kBox{720, 360};

// The order of both lists matters to the tests: countries_ settles a tie between markers, shapes_
// settles an overlap.
class DazaRaMapHitTest : public ::testing::Test {
 protected:
  // M has no shape and lies inside S; A and B have no shape, 2.8125 px apart (both exact in
  // binary, so that a tie is one); H has a hole; XX is a shape of no directory country; O
  // overlaps S and comes after it.
  std::vector<DazaRaCountry> countries_{country("A", 90, 0),  country("B", 91.40625, 0), country("H", -80, 45),
                                        country("M", 0, 0),   country("O", 10, 10), country("S", 0, 0)};
  std::vector<DazaRaShape> shapes_{
      shape("S", {box(-20, -20, 20, 20)}),
      shape("O", {box(5, 5, 30, 30)}),
      shape("H", {box(-100, 30, -60, 60), box(-90, 40, -70, 50)}),
      shape("XX", {box(100, -10, 120, 10)}),
  };

  // Turns the optional hit into a country code, or "none", so that a failing case prints something
  // readable.
  std::string at(double x, double y, double scale = 1, DazaRaMapSize size = kBox) {
    std::optional<DazaRaCountry> hit = dazaRaCountryAt(countries_, {x, y}, shapes_, size, scale);
    return hit ? hit->code : "none";
  }
};

TEST_F(DazaRaMapHitTest, TheProjectionPutsADegreeAsFarAcrossAsDown) {
  const DazaRaMapPoint centre = dazaRaProject(0, 0, kBox);
  EXPECT_DOUBLE_EQ(centre.x, 360);
  EXPECT_DOUBLE_EQ(centre.y, 180);
  const DazaRaMapPoint corner = dazaRaProject(-180, 90, kBox);
  EXPECT_DOUBLE_EQ(corner.x, 0);
  EXPECT_DOUBLE_EQ(corner.y, 0);
  // The inverse at two pixels to a degree: 200 / 2 - 180 = -80 and 90 - 90 / 2 = 45.
  const DazaRaPoint back = dazaRaUnproject({200, 90}, kBox);
  EXPECT_DOUBLE_EQ(back.x, -80);
  EXPECT_DOUBLE_EQ(back.y, 45);
}

TEST_F(DazaRaMapHitTest, ATapFindsMarkersFirstThenShapesInOrder) {
  struct Case {
    const char* label;
    double x, y, scale;
    const char* expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // A marker's reach is 4 / scale box pixels, the edge excluded: at scale 6 that is 0.667, so 0.66
  // hits M and 0.67 falls through to S. A lies at x = 540 and B at 542.8125, so 541.40625 is
  // 1.40625 from both, while 541.5 is 1.5 from A and 1.3125 from B. The hole case taps H's own
  // position, which shows that a country with a shape gets no marker. At (380, 150) the tap is 10
  // east, 15 north, inside both S and O.
  const std::vector<Case> cases = {
      {"3.9 px from a shapeless marker inside another shape", 363.9, 180, 1, "M"},
      {"4 px from it: the shape around it", 364, 180, 1, "S"},
      {"3.9 px above it", 360, 176.1, 1, "M"},
      {"between two markers at equal distance", 541.40625, 180, 1, "A"},
      {"nearer the later marker", 541.5, 180, 1, "B"},
      {"inside a shape's hole", 200, 90, 1, "none"},
      {"inside the shape beside its hole", 170, 90, 1, "H"},
      {"a shape of no directory country", 580, 180, 1, "none"},
      {"two shapes overlapping: the earlier one", 380, 150, 1, "S"},
      {"the later shape alone", 410, 130, 1, "O"},
      {"the open sea", 10, 350, 1, "none"},
      {"zoom 6: a marker is 4 screen pixels", 360.66, 180, 6, "M"},
      {"zoom 6: just beyond them", 360.67, 180, 6, "S"},
      {"a scale of 0", 360, 180, 0, "none"},
      {"a negative scale", 360, 180, -1, "none"},
      {"an infinite scale", 360, 180, inf, "none"},
      {"a scale that is no number", 360, 180, nan, "none"},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y, c.scale), c.expected) << c.label;

  EXPECT_EQ(at(360, 180, 1, {0, 360}), "none") << "a box without width";
  EXPECT_EQ(at(360, 180, 1, {720, 0}), "none") << "a box without height";

  // With B now first, the same midpoint that gave A gives B, so the tie is settled by list
  // position and not by code or longitude.
  std::swap(countries_[0], countries_[1]);
  EXPECT_EQ(at(541.40625, 180), "B") << "the earlier in directory order wins a tie";
}

TEST(DazaRaPathTest, TheEvenOddRuleCutsHolesAndIgnoresBrokenRings) {
  // Three nested rings: (1, 1) lies in one of them, (3, 3) in two and (5, 5) in three, and an odd
  // count means inside.
  const DazaRaPath ring{{box(0, 0, 10, 10), box(2, 2, 8, 8), box(4, 4, 6, 6)}};
  EXPECT_TRUE(dazaRaPathContains(ring, {1, 1}));
  EXPECT_FALSE(dazaRaPathContains(ring, {3, 3})) << "in the hole";
  EXPECT_TRUE(dazaRaPathContains(ring, {5, 5})) << "an island in the hole";
  EXPECT_FALSE(dazaRaPathContains(ring, {11, 5}));
  // Two points enclose no area, so the ring is skipped even though (5, 5) lies right on its
  // segment.
  const DazaRaPath open{{{{0, 0}, {10, 10}}}};
  EXPECT_FALSE(dazaRaPathContains(open, {5, 5}));
  // An unclosed ring counts as closed.
  const DazaRaPath triangle{{{{0, 0}, {10, 0}, {0, 10}}}};
  EXPECT_TRUE(dazaRaPathContains(triangle, {2, 2}));
}

}  // namespace
}  // namespace diro::rings
