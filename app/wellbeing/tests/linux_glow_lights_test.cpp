/*
 * Runs the indicator lights against an LedTree of plain files instead of the kernel's directory.
 * The cases follow acquire, setColor and release, and compare the brightness files after each
 * stage. Values written by the lights carry no line end while the tree's own do, which is how the
 * checks tell an untouched file from a rewritten one.
 */
#include <diro/wellbeing/glow_lights.h>

#include "led_tree.h"

#include <diro/platform/errors.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <functional>

namespace diro::wellbeing {
namespace {

using testing::LedTree;

using diro::testing::failureOf;

TEST(LinuxGlowLights, ColoursLightTheirLedsAtTheirMaximumAndReleaseRestoresEachOne) {
  LedTree leds;
  // The spaces check that the maximum is trimmed before it is read as a number; green then lights
  // at 40 and not at 255.
  leds.put("green", "max_brightness", "  40\n");
  DiroLinuxGlowLights lights(leds.root());
  ASSERT_EQ(failureOf(lights.acquire()), "");
  EXPECT_EQ(leds.shown(), "0 0 0") << "acquiring darkens all three";
  // The code is a sum of 4 for red, 2 for green and 1 for blue: 6 is red and green, hence "255 40
  // 0". Going from 1 to 2 also shows that the previous colour is put out.
  for (const auto& [code, shown] : std::vector<std::pair<int, std::string>>{
           {1, "0 0 255"}, {2, "0 40 0"}, {6, "255 40 0"}, {7, "255 40 255"}, {4, "255 0 0"}, {0, "0 0 0"}}) {
    ASSERT_EQ(failureOf(lights.setColor(code)), "") << code;
    EXPECT_EQ(leds.shown(), shown) << code;
  }
  EXPECT_EQ(failureOf(lights.setColor(8)), "Invalid colour code: 8");
  EXPECT_EQ(failureOf(lights.setColor(-1)), "Invalid colour code: -1");
  ASSERT_EQ(failureOf(lights.release()), "");
  EXPECT_EQ(leds.shown(), "17 3 0");
  EXPECT_EQ(failureOf(lights.setColor(1)), "Deze does not own the lights.");
  EXPECT_EQ(failureOf(lights.release()), "") << "a second release does nothing";
}

TEST(LinuxGlowLights, AcquireChecksAllThreeBeforeWritingAnything) {
  struct Case {
    const char* what;
    std::function<void(LedTree&)> spoil;
    std::string failure;
  };
  const std::vector<Case> cases{
      {"a trigger owned by the system", [](LedTree& t) { t.put("green", "trigger", "none [heartbeat]\n"); },
       "An indicator is in use by the system."},
      {"no maximum", [](LedTree& t) { t.put("blue", "max_brightness", "0\n"); }, "Indicator is unavailable."},
      {"a maximum that is no number", [](LedTree& t) { t.put("blue", "max_brightness", "12a\n"); },
       "The indicator's maximum brightness is not a number."},
      {"an empty maximum", [](LedTree& t) { t.put("blue", "max_brightness", " \n"); },
       "The indicator's maximum brightness is not a number."},
  };
  for (const Case& c : cases) {
    LedTree leds;
    c.spoil(leds);
    DiroLinuxGlowLights lights(leds.root());
    EXPECT_EQ(failureOf(lights.acquire()), c.failure) << c.what;
    EXPECT_FALSE(lights.owned()) << c.what;
    // The line ends matter: brightness that was darkened and then restored would read "17 3 0", so
    // this text proves that no write took place.
    EXPECT_EQ(leds.shown(), "17\n 3\n 0\n") << c.what << ": nothing written";
  }
  LedTree leds;
  std::filesystem::remove(leds.file("blue", "trigger"));
  DiroLinuxGlowLights lights(leds.root());
  EXPECT_NE(failureOf(lights.acquire()), "") << "a missing file fails";
  EXPECT_EQ(leds.shown(), "17\n 3\n 0\n");
}

TEST(LinuxGlowLights, AFailedFirstWriteRestoresWhatWasSaved) {
  LedTree leds;
  // Blue's brightness reads as empty but cannot be written: a directory in its place.
  DiroLinuxGlowLights lights(leds.root());
  // One full round first shows that these lights can be acquired again after a release.
  ASSERT_EQ(failureOf(lights.acquire()), "");
  ASSERT_EQ(failureOf(lights.release()), "");
  std::filesystem::remove(leds.file("blue", "brightness"));
  std::filesystem::create_directory(leds.file("blue", "brightness"));
  // Differs from the first round's 17, so the last check also proves that the second acquire saved
  // the current value afresh.
  leds.put("red", "brightness", "9");
  EXPECT_NE(failureOf(lights.acquire()), "");
  EXPECT_FALSE(lights.owned());
  EXPECT_EQ(leds.read("red"), "9") << "red got its saved value back after being darkened";
}

}  // namespace
}  // namespace diro::wellbeing
