// The gaze targets' glow: the target looked at for 700 ms lights up over 250 ms (its border
// drawn in the glow's colour), the others stay dark, and it goes dark again when the gaze
// leaves.

#include <diro/devices/pages/diro_eye_glow.h>
#include <diro/platform/timer.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/color.h>
#include <diro/ui/frame_source.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <fstream>

namespace diro::devices {
namespace {

using std::chrono::milliseconds;

TEST(DiroEyeGlowTargetTest, TheTargetLookedAtGlowsAndGoesDarkWhenTheGazeLeaves) {
  testing::TemporaryDirectory home;
  std::ofstream(home.path() / "eye-tracking.json") << R"({"enabled": true})";
  platform::ManualClock clock;
  DiroEyeTrackingController controller(
      DiroEyeTrackingOptions{.preferenceFile = home.path() / "eye-tracking.json", .clock = &clock});
  platform::runUntilComplete(controller.load());
  ui::ManualFrameSource frames;

  testing::TestWindow window(360, 720);
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL, 60);
  column.set_margin_top(60);
  column.set_margin_start(60);
  column.set_margin_end(60);
  auto* top = Gtk::make_managed<DiroEyeGlowTarget>(controller, "psalms", *Gtk::make_managed<Gtk::Label>("Psalms"), &frames);
  auto* bottom = Gtk::make_managed<DiroEyeGlowTarget>(controller, "proverbs", *Gtk::make_managed<Gtk::Label>("Proverbs"), &frames);
  top->set_size_request(-1, 120);
  bottom->set_size_request(-1, 120);
  column.pack_start(*top, Gtk::PACK_SHRINK);
  column.pack_start(*bottom, Gtk::PACK_SHRINK);
  window.show(column);
  testing::pumpFrame(column);

  // The border's middle, on the target's left side, in the window.
  auto borderPixel = [&](DiroEyeGlowTarget& target) {
    int x = 0, y = 0;
    target.translate_coordinates(window.window(), 1, target.get_allocated_height() / 2, x, y);
    return testing::drawnPixel(window.window(), x, y);
  };
  const ui::Argb dark = borderPixel(*top);

  controller.updateTargets({{"psalms", {0, 0, 1, 0.5}}, {"proverbs", {0, 0.5, 1, 1}}});
  for (int at = 0; at <= 700; at += 100) {
    controller.ingest({.point = {0.5, 0.2}, .confidence = 0.95, .capturedAt = clock.now()});
    if (at < 700) clock.advance(milliseconds(100));
  }
  EXPECT_TRUE(top->lit());
  EXPECT_FALSE(bottom->lit());
  for (int i = 0; i < 20; ++i) frames.advance(std::chrono::milliseconds(16));
  EXPECT_DOUBLE_EQ(top->glow(), 1.0);
  EXPECT_EQ(borderPixel(*top), 0xFFFFD36Au);
  EXPECT_EQ(borderPixel(*bottom), dark);
  testing::saveScreenshot(window.window(), "eye-glow-360x720");

  // Looking elsewhere for 500 ms ends it.
  clock.advance(milliseconds(500));
  controller.expire();
  EXPECT_FALSE(top->lit());
  for (int i = 0; i < 20; ++i) frames.advance(std::chrono::milliseconds(16));
  EXPECT_DOUBLE_EQ(top->glow(), 0.0);
  EXPECT_EQ(borderPixel(*top), dark);
}

}  // namespace
}  // namespace diro::devices
