/*
 * Checks the two animations that the host's motion object runs: the breeze, which fades a
 * corrected text in, and the ambient light, which crosses an overlay every ten seconds. Two clocks
 * are involved: f.advance moves the timers that start a correction or the light, and
 * f.frames.advance plays the animation frame by frame. Motion needs GTK's animation setting on and
 * reduceMotion off, so tests that expect movement set up both.
 */
#include <gtest/gtest.h>
#include <gtkmm/settings.h>

#include "../src/wendril_motion.h"
#include "host_fixture.h"

#include <diro/ui/color.h>

namespace diro::correction {
namespace {

using diro::testing::pump;
using diro::testing::pumpUntil;
using diro::testing::typeInto;
using std::chrono::milliseconds;
using testing::HostFixture;

// The test main disables animations for every screen test; motion needs them on.
struct AnimationsOn {
  AnimationsOn() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
  // The setting belongs to the whole process, so it is turned off again for the tests that follow.
  // It goes back to a fixed false, not to a saved value, so two of these must not overlap.
  ~AnimationsOn() { Gtk::Settings::get_default()->property_gtk_enable_animations() = false; }
};

// Types a misspelt word and a space into the first entry and lets the host correct it.
void correctFirst(HostFixture& f) {
  typeInto(f.page.first, "I saw teh ");
  f.advance(milliseconds(16));
  ASSERT_TRUE(pumpUntil([&] { return f.page.one.text() == "I saw the "; }, "the correction"));
}

// Samples four points of the 360 x 720 overlay, near the top, the left edge and the bottom right
// corner, and wants each fully transparent.
bool overlayIsClear(HostFixture& f) {
  Gtk::Widget& overlay = diro::testing::find(f.host, "wendril-milky-silver");
  for (auto [x, y] : {std::pair{2, 2}, std::pair{180, 4}, std::pair{2, 400}, std::pair{357, 700}}) {
    if (ui::alphaOf(diro::testing::drawnPixel(overlay, x, y)) != 0) return false;
  }
  return true;
}

TEST(CorrectionMotion, WithReducedMotionNothingMovesAndCorrectionsAppearAtOnce) {
  HostFixture f(/*reduceMotion=*/true);
  f.show();
  EXPECT_FALSE(f.host.motionAllowed());
  correctFirst(f);
  EXPECT_FALSE(f.page.one.activeTransition().value());
  EXPECT_EQ(f.page.one.reveal(), 1.0);
  EXPECT_FALSE(f.host.motion().breezeRunning());
  // Runs past the ten-second mark at which a light would otherwise start.
  f.advance(milliseconds(10500), milliseconds(500));
  EXPECT_FALSE(f.host.motion().lightRunning());
  EXPECT_TRUE(overlayIsClear(f));
}

class Breeze : public ::testing::Test {
 protected:
  // Brings each test to a breeze that has just begun. The assertions sit here because GoogleTest's
  // fatal ones cannot be used in a constructor; if one fails, the test body is skipped.
  void SetUp() override {
    f.show();
    correctFirst(f);
    ASSERT_TRUE(f.page.one.activeTransition().value());
    ASSERT_TRUE(f.host.motion().breezeRunning());
    ASSERT_TRUE(f.host.motion().hasOldGlyphs());
  }
  // Declared before the host fixture, so that animations are on while the host is built and go off
  // after it is destroyed.
  AnimationsOn animations;
  HostFixture f{/*reduceMotion=*/false};
};

TEST_F(Breeze, TheNewTextFadesInOverThreeHundredTwentyMilliseconds) {
  // 10 frames of 16 ms make 160 ms, half of the 320 ms fade. The wide bounds below keep the check
  // independent of the exact easing.
  for (int frame = 0; frame < 10; ++frame) f.frames.advance(milliseconds(16));
  const double midway = f.page.one.reveal();
  EXPECT_GT(midway, 0.2);
  EXPECT_LT(midway, 0.8);
  // 22 frames in all make 352 ms, which is 32 ms more than the fade needs.
  for (int frame = 0; frame < 12; ++frame) f.frames.advance(milliseconds(16));
  // Taken once the fade is over: while it runs the new text is not yet meant to be read.
  diro::testing::pumpFrame(f.host);
  diro::testing::saveScreenshot(f.window.window(), "correction-breeze");
  EXPECT_FALSE(f.page.one.activeTransition().value());
  EXPECT_EQ(f.page.one.reveal(), 1.0);
  EXPECT_FALSE(f.host.motion().hasOldGlyphs());
}

TEST_F(Breeze, AScrollEndsItWithTheNewTextFullyShown) {
  f.frames.advance(milliseconds(16));
  f.frames.advance(milliseconds(16));
  Glib::RefPtr<Gtk::Adjustment> vertical = f.scroller.get_vadjustment();
  vertical->set_value(vertical->get_value() + 0.05);
  EXPECT_TRUE(f.host.motion().breezeRunning()) << "a twentieth of a pixel is no scroll";
  // The page's 1200-pixel spacer makes it taller than the window, so there is room to scroll. The
  // breeze has to end within this call, as nothing is pumped before the check.
  vertical->set_value(vertical->get_value() + 40);
  EXPECT_FALSE(f.host.motion().breezeRunning());
  EXPECT_FALSE(f.page.one.activeTransition().value());
  EXPECT_EQ(f.page.one.reveal(), 1.0);
  EXPECT_EQ(f.page.one.text(), "I saw the ");
}

TEST_F(Breeze, AFocusChangeEndsIt) {
  f.page.second.requestFocus();
  // Lets the main loop deliver the focus change before the breeze is checked.
  pump();
  EXPECT_FALSE(f.host.motion().breezeRunning());
  EXPECT_FALSE(f.page.one.activeTransition().value());
  EXPECT_EQ(f.page.one.reveal(), 1.0);
}

// A page may drop its controller before its field: the breeze then ends without touching it.
TEST(CorrectionMotion, ABreezeOutlivingItsControllerEndsQuietly) {
  AnimationsOn animations;
  HostFixture f(/*reduceMotion=*/false);
  auto controller = std::make_unique<DiroWendrilEditingController>();
  auto field = std::make_unique<ui::TextField>(*controller, ui::TextFieldOptions{.key = "extra"});
  f.page.pack_start(*field, Gtk::PACK_SHRINK);
  field->show();
  f.show();
  typeInto(*field, "I saw teh ");
  f.advance(milliseconds(16));
  ASSERT_TRUE(pumpUntil([&] { return f.host.motion().breezeRunning(); }, "the breeze"));
  // The field stays in the page and the breeze is still running, but the controller whose reveal
  // it drives is gone.
  controller.reset();
  // A focus change ends a breeze and, in the test above, leaves the controller fully revealed;
  // here that step must cope without a controller. The 30 frames that follow, 480 ms, outlast the
  // fade as well.
  f.page.second.requestFocus();
  pump();
  for (int frame = 0; frame < 30; ++frame) f.frames.advance(milliseconds(16));
  EXPECT_FALSE(f.host.motion().breezeRunning());
  // The test owns this field, so it is taken out of the page before it is destroyed.
  f.page.remove(*field);
}

TEST(CorrectionMotion, TheAmbientLightPassesEveryTenSecondsWhileInTheForeground) {
  AnimationsOn animations;
  HostFixture f(/*reduceMotion=*/false);
  f.show();
  f.advance(milliseconds(9900), milliseconds(300));
  EXPECT_FALSE(f.host.motion().lightRunning());
  // Brings the clock from 9.9 to 10.1 s, across the moment at which the light starts.
  f.advance(milliseconds(200));
  ASSERT_TRUE(f.host.motion().lightRunning());
  for (int frame = 0; frame < 54; ++frame) f.frames.advance(milliseconds(16));  // 0.864 s: mid-run
  diro::testing::pumpFrame(f.host);
  Gtk::Widget& overlay = diro::testing::find(f.host, "wendril-milky-silver");
  EXPECT_GT(ui::alphaOf(diro::testing::drawnPixel(overlay, 180, 2)), 0) << "the top band shines";
  // Together with the 54 frames before, this makes 114 frames or 1.824 s, by which time the light
  // must be over.
  for (int frame = 0; frame < 60; ++frame) f.frames.advance(milliseconds(16));
  EXPECT_FALSE(f.host.motion().lightRunning());
  EXPECT_TRUE(overlayIsClear(f));
  // Turning motion off stops everything and starts no light.
  f.host.setReduceMotion(true);
  f.advance(milliseconds(10500), milliseconds(500));
  EXPECT_FALSE(f.host.motion().lightRunning());
}

TEST(CorrectionMotion, TheAmbientLightDrawsOnlyTheFramesThatShowSomethingNew) {
  AnimationsOn animations;
  HostFixture f(/*reduceMotion=*/false);
  f.show();
  Gtk::Widget& overlay = diro::testing::find(f.host, "wendril-milky-silver");
  int drawn = 0;
  // Connected ahead of the overlay's own drawing, and returning false lets that drawing go on, so
  // counting does not alter the picture.
  sigc::connection counting = overlay.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        ++drawn;
        return false;
      },
      /*after=*/false);
  f.advance(milliseconds(10100), milliseconds(300));
  ASSERT_TRUE(f.host.motion().lightRunning());
  // Forgets the draws made before the light began.
  drawn = 0;
  int frames = 0;
  bool shone = false;
  // The cap of 200 frames, 3.2 s, ends the test should the light never stop.
  while (f.host.motion().lightRunning() && frames < 200) {
    f.frames.advance(milliseconds(16));
    diro::testing::pumpFrame(f.host);
    ++frames;
    // Frame 56 is 896 ms into the run, close to the peak.
    if (frames == 56) shone = ui::alphaOf(diro::testing::drawnPixel(overlay, 180, 2)) > 0;
  }
  counting.disconnect();
  EXPECT_TRUE(shone) << "the light is drawn at its peak";
  EXPECT_GE(frames, 100);
  // About thirty steps of one level up and down, and the glow's passage: far fewer than frames.
  EXPECT_LT(drawn, frames / 2) << drawn << " of " << frames << " frames drawn";
  // The lower bound keeps the test from passing when the light is hardly drawn at all.
  EXPECT_GE(drawn, 10);
  EXPECT_TRUE(overlayIsClear(f)) << "the last frame takes the light away";
}

}  // namespace
}  // namespace diro::correction
