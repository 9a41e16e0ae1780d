/*
 * Checks the view matrix, the 32-bit index rule and the PNG decoding through plain function calls,
 * with no window or GL context. The matrix tests send points through one helper, which reads the
 * matrix column by column, and compare the clip positions with values worked out by hand. The
 * other tests pass a table of cases or edited PNG bytes to a single function.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gl_capabilities.h"
#include "png_texture.h"
#include <diro/testing/glb_builder.h>
#include "view_matrix.h"

namespace diro::model {
namespace {

struct Clip {
  double x, y, z;
};

// Elements 12 to 14 hold the translation. The result is not divided by w, since the view is
// expected to have no perspective; entries 3 and 15 are checked for that on each call.
Clip transform(const std::array<float, 16>& m, double x, double y, double z) {
  auto row = [&](int r) { return m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r]; };
  EXPECT_EQ(m[3], 0);
  EXPECT_EQ(m[15], 1);
  return {row(0), row(1), row(2)};
}

TEST(ViewMatrix, BoundingSphereSpans95PercentOfTheShorterSideUndistorted) {
  const struct {
    double width, height, zoom;
    double expectX, expectY;  // clip extent of the sphere's radius along x and y
  } cases[] = {
      {800, 400, 1.0, 0.475, 0.95},  // wide: the height limits
      {400, 800, 1.0, 0.95, 0.475},  // tall: the width limits
      {500, 500, 2.2, 0.95 / 2.2, 0.95 / 2.2},
      {500, 500, 0.55, 0.95 / 0.55, 0.95 / 0.55},
  };
  // For 800 x 400 the radius covers 0.95 x 200 = 190 pixels, which is 190 / 400 = 0.475 of the
  // half width. The pose's zoom divides: 0.55 gives about 1.73, so the sphere runs past the edge
  // of the view.
  for (const auto& c : cases) {
    ViewPose pose;
    pose.width = c.width;
    pose.height = c.height;
    pose.zoom = c.zoom;
    pose.centre[0] = 3;
    pose.centre[1] = -2;
    pose.centre[2] = 1;
    pose.radius = 4;
    const auto m = view_matrix(pose);
    const Clip centre = transform(m, 3, -2, 1);
    EXPECT_NEAR(centre.x, 0, 1e-6);
    EXPECT_NEAR(centre.y, 0, 1e-6);
    EXPECT_NEAR(transform(m, 7, -2, 1).x, c.expectX, 1e-6);
    EXPECT_NEAR(transform(m, 3, 2, 1).y, c.expectY, 1e-6);
    // In pixels both axes scale alike.
    EXPECT_NEAR(c.expectX * c.width, c.expectY * c.height, 1e-6);
  }
}

TEST(ViewMatrix, TurnedSphereStaysInsideTheDepthRangeAndNearerIsSmaller) {
  ViewPose pose;
  pose.zoom = 0.55;
  pose.radius = 2;
  pose.yaw = 0.7;
  pose.pitch = -0.4;
  const auto m = view_matrix(pose);
  // These 64 points lie on the sphere itself, at distance 2. A zoom of 0.55 may push x and y past
  // 1, but depth must not grow with it, or the near and far planes would cut the model.
  for (int i = 0; i < 64; ++i) {
    const double a = i * 0.7, b = i * 0.3;
    const Clip p = transform(m, 2 * std::cos(a) * std::cos(b), 2 * std::sin(b), 2 * std::sin(a) * std::cos(b));
    EXPECT_LE(std::abs(p.z), 0.95 + 1e-6);
  }
  // Unturned, a point towards the viewer (+z) gets the smaller depth.
  const auto straight = view_matrix(ViewPose{});
  EXPECT_LT(transform(straight, 0, 0, 0.5).z, transform(straight, 0, 0, -0.5).z);
}

TEST(ViewMatrix, YawTurnsXTowardsTheViewerSideAndPitchTiltsY) {
  ViewPose pose;
  pose.yaw = M_PI / 2;
  const Clip turned = transform(view_matrix(pose), 0, 0, 1);
  EXPECT_NEAR(turned.x, 0.95, 1e-6);  // +z swings to the right
  pose.yaw = 0;
  pose.pitch = M_PI / 2;
  EXPECT_NEAR(transform(view_matrix(pose), 0, 0, 1).y, -0.95, 1e-6);
}

TEST(GlCapabilities, OpenGlEs2WithoutTheExtensionHasNo32BitIndices) {
  const struct {
    bool es;
    int major;
    bool extension;
    bool available;
  } cases[] = {
      {false, 2, false, true}, {false, 3, false, true}, {true, 2, false, false},
      {true, 2, true, true},   {true, 3, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(uint_indices_available(c.es, c.major, c.extension), c.available)
        << (c.es ? "ES " : "desktop ") << c.major << (c.extension ? " with" : " without") << " the extension";
  }
}

TEST(PngTexture, DecodedRowsArePackedTightly) {
  // 3 RGB pixels make rows of 9 bytes, which the decoder pads to 12.
  const auto png = testing::solid_png(3, 2, 10, 20, 30);
  const auto image = decode_png_texture(png);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  EXPECT_EQ(image->channels, 3);
  // Two rows of 9 bytes make 18; with the padding kept, the second row would start 3 bytes late.
  ASSERT_EQ(image->pixels.size(), 18u);
  for (std::size_t i = 0; i < 18; i += 3) {
    EXPECT_EQ(image->pixels[i], 10);
    EXPECT_EQ(image->pixels[i + 1], 20);
    EXPECT_EQ(image->pixels[i + 2], 30);
  }
}

TEST(PngTexture, RefusesWhatCannotBecomeATexture) {
  std::vector<uint8_t> garbage = testing::png_header(8, 8);
  garbage.insert(garbage.end(), 64, 0x33);
  EXPECT_FALSE(decode_png_texture(garbage));
  EXPECT_FALSE(decode_png_texture(testing::png_header(8, 8)));
  // A header claiming another size than the image data holds.
  std::vector<uint8_t> resized = testing::solid_png(4, 4, 1, 2, 3);
  // A PNG keeps its width in bytes 16 to 19, highest byte first, so this turns 4 into 5 while the
  // image data still holds rows of 4.
  resized[19] = 5;
  EXPECT_FALSE(decode_png_texture(resized));
  std::vector<uint8_t> huge = testing::solid_png(4, 4, 1, 2, 3);
  huge[18] = 0x10;  // 4096 + 4 wide
  EXPECT_FALSE(decode_png_texture(huge));
}

}  // namespace
}  // namespace diro::model
