/*
 * Checks the scene paintings by their pixels instead of stored reference images. Most tests paint
 * a key into an image surface of their own and compare it with the painting of another key, either
 * as a whole or by the box that encloses the differences. One test reads the ground's outline as
 * points, and the last puts the banner in a window to count its paints and read its accessible
 * name and role.
 */
#include <diro/bible/pages/living_bible/bible_scene_art.h>

#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <atkmm/object.h>

#include <cstring>
#include <string>

namespace diro::bible {
namespace {

constexpr int kWidth = 324;

struct Picture {
  Cairo::RefPtr<Cairo::ImageSurface> surface;
  // Rows are stride bytes apart, which can be more than 4 * width. Copying the four bytes reads
  // the pixel without assuming anything about the pointer's type.
  std::uint32_t at(int x, int y) const {
    const unsigned char* row = surface->get_data() + y * surface->get_stride();
    std::uint32_t pixel;
    std::memcpy(&pixel, row + 4 * x, 4);
    return pixel;
  }
  // Loops over this picture's size, so the other one must be at least as large. The tests compare
  // pictures painted at the same size.
  bool operator==(const Picture& other) const {
    for (int y = 0; y < surface->get_height(); ++y) {
      for (int x = 0; x < surface->get_width(); ++x) {
        if (at(x, y) != other.at(x, y)) return false;
      }
    }
    return true;
  }
};

Picture painted(const std::string& art, int width = kWidth, int height = BibleSceneArt::kHeight) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  BibleSceneArt::paint(Cairo::Context::create(surface), art, width, height);
  // Cairo may still hold drawing back, so the surface is flushed before its bytes are read
  // directly.
  surface->flush();
  return {surface};
}

// Where two pictures differ: the smallest box holding every differing pixel (empty: none).
struct Box {
  // The starting edges are inverted, beyond any picture here, so the first differing pixel sets
  // all four. If none differs, right stays -1 and the box counts as empty.
  int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
  bool empty() const { return right < 0; }
};
Box difference(const Picture& a, const Picture& b) {
  Box box;
  for (int y = 0; y < a.surface->get_height(); ++y) {
    for (int x = 0; x < a.surface->get_width(); ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

TEST(BibleSceneArtTest, KeysOfOneMotifPaintAlikeAndTheRainbowAddsOnlyItsArcs) {
  EXPECT_TRUE(painted("storm") == painted("ark"));
  EXPECT_TRUE(painted("heaven") == painted("creation"));
  EXPECT_TRUE(painted("palace") != painted("village")) << "the columns stand at other heights";

  // The arcs: circles about (0.7 W, 98) up to 70 (and half the stroke) across, upper halves.
  const Box arcs = difference(painted("storm"), painted("rainbow"));
  ASSERT_FALSE(arcs.empty());
  // With a width of 324 the centre is at 226.8, so the arcs may reach from 153 to 299 across. The
  // 73 is the radius of 70 plus 3 for half the stroke.
  EXPECT_GE(arcs.left, static_cast<int>(0.7 * kWidth - 73));
  EXPECT_LE(arcs.right, static_cast<int>(0.7 * kWidth + 73));
  EXPECT_GE(arcs.top, 98 - 73);
  EXPECT_LE(arcs.bottom, 99);
}

TEST(BibleSceneArtTest, AKeyOutsideTheMotifsIsTheLandscapeAlone) {
  const Picture landscape = painted("");
  // Keys are matched exactly: a capital letter or a trailing space is enough to fall back to the
  // plain landscape.
  for (const char* key : {"Garden", "road", "STORM", "heaven "}) {
    EXPECT_TRUE(painted(key) == landscape) << key;
  }
  for (const char* key : {"garden", "storm", "heaven", "palace"}) {
    EXPECT_FALSE(painted(key) == landscape) << key;
  }
  // Light has the larger sun: a point 20 from its centre is sun only there.
  const int sunX = static_cast<int>(0.72 * kWidth) + 20;
  const int sunY = static_cast<int>(0.3 * BibleSceneArt::kHeight);
  // The column is 233 + 20 = 253. In the light scene the sun's edge lies between 253 and 259,
  // while in the landscape both compared points are already outside the smaller sun.
  EXPECT_NE(painted("creation").at(sunX, sunY), painted("creation").at(sunX + 6, sunY));
  EXPECT_EQ(landscape.at(sunX, sunY), landscape.at(sunX + 2, sunY));
}

TEST(BibleSceneArtTest, ANarrowBoxStillClosesItsGround) {
  using Point = std::pair<double, double>;
  const double h = BibleSceneArt::kHeight;
  const std::vector<Point> outline = BibleSceneArt::groundOutline(6, h);
  // Six pixels leave no room for a step of 8, so only the starting point, the curve's point at 0
  // and the two bottom corners remain.
  ASSERT_EQ(outline.size(), 4u);
  EXPECT_EQ(outline[0], Point(0, 0.76 * h));
  EXPECT_EQ(outline[1], Point(0, 0.74 * h));
  EXPECT_EQ(outline[2], Point(6, h));
  EXPECT_EQ(outline[3], Point(0, h));
  // Every 8 pixels up to the width, the last one included.
  const std::vector<Point> wide = BibleSceneArt::groundOutline(16, h);
  // The curve has points at 0, 8 and 16. With the starting point and the two corners that makes
  // six, and index 3 is the one at 16.
  ASSERT_EQ(wide.size(), 6u);
  EXPECT_EQ(wide[3].first, 16);
  // Painted, the ground covers the bottom corners of a box 6 wide as it does in a wide one.
  const Picture narrow = painted("", 6);
  const Picture wideLandscape = painted("");
  EXPECT_EQ(narrow.at(0, BibleSceneArt::kHeight - 1), wideLandscape.at(0, BibleSceneArt::kHeight - 1));
  EXPECT_EQ(narrow.at(4, BibleSceneArt::kHeight - 1), wideLandscape.at(4, BibleSceneArt::kHeight - 1));
}

TEST(BibleSceneArtTest, TheBannerPaintsOncePerKeyAndIsAnnouncedAsAnImage) {
  testing::TestWindow window;
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  BibleSceneArt art("creation");
  column.pack_start(art, Gtk::PACK_SHRINK);
  window.show(column);
  testing::pumpFrame(art);
  EXPECT_EQ(art.get_allocated_height(), BibleSceneArt::kHeight);
  EXPECT_EQ(art.get_allocated_width(), 360);
  // The count rises when the art is painted, not when the widget is drawn, which the redraw below
  // depends on.
  EXPECT_EQ(art.paints(), 1);
  EXPECT_EQ(art.get_accessible()->get_name(), "Illustration of creation");
  EXPECT_EQ(art.get_accessible()->get_role(), Atk::ROLE_IMAGE);

  // Setting the key it already has must not discard the painting.
  art.setArt("creation");
  art.queue_draw();  // drawn again on screen, not painted again
  testing::pumpFrame(art);
  EXPECT_EQ(art.paints(), 1);

  art.setArt("garden");
  testing::pumpFrame(art);
  EXPECT_EQ(art.paints(), 2);
  EXPECT_EQ(art.get_accessible()->get_name(), "Illustration of garden");
  // The corners are cut round: the top-left pixel is not painted.
  EXPECT_EQ(ui::alphaOf(testing::drawnPixel(art, 0, 0)), 0);
  EXPECT_EQ(ui::alphaOf(testing::drawnPixel(art, 180, 78)), 255);
}

}  // namespace
}  // namespace diro::bible
