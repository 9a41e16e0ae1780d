/*
 * Pins the arithmetic behind a canvas of round orbs and the state machine that turns finger input
 * into an outcome. Placements are offsets from the canvas centre, and a view transform shows
 * canvas point p at p * scale + translate. The gesture tests share a fixture with a scene that
 * each test may alter and a state that keeps the active orb and the pending placements between
 * calls. Input runs pointerDown, scaleStart, scaleUpdate and then release, whose outcome tells the
 * caller what to do.
 */
#include <diro/files/orb_canvas_geometry.h>
#include <diro/files/orb_canvas_gestures.h>
#include <diro/files/orb_directory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace diro::files {
namespace {

// Wide enough for expected values written with two decimals, such as 211.31 for 244 * cos(30
// degrees).
constexpr double kNear = 0.01;

// Slot i of 3 lies at radius 132 + 112 * i, starting straight up and turning 120 degrees a slot,
// so slot 1 is at radius 244 and 30 degrees. The side fits the farthest orb with a margin of 48: 2
// * (356 + 44 + 48) = 896.
TEST(OrbCanvasGeometry, DefaultSlotsSpiralOutwardAndSizeTheCanvas) {
  std::vector<DiroOrbLayout> placed;
  for (std::size_t i = 0; i < 3; ++i) placed.push_back(diroDefaultOrbLayout(i, 3));
  const std::vector<DiroOrbPoint> expected = {{0, -132}, {211.31, 122}, {-308.31, 178}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(placed[i].dx(), expected[i].x, kNear) << i;
    EXPECT_NEAR(placed[i].dy(), expected[i].y, kNear) << i;
    EXPECT_EQ(placed[i].diameter(), 88);
  }
  EXPECT_NEAR(diroOrbCanvasSide(placed), 896, 1e-9);
  // No orbs, or one small one near the centre: the smallest canvas.
  EXPECT_EQ(diroOrbCanvasSide({}), 404);
  // 2 * (60 + 44 + 48) = 304 is below the least side, so 404 wins.
  EXPECT_EQ(diroOrbCanvasSide({DiroOrbLayout(0, -60, 88)}), 404);
  EXPECT_NEAR(diroOrbCanvasSide({diroDefaultOrbLayout(0, 1)}), 448, 1e-9);
  // A count of 0 counts as 1 rather than dividing by nothing.
  EXPECT_NEAR(diroDefaultOrbLayout(0, 0).dy(), -132, 1e-9);
}

// On each axis the canvas is the larger of the view and the side, and the scale that fits it is
// capped at 1. For 800 x 600 the tighter ratio is 600 / 896, so the content is 600 wide and (800 -
// 600) / 2 = 100 centres it.
TEST(OrbCanvasGeometry, FirstFitCentresTheOrbitSystemWithoutEnlargingIt) {
  struct Case {
    double width, height, side;
    DiroOrbViewTransform fit;
    DiroOrbPoint canvas;
  };
  const std::vector<Case> cases = {
      {800, 600, 896, {100, 0, 600.0 / 896}, {896, 896}},
      {1000, 1200, 896, {0, 0, 1}, {1000, 1200}},
      {360, 600, 404, {0, (600 - 600 * 360.0 / 404) / 2, 360.0 / 404}, {404, 600}},
  };
  for (const Case& c : cases) {
    DiroOrbViewTransform fit = diroFitOrbCanvas(c.width, c.height, c.side);
    EXPECT_NEAR(fit.scale, c.fit.scale, 1e-9) << c.width << "x" << c.height;
    EXPECT_NEAR(fit.translateX, c.fit.translateX, 1e-9) << c.width << "x" << c.height;
    EXPECT_NEAR(fit.translateY, c.fit.translateY, 1e-9) << c.width << "x" << c.height;
    DiroOrbPoint canvas = diroOrbCanvasSize(c.width, c.height, c.side);
    EXPECT_EQ(canvas.x, c.canvas.x);
    EXPECT_EQ(canvas.y, c.canvas.y);
  }
  EXPECT_NEAR(diroFitOrbCanvas(800, 600, 896).scale, 0.6696, 1e-4);
}

TEST(OrbCanvasGeometry, AGrownCanvasKeepsItsContentWhereItWasOnScreen) {
  const DiroOrbViewTransform before{100, 0, 0.5};
  // With the scale still 0.5 the new centre lies at 280 before translation, so the translation has
  // to become (44, -56).
  const DiroOrbViewTransform after = diroKeepOrbCanvasCentre(before, {896, 896}, {1120, 1120});
  // The old centre (448, 448) showed at (324, 224); the new centre must show there too.
  EXPECT_NEAR(560 * after.scale + after.translateX, 324, 1e-9);
  EXPECT_NEAR(560 * after.scale + after.translateY, 224, 1e-9);
}

TEST(OrbCanvasGeometry, ZoomStaysAboutTheFocalPointWithinItsLimits) {
  const DiroOrbViewTransform start{10, 20, 1};
  // The canvas point under the focal point is (110 - 10, 120 - 20) = (100, 100). At scale 2 it
  // lies at 200, so translateX must become -90 to keep it at 110.
  DiroOrbViewTransform zoomed = diroZoomOrbView(start, 2, {110, 120});
  EXPECT_EQ(zoomed.scale, 2);
  EXPECT_NEAR(100 * zoomed.scale + zoomed.translateX, 110, 1e-9);
  EXPECT_EQ(diroZoomOrbView(start, 10, {0, 0}).scale, 2.5);
  EXPECT_EQ(diroZoomOrbView(start, 1e-9, {0, 0}).scale, 0.0001);
}

TEST(OrbCanvasGeometry, OnlyOrbsNearTheViewAreBuilt) {
  const DiroOrbRegion region = diroOrbVisibleRegion({-200, -100, 2}, 400, 300);
  // In view: x from 100 to 300, y from 50 to 200; grown by 140.
  EXPECT_NEAR(region.left, -40, 1e-9);
  EXPECT_NEAR(region.top, -90, 1e-9);
  EXPECT_NEAR(region.right, 440, 1e-9);
  EXPECT_NEAR(region.bottom, 340, 1e-9);
  // The region is half open: its left and top edges count as inside, its right and bottom edges do
  // not.
  EXPECT_TRUE(region.contains({-40, -90}));
  EXPECT_FALSE(region.contains({440, 0}));
  EXPECT_FALSE(region.contains({0, 340}));
  EXPECT_FALSE(region.contains({-40.01, 0}));
}

TEST(OrbCanvasGeometry, TheRevolutionTurnsOrbsAboutTheCanvasCentre) {
  // With y growing downward, a quarter turn takes the offset (0, -132) to (132, 0), which is added
  // to the canvas centre (300, 200).
  DiroOrbPoint centre = diroOrbCentre(DiroOrbLayout(0, -132, 88), std::numbers::pi / 2, {600, 400});
  EXPECT_NEAR(centre.x, 300 + 132, 1e-9);
  EXPECT_NEAR(centre.y, 200, 1e-9);
}

// Distance runs from centre to centre, and the reach is half the candidate's diameter plus 16. For
// 88 that is 60, and an orb exactly 60 away is refused; for 200 it is 116, so a distance of 100 is
// still a hit. The result indexes the given list with the empty entries counted.
TEST(OrbCanvasGeometry, TheNearestOrbWithinReachIsTheTarget) {
  const DiroOrbLayout moved(40, 0, 88);
  struct Case {
    const char* name;
    std::vector<std::optional<DiroOrbLayout>> others;
    std::optional<std::size_t> target;
  };
  const std::vector<Case> cases = {
      {"B at 40 beats C at 50", {DiroOrbLayout(0, 0, 88), DiroOrbLayout(90, 0, 88)}, 0},
      {"order does not matter", {DiroOrbLayout(90, 0, 88), DiroOrbLayout(0, 0, 88)}, 1},
      {"a tie keeps the earlier", {DiroOrbLayout(80, 0, 88), DiroOrbLayout(0, 0, 88)}, 0},
      {"out of reach at diameter/2 + 16", {DiroOrbLayout(100, 0, 88)}, std::nullopt},
      {"a large orb reaches further", {DiroOrbLayout(140, 0, 200)}, 0},
      {"left out", {std::nullopt, DiroOrbLayout(90, 0, 88)}, 1},
  };
  // The angle turns all centres alike, so 0.7 must not change a distance or a result.
  for (const Case& c : cases) EXPECT_EQ(diroOrbDropTarget(moved, c.others, 0.7), c.target) << c.name;
}

TEST(OrbitPaths, CirclesArcsAndTheCachedSquares) {
  DiroOrbitPathGeometry geometry({132, 244});
  const DiroOrbitPathLayout& layout = geometry.resolve(600, 600);
  EXPECT_EQ(layout.centre.x, 300);
  EXPECT_EQ(layout.centre.y, 300);
  ASSERT_EQ(layout.squares.size(), 2u);
  // Each square bounds its orbit's circle: the corner is at 300 - 132 = 168 and the side is 2 *
  // 132 = 264.
  EXPECT_EQ(layout.squares[0].left, 168);
  EXPECT_EQ(layout.squares[0].side, 264);
  EXPECT_EQ(layout.squares[1].top, 56);
  EXPECT_EQ(layout.squares[1].side, 488);
  EXPECT_NEAR(diroOrbitArcStart(0, 0), 0.7, 1e-12);
  EXPECT_NEAR(diroOrbitArcStart(1, 0), 1.4, 1e-12);
  EXPECT_NEAR(kDiroOrbitArcSweep * 180 / std::numbers::pi, 50.4, 1e-9);
  // The same size again reuses the layout, while a height larger by one makes a second.
  geometry.resolve(600, 600);
  EXPECT_EQ(geometry.layoutsMade(), 1);
  geometry.resolve(600, 601);
  EXPECT_EQ(geometry.layoutsMade(), 2);
}

TEST(OrbitPaths, RepaintOnlyWhenRadiiOrTheAngleChange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<double> radii;
    double angle;
    bool differs;
  };
  const std::vector<Case> cases = {
      {"unchanged", {132, 244}, 0.5, false},
      {"angle", {132, 244}, 0.51, true},
      {"radius", {132, 245}, 0.5, true},
      {"one more orbit", {132, 244, 356}, 0.5, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(diroOrbitPathsDiffer({132, 244}, 0.5, c.radii, c.angle), c.differs) << c.name;
  }
  // NaN is unequal to itself, so such a radius counts as changed even against the same list.
  EXPECT_TRUE(diroOrbitPathsDiffer({nan}, 0, {nan}, 0));
}

TEST(VezovArtwork, GeometryOfTheSmallDrawing) {
  // The radius is 0.46 * 38 = 17.48 and other parts scale with it: the eyes lie 0.3 * 17.48 =
  // 5.244 to either side of the middle at 24.
  const DiroVezovArtwork art = DiroVezovArtwork::forSize(48, 38);
  EXPECT_NEAR(art.radius, 17.48, 1e-9);
  EXPECT_NEAR(art.leftEye.x, 18.756, 1e-9);
  EXPECT_NEAR(art.leftEye.y, 18, 1e-9);
  EXPECT_NEAR(art.rightEye.x, 29.244, 1e-9);
  EXPECT_NEAR(art.shineCentre.x, 17.7072, 1e-9);
  EXPECT_NEAR(art.shineCentre.y, 11.6584, 1e-9);
  EXPECT_NEAR(art.shineRadius, 2.2724, 1e-9);
  EXPECT_NEAR(art.smileControl.y, 19 + 0.5 * 17.48, 1e-9);
  // The shared artwork follows a change of size.
  EXPECT_EQ(DiroVezovArtwork::shared(48, 38).radius, art.radius);
  EXPECT_NEAR(DiroVezovArtwork::shared(100, 100).radius, 46, 1e-9);
}

// Both ends must be upright and at plain size, or the drawing would jump when a wiggle starts or
// stops.
TEST(VezovArtwork, TheWiggleIsUprightAtItsEnds) {
  for (bool giggling : {false, true}) {
    for (double v : {0.0, 1.0}) {
      DiroVezovWiggle wiggle = diroVezovWiggle(v, giggling);
      EXPECT_NEAR(wiggle.rotation, 0, 1e-12);
      EXPECT_NEAR(wiggle.scale, 1, 1e-12);
    }
  }
  EXPECT_NEAR(diroVezovWiggle(0.5, false).scale, 1.08, 1e-12);
  EXPECT_NEAR(diroVezovWiggle(0.5, true).scale, 1.18, 1e-12);
  EXPECT_NEAR(diroVezovWiggle(0.1, false).rotation, 0.08, 1e-12);
  EXPECT_NEAR(diroVezovWiggle(1.0 / 16, true).rotation, 0.16, 1e-12);
}

// Orb A far above; B at the centre; C to the right; the Miscellaneous orb right beside where A
// will land.
class OrbGestures : public ::testing::Test {
 public:
  // The switches start on, and a test turns off the one it is about. Moved by (0, 200), A lands at
  // (40, 0): 40 from B, 50 from C and 10 from the Miscellaneous orb.
  OrbGestures() {
    scene.scope = "/h";
    scene.orbs = {{"/h/A", DiroOrbLayout(40, -200, 88)},
                  {"/h/B", DiroOrbLayout(0, 0, 88)},
                  {"/h/C", DiroOrbLayout(90, 0, 88)},
                  {diroMiscellaneousOrbPath("/h"), DiroOrbLayout(40, 10, 88), true}};
    scene.organizing = true;
    scene.parentBar = true;
    scene.drops = true;
  }

  // One finger on `orb`, moved by (dx, dy) on screen.
  void drag(const std::string& orb, double dx, double dy, bool overBar = false) {
    // Finger 1 stays down afterwards, so a test can look at the state before it calls release.
    state.pointerDown(1);
    state.scaleStart(scene, orb, 1);
    state.scaleUpdate(scene, orb, {dx, dy, 1, 1, overBar});
  }
  std::optional<DiroOrbLayout> pending(const std::string& orb) const {
    // Placements are keyed by folder and orb together, so the folder here must match scene.scope.
    return state.pendingPlacement(diroOrbLayoutKey("/h", orb));
  }

  DiroOrbGestureScene scene;
  DiroOrbGestureState state;
};

TEST_F(OrbGestures, ADragOntoAnotherOrbDropsItAndTheDraggedOrbReturns) {
  // At a quarter turn a move to the left on screen is a move down before the turn.
  scene.angle = std::numbers::pi / 2;
  drag("/h/A", -200, 0);
  // Turning (-200, 0) back by a quarter gives (0, 200), so A reaches (40, 0), where B at 40 beats
  // C at 50.
  EXPECT_EQ(state.targetOrb(), "/h/B");
  ASSERT_TRUE(pending("/h/A"));
  EXPECT_NEAR(pending("/h/A")->dx(), 40, 1e-9);
  EXPECT_NEAR(pending("/h/A")->dy(), 0, 1e-9);
  DiroOrbGestureOutcome outcome = state.release(scene, 1, false);
  EXPECT_EQ(outcome.kind, DiroOrbGestureOutcome::Kind::drop);
  EXPECT_EQ(outcome.orb, "/h/A");
  EXPECT_EQ(outcome.target, "/h/B");
  // A drop leaves no pending placement, so the orb shows at its scene position again.
  EXPECT_FALSE(pending("/h/A"));
  EXPECT_FALSE(state.activeOrb());
}

TEST_F(OrbGestures, OverTheParentBarMovesUpAndSeeksNoTarget) {
  // The same move without the bar would bring A within reach of B, so the bar goes before any
  // target.
  drag("/h/A", 0, 200, /*overBar=*/true);
  EXPECT_TRUE(state.overParent());
  EXPECT_FALSE(state.targetOrb());
  DiroOrbGestureOutcome outcome = state.release(scene, 1, false);
  EXPECT_EQ(outcome.kind, DiroOrbGestureOutcome::Kind::moveToParent);
  EXPECT_EQ(outcome.orb, "/h/A");
}

TEST_F(OrbGestures, TheMiscellaneousOrbIsNeverATargetNorMovedUpButDrops) {
  drag("/h/C", -50, 10);  // C onto (40, 10): the Miscellaneous orb is right there, B is 41 away
  EXPECT_EQ(state.targetOrb(), "/h/B");
  // Cancelling puts C back and frees the state, which holds one active orb at a time, for the next
  // drag.
  state.release(scene, 1, true);

  // From (40, 10) this move ends exactly on B. The bar is reported but has no effect for this orb,
  // so a target is still sought.
  drag(diroMiscellaneousOrbPath("/h"), -40, -10, /*overBar=*/true);
  EXPECT_FALSE(state.overParent());
  EXPECT_EQ(state.targetOrb(), "/h/B");
  DiroOrbGestureOutcome outcome = state.release(scene, 1, false);
  EXPECT_EQ(outcome.kind, DiroOrbGestureOutcome::Kind::drop);
  EXPECT_EQ(outcome.orb, diroMiscellaneousOrbPath("/h"));
}

TEST_F(OrbGestures, ACancelReturnsTheOrbAndSavesNothing) {
  drag("/h/A", 0, 200);
  DiroOrbGestureOutcome outcome = state.release(scene, 1, /*cancelled=*/true);
  EXPECT_EQ(outcome.kind, DiroOrbGestureOutcome::Kind::none);
  EXPECT_FALSE(pending("/h/A"));
  // A later gesture starts clean.
  drag("/h/A", 0, 10);
  // A stops at (40, -190), out of reach of the other orbs, so the release saves a placement.
  EXPECT_EQ(state.release(scene, 1, false).kind, DiroOrbGestureOutcome::Kind::saveLayout);
}

TEST_F(OrbGestures, ASecondFingerSavesThePlacementInsteadOfDropping) {
  drag("/h/A", 0, 200);
  ASSERT_EQ(state.targetOrb(), "/h/B");
  // The second finger clears the target at once, and the next update must not find it again
  // although A still lies 40 from B.
  state.pointerDown(2);
  EXPECT_FALSE(state.targetOrb());
  EXPECT_TRUE(state.multiTouch());
  state.scaleUpdate(scene, "/h/A", {0, 0, 1, 2, false});
  EXPECT_FALSE(state.targetOrb());
  // The outcome waits for the last finger, so lifting finger 2 while finger 1 is down gives none.
  EXPECT_EQ(state.release(scene, 2, false).kind, DiroOrbGestureOutcome::Kind::none);
  DiroOrbGestureOutcome outcome = state.release(scene, 1, false);
  EXPECT_EQ(outcome.kind, DiroOrbGestureOutcome::Kind::saveLayout);
  ASSERT_TRUE(outcome.layout);
  EXPECT_NEAR(outcome.layout->dy(), 0, 1e-9);
  // Unlike after a drop, the placement stays pending once it is handed out for saving.
  EXPECT_TRUE(pending("/h/A"));
}

TEST_F(OrbGestures, ABrowsingPinchResizesWithinTheLimitsAndSaves) {
  scene.organizing = false;
  struct Case {
    double scale;
    double diameter;
  };
  // 88 * 3 = 264 stops at 220, 88 * 0.5 = 44 is raised to 64, and 88 * 1.5 = 132 lies within the
  // limits.
  for (const Case& c : std::vector<Case>{{3, 220}, {0.5, 64}, {1.5, 132}}) {
    // A saved placement stays pending, so the last round's is dropped to let each case start from
    // the scene's 88.
    state.dropPendingPlacements();
    state.pointerDown(1);
    state.pointerDown(2);
    state.scaleStart(scene, "/h/B", 2);
    state.scaleUpdate(scene, "/h/B", {0, 0, c.scale, 2, false});
    state.release(scene, 1, false);
    DiroOrbGestureOutcome outcome = state.release(scene, 2, false);
    EXPECT_EQ(outcome.kind, DiroOrbGestureOutcome::Kind::saveLayout) << c.scale;
    ASSERT_TRUE(outcome.layout);
    EXPECT_NEAR(outcome.layout->diameter(), c.diameter, 1e-9) << c.scale;
  }
}

TEST_F(OrbGestures, OneFingerWhileBrowsingMovesNothingButHandsThePlacementOn) {
  scene.organizing = false;
  drag("/h/A", 0, 200);
  EXPECT_FALSE(pending("/h/A"));
  DiroOrbGestureOutcome outcome = state.scaleEnd(scene, "/h/A");
  EXPECT_EQ(outcome.kind, DiroOrbGestureOutcome::Kind::none);  // the finger is still down
  outcome = state.release(scene, 1, false);
  // The release asks for a save even though nothing moved, so a caller must expect a layout equal
  // to the one it has.
  EXPECT_EQ(outcome.kind, DiroOrbGestureOutcome::Kind::saveLayout);
  EXPECT_EQ(outcome.layout, DiroOrbLayout(40, -200, 88));
}

TEST_F(OrbGestures, OnlyOneOrbIsActiveAndAVanishedOrbIsAbandoned) {
  drag("/h/A", 0, 100);
  // A holds the gesture until its release, so neither this start nor the update for B takes
  // effect.
  state.scaleStart(scene, "/h/B", 1);
  EXPECT_EQ(state.activeOrb(), "/h/A");
  state.scaleUpdate(scene, "/h/B", {500, 0, 1, 1, false});
  EXPECT_FALSE(pending("/h/B"));
  // With A gone from the scene there is nothing to save, yet the release must still clear the
  // active orb and its placement.
  scene.orbs.erase(scene.orbs.begin());
  EXPECT_EQ(state.release(scene, 1, false).kind, DiroOrbGestureOutcome::Kind::none);
  EXPECT_FALSE(pending("/h/A"));
  EXPECT_FALSE(state.activeOrb());
}

TEST_F(OrbGestures, MovesAreClampedToTheStoresLimits) {
  // Both axes go far past the limit in opposite directions, and each must end exactly on its own
  // bound.
  drag("/h/A", 5e6, -5e6);
  ASSERT_TRUE(pending("/h/A"));
  EXPECT_EQ(pending("/h/A")->dx(), kDiroOrbOffsetLimit);
  EXPECT_EQ(pending("/h/A")->dy(), -kDiroOrbOffsetLimit);
}

TEST(OrbRevolution, RunsOnlyWhileSeenAndWanted) {
  struct Case {
    const char* name;
    DiroOrbMotionConditions conditions;
    bool revolves;
  };
  // The first case leaves the lifecycle at its default and revolves. Each refused case departs
  // from it in a single condition, which shows that one is enough to stop the motion.
  const std::vector<Case> cases = {
      {"browsing", {.hasOrbs = true}, true},
      {"resumed", {.hasOrbs = true, .lifecycle = DiroAppLifecycleState::resumed}, true},
      {"organizing", {.organizing = true, .hasOrbs = true}, false},
      {"no orbs", {.hasOrbs = false}, false},
      {"animations off here", {.hasOrbs = true, .animationsEnabled = false}, false},
      {"hidden page", {.hasOrbs = true, .pageIsCurrent = false}, false},
      {"paused app", {.hasOrbs = true, .lifecycle = DiroAppLifecycleState::paused}, false},
      {"inactive app", {.hasOrbs = true, .lifecycle = DiroAppLifecycleState::inactive}, false},
      {"platform asks for no animations", {.hasOrbs = true, .platformDisablesAnimations = true}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(diroOrbCanvasRevolves(c.conditions), c.revolves) << c.name;
}

}  // namespace
}  // namespace diro::files
