// The PNG renderer's image: its size from the canvas and the pixel ratio (rounded up), the
// canvas colour under every pixel a stroke leaves alone, the frame, and the eraser.

#include "paint_test_images.h"

#include <diro/paint/paint_png.h>
#include <diro/platform/timer.h>

#include <gtest/gtest.h>

namespace diro::paint {
namespace {

using platform::runUntilComplete;

constexpr PaintColor kCanvas = 0xFF1C1814;

DiroPaintDocument document(PaintSize size, double ratio, std::vector<PaintStroke> strokes = {}, bool frame = false) {
  return {.title = "Ignored", .paletteName = "Ignored", .strokes = std::move(strokes), .canvasColor = kCanvas,
          .canvasSize = size, .pixelRatio = ratio, .glossyBrush = false, .canvasFrame = frame};
}

PaintStroke ink(PaintPoint from, PaintPoint to, bool eraser) {
  return {.start = from, .end = to, .color = 0xFF2E7DFF, .size = 10, .opacity = 1, .isEraser = eraser,
          .glossy = false, .finish = PaintStrokeFinish::ink};
}

TEST(PaintPngTest, TheImageIsTheCanvasTimesItsRatioRoundedUp) {
  struct Case {
    PaintSize size;
    double ratio;
    int width, height;
  };
  const Case cases[] = {
      {{300, 225}, 2, 600, 450},
      {{301, 225}, 1.5, 452, 338},  // 451.5 and 337.5, both rounded up
      {{301, 225}, 1.25, 377, 282},  // 376.25 and 281.25: up, not to the nearest
      {{300, 225}, 1, 300, 225},
      {{10, 7}, 0.5, 5, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size.width << " at " << c.ratio);
    test::Image image = test::decodedPng(runUntilComplete(diroOstrelPaintPng(document(c.size, c.ratio))));
    ASSERT_EQ(image.width(), c.width);
    ASSERT_EQ(image.height(), c.height);
    // The canvas reaches into the last pixel (only partly when the ratio leaves a fraction).
    EXPECT_EQ(image.at(c.width - 2, c.height - 2), kCanvas);
    EXPECT_NE(image.at(c.width - 1, c.height - 1) >> 24, 0u);
  }
}

TEST(PaintPngTest, AnEmptyDocumentIsCanvasColourInsideItsFrame) {
  for (bool frame : {false, true}) {
    SCOPED_TRACE(frame);
    test::Image image = test::decodedPng(runUntilComplete(diroOstrelPaintPng(document({40, 30}, 2, {}, frame))));
    ASSERT_EQ(image.width(), 80);
    const std::uint32_t edge = frame ? kPaintFrameColor : kCanvas;
    // The 2-pixel line sits on the canvas edge: one logical pixel of it (two here) falls inside.
    for (int along = 0; along < 60; ++along) {
      EXPECT_EQ(image.at(0, along), edge);
      EXPECT_EQ(image.at(1, along), edge);
      EXPECT_EQ(image.at(79, along), edge);
      if (along >= 2 && along < 58) EXPECT_EQ(image.at(2, along), kCanvas);
    }
    for (int across = 0; across < 80; ++across) {
      EXPECT_EQ(image.at(across, 0), edge);
      EXPECT_EQ(image.at(across, 59), edge);
      EXPECT_EQ(image.at(across, 30), across < 2 || across > 77 ? edge : kCanvas);
    }
  }
}

TEST(PaintPngTest, AnEraserSegmentPaintsTheCanvasColour) {
  const PaintPoint from{10, 15}, to{30, 15};
  test::Image inked = test::decodedPng(runUntilComplete(diroOstrelPaintPng(document({40, 30}, 1, {ink(from, to, false)}))));
  ASSERT_EQ(inked.at(20, 15), 0xFF2E7DFFu);
  test::Image erased = test::decodedPng(
      runUntilComplete(diroOstrelPaintPng(document({40, 30}, 1, {ink(from, to, false), ink(from, to, true)}))));
  for (int x = 10; x <= 30; ++x) EXPECT_EQ(erased.at(x, 15), kCanvas) << x;
  // An eraser on an empty canvas draws nothing visible, not its brush colour.
  test::Image alone = test::decodedPng(runUntilComplete(diroOstrelPaintPng(document({40, 30}, 1, {ink(from, to, true)}))));
  EXPECT_EQ(alone.at(20, 15), kCanvas);
}

}  // namespace
}  // namespace diro::paint
