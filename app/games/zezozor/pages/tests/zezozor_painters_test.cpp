/*
 * Tests the arena, trackpad and vault painters and the picture loader, mostly by comparing one
 * painter with another or by reading back single pixels. changed() edits a fresh copy of the state
 * from base() and freezes it in a shared snapshot, which an arena painter takes together with
 * level rules, two pictures that may be empty and a flag for reduced motion. painted() runs that
 * painter on an off-screen surface, and pixelAt() with isMostly() judges the colours. The loader
 * test points the asset bundle at a temporary folder and resets it at the end.
 */
#include <diro/games/zezozor/pages/zezozor_painters.h>
#include <diro/games/zezozor/pages/zezozor_pictures.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace diro::games {
namespace {

using Snapshot = std::shared_ptr<const ZezozorSnapshot>;

// A running level with the Zezozor at angle 0, on the right, and the reserve opposite at π. The
// aim of π points left through the centre, and the one droplet flies that way at 235, the level 1
// droplet speed.
ZezozorSnapshot base() {
  ZezozorSnapshot state;
  state.elapsed = 1.5;
  state.orbitAngle = 0;
  state.reserveAngle = M_PI;
  state.aimAngle = M_PI;
  state.flameRadius = 30;
  state.water = 80;
  state.running = true;
  state.droplets = {{100, 0, -235, 0}};
  return state;
}

// Starts from base() on each call, so a case differs from the others only by what its own change
// sets.
Snapshot changed(const std::function<void(ZezozorSnapshot&)>& change) {
  ZezozorSnapshot state = base();
  change(state);
  return std::make_shared<const ZezozorSnapshot>(state);
}

// One opaque colour over the whole picture, so a pixel read later shows which picture it came
// from.
ZezozorPicture solid(int width, int height, double r, double g, double b) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  cr->set_source_rgb(r, g, b);
  cr->paint();
  surface->flush();
  return surface;
}

// The colour painted at (x, y) as 0xAARRGGBB.
std::uint32_t pixelAt(const Cairo::RefPtr<Cairo::ImageSurface>& surface, int x, int y) {
  // Cairo may still hold drawing that has not reached memory, so flush before reading the bytes.
  surface->flush();
  // Rows lie get_stride() bytes apart, which may be more than 4 times the width.
  const unsigned char* row = surface->get_data() + y * surface->get_stride();
  std::uint32_t value;
  // ARGB32 is a 32-bit value in the machine's own byte order, so copying four bytes into an
  // integer gives 0xAARRGGBB whatever that order is.
  std::memcpy(&value, row + 4 * x, 4);
  return value;
}

// The surface starts transparent, and its centre is (170, 170), the offset the pixel checks add to
// arena coordinates.
Cairo::RefPtr<Cairo::ImageSurface> painted(const ZezozorArenaPainter& painter) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 340, 340);
  painter.paint(Cairo::Context::create(surface), {340, 340});
  return surface;
}

// Ignores alpha and lets each channel be off by up to 59, which leaves room for blending and
// smoothing.
bool isMostly(std::uint32_t pixel, int red, int green, int blue) {
  const int r = (pixel >> 16) & 0xFF;
  const int g = (pixel >> 8) & 0xFF;
  const int b = pixel & 0xFF;
  return std::abs(r - red) < 60 && std::abs(g - green) < 60 && std::abs(b - blue) < 60;
}

TEST(ZezozorPaintersTest, TheArenaRepaintsOnlyForVisibleChange) {
  const ZezozorLevelRules level1 = ZezozorLevelRules::forLevel(1);
  const Snapshot original = changed([](ZezozorSnapshot&) {});
  struct Case {
    const char* what;
    Snapshot next;
    bool repaint;
  };
  // Water, the sputter and the combo are part of the snapshot but must not cost the arena a
  // repaint; the cases marked true each change one thing the arena shows.
  const Case cases[] = {
      {"the same values", changed([](ZezozorSnapshot&) {}), false},
      {"water", changed([](ZezozorSnapshot& s) { s.water = 10; }), false},
      {"a sputter", changed([](ZezozorSnapshot& s) { s.sputter = 1; }), false},
      {"the combo", changed([](ZezozorSnapshot& s) { s.comboHits = 4; s.comboPulse = 1; }), false},
      {"the flame", changed([](ZezozorSnapshot& s) { s.flameRadius = 31; }), true},
      {"the orbit", changed([](ZezozorSnapshot& s) { s.orbitAngle = 0.1; }), true},
      {"the reserve", changed([](ZezozorSnapshot& s) { s.reserveAngle = 3; }), true},
      {"the aim", changed([](ZezozorSnapshot& s) { s.aimAngle = 3; }), true},
      {"a flash", changed([](ZezozorSnapshot& s) { s.spitFlash = 0.5; }), true},
      {"spraying", changed([](ZezozorSnapshot& s) { s.firing = true; }), true},
      {"snow", changed([](ZezozorSnapshot& s) { s.snowSeconds = 3; }), true},
      {"time", changed([](ZezozorSnapshot& s) { s.elapsed = 1.6; }), true},
      {"a droplet moved", changed([](ZezozorSnapshot& s) { s.droplets[0].x = 99; }), true},
      {"a droplet more", changed([](ZezozorSnapshot& s) { s.droplets.push_back({1, 2, 3, 4}); }), true},
  };
  // Holds a different snapshot object from every case, so "the same values" passes only if
  // shouldRepaint() compares contents and not pointers.
  const ZezozorArenaPainter previous(original, level1, {}, {}, false);
  for (const Case& c : cases) {
    EXPECT_EQ(ZezozorArenaPainter(c.next, level1, {}, {}, false).shouldRepaint(previous), c.repaint) << c.what;
  }
  // Values that are not finite read as 0 on both sides.
  const Snapshot zeroAim = changed([](ZezozorSnapshot& s) { s.aimAngle = 0; });
  // NaN equals nothing, not even itself, so a plain comparison would report a change here.
  const Snapshot nanAim = changed([](ZezozorSnapshot& s) { s.aimAngle = std::nan(""); });
  EXPECT_FALSE(ZezozorArenaPainter(nanAim, level1, {}, {}, false)
                   .shouldRepaint(ZezozorArenaPainter(zeroAim, level1, {}, {}, false)));

  // With motion reduced time alone repaints nothing; the tier, the pictures and the flag do.
  const Snapshot later = changed([](ZezozorSnapshot& s) { s.elapsed = 9; });
  // The earlier painter for the next checks: level 1, no pictures, motion reduced.
  const ZezozorArenaPainter still(original, level1, {}, {}, true);
  EXPECT_FALSE(ZezozorArenaPainter(later, level1, {}, {}, true).shouldRepaint(still));
  EXPECT_TRUE(ZezozorArenaPainter(original, level1, {}, {}, false).shouldRepaint(still));
  // Level 21 is the first red level, while level 20 still shares orange with level 1. The pair
  // shows that other differences between the rules, such as speeds, do not repaint.
  EXPECT_TRUE(ZezozorArenaPainter(original, ZezozorLevelRules::forLevel(21), {}, {}, true).shouldRepaint(still));
  EXPECT_FALSE(ZezozorArenaPainter(original, ZezozorLevelRules::forLevel(20), {}, {}, true).shouldRepaint(still))
      << "the same tier";
  EXPECT_TRUE(ZezozorArenaPainter(original, level1, solid(8, 8, 1, 0, 0), {}, true).shouldRepaint(still));

  // The trackpad checks vary its number and its two flags one at a time, and the vault has a
  // single flag.
  EXPECT_FALSE(ZezozorTrackpadPainter(1, false, false).shouldRepaint(ZezozorTrackpadPainter(1, false, false)));
  EXPECT_TRUE(ZezozorTrackpadPainter(1.1, false, false).shouldRepaint(ZezozorTrackpadPainter(1, false, false)));
  EXPECT_TRUE(ZezozorTrackpadPainter(1, true, false).shouldRepaint(ZezozorTrackpadPainter(1, false, false)));
  EXPECT_TRUE(ZezozorTrackpadPainter(1, false, true).shouldRepaint(ZezozorTrackpadPainter(1, false, false)));
  EXPECT_FALSE(ZezozorVaultPainter(true).shouldRepaint(ZezozorVaultPainter(true)));
  EXPECT_TRUE(ZezozorVaultPainter(true).shouldRepaint(ZezozorVaultPainter(false)));
}

TEST(ZezozorPaintersTest, TheSpriteFrameFollowsTheFlash) {
  struct Case {
    double flash;
    bool firing;
    int frame;
  };
  // The values sit on both sides of two thresholds: frame 2 begins between 0.08 and 0.09, and
  // frame 3 between 0.68 and 0.69. Frames 2 and 3 each appear with firing on and off, so from 0.09
  // up the flash decides.
  const Case cases[] = {{0, false, 0}, {0.08, true, 1}, {0.09, false, 2}, {0.68, true, 2}, {0.69, false, 3}, {1, true, 3}};
  for (const Case& c : cases) {
    const Snapshot state = changed([&](ZezozorSnapshot& s) {
      s.spitFlash = c.flash;
      s.firing = c.firing;
    });
    EXPECT_EQ(ZezozorArenaPainter(state, ZezozorLevelRules::forLevel(1), {}, {}, false).spriteFrame(), c.frame)
        << c.flash;
  }
}

TEST(ZezozorPaintersTest, WithoutPicturesTheArenaDrawsItsVectorForms) {
  const ZezozorLevelRules rules = ZezozorLevelRules::forLevel(1);
  // The Zezozor at (145, 0) from the centre, the reserve at (−84, 0); one arena unit per pixel.
  const Snapshot state = changed([](ZezozorSnapshot& s) { s.droplets.clear(); });
  auto vector = painted(ZezozorArenaPainter(state, rules, {}, {}, false));
  EXPECT_TRUE(isMostly(pixelAt(vector, 170 - 84, 170 + 5), 0x2E, 0x8B, 0x57)) << "a green bundle";
  // Reads (330, 182), a point off the Zezozor's centre at (315, 170), and asks only that something
  // covers the sky there.
  const std::uint32_t body = pixelAt(vector, 170 + 145 + 15, 170 + 12);
  EXPECT_FALSE(isMostly(body, 0x14, 0x24, 0x4A)) << "the vector Zezozor, not the sky";

  // Magenta for the sheet and yellow for the reserve, so swapped pictures would fail both checks
  // below.
  auto withPictures =
      painted(ZezozorArenaPainter(state, rules, solid(2079, 756, 1, 0, 1), solid(64, 64, 1, 1, 0), false));
  EXPECT_TRUE(isMostly(pixelAt(withPictures, 170 + 145, 170), 255, 0, 255)) << "the sprite";
  EXPECT_TRUE(isMostly(pixelAt(withPictures, 170 - 84, 170), 255, 255, 0)) << "the reserve picture";

  // Snow turns the sprite pale blue, keeping its shape.
  const Snapshot snowy = changed([](ZezozorSnapshot& s) {
    s.droplets.clear();
    s.snowSeconds = 5;
  });
  auto snow = painted(ZezozorArenaPainter(snowy, rules, solid(2079, 756, 1, 1, 1), {}, true));
  // Untinted white would fail: its red of 255 is 64 away from 0xBF, more than isMostly() allows.
  EXPECT_TRUE(isMostly(pixelAt(snow, 170 + 145, 170), 0xBF, 0xEF, 0xFF));
}

TEST(ZezozorPaintersTest, WithMotionReducedTheFireKeepsItsOutline) {
  const ZezozorLevelRules rules = ZezozorLevelRules::forLevel(1);
  auto first = painted(ZezozorArenaPainter(changed([](ZezozorSnapshot& s) { s.elapsed = 1; }), rules, {}, {}, true));
  auto second = painted(ZezozorArenaPainter(changed([](ZezozorSnapshot& s) { s.elapsed = 2.3; }), rules, {}, {}, true));
  const std::size_t bytes = static_cast<std::size_t>(first->get_stride()) * first->get_height();
  // Both surfaces have the same size and format, hence the same stride, so the whole buffers can
  // be compared at once.
  EXPECT_EQ(std::memcmp(first->get_data(), second->get_data(), bytes), 0);
  auto moving = painted(ZezozorArenaPainter(changed([](ZezozorSnapshot& s) { s.elapsed = 2.3; }), rules, {}, {}, false));
  // This one shares its elapsed time of 2.3 with the second picture, which equals the first, so
  // only the flag can make the difference.
  EXPECT_NE(std::memcmp(first->get_data(), moving->get_data(), bytes), 0);

  // Nothing is drawn for an unusable size.
  auto empty = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 10, 10);
  ZezozorArenaPainter(changed([](ZezozorSnapshot&) {}), rules, {}, {}, false)
      .paint(Cairo::Context::create(empty), {std::nan(""), 10});
  ZezozorTrackpadPainter(0, false, false).paint(Cairo::Context::create(empty), {0, 10});
  ZezozorVaultPainter(false).paint(Cairo::Context::create(empty), {10, -1});
  // A new surface is all zeros, so paint from any of the three calls at this point would show.
  EXPECT_EQ(pixelAt(empty, 5, 5), 0u);
}

TEST(ZezozorPaintersTest, PicturesLoadTogetherOrNotAtAll) {
  testing::TemporaryDirectory bundle;
  const std::filesystem::path folder = bundle / "assets/treasury_games/zezozor";
  std::filesystem::create_directories(folder);
  // The three later loads use the same root, and the files added between them make the cases.
  platform::AssetBundle::setRootForTesting(bundle.path());

  ZezozorPictures none = platform::runUntilComplete(loadZezozorPictures());
  EXPECT_FALSE(none.spriteSheet);
  EXPECT_FALSE(none.reserve);

  solid(2079, 756, 0, 1, 0)->write_to_png((folder / "zezozor_sprite_sheet.png").string());
  ZezozorPictures half = platform::runUntilComplete(loadZezozorPictures());
  EXPECT_FALSE(half.spriteSheet) << "without the reserve both go";

  // The file now exists but cannot be decoded, which must drop the good sheet too.
  std::ofstream(folder / "zizavori_1_billion_usd.png") << "not a picture";
  EXPECT_FALSE(platform::runUntilComplete(loadZezozorPictures()).spriteSheet);

  // Replaces the broken file. Its size differs from the sheet's, so the size checks also show that
  // the two pictures are not mixed up.
  solid(120, 60, 1, 1, 0)->write_to_png((folder / "zizavori_1_billion_usd.png").string());
  ZezozorPictures both = platform::runUntilComplete(loadZezozorPictures());
  ASSERT_TRUE(both.spriteSheet);
  ASSERT_TRUE(both.reserve);
  EXPECT_EQ(both.spriteSheet->get_width(), 2079);
  EXPECT_EQ(both.reserve->get_height(), 60);
  // The root is static and outlives this test, so it is reset for the tests that follow.
  platform::AssetBundle::setRootForTesting({});
}

}  // namespace
}  // namespace diro::games
