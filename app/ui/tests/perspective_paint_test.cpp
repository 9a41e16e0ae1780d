// Pictures drawn through a 3-D turn with perspective, in triangles.

#include <diro/ui/color.h>
#include <diro/ui/perspective_paint.h>

#include <gtest/gtest.h>

#include <cmath>

namespace diro::ui {
namespace {

// A picture of four coloured quarters, so that where each lands can be read back.
Cairo::RefPtr<Cairo::ImageSurface> quarters(int size) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, size, size);
  auto cr = Cairo::Context::create(surface);
  const double half = size / 2.0;
  const Argb colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  for (int i = 0; i < 4; ++i) {
    cr->set_source_rgb(redOf(colours[i]) / 255.0, greenOf(colours[i]) / 255.0, blueOf(colours[i]) / 255.0);
    cr->rectangle((i % 2) * half, (i / 2) * half, half, half);
    cr->fill();
  }
  return surface;
}

Argb pixel(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  surface->flush();
  return *reinterpret_cast<const std::uint32_t*>(surface->get_data() + y * surface->get_stride() + x * 4);
}

struct Drawn {
  Cairo::RefPtr<Cairo::ImageSurface> target;
};

// `picture` drawn about its centre at the middle of a 400 x 400 target.
Drawn draw(const Cairo::RefPtr<Cairo::ImageSurface>& picture, const Matrix4& m, PerspectiveGrid grid = {}) {
  auto target = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 400, 400);
  auto cr = Cairo::Context::create(target);
  cr->translate(200, 200);
  paintInPerspective(cr, picture, -picture->get_width() / 2.0, -picture->get_height() / 2.0, m, grid);
  return {target};
}

TEST(PerspectivePaintTest, MatrixOperationsComposeAsTheToolkitsDo) {
  // Translate then rotate: the rotation acts on the point first.
  Matrix4 m = Matrix4::identity();
  m.translate(10, 0, 0);
  m.rotateY(M_PI / 2);
  Matrix4::Point p = m.project(5, 7);
  EXPECT_NEAR(p.x, 10, 1e-9) << "x turned into depth, then moved by 10";
  EXPECT_NEAR(p.y, 7, 1e-9);
  // A perspective entry divides by w = 1 + entry × z.
  Matrix4 q = Matrix4::identity();
  q.setEntry(3, 2, -0.25 / 100);
  q.translate(0, 0, -100);
  EXPECT_NEAR(q.wOf(0, 0), 1.25, 1e-12);
  EXPECT_NEAR(q.project(50, 40).x, 40, 1e-9);
  EXPECT_NEAR(q.project(50, 40).y, 32, 1e-9);
}

TEST(PerspectivePaintTest, TheIdentityDrawsThePictureWhereItLiesAndTheTurnWhereTheTransformSays) {
  const auto picture = quarters(200);
  Drawn flat = draw(picture, Matrix4::identity());
  EXPECT_EQ(pixel(flat.target, 150, 150), 0xFFFF0000u);
  EXPECT_EQ(pixel(flat.target, 250, 150), 0xFF00FF00u);
  EXPECT_EQ(pixel(flat.target, 150, 250), 0xFF0000FFu);
  EXPECT_EQ(pixel(flat.target, 250, 250), 0xFFFFFF00u);
  EXPECT_EQ(pixel(flat.target, 99, 200), 0u) << "nothing outside the picture";
  EXPECT_EQ(pixel(flat.target, 300, 200), 0u) << "nothing outside the picture";
  EXPECT_EQ(pixel(flat.target, 299, 150), 0xFF00FF00u) << "the right edge is drawn up to its last column";
  EXPECT_EQ(pixel(flat.target, 100, 299), 0xFF0000FFu) << "and the bottom up to its last row";

  // A turn of 40 degrees with perspective: each sampled point of the picture lands where the
  // matrix projects it, and the near edge is taller than the far one.
  Matrix4 turn = Matrix4::identity();
  turn.setEntry(3, 2, -0.25 / 200);
  turn.rotateY(40 * M_PI / 180);
  Drawn turned = draw(picture, turn);
  for (auto [u, v, colour] : {std::tuple{-60.0, -60.0, 0xFFFF0000u}, {60.0, -60.0, 0xFF00FF00u},
                              {-60.0, 60.0, 0xFF0000FFu}, {60.0, 60.0, 0xFFFFFF00u}, {-95.0, -5.0, 0xFFFF0000u},
                              {95.0, 90.0, 0xFFFFFF00u}}) {
    const Matrix4::Point at = turn.project(u, v);
    SCOPED_TRACE(testing::Message() << u << ", " << v);
    EXPECT_EQ(pixel(turned.target, int(std::lround(200 + at.x)), int(std::lround(200 + at.y))), colour);
  }
  const double nearHeight = turn.project(-100, 100).y - turn.project(-100, -100).y;
  const double farHeight = turn.project(100, 100).y - turn.project(100, -100).y;
  EXPECT_GT(std::abs(nearHeight - farHeight), 10) << "a real perspective, not an affine squeeze";
  const Matrix4::Point top = turn.project(-100, -100);
  EXPECT_EQ(pixel(turned.target, int(std::lround(200 + top.x)) + 2, int(std::lround(200 + top.y)) - 3), 0u)
      << "above the turned edge nothing is drawn";
}

TEST(PerspectivePaintTest, NoSeamShowsBetweenTheTrianglesOfAnOpaquePicture) {
  auto picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 240, 240);
  auto cr = Cairo::Context::create(picture);
  cr->set_source_rgb(1, 1, 1);
  cr->paint();
  Matrix4 turn = Matrix4::identity();
  turn.setEntry(3, 2, -0.001);
  turn.rotateY(0.5);
  Drawn turned = draw(picture, turn, {16, 6});
  // Along a row through the middle, every pixel well inside the turned picture is fully white.
  const double left = 200 + turn.project(-120, 0).x, right = 200 + turn.project(120, 0).x;
  for (int x = int(std::ceil(left)) + 2; x < int(right) - 2; ++x) {
    for (int y : {150, 200, 237}) {
      ASSERT_EQ(pixel(turned.target, x, y), 0xFFFFFFFFu) << x << ", " << y;
    }
  }
}

TEST(PerspectivePaintTest, PartsBehindTheEyeAreLeftOut) {
  const auto picture = quarters(200);
  Matrix4 m = Matrix4::identity();
  m.setEntry(3, 0, 0.02);  // w <= 0 left of x = -50
  Drawn drawn = draw(picture, m, {8, 2});
  EXPECT_EQ(pixel(drawn.target, 5, 150), 0u);
}

}  // namespace
}  // namespace diro::ui
