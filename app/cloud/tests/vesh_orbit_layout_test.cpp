/*
 * Checks the geometry of the orbit view with exact numbers: how an orb is identified and sized,
 * where it stands, how the view fits and zooms, and which orb a dropped one joins. Offsets are
 * measured from the centre, and diroVeshPosition turns them and adds the extent to give places in
 * a square whose side is twice the extent. The view transform then maps that square to the screen
 * as point x scale + translate.
 */
#include <diro/cloud/vesh_orbit_layout.h>

#include "vesh_orb_of.h"

#include <gtest/gtest.h>

#include <cmath>

namespace diro::cloud {
namespace {

using test::orbOf;

TEST(VeshOrbitLayoutTest, AnOrbIsKnownByItsSetOfSharesAndSizedByTheirNumber) {
  struct Case {
    std::vector<std::string> ids;
    double diameter;
    std::string label;
  };
  // The diameter grows with the square root of the number of shares, so the area follows the
  // count: 112 x sqrt(2) = 158.39 and 112 x sqrt(3) = 193.99. Four shares would give 224 and are
  // held at the cap of 220, as are nine.
  for (const Case& c : std::vector<Case>{{{"b"}, 112, "b.pdf"},
                                         {{"b", "a"}, 158.39, "2 files together"},
                                         {{"c", "a", "b"}, 193.99, "3 files together"},
                                         {{"d", "c", "b", "a"}, 220, "4 files together"},
                                         {{"a", "b", "c", "d", "e", "f", "g", "h", "i"}, 220, "9 files together"}}) {
    SCOPED_TRACE(c.label);
    const DiroVeshOrbIdentity identity = diroVeshOrbIdentity(orbOf(c.ids));
    EXPECT_NEAR(identity.diameter, c.diameter, 0.005);
    EXPECT_EQ(identity.label, c.label);
    EXPECT_EQ(identity.stacked, c.ids.size() > 1);
  }
  const DiroVeshOrbIdentity one = diroVeshOrbIdentity(orbOf({"vesh_b", "vesh_a", "Vesh_C"}));
  const DiroVeshOrbIdentity other = diroVeshOrbIdentity(orbOf({"vesh_a", "Vesh_C", "vesh_b"}));
  EXPECT_EQ(one, other);
  EXPECT_EQ(one.key, "Vesh_C|vesh_a|vesh_b") << "sorted by code units: capitals first";
  // The seed of "a|b": ((97 x 31 + 124) x 31 + 98) mod 360.
  EXPECT_EQ(diroVeshOrbIdentity(orbOf({"b", "a"})).hueSeed, ((97 * 31 + 124) * 31 + 98) % 360);
  EXPECT_NE(diroVeshOrbIdentity(orbOf({"vesh_a", "Vesh_C", "vesh_b", "vesh_d"})).key, one.key);
}

TEST(VeshOrbitLayoutTest, EveryOrbHasAnOrbitOfItsOwnAndTheContentHoldsThemAll) {
  // The first orb starts straight up, with y pointing down. The radius grows by 112 per index, 132
  // and then 244, while the angle is the index's share of a full turn: 1 of 2 points down, 1 of 4
  // points right.
  const DiroOrbPoint first = diroVeshDefaultOffset(0, 1);
  EXPECT_NEAR(first.x, 0, 1e-9);
  EXPECT_NEAR(first.y, -132, 1e-9);
  EXPECT_DOUBLE_EQ(diroVeshExtent({{first, 112}}), 257);
  // With no orbs the extent is still 160, so the fit never divides by zero.
  EXPECT_DOUBLE_EQ(diroVeshExtent({}), 160);
  const DiroOrbPoint second = diroVeshDefaultOffset(1, 2);
  EXPECT_NEAR(second.x, 0, 1e-9);
  EXPECT_NEAR(second.y, 244, 1e-9);
  const DiroOrbPoint third = diroVeshDefaultOffset(1, 4);
  EXPECT_NEAR(third.x, 244, 1e-9);
  EXPECT_NEAR(third.y, 0, 1e-9);
  // Turned a quarter, the first orb stands right of the centre.
  const DiroOrbPoint turned = diroVeshPosition(first, M_PI / 2, 257);
  EXPECT_NEAR(turned.x, 257 + 132, 1e-9);
  EXPECT_NEAR(turned.y, 257, 1e-9);
}

TEST(VeshOrbitLayoutTest, TheViewFitsWithoutEnlargingAndStaysPutWhenTheContentGrows) {
  const DiroOrbViewTransform small = diroVeshFitView(360, 600, 257);
  // The square is 2 x 257 = 514 wide and the narrower side decides. Here translateX comes to 180 -
  // 180 = 0 and translateY to 300 - 180 = 120, which centres the square.
  EXPECT_DOUBLE_EQ(small.scale, 360.0 / 514);
  EXPECT_DOUBLE_EQ(small.translateX, 180 - 257 * small.scale);
  EXPECT_DOUBLE_EQ(small.translateY, 300 - 257 * small.scale);
  EXPECT_DOUBLE_EQ(diroVeshFitView(1440, 900, 257).scale, 1) << "never larger than its natural size";
  // 1 / 2e9 would be far below the lower bound, so the scale is raised to 0.0001.
  EXPECT_DOUBLE_EQ(diroVeshFitView(1, 1, 1e9).scale, 0.0001);

  // A content point keeps its place on screen when the square grows by 40 on every side.
  const DiroOrbViewTransform view{12, -30, 0.5};
  // Growing by 40 on each side moves content by 40 x 0.5 = 20 on screen, which the translation
  // takes back: 12 becomes -8. The point at 100 is shown at 62 before and after.
  const DiroOrbViewTransform kept = diroVeshKeepView(view, 257, 297);
  const double x = 100;  // in the old square; 140 in the new one
  EXPECT_DOUBLE_EQ(x * view.scale + view.translateX, (x + 40) * kept.scale + kept.translateX);

  // Zooming stops at 3 and 0.0001, about the middle point.
  files::DiroPanZoomViewport viewport(kDiroVeshMaxScale);
  viewport.setTransform({0, 0, 2.9});
  // 2.9 x 1.25 = 3.625 is cut to 3. A further zoom at the limit must leave the translation alone
  // too, or the view would drift with each turn of the wheel.
  viewport.zoom(1.25, {180, 300});
  EXPECT_DOUBLE_EQ(viewport.transform().scale, 3);
  const DiroOrbViewTransform atMost = viewport.transform();
  viewport.zoom(1.25, {180, 300});
  EXPECT_EQ(viewport.transform(), atMost);
  viewport.setTransform({5, 5, 0.0001});
  viewport.zoom(0.8, {180, 300});
  EXPECT_EQ(viewport.transform(), (DiroOrbViewTransform{5, 5, 0.0001}));
}

TEST(VeshOrbitLayoutTest, ADroppedOrbCombinesWithTheNearestOneWithinReach) {
  const std::vector<DiroOrbPoint> positions = {{0, 0}, {100, 0}, {-100, 0}};
  const std::vector<double> diameters = {112, 112, 112};
  // 0.38 x 224 = 85.12.
  EXPECT_EQ(diroVeshCombineTarget({185, 0}, 0, positions, diameters), 1u);
  EXPECT_EQ(diroVeshCombineTarget({185.2, 0}, 0, positions, diameters), std::nullopt);
  // Orb 0 lies exactly under the point but is the one being dragged, and its neighbours are 100
  // away.
  EXPECT_EQ(diroVeshCombineTarget({0, 0}, 0, positions, diameters), std::nullopt) << "not with itself";
  // Equally near: the earlier orb.
  EXPECT_EQ(diroVeshCombineTarget({0, 0}, 9, {{40, 0}, {-40, 0}}, {112, 112, 112}), std::nullopt);
  EXPECT_EQ(diroVeshCombineTarget({0, 0}, 2, {{40, 0}, {-40, 0}, {300, 0}}, {112, 112, 112}), 0u);
}

}  // namespace
}  // namespace diro::cloud
