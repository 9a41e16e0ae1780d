// The flashlight page as a user meets it, over the real driver writing a brightness file in a
// temporary LED directory, its pulses timed on a manual clock.

#include <diro/devices/pages/diro_flashlight_page.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/color.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/scale.h>

#include <fstream>
#include <sstream>

namespace diro::devices {
namespace {

using std::chrono::milliseconds;

// Sets the page and the real driver over a brightness file in a temporary directory, and makes
// time pass only through run(). A test opens the page, presses or slides, runs some milliseconds
// and then reads the file with led() and the texts with label().
class FlashlightPageHarness {
 public:
  // With withLed false the LED's directory is still made but holds no brightness file, and that is
  // the device without a flashlight.
  explicit FlashlightPageHarness(bool withLed = true,
                                 const testing::PresentationCase& look = testing::allPresentations().front(),
                                 int width = 360, int height = 720)
      : led_(sysfs_.path() / "class/leds/white:flash"), window_(width, height), presented_(root_, look) {
    std::filesystem::create_directories(led_);
    // The starting text ends in a newline, while the tests expect a bare "0" or "1" afterwards. As
    // led() returns the file unchanged, a check for "0" can't be met by this first content.
    if (withLed) std::ofstream(led_ / "brightness") << "0\n";
    scopes_.push_back(sound::DiroOsSoundScope::attach(root_, *sounds_.engine));
    window_.show(root_);
  }
  ~FlashlightPageHarness() { close(); }

  DiroFlashlightPage& open() {
    // The driver's waits go through the manual clock, so a pulse moves on only when run() advances
    // it. The callback uses the harness's clock_, so the driver's loop must have ended before the
    // harness goes.
    auto driver = DiroLinuxFlashlightDriver::create(DiroLinuxFlashlightOptions{
        .ledDirectory = led_, .delay = [this](milliseconds d) { return platform::delay(clock_, d); }});
    page_ = std::make_unique<DiroFlashlightPage>("Flashlight", driver);
    root_.pack_start(*page_);
    page_->show();
    testing::pumpFrame(root_);
    testing::pump();
    return *page_;
  }
  // Destroying the page doesn't end a wait that is already under way, so 20 ms are run afterwards
  // to let the pulse loop come to its end. The destructor calls this again after a test has done
  // so, which is harmless: resetting an empty pointer does nothing.
  void close() {
    page_.reset();
    run(20);
  }
  // Moves the clock a millisecond at a time, as the pulse loop's delays fall due.
  void run(int ms) {
    // Each wait is set up only when the one before it has ended, counted from the clock's time at
    // that moment. One jump of 10 ms would end a 5 ms wait late and start the next from the wrong
    // time, so the main loop is drained after each millisecond.
    for (int i = 0; i < ms; ++i) {
      clock_.advance(milliseconds(1));
      platform::drainMainLoop();
    }
  }
  std::string led() {
    std::ifstream file(led_ / "brightness");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Reaches hidden labels too, so a text can be read whether or not its label is on show; a test
  // that cares about that checks get_visible() itself.
  std::string label(const char* key) { return testing::find<Gtk::Label>(window_, key, ui::Reach::all).get_text(); }
  Gtk::Button& power() { return testing::find<Gtk::Button>(window_, "flashlight-power"); }
  Gtk::Scale& slider() { return testing::find<Gtk::Scale>(window_, "flashlight-brightness"); }
  // Moves the slider with the keyboard: Tab onto it, then `key` (Home, End, Left, Right).
  void slide(guint key) {
    // Tab is pressed at most 12 times, so a slider that can't take the focus ends in a failure and
    // not in an endless loop. The ASSERT leaves only this method; the calling test goes on.
    for (int i = 0; i < 12 && !slider().has_focus(); ++i) testing::pressKey(window_, GDK_KEY_Tab);
    ASSERT_TRUE(slider().has_focus());
    testing::pressKey(window_, key);
  }

  testing::TestWindow& window() { return window_; }

 private:
  // The order of the members matters: led_ is a path inside sysfs_, window_ and presented_ are
  // built from what stands above them, and page_ comes last so that it is destroyed before
  // everything it uses.
  testing::TemporaryDirectory sysfs_;
  std::filesystem::path led_;
  platform::ManualClock clock_;
  testing::TestWindow window_;
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  testing::Presented presented_;
  testing::OsSoundEngineHarness sounds_;
  std::vector<ui::ScopeAttachment> scopes_;
  std::unique_ptr<DiroFlashlightPage> page_;
};

TEST(DiroFlashlightPageTest, ThePowerButtonPulsesAtHalfAndTheSliderSetsTheLevel) {
  FlashlightPageHarness harness;
  DiroFlashlightPage& page = harness.open();
  EXPECT_EQ(harness.label("flashlight-state"), "OFF");
  EXPECT_EQ(harness.label("flashlight-level"), "Brightness 50%");
  EXPECT_EQ(harness.power().get_tooltip_text(), "Turn flashlight on");
  ASSERT_TRUE(harness.power().get_sensitive());

  // A point of the circle around the button, between its edge and the button.
  auto circlePixel = [&] {
    // Paints first, so that the pixel shows the current state and not the one before the press.
    // The point lies 10 pixels to the left of the button, at half its height.
    testing::pumpFrame(harness.window().window());
    Gtk::Widget& power = harness.power();
    int x = 0, y = 0;
    power.translate_coordinates(harness.window().window(), -10, power.get_allocated_height() / 2, x, y);
    return testing::drawnPixel(harness.window().window(), x, y);
  };
  const ui::Argb unlit = circlePixel();
  testing::press(harness.window(), "flashlight-power");
  harness.run(1);
  EXPECT_EQ(harness.label("flashlight-state"), "ON");
  EXPECT_NE(circlePixel(), unlit) << "the circle glows";
  EXPECT_EQ(harness.power().get_tooltip_text(), "Turn flashlight off");
  EXPECT_EQ(harness.led(), "1");
  // Half brightness is 5 ms on and 5 ms off. With the 1 ms already run, this reads the file 6 ms
  // after the press, in the dark half, and the next run reads it at 11 ms, when the following
  // pulse has begun.
  harness.run(5);
  EXPECT_EQ(harness.led(), "0") << "5 ms on";
  harness.run(5);
  EXPECT_EQ(harness.led(), "1") << "5 ms off";

  // Full brightness at the slider's end: one steady "1".
  harness.slide(GDK_KEY_End);
  // Twenty milliseconds cover two full periods of the old pulse, so the loop has surely taken up
  // the new level by the time the file is read.
  harness.run(20);
  EXPECT_EQ(page.controller().level(), 1.0);
  EXPECT_EQ(harness.label("flashlight-level"), "Brightness 100%");
  EXPECT_EQ(harness.led(), "1");

  testing::press(harness.window(), "flashlight-power");
  harness.run(2);
  EXPECT_EQ(harness.label("flashlight-state"), "OFF");
  EXPECT_EQ(harness.led(), "0");
  EXPECT_EQ(harness.label("flashlight-level"), "Brightness 100%") << "the level is kept";

  // Moving the slider while off lights the LED at the new level.
  harness.slide(GDK_KEY_Home);
  // Home goes to the slider's lowest value, which is 10% and not 0: the slider can dim the light
  // but not put it out.
  harness.run(2);
  EXPECT_EQ(harness.label("flashlight-state"), "ON");
  EXPECT_EQ(harness.label("flashlight-level"), "Brightness 10%");
  testing::pumpFrame(harness.window().window());
  testing::saveScreenshot(harness.window().window(), "flashlight-360x720");

  // Closing the page while it pulses leaves the LED off.
  harness.close();
  // The pulse may have been in its lit half when the page closed, so this shows that closing
  // writes a last "0" and doesn't just stop the loop.
  EXPECT_EQ(harness.led(), "0");
}

TEST(DiroFlashlightPageTest, WithoutTheLedBothControlsAreDisabledWithOneSentence) {
  FlashlightPageHarness harness(false);
  harness.open();
  EXPECT_FALSE(harness.power().get_sensitive());
  EXPECT_FALSE(harness.slider().get_sensitive());
  EXPECT_EQ(harness.label("flashlight-message"), "Flashlight is unavailable on this device.");
  EXPECT_TRUE(testing::find(harness.window(), "flashlight-message").get_visible());
}

TEST(DiroFlashlightPageTest, TheTabletFormIsACardOnTheBackdropInEveryPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    FlashlightPageHarness harness(true, look, 1440, 900);
    DiroFlashlightPage& page = harness.open();
    // The form follows from the size the page is given, so the main loop may have to run before
    // the page changes to it; the card is looked for only after that.
    ASSERT_TRUE(testing::pumpUntil([&] { return page.tabletForm(); }, "the tablet form"));
    testing::find(harness.window(), "flashlight-card");
    testing::press(harness.window(), "flashlight-power");
    harness.run(2);
    EXPECT_TRUE(page.haloLit());
    EXPECT_EQ(harness.label("flashlight-state"), "ON");
    testing::pumpFrame(harness.window().window());
    testing::saveScreenshot(harness.window().window(), look.screenshotName("flashlight-1440x900"));
  }
}

TEST(DiroFlashlightPageTest, ThePageIsReadableInEveryPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // Without the LED the page shows its message and its disabled controls, which the pictures of
    // the working page don't contain.
    FlashlightPageHarness harness(false, look);
    harness.open();
    testing::pumpFrame(harness.window().window());
    testing::saveScreenshot(harness.window().window(), look.screenshotName("flashlight-unavailable-360x720"));
  }
}

}  // namespace
}  // namespace diro::devices
