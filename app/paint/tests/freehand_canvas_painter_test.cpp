#include "paint_test_images.h"

#include <gtest/gtest.h>

#include <set>

namespace diro::paint {
namespace {

using test::channel;
using test::painted;

constexpr PaintColor kCanvas = 0xFF204060;

PaintStroke stroke(PaintPoint from, PaintPoint to, PaintStrokeFinish finish, double size = 10) {
  return {.start = from, .end = to, .color = 0xFF0000FF, .size = size, .opacity = 1, .isEraser = false,
          .glossy = false, .finish = finish};
}

std::set<std::uint32_t> colours(const test::Image& image) {
  std::set<std::uint32_t> seen;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) seen.insert(image.at(x, y));
  }
  return seen;
}

TEST(FreehandCanvasPainter, AnEraserPaintsOnlyTheCanvasColourWhateverItsFinishAndGloss) {
  PaintStroke eraser = stroke({10, 40}, {70, 40}, PaintStrokeFinish::marker, 12);
  eraser.isEraser = true;
  eraser.glossy = true;
  eraser.color = 0xFFFF0000;
  eraser.opacity = 0.3;
  // No marker edge, no highlight or shadow, not the stroke's own colour or opacity.
  EXPECT_EQ(colours(painted({eraser}, kCanvas, true, false, 80, 80)), (std::set<std::uint32_t>{kCanvas}));

  // Over a painted line it restores the canvas, with round ends.
  PaintStroke ink = stroke({10, 40}, {70, 40}, PaintStrokeFinish::ink, 20);
  test::Image erased = painted({ink, eraser}, kCanvas, false, false, 80, 80);
  EXPECT_EQ(erased.at(40, 40), kCanvas);
  EXPECT_EQ(erased.at(40, 30), 0xFF0000FFu);
  // A round end leaves the corner of a square one's place unerased.
  EXPECT_EQ(erased.at(75, 45), 0xFF0000FFu);
  EXPECT_EQ(erased.at(74, 40), kCanvas);
}

TEST(FreehandCanvasPainter, AMarkersEdgeLiesBelowItsLineLeftToRightAndAboveRightToLeft) {
  auto blueAt = [](const test::Image& image, int y) { return channel(image.at(50, y), 0); };
  PaintStroke rightwards = stroke({20, 50}, {80, 50}, PaintStrokeFinish::marker);
  rightwards.color = 0xFF0000FF;
  test::Image right = painted({rightwards}, 0xFF000000, false, false, 100, 100);
  EXPECT_GT(blueAt(right, 52), blueAt(right, 48));
  PaintStroke leftwards = rightwards;
  std::swap(leftwards.start, leftwards.end);
  test::Image left = painted({leftwards}, 0xFF000000, false, false, 100, 100);
  EXPECT_GT(blueAt(left, 48), blueAt(left, 52));
  // The marker's translucent body: 0.62 of the colour away from the edge.
  EXPECT_NEAR(blueAt(right, 47), 0.62 * 255, 2);
}

TEST(FreehandCanvasPainter, CapsOfAnInkStrokeAreRoundAgainAfterAMarker) {
  PaintStroke square = stroke({10, 20}, {40, 20}, PaintStrokeFinish::marker);
  PaintStroke round = stroke({10, 60}, {40, 60}, PaintStrokeFinish::ink);
  test::Image image = painted({square, round}, 0xFF000000, false, false, 60, 80);
  // Inside the square cap's corner, outside the round cap's quarter circle.
  EXPECT_GT(channel(image.at(44, 24), 0), 100);
  EXPECT_EQ(image.at(44, 64), 0xFF000000u);
}

TEST(FreehandCanvasPainter, GlossComesFromTheBrushOrTheStrokeAndTheFrameGoesOverEverything) {
  PaintStroke plain = stroke({10, 40}, {70, 40}, PaintStrokeFinish::ink, 20);
  plain.color = 0xFF000080;
  const test::Image dull = painted({plain}, kCanvas, false, false, 80, 80);
  const test::Image brushed = painted({plain}, kCanvas, true, false, 80, 80);
  PaintStroke own = plain;
  own.glossy = true;
  const test::Image shining = painted({own}, kCanvas, false, false, 80, 80);
  // The highlight runs 0.23 of the width above the line, whatever its direction.
  EXPECT_EQ(dull.at(40, 35), 0xFF000080u);
  EXPECT_GT(channel(brushed.at(40, 35), 16), 0);
  EXPECT_EQ(brushed.at(40, 35), shining.at(40, 35));
  // The shadow below it darkens.
  EXPECT_LT(channel(brushed.at(40, 45), 0), 0x80);

  PaintStroke edge = stroke({0, 0}, {80, 0}, PaintStrokeFinish::ink, 20);
  EXPECT_EQ(painted({edge}, kCanvas, false, true, 80, 80).at(40, 0), kPaintFrameColor);
  EXPECT_EQ(painted({edge}, kCanvas, false, false, 80, 80).at(40, 0), 0xFF0000FFu);
  EXPECT_EQ(painted({}, kCanvas, false, true, 80, 80).at(0, 40), kPaintFrameColor);
  EXPECT_EQ(painted({}, kCanvas, false, true, 80, 80).at(40, 40), kCanvas);
}

TEST(FreehandCanvasPainter, ATapWithPencilOrCrayonStillLeavesAMark) {
  for (PaintStrokeFinish finish : {PaintStrokeFinish::pencil, PaintStrokeFinish::crayon}) {
    const test::Image image = painted({stroke({20, 20}, {20, 20}, finish)}, 0xFF000000, false, false, 40, 40);
    EXPECT_GT(channel(image.at(20, 20), 0), 0) << paintStrokeFinishName(finish);
    EXPECT_EQ(image.at(2, 2), 0xFF000000u) << paintStrokeFinishName(finish);
  }
  // The same segment draws the same pixels every time.
  PaintStroke line = stroke({3, 7}, {91, 33}, PaintStrokeFinish::crayon, 9);
  const test::Image first = painted({line}, 0xFF000000, false, false, 100, 40);
  const test::Image second = painted({line}, 0xFF000000, false, false, 100, 40);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 100; ++x) ASSERT_EQ(first.at(x, y), second.at(x, y));
  }
}

}  // namespace
}  // namespace diro::paint
