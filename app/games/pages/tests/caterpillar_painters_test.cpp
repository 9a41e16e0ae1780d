// The Caterpillar pictures read back from a recording surface: segment and wing sizes by growth
// stage, the departure's stages (the body gone at 15 %, the butterfly still at the head at
// 18 %, nothing left at the end), a garden without room, and the butterflies' edge walk.

#include "painted_operations.h"

#include <diro/games/pages/caterpillar_painters.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

using test::PaintedOperation;
using test::PaintedOperations;
using test::recordPainting;

constexpr double kCell = 20;
constexpr unsigned kHeadRgb = CaterpillarArt::kHead & 0xFFFFFF;
constexpr unsigned kSegmentRgb = CaterpillarArt::kSegment & 0xFFFFFF;

const CaterpillarCells kCells{[](const CaterpillarCell& cell) {
                                return CaterpillarPoint{(cell.x + 0.5) * kCell, (cell.y + 0.5) * kCell};
                              },
                              kCell, kCell};

class CaterpillarPaintersTest : public ::testing::Test {
 protected:
  CaterpillarPaintersTest() {
    rules.setBodyForTesting({{9, 12}, {8, 12}, {7, 12}}, CaterpillarDirection::right);
    rules.setFoodForTesting(CaterpillarCell{0, 0});
  }
  PaintedOperations body() {
    return recordPainting(360, 480, [&](const auto& cr) { CaterpillarArt::paintBody(cr, rules, kCells); });
  }
  PaintedOperations departure(double progress) {
    return recordPainting(360, 480, [&](const auto& cr) {
      CaterpillarArt::paintDeparture(cr, rules, progress, FieldRect{0, 0, 360, 480}, kCells);
    });
  }
  static bool segment(const PaintedOperation& op) { return op.isFill() && op.hasColour(kSegmentRgb); }
  static bool head(const PaintedOperation& op) { return op.isFill() && op.hasColour(kHeadRgb); }
  static bool wing(const PaintedOperation& op) { return op.isFill() && op.gradient; }

  GameRandom random{9};
  CaterpillarRules rules{random};
};

TEST_F(CaterpillarPaintersTest, SegmentsAreAsThickAsTheStageAndWingsGrowFromStageTwo) {
  struct Case {
    int meals;
    int stage;
    double wingSpan;  // cells from the axis; 0: no wings
  };
  const Case cases[] = {{0, 1, 0}, {10, 2, 0.5 * 2 + 4 * 0.25}, {60, 4, 0.5 * 4 + 4 * 0.75}, {450, 10, 0.5 * 10 + 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    rules.setMealsForTesting(c.meals);
    const PaintedOperations drawn = body();
    const std::optional<PaintedOperation> headShape = drawn.first(head);
    ASSERT_TRUE(headShape);
    EXPECT_NEAR(headShape->right - headShape->left, 0.9 * kCell, 0.01) << "along the heading";
    EXPECT_NEAR(headShape->bottom - headShape->top, (c.stage - 0.1) * kCell, 0.01) << "across it";
    EXPECT_EQ(drawn.count(segment), 2);
    EXPECT_EQ(drawn.count(wing), c.wingSpan > 0 ? 2 : 0);
    if (c.wingSpan > 0) {
      // The wings stand on the second cell, reaching their span to either side of the axis.
      const double axis = 12.5 * kCell;
      const std::optional<PaintedOperation> glass = drawn.first(wing);
      const double reach = std::max(std::abs(glass->top - axis), std::abs(glass->bottom - axis));
      EXPECT_GE(reach, c.wingSpan * kCell - 0.01);
      EXPECT_LE(reach, 1.1 * c.wingSpan * kCell);
    }
  }
}

TEST_F(CaterpillarPaintersTest, TheDepartureFadesTheBodyThenLiftsTheButterfly) {
  rules.setMealsForTesting(10);
  const PaintedOperations early = departure(0.1);
  EXPECT_EQ(early.count(segment), 2) << "still fading at 10 %";

  const PaintedOperations gone = departure(0.15);
  EXPECT_EQ(gone.count(segment), 0);
  const PaintedOperations still = departure(0.18);
  EXPECT_EQ(still.count(segment), 0);
  // The butterfly's upright gold body, 2.5 cells tall, still centred on the head.
  const std::optional<PaintedOperation> butterfly = still.first(head);
  ASSERT_TRUE(butterfly);
  EXPECT_NEAR(butterfly->centerX(), 9.5 * kCell, 0.01);
  EXPECT_NEAR(butterfly->centerY(), 12.5 * kCell, 0.01);
  EXPECT_NEAR(butterfly->bottom - butterfly->top, 2.5 * kCell, 0.01);
  EXPECT_NEAR(butterfly->right - butterfly->left, (2 * 0.3 + 0.6) * kCell, 0.01);

  // Half way it has risen by the eased share of the garden's height and 24 cells, drifting
  // toward the garden's centre line.
  const std::optional<PaintedOperation> later = departure(0.5).first(head);
  ASSERT_TRUE(later);
  const double eased = std::pow((0.5 - 0.18) / 0.82, 3);
  EXPECT_NEAR(later->centerY(), 12.5 * kCell - (480 + 24 * kCell) * eased, 0.01);
  EXPECT_NEAR(later->centerX(), 9.5 * kCell + (180 - 9.5 * kCell) * eased, 0.01);

  EXPECT_TRUE(departure(1.0).all.empty());
}

TEST_F(CaterpillarPaintersTest, GardensDrawTheCaterpillarAndTheFoodInsideTheirCells) {
  const PaintedOperations phone = recordPainting(360, 480, [&](const auto& cr) {
    CaterpillarGardenPainter(rules, std::nullopt).paint(cr, 360, 480);
  });
  EXPECT_EQ(phone.count(segment), 2);
  // The leaf's ring at the food cell's centre, at least 13 points across.
  EXPECT_TRUE(phone.first([](const PaintedOperation& op) { return op.isStroke() && op.isCircle(10, 10, 13); }));

  const PaintedOperations finished = recordPainting(360, 480, [&](const auto& cr) {
    CaterpillarGardenPainter(rules, 1.0).paint(cr, 360, 480);
  });
  EXPECT_EQ(finished.count(segment) + finished.count(head), 0) << "the finished departure leaves no caterpillar";

  for (auto [width, height] : {std::pair{47.0, 400.0}, {400.0, 40.0}}) {
    const PaintedOperations empty = recordPainting(width, height, [&, w = width, h = height](const auto& cr) {
      CaterpillarDominionPainter(rules, std::nullopt).paint(cr, w, h);
    });
    ASSERT_EQ(empty.all.size(), 1u) << width << " x " << height << ": only the background";
    EXPECT_TRUE(empty.all.front().hasColour(0x071A20));
  }

  // The large garden's square cells: 1232 / 123 wide in a 1280 x 800 area.
  GameRandom large{1};
  CaterpillarRules field(large, 123, 75);
  field.setFoodForTesting(std::nullopt);
  const PaintedOperations wide = recordPainting(1280, 800, [&](const auto& cr) {
    CaterpillarDominionPainter(field, std::nullopt).paint(cr, 1280, 800);
  });
  const double cell = 1232.0 / 123;
  const std::optional<PaintedOperation> headShape = wide.first(head);
  ASSERT_TRUE(headShape);
  EXPECT_NEAR(headShape->centerX(), 24 + 61.5 * cell, 0.01);
  EXPECT_NEAR(headShape->centerY(), (800 - 75 * cell) / 2 + 37.5 * cell, 0.01);
}

TEST_F(CaterpillarPaintersTest, ButterfliesWalkTheEdgesAndGatherAtTheHeadWhenItEnds) {
  const CaterpillarButterflyPainter wandering(rules, 0.25, std::nullopt);
  const double w = 1048, h = 548, W = 1000, H = 500;
  struct Case {
    int index;
    double x, y;
  };
  const Case homes[] = {{0, 24 + W * 0.37, 12}, {1, 24 + W * 0.30, h - 12}, {2, 12, 24 + H * 0.53},
                        {3, w - 12, 24 + H * 0.47}, {4, 24 + W * 0.65, 12}, {5, 24 + W * 0.67, h - 12}};
  for (const Case& c : homes) {
    const CaterpillarPoint at = wandering.position(c.index, w, h);
    EXPECT_NEAR(at.x, c.x, 0.01) << c.index;
    EXPECT_NEAR(at.y, c.y, 0.01) << c.index;
  }

  // A third of the way in, butterfly 0 has reached the head's circle; at the end none is left.
  const CaterpillarButterflyPainter gathering(rules, 0.25, 0.35);
  const CaterpillarPoint near = gathering.position(0, w, h);
  const CaterpillarPoint home = wandering.position(0, w, h);
  EXPECT_LT(std::hypot(near.x - w / 2, near.y - h / 2), std::hypot(home.x - w / 2, home.y - h / 2));
  const PaintedOperations gone = recordPainting(w, h, [&](const auto& cr) {
    CaterpillarButterflyPainter(rules, 0.25, 1.0).paint(cr, w, h);
  });
  EXPECT_TRUE(gone.all.empty());
}

}  // namespace
}  // namespace diro::games
