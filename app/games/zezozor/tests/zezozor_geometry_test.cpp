/*
 * Checks the sizing functions of the Zezozor screen with plain numbers and no fixture.
 * zezozorResponsiveGeometry turns a screen size into a geometry, and zezozorScreenLayout takes
 * that geometry with a width and a text scale to decide what is shown. The sprite functions chain
 * in the same way: a sheet size and a frame index give a source rectangle, whose width and height
 * then give the drawn size.
 */
#include <diro/games/zezozor/zezozor_geometry.h>
#include <diro/games/zezozor/zezozor_screen_layout.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace diro::games {
namespace {

TEST(ZezozorGeometryTest, TheGameTakesTheSpaceItHas) {
  struct Case {
    ZezozorSize size;
    ZezozorResponsiveGeometry expected;
  };
  // The third value is the dial, which gets what two buttons and two gaps leave, up to a cap: 180
  // - 2 * 56 - 2 * 4 = 60. At a width of 164 that is exactly 44, and 163 yields the empty
  // geometry. The first value is the smaller of the width less 16 and the height less 226, or less
  // 172 when compact, so 400 x 480 gives 254 and 400 x 479 gives 307.
  const Case cases[] = {
      {{163, 800}, {}},
      {{400, 239}, {}},
      {{std::nan(""), 800}, {}},
      {{400, 800}, {384, 82, 154, 8}},
      {{360, 470}, {298, 56, 72, 8}},
      {{200, 300}, {128, 56, 72, 4}},
      // 480 high is no longer compact.
      {{400, 480}, {254, 82, 154, 8}},
      {{400, 479}, {307, 56, 72, 8}},
      // Narrow and tall: the dial gives way to the buttons but never below 44.
      {{180, 800}, {164, 56, 60, 4}},
      {{164, 240}, {68, 56, 44, 4}},
      // Tall enough, but too narrow for large buttons.
      {{349, 800}, {333, 56, 154, 4}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(zezozorResponsiveGeometry(c.size), c.expected) << c.size.width << " x " << c.size.height;
  }
}

TEST(ZezozorGeometryTest, SpriteFramesScaleWithTheSheet) {
  EXPECT_EQ(zezozorFrameSourceRect({2079, 756}, 0), (ZezozorRect{10, 84, 490, 624}));
  EXPECT_EQ(zezozorFrameSourceRect({2079, 756}, 2), (ZezozorRect{1032, 102, 1547, 632}));
  EXPECT_EQ(zezozorFrameSourceRect({4158, 1512}, 0), (ZezozorRect{20, 168, 980, 1248}));
  EXPECT_EQ(zezozorFrameSourceRect({4158, 1512}, 3), (ZezozorRect{3076, 216, 4158, 1296}));
  // An index past either end takes the nearest frame. The -1 case tells this apart from wrapping,
  // since 7 modulo 4 is 3 as well.
  EXPECT_EQ(zezozorFrameSourceRect({4158, 1512}, 7), zezozorFrameSourceRect({4158, 1512}, 3));
  EXPECT_EQ(zezozorFrameSourceRect({4158, 1512}, -1), zezozorFrameSourceRect({4158, 1512}, 0));
  EXPECT_TRUE(zezozorFrameSourceRect({0, 756}, 1).empty());
  EXPECT_TRUE(zezozorFrameSourceRect({std::numeric_limits<double>::infinity(), 756}, 1).empty());

  // About 57, 62, 62 and 66 units wide for the nominal sheet.
  const double heights[] = {64, 64, 64, 66};
  const double widths[] = {57, 62, 62, 66};
  // The width follows from the aspect ratio of the source. In a 2079 x 756 sheet frame 0 is 480 by
  // 540, so at a height of 64 it is 480 / 540 * 64, about 56.9.
  for (int frame = 0; frame < 4; ++frame) {
    const ZezozorRect source = zezozorFrameSourceRect(kZezozorNominalSheet, frame);
    const ZezozorSize size = zezozorFrameRenderSize({source.width(), source.height()}, heights[frame]);
    EXPECT_NEAR(size.width, widths[frame], 1) << frame;
    EXPECT_EQ(size.height, heights[frame]);
  }
  EXPECT_EQ(zezozorFrameRenderSize({480, 540}, 0), ZezozorSize{});
  EXPECT_EQ(zezozorFrameRenderSize({480, 540}, std::nan("")), ZezozorSize{});
  EXPECT_EQ(zezozorFrameRenderSize({480, -1}, 64), ZezozorSize{});
}

TEST(ZezozorScreenLayoutTest, TextScaleDecidesWhatTheScreenShows) {
  const ZezozorResponsiveGeometry tall = zezozorResponsiveGeometry({400, 800});
  const ZezozorResponsiveGeometry compact = zezozorResponsiveGeometry({360, 470});
  struct Case {
    double width;
    double scale;
    const ZezozorResponsiveGeometry* geometry;
    bool labels, chips, meterLabels;
    double chipWidth, chipFont;
  };
  // Labels need the tall geometry and a scale that is not too large: 1.3 keeps them, 1.4 does not.
  // At 800 wide the chip grows with the text from 112, to 168 at 1.5, but stops at double (224 at
  // 3.0) and does not shrink at 0.8.
  const Case cases[] = {
      {400, 1.0, &tall, true, true, true, 54, 10},
      {340, 2.5, &tall, false, false, false, 42, 10},
      {400, 2.5, &tall, false, true, false, 54, 10},
      {400, 1.5, &tall, false, true, true, 54, 10},
      {400, 1.3, &tall, true, true, true, 54, 10},
      {360, 1.0, &compact, false, true, true, 54, 10},
      {800, 1.5, &tall, false, true, true, 168, 13},
      {800, 3.0, &tall, false, true, false, 224, 13},
      {800, 0.8, &tall, true, true, true, 112, 13},
      {350, 1.4, &tall, false, true, true, 42, 10},
      {350, 1.3, &tall, true, true, true, 54, 10},
  };
  for (const Case& c : cases) {
    const ZezozorScreenLayout layout = zezozorScreenLayout(c.width, c.scale, *c.geometry);
    EXPECT_EQ(layout.showLabels, c.labels) << c.width << " at " << c.scale;
    EXPECT_EQ(layout.showChips, c.chips) << c.width << " at " << c.scale;
    EXPECT_EQ(layout.showMeterLabels, c.meterLabels) << c.width << " at " << c.scale;
    EXPECT_EQ(layout.chipWidth, c.chipWidth) << c.width << " at " << c.scale;
    EXPECT_EQ(layout.chipFontSize, c.chipFont) << c.width << " at " << c.scale;
  }
}

}  // namespace
}  // namespace diro::games
