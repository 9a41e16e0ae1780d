// The Vezov painters read back from a recording surface: where the warning ring, Vezov and
// the world viewport land, what reduce motion and high contrast change, and what a still
// background repaints for.

#include "painted_operations.h"

#include <diro/games/pages/vezov_painters.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

using test::PaintedOperation;
using test::PaintedOperations;
using test::recordPainting;

constexpr unsigned kWhiteRgb = 0xFFFFFF;
constexpr unsigned kGoldRgb = 0xF4C95D;
constexpr unsigned kCyanRgb = 0x73DBFF;

// Fixture whose game state the tests set by hand. The painters receive pointers to its rules,
// field and controller through inputs(), so a test arranges these objects first and then compares
// the recorded drawing operations with expected places, sizes and colours.
class VezovPaintersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rules.level = 1;
    rules.begin();
    // The field takes the rules and the random source, so it is held as an optional and built only
    // here, once the rules have begun level 1.
    field.emplace(rules, random);
  }

  // Adds a sphere straight to the field's list, past the spawning. The returned reference should
  // not be kept over another place(), as a further push_back may move the elements.
  VezovSphere& place(VezovPoint at, bool active = true, bool deflected = false) {
    VezovSphere sphere;
    sphere.position = at;
    // A deflected sphere goes left at 300, so one placed left of the centre, such as at x 120, is
    // flying outwards.
    sphere.velocity = deflected ? VezovPoint{-300, 0} : VezovPoint{10, 0};
    sphere.radius = 18;
    sphere.warning = 0.697;
    // The age picks the phase: 0.7 is just past the warning of 0.697, so the sphere itself is
    // drawn; 0 is the very start of the warning, when only the ring shows.
    sphere.age = active ? 0.7 : 0;
    sphere.deflected = deflected;
    field->spheresForTesting().push_back(sphere);
    return field->spheresForTesting().back();
  }

  // The pointers lead to the fixture's live objects. Inputs made once therefore paint whatever
  // state the controller and field have at the time of painting; only the plain settings, such as
  // reduceMotion, and the chapter chosen here stay as they were set.
  VezovActionPainter::Inputs inputs() {
    return {.rules = &rules,
            .field = &*field,
            .controller = &controller,
            .chapter = &VezovPresentation::chapterAt(rules.level)};
  }

  // The default 400 by 400 is the size of the world, so recorded coordinates can be compared
  // directly with world positions.
  PaintedOperations paintAction(VezovActionPainter::Inputs in, double width = 400, double height = 400) {
    const VezovActionPainter painter(in);
    return recordPainting(width, height, [&](const Cairo::RefPtr<Cairo::Context>& cr) { painter.paint(cr, width, height); });
  }

  // A busy moment: a sphere turned away and flying out, another on its way in, Vezov delighted
  // with the points still showing.
  void busyScene() {
    place({120, 200}, true, true);
    place({300, 120});
    controller.begin(2);
    controller.recordDeflection({120, 200}, 100, 1, false, false);
  }

  GameRandom random{3};
  VezovRules rules;
  // Declared after the random source and the rules it is built from, and so destroyed before them.
  std::optional<VezovField> field;
  VezovBoardController controller;
};

// Vezov's body: the only gradient fill with an opaque edge and his height.
bool isBodyOfVezov(const PaintedOperation& op) {
  // The height is tested and not the width, because a stretched 600 by 400 painting widens the
  // body to 75 but leaves its half-height at 50. The opaque last stop keeps out the blurs, whose
  // gradients end at alpha 0.
  return op.isFill() && op.gradient && op.lastStopAlpha == 1 && std::abs(op.halfHeight() - 50) < 1;
}

TEST_F(VezovPaintersTest, ASphereSpawnedAtTheCornerShowsItsWarningRingJustInsideTheWorld) {
  // The spawn point lies 22 outside both edges. The ring is drawn at (20, 20) instead: radius 18
  // plus half of the line width 3 reaches 19.5, which leaves it wholly visible.
  place({-22, -22}, false);
  const PaintedOperations drawn = paintAction(inputs());
  const auto ring = drawn.first([](const PaintedOperation& op) { return op.isStroke() && op.hasColour(kWhiteRgb) && op.isCircle(20, 20, 18); });
  ASSERT_TRUE(ring);
  EXPECT_DOUBLE_EQ(ring->lineWidth, 3);
  // No sphere body yet, and nothing of the ring at the spawn point itself.
  EXPECT_EQ(drawn.count([](const PaintedOperation& op) { return op.centerX() < 0; }), 0);

  // Half-way through its warning the ring has grown and the accent arc has filled half the clock.
  field->spheresForTesting()[0].age = 0.697 / 2;
  VezovActionPainter::Inputs strong = inputs();
  strong.highContrast = true;
  const PaintedOperations later = paintAction(strong);
  // From radius 18 at age 0 to 22 at half of the warning; high contrast accounts for the line
  // width of 5 instead of 3.
  const auto grown = later.first([](const PaintedOperation& op) { return op.isStroke() && op.isCircle(20, 20, 22); });
  ASSERT_TRUE(grown);
  EXPECT_DOUBLE_EQ(grown->lineWidth, 5);
  const auto arc = later.first([](const PaintedOperation& op) { return op.isStroke() && op.hasColour(0xFF7B70); });
  ASSERT_TRUE(arc);
  EXPECT_DOUBLE_EQ(arc->lineWidth, 3);
  // From the top, clockwise through the right half: x from 20 to 38, y from 2 to 38.
  EXPECT_NEAR(arc->left, 20, 2);
  // The arc keeps radius 18 while the ring around it grows, hence 20 + 18 = 38. An arc past the
  // half would reach left of x 20, down to 2 for a full circle.
  EXPECT_NEAR(arc->right, 38, 0.6);
}

TEST_F(VezovPaintersTest, FillViewportCentresTheWorldSquareAndOtherwiseStretchesIt) {
  place({-22, -22}, false);
  VezovActionPainter::Inputs filled = inputs();
  filled.fillViewport = true;
  const PaintedOperations centred = paintAction(filled, 600, 400);
  // The square is 400 wide and starts at (600 - 400) / 2 = 100, so the centre moves from 200 to
  // 300 and the ring from 20 to 120. Stretching also puts the centre at 300; the radius of 50 on
  // both axes is what tells the two apart.
  EXPECT_EQ(centred.count([](const PaintedOperation& op) { return isBodyOfVezov(op) && op.isCircle(300, 200, 50); }), 1);
  EXPECT_EQ(centred.count([](const PaintedOperation& op) { return op.isStroke() && op.isCircle(120, 20, 18); }), 1);

  const PaintedOperations stretched = paintAction(inputs(), 600, 400);
  const auto body = stretched.first(isBodyOfVezov);
  ASSERT_TRUE(body);
  EXPECT_NEAR(body->centerX(), 300, 0.6);
  EXPECT_NEAR(body->centerY(), 200, 0.6);
  // Stretched, x is scaled by 600 / 400 = 1.5 and y by 1, so a radius of 50 becomes 75 across and
  // stays 50 down.
  EXPECT_NEAR(body->halfWidth(), 75, 0.6);
  EXPECT_NEAR(body->halfHeight(), 50, 0.6);

  // Taps map back through the same viewport; beside the square they fall outside the world.
  const VezovViewport square = VezovViewport::of(600, 400, true);
  EXPECT_EQ(square.toWorld(300, 200), (VezovPoint{200, 200}));
  // 50 is left of the square's edge at 100, and the result is -50: the point is not clamped to the
  // world.
  EXPECT_EQ(square.toWorld(50, 0), (VezovPoint{-50, 0}));
  EXPECT_EQ(VezovViewport::of(600, 400, false).toWorld(600, 100), (VezovPoint{400, 100}));
}

TEST_F(VezovPaintersTest, ReducedMotionDrawsNoTwinklesTrailsBlursSparksOrShake) {
  busyScene();
  // One kind of moving decoration: a name for the trace and the test that picks out its
  // operations.
  struct Look {
    const char* what;
    std::function<bool(const PaintedOperation&)> is;
  };
  const Look looks[] = {
      {"twinkle",
       [](const PaintedOperation& op) {
         // A tiny circle is cut into few curves: its width is the one to trust.
         return op.isFill() && std::abs(op.centerX() - 42) < 0.2 && std::abs(op.centerY() - 52) < 0.2 &&
                std::abs(op.halfWidth() - 2.3) < 0.2;
       }},
      {"trail", [](const PaintedOperation& op) { return op.isStroke() && op.lineWidth == 6; }},
      {"blur", [](const PaintedOperation& op) { return op.isFill() && op.gradient && op.lastStopAlpha == 0; }},
      {"spark",
       [](const PaintedOperation& op) {
         // Gold strokes also draw the danger bracket, so the colour needs the half-width beside it
         // to single out a spark.
         return op.isStroke() && op.hasColour(kGoldRgb) && (std::abs(op.halfWidth() - 3.5) < 0.1 || std::abs(op.halfWidth() - 8) < 0.1);
       }},
  };
  // Reused down to the end of the test; through its pointers it follows each later change of the
  // controller.
  VezovActionPainter::Inputs still = inputs();
  still.reduceMotion = true;
  const PaintedOperations moving = paintAction(inputs());
  const PaintedOperations reduced = paintAction(still);
  for (const Look& look : looks) {
    SCOPED_TRACE(look.what);
    // Finding the decoration with motion on proves that the test matches something; without this,
    // a count of 0 below would also pass for a wrong description.
    EXPECT_GT(moving.count(look.is), 0);
    EXPECT_EQ(reduced.count(look.is), 0);
  }
  // The glow around a sphere stays, faint and sharp-edged.
  EXPECT_EQ(reduced.count([](const PaintedOperation& op) { return op.isFill() && op.isCircle(300, 120, 25) && std::abs(op.alpha - 0.12) < 0.01; }), 1);
  // Vezov's frame of points and its ring still show.
  EXPECT_EQ(reduced.count([](const PaintedOperation& op) { return op.kind == "text"; }), 1);

  // Worried, he shakes only while motion is allowed.
  controller.recordHit({200, 150});
  // No frame is advanced between the next two paintings, so the motion setting is the only
  // difference between them.
  controller.advanceFrame();
  const auto shaking = paintAction(inputs()).first(isBodyOfVezov);
  const auto steady = paintAction(still).first(isBodyOfVezov);
  ASSERT_TRUE(shaking && steady);
  EXPECT_GT(std::abs(shaking->centerX() - 200), 0.5);
  EXPECT_NEAR(steady->centerX(), 200, 0.01);

  // Resting: the ring spreads and fades with the end effect, or stands at its fixed size.
  controller.recordGameOver();
  VezovActionPainter::Inputs ending = inputs();
  ending.endEffectProgress = 0.5;
  // The boundary circle is cyan too, but 1.5 wide here; the line width of 4 sets the resting ring
  // apart.
  auto restRing = [](const PaintedOperation& op) { return op.isStroke() && op.hasColour(kCyanRgb) && op.lineWidth == 4; };
  const auto spreading = paintAction(ending).first(restRing);
  ASSERT_TRUE(spreading);
  EXPECT_NEAR(spreading->halfWidth(), 74, 0.6);
  EXPECT_NEAR(spreading->alpha, 0.29, 0.01);
  // The same progress as the spreading ring has, so the different size and alpha come from reduced
  // motion alone.
  still.endEffectProgress = 0.5;
  const auto fixed = paintAction(still).first(restRing);
  ASSERT_TRUE(fixed);
  EXPECT_NEAR(fixed->halfWidth(), 72.2, 0.6);
  EXPECT_NEAR(fixed->alpha, 0.5, 0.01);

  // Victorious: the heart beats with the end effect, or keeps its size.
  controller.begin(3);
  // Both sets of inputs still carry a progress of 0.5 and now show the completed level.
  controller.recordCompletion(3);
  // Sparks and the bracket are gold strokes, so asking for a fill leaves them out.
  auto heart = [](const PaintedOperation& op) { return op.isFill() && op.hasColour(kGoldRgb); };
  const auto beating = paintAction(ending).first(heart);
  const auto calm = paintAction(still).first(heart);
  ASSERT_TRUE(beating && calm);
  EXPECT_GT(beating->bottom - beating->top, calm->bottom - calm->top + 5);
}

TEST_F(VezovPaintersTest, HighContrastThickensAndWhitensTheStrokes) {
  place({300, 120});
  VezovActionPainter::Inputs strong = inputs();
  strong.highContrast = true;
  // This circle stands around Vezov, 13 outside his body of radius 50.
  auto boundary = [](const PaintedOperation& op) { return op.isStroke() && op.isCircle(200, 200, 63); };
  auto outline = [](const PaintedOperation& op) { return op.isStroke() && op.isCircle(300, 120, 18); };
  const auto plain = paintAction(inputs());
  const auto contrasted = paintAction(strong);
  ASSERT_TRUE(plain.first(boundary) && contrasted.first(boundary));
  EXPECT_DOUBLE_EQ(plain.first(boundary)->lineWidth, 1.5);
  EXPECT_TRUE(plain.first(boundary)->hasColour(kCyanRgb));
  EXPECT_DOUBLE_EQ(contrasted.first(boundary)->lineWidth, 3);
  EXPECT_TRUE(contrasted.first(boundary)->hasColour(kWhiteRgb));
  EXPECT_NEAR(contrasted.first(boundary)->alpha, 1, 0.01);
  ASSERT_TRUE(plain.first(outline) && contrasted.first(outline));
  EXPECT_DOUBLE_EQ(plain.first(outline)->lineWidth, 1.5);
  EXPECT_DOUBLE_EQ(contrasted.first(outline)->lineWidth, 3);
  EXPECT_NEAR(contrasted.first(outline)->alpha, 1, 0.01);

  // The still background's frame.
  auto paintArena = [](bool highContrast) {
    const VezovArenaPainter arena(VezovPresentation::chapterAt(1), highContrast);
    return recordPainting(400, 400, [&](const Cairo::RefPtr<Cairo::Context>& cr) { arena.paint(cr, 400, 400); });
  };
  // The threshold passes over thinner strokes of the background, so that the first match is the
  // frame.
  auto frame = [](const PaintedOperation& op) { return op.isStroke() && op.lineWidth >= 2; };
  const auto plainFrame = paintArena(false).first(frame);
  const auto strongFrame = paintArena(true).first(frame);
  ASSERT_TRUE(plainFrame && strongFrame);
  EXPECT_TRUE(plainFrame->hasColour(kCyanRgb));
  EXPECT_NEAR(plainFrame->left, 1, 0.01);
  EXPECT_TRUE(strongFrame->hasColour(kWhiteRgb));
  EXPECT_DOUBLE_EQ(strongFrame->lineWidth, 4);
  // The recorded bounds are those of the path without its line width. With a width of 4 the path
  // is inset by 2, which puts the outer edge of the stroke exactly on the border.
  EXPECT_NEAR(strongFrame->left, 2, 0.01);
}

TEST_F(VezovPaintersTest, PupilsAndTheDangerBracketFollowTheNearestThreat) {
  // Collects the pupils in the order they are painted, the left one first; the checks by index
  // below rely on that.
  auto pupils = [](const PaintedOperations& drawn) {
    std::vector<std::pair<double, double>> found;
    for (const PaintedOperation& op : drawn.all) {
      if (op.isFill() && op.hasColour(kWhiteRgb) && std::abs(op.halfWidth() - 2.2) < 0.05) found.emplace_back(op.centerX(), op.centerY());
    }
    return found;
  };
  auto bracket = [](const PaintedOperation& op) { return op.isStroke() && op.hasColour(kGoldRgb); };
  place({200, 60}, false);  // a warning ring is no threat
  const PaintedOperations calm = paintAction(inputs());
  const auto ahead = pupils(calm);
  ASSERT_EQ(ahead.size(), 2u);
  EXPECT_NEAR(ahead[0].first, 184, 0.01);
  // At rest the pupils stand 16 to either side of the centre at y 190. Had the ring above counted
  // as a threat, they would have moved from there.
  EXPECT_NEAR(ahead[0].second, 190, 0.01);
  EXPECT_NEAR(ahead[1].first, 216, 0.01);
  EXPECT_EQ(calm.count(bracket), 0);

  place({200, 320});
  const PaintedOperations watching = paintAction(inputs());
  const auto down = pupils(watching);
  ASSERT_EQ(down.size(), 2u);
  EXPECT_NEAR(down[0].first, 184, 0.01);
  // The sphere is straight below the centre, so the pupils go down by 2.8 and keep their x.
  EXPECT_NEAR(down[0].second, 192.8, 0.01);
  EXPECT_EQ(watching.count(bracket), 4);
}

TEST_F(VezovPaintersTest, PaintersAskForARepaintOnlyWhenTheirPictureChanges) {
  const VezovArenaPainter first(VezovPresentation::chapterAt(1), false);
  // The argument is a level, not a chapter number: 1 and 20 share one chapter's picture, and 21 is
  // the first level of the next.
  EXPECT_FALSE(VezovArenaPainter(VezovPresentation::chapterAt(20), false).shouldRepaint(first));
  EXPECT_TRUE(VezovArenaPainter(VezovPresentation::chapterAt(21), false).shouldRepaint(first));
  EXPECT_TRUE(VezovArenaPainter(VezovPresentation::chapterAt(1), true).shouldRepaint(first));

  const VezovActionPainter action(inputs());
  // Inputs built separately from the same state count as equal.
  EXPECT_FALSE(VezovActionPainter(inputs()).shouldRepaint(action));
  VezovActionPainter::Inputs changed = inputs();
  changed.endEffectProgress = 0.2;
  EXPECT_TRUE(VezovActionPainter(changed).shouldRepaint(action));
  // Starting again from fresh inputs leaves a single difference from the first painter in each
  // check.
  changed = inputs();
  changed.reduceMotion = true;
  EXPECT_TRUE(VezovActionPainter(changed).shouldRepaint(action));
  // Neither field has had a sphere placed in it, so it is the change to another field object that
  // calls for the repaint.
  VezovField other(rules, random);
  changed = inputs();
  changed.field = &other;
  EXPECT_TRUE(VezovActionPainter(changed).shouldRepaint(action));
}

}  // namespace
}  // namespace diro::games
