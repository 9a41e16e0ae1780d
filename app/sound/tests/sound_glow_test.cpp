// The sound glow: its arithmetic, its preferences file, and the meter and controller on a
// monitor input that the test feeds.
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/sound/ostrel_sound_adapter.h>
#include <diro/sound/sound_glow_controller.h>
#include <diro/sound/sound_glow.h>
#include <diro/sound/sound_glow_preferences.h>
#include <diro/testing/screen.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include "sound_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace diro::sound {
namespace {

using platform::runUntilComplete;
using testing::failureOf;

// A block of 400 samples of a square wave of `amplitude` (of full scale).
std::string squareBlock(double amplitude, std::size_t bytes = DiroSoundGlowMeter::kBlockBytes) {
  // The sample count follows from the bytes, two to each: 800 bytes give 400 samples. Even samples
  // are positive and odd ones negative, so the strength stays the same throughout the block.
  std::string block;
  for (std::size_t i = 0; i < bytes / 2; ++i) {
    const auto sample = static_cast<std::int16_t>(std::lround((i % 2 ? -1 : 1) * amplitude * 32767.0));
    // The unsigned form makes the split into bytes plain, low byte first. At full scale 32767
    // becomes FF 7F and -32767 becomes 01 80.
    const auto value = static_cast<std::uint16_t>(sample);
    block.push_back(static_cast<char>(value & 0xFF));
    block.push_back(static_cast<char>(value >> 8));
  }
  return block;
}

TEST(SoundGlowModel, MagnitudeSmoothingAndPalette) {
  // The expected values fit (amplitude - 0.012) / 0.25, held between 0 and 1: 0.112 gives 0.1 /
  // 0.25 = 0.4, and 0.262 already reaches 1. An empty block and one with an odd number of bytes
  // count as silence. The tolerance covers the rounding to 16-bit samples.
  const struct {
    std::string block;
    double magnitude;
  } blocks[] = {{squareBlock(0), 0},           {squareBlock(1), 1},         {squareBlock(0.262), 1},
                {squareBlock(0.012), 0},       {squareBlock(0.112), 0.4},   {"", 0},
                {squareBlock(1).substr(1), 0}};
  for (const auto& c : blocks) {
    EXPECT_NEAR(diroSoundGlowMagnitude(c.block), c.magnitude, 1e-3) << c.block.size() << " " << c.magnitude;
  }

  // A rise covers 65% of the remaining distance each step: 0.65, then 0.65 + 0.35 * 0.65 = 0.8775,
  // then 0.8775 + 0.1225 * 0.65 = 0.957125.
  const double rising[] = {0.65, 0.8775, 0.957125};
  double level = 0;
  for (double expected : rising) EXPECT_NEAR(level = diroSoundGlowSmooth(level, 1), expected, 1e-9);
  // A fall is slower and covers 22%, so the level is multiplied by 0.78 each step: 1, 0.78,
  // 0.6084.
  const double falling[] = {0.78, 0.6084};
  level = 1;
  for (double expected : falling) EXPECT_NEAR(level = diroSoundGlowSmooth(level, 0), expected, 1e-9);
  // The level goes on from 0.6084. The first power of 0.78 below 0.02 is the 16th, about 0.0188,
  // which is some 14 steps further. The cap of 100 ends the loop even if the level never became
  // exactly 0.
  int steps = 0;
  while (level > 0 && steps < 100) level = diroSoundGlowSmooth(level, 0), ++steps;
  EXPECT_EQ(level, 0) << "snaps to 0 below 0.02";
  EXPECT_LT(steps, 20);
  // Starts below the snapping limit but moves upwards, so the ordinary rise applies and gives
  // about 0.332 instead of 0.
  EXPECT_NEAR(diroSoundGlowSmooth(0.0199, 0.5), 0.0199 + (0.5 - 0.0199) * 0.65, 1e-9) << "only a fall to 0 snaps";

  // The color stops are unevenly spaced, at 0, 0.25, 0.5 and 1, so blue to violet takes twice the
  // range of the other steps. A level above 1, such as 7, stays at the last color.
  EXPECT_EQ(DiroSoundGlowPalette::at(0), DiroSoundGlowPalette::kRed);
  EXPECT_EQ(DiroSoundGlowPalette::at(0.25), DiroSoundGlowPalette::kAmber);
  EXPECT_EQ(DiroSoundGlowPalette::at(0.5), DiroSoundGlowPalette::kBlue);
  EXPECT_EQ(DiroSoundGlowPalette::at(1), DiroSoundGlowPalette::kViolet);
  EXPECT_EQ(DiroSoundGlowPalette::at(7), DiroSoundGlowPalette::kViolet);
  EXPECT_EQ(DiroSoundGlowPalette::at(0.125), 0xFFE97218u) << "half way from red to amber";
}

TEST(SoundGlowPreferences, OnlyVersionOneWithABooleanLoads) {
  diro::testing::TemporaryDirectory home{"diro-glow"};
  const auto file = home.path() / ".local/share/diro/sound-glow.json";
  DiroSoundGlowPreferences preferences(file);
  // Saving is locked until a load has succeeded, so settings that were never read cannot be
  // overwritten.
  EXPECT_EQ(failureOf(preferences.save(true)), "Preferences must be successfully loaded first");
  // A missing file counts as a successful load, which is what lets the save on the next line
  // through. That save also has to create the folders, as the temporary home starts empty.
  EXPECT_FALSE(runUntilComplete(preferences.load())) << "no file: off";
  runUntilComplete(preferences.save(true));
  std::ostringstream written;
  written << std::ifstream(file).rdbuf();
  EXPECT_EQ(written.str(), "{\"version\":1,\"enabled\":true}");
  EXPECT_TRUE(runUntilComplete(preferences.load()));
  // These are, in turn, another version, a value that is not a boolean, a missing value, and JSON
  // that is not an object.
  for (const char* damaged : {"{\"version\":2,\"enabled\":true}", "{\"version\":1,\"enabled\":\"yes\"}",
                              "{\"version\":1}", "[true]"}) {
    std::ofstream(file) << damaged;
    EXPECT_EQ(failureOf(preferences.load()), "Invalid Sound Deze preferences") << damaged;
    // A failed load locks saving again even though an earlier load had succeeded, so the damaged
    // file is not replaced.
    EXPECT_EQ(failureOf(preferences.save(false)), "Preferences must be successfully loaded first");
  }
}

// A monitor input the test feeds and watches.
class FedInput : public DiroSoundGlowInput {
 public:
  explicit FedInput(std::string sink) : sink(std::move(sink)) {}
  void listen(Listener given) override { listener = std::move(given); }
  // Leaves an empty listener behind, so feed() does nothing afterwards. Tests also read an empty
  // listener.bytes as a sign that nobody is listening.
  void unlisten() override { listener = {}; }
  // Only counts. It keeps the listener, so a test can tell a stop from an unlisten.
  platform::Task<void> stop() override {
    ++stops;
    co_return;
  }
  void feed(const std::string& bytes) {
    if (listener.bytes) listener.bytes(bytes);
  }
  std::string sink;
  Listener listener;
  int stops = 0;
};

class SoundGlowControllerTest : public ::testing::Test {
 protected:
  // The meter and the controller both ask busy_ through their callbacks, so a change of it alone
  // tells neither; a test has to call refreshEligibility() or feed a block.
  SoundGlowControllerTest() {
    meter_ = DiroSoundGlowMeter::create({.isGlowAllowed = [this] { return !busy_; },
                                         .currentSink = [this] { return sink_; },
                                         .start = [this](std::string sink) -> platform::Task<std::shared_ptr<DiroSoundGlowInput>> {
                                           auto input = std::make_shared<FedInput>(sink);
                                           // Recorded before the possible wait, so a test can see
                                           // that a start is under way while it is still held
                                           // back.
                                           inputs_.push_back(input);
                                           if (holdStart_) {
                                             // Waits on a copy that shares its outcome with
                                             // holdStart_, so the wait does not depend on the
                                             // optional member itself.
                                             platform::Completer<void> held = *holdStart_;
                                             co_await held;
                                           }
                                           co_return input;
                                         }});
    controller_ = std::make_shared<DiroSoundGlowController>(DiroSoundGlowControllerSetup{
        .isGlowAllowed = [this] { return !busy_; },
        .load = [this]() -> platform::Task<bool> { co_return enabled_; },
        .save = [](bool) -> platform::Task<void> { co_return; },
        .meter = meter_});
    subscription_ = controller_->listen([this] { ++told_; });
  }
  ~SoundGlowControllerTest() override {
    // The controller goes first because it uses the meter. Both are ended while the members that
    // their callbacks read still exist.
    controller_->dispose();
    runUntilComplete(meter_->dispose());
  }
  // Four loud blocks: one published level of 1.
  void feedLoud() { inputs_.back()->feed(squareBlock(1) + squareBlock(1) + squareBlock(0) + squareBlock(0)); }

  bool busy_ = false;
  bool enabled_ = true;
  std::optional<platform::Completer<void>> holdStart_;
  std::optional<std::string> sink_ = std::string("diro_sound_4711_1");
  std::vector<std::shared_ptr<FedInput>> inputs_;
  std::shared_ptr<DiroSoundGlowMeter> meter_;
  std::shared_ptr<DiroSoundGlowController> controller_;
  platform::Subscription subscription_;
  int told_ = 0;
};

TEST_F(SoundGlowControllerTest, FollowsTheFilterSinksLevelAndStopsForACall) {
  runUntilComplete(controller_->initialize());
  ASSERT_EQ(inputs_.size(), 1u);
  EXPECT_EQ(inputs_[0]->sink, "diro_sound_4711_1");
  EXPECT_TRUE(controller_->snapshot().enabled);
  EXPECT_FALSE(controller_->snapshot().visible);
  feedLoud();
  // Two full-scale blocks and two silent ones were fed, and the result is one step from 0 towards
  // 1, which is 0.65. Their average of 0.5 would have given 0.325, and four separate steps another
  // value again.
  EXPECT_NEAR(controller_->snapshot().level, 0.65, 1e-9);
  EXPECT_TRUE(controller_->snapshot().visible);
  EXPECT_EQ(controller_->snapshot().color, DiroSoundGlowPalette::at(0.65));
  // 500 bytes are less than the 800 of one block, so there is no new level to smooth and the old
  // one stands.
  inputs_[0]->feed(squareBlock(1).substr(0, 500));
  EXPECT_NEAR(controller_->snapshot().level, 0.65, 1e-9) << "a part of a block publishes nothing";

  // Nobody is told of the call yet. The level fed next must stay hidden even before
  // refreshEligibility() stops the monitor.
  busy_ = true;
  feedLoud();
  EXPECT_FALSE(controller_->snapshot().visible) << "levels during a call show nothing";
  runUntilComplete(controller_->refreshEligibility());
  EXPECT_EQ(inputs_[0]->stops, 1);
  EXPECT_FALSE(controller_->snapshot().visible);
  EXPECT_EQ(controller_->snapshot().level, 0);

  busy_ = false;
  runUntilComplete(controller_->refreshEligibility());
  // Stopping gives the input up for good: the restart asks for a new one instead of listening to
  // the first again.
  ASSERT_EQ(inputs_.size(), 2u) << "the monitor starts again after the call";
  feedLoud();
  EXPECT_TRUE(controller_->snapshot().visible);

  // Suppression stops and restarts the monitor by itself, with no call to refreshEligibility().
  runUntilComplete(controller_->setSuppressed(true));
  EXPECT_FALSE(controller_->snapshot().visible);
  EXPECT_EQ(inputs_[1]->stops, 1);
  runUntilComplete(controller_->setSuppressed(false));
  EXPECT_EQ(inputs_.size(), 3u);
}

TEST_F(SoundGlowControllerTest, TheGlowOverThePageTakesNoClick) {
  runUntilComplete(controller_->initialize());
  feedLoud();
  ASSERT_TRUE(controller_->snapshot().visible);
  DiroSoundGlowValue slot(controller_);
  DiroSoundGlowRoot root(slot);
  Gtk::Button beneath("Beneath");
  int clicks = 0;
  beneath.signal_clicked().connect([&clicks] { ++clicks; });
  root.add(beneath);
  diro::testing::TestWindow window;
  window.show(root);
  // Without this check the click below would prove nothing, since a glow that is not there cannot
  // block it.
  ASSERT_NE(diro::testing::maybeFind(window, "diro-sound-glow"), nullptr) << "the glow is painted over the page";
  diro::testing::press(beneath);
  EXPECT_EQ(clicks, 1);
  // Takes the controller out of the slot while the root and the window still stand, before the
  // locals are destroyed in reverse order.
  slot.setValue(nullptr);
}

TEST_F(SoundGlowControllerTest, WithoutAFilterSinkOrWhenOffNothingShows) {
  sink_.reset();
  runUntilComplete(controller_->initialize());
  EXPECT_TRUE(inputs_.empty());
  EXPECT_FALSE(controller_->snapshot().visible);

  enabled_ = false;
  // The sink is back, so the absence of a monitor from here on can only come from the setting
  // being off.
  sink_ = "diro_sound_4711_1";
  // The fixture's controller has already loaded the setting as on, so a second one is needed to
  // load it as off. It shares the meter, and its isGlowAllowed always agrees, which rules out a
  // call as the cause.
  auto off = std::make_shared<DiroSoundGlowController>(DiroSoundGlowControllerSetup{
      .isGlowAllowed = [] { return true; },
      .load = [this]() -> platform::Task<bool> { co_return enabled_; },
      .save = [](bool) -> platform::Task<void> { co_return; },
      .meter = meter_});
  runUntilComplete(off->initialize());
  EXPECT_TRUE(inputs_.empty()) << "a glow that is off starts no monitor";
  runUntilComplete(off->refreshEligibility());
  EXPECT_TRUE(inputs_.empty());
  off->dispose();
}

TEST_F(SoundGlowControllerTest, AMonitorStartedForAnOvertakenRefreshIsStoppedAtOnce) {
  runUntilComplete(controller_->initialize());
  sink_ = "diro_sound_4711_2";
  // Set after initialize(), so the first monitor started freely and only the one for the new sink
  // is held.
  holdStart_.emplace();
  // Kept unfinished on purpose: waiting for it here would never end while the start is held.
  // Draining the main loop takes it as far as that start.
  platform::Task<void> refresh = meter_->refreshSink();
  platform::drainMainLoop();
  ASSERT_EQ(inputs_.size(), 2u) << "the new monitor is starting";
  // Asked for while the start is still held, so the refresh is already out of date when its input
  // arrives.
  platform::Task<void> stopped = meter_->stop();
  holdStart_->complete();
  runUntilComplete(std::move(refresh));
  runUntilComplete(std::move(stopped));
  EXPECT_EQ(meter_->listeningTo(), std::nullopt);
  // The late input must still be stopped although it was never used; otherwise its monitor would
  // go on with nobody to end it.
  EXPECT_EQ(inputs_[1]->stops, 1) << "stopped at once, never listened to";
  EXPECT_FALSE(inputs_[1]->listener.bytes);
}

// The controller goes (its home closed) while the meter, which others hold too, starts again
// for an ended suppression: the start ends and the change touches nothing of the controller.
TEST_F(SoundGlowControllerTest, ASuppressionThatEndsAfterTheControllerWentTouchesNothing) {
  auto going = std::make_shared<DiroSoundGlowController>(DiroSoundGlowControllerSetup{
      .isGlowAllowed = [] { return true; },
      .load = [this]() -> platform::Task<bool> { co_return enabled_; },
      .save = [](bool) -> platform::Task<void> { co_return; },
      .meter = meter_});
  runUntilComplete(going->initialize());
  // Stops the first monitor, so that ending the suppression has to start another, which is the
  // wait this test needs.
  runUntilComplete(going->setSuppressed(true));
  ASSERT_EQ(inputs_.size(), 1u);
  holdStart_.emplace();
  // The task runs on without being waited for, which lets the test drop the controller in the
  // middle of it.
  diro::testing::StartedTask<void> resuming = diro::testing::startTask(going->setSuppressed(false));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return inputs_.size() == 2; }, std::chrono::seconds(5)))
      << "the monitor is starting again";
  // Gives up the test's own hold on the controller while setSuppressed(false) is waiting inside
  // the meter's start. The meter lives on in the fixture, so the start can still finish.
  going.reset();
  holdStart_->complete();
  ASSERT_TRUE(resuming.finish());
  EXPECT_EQ(resuming.failure(), "");
}

TEST(OstrelSoundGlowAdapter, KeepsTheIdentityAndRefusesNone) {
  EXPECT_EQ(OstrelSoundGlowAdapter([] { return std::string("user-3"); }).identity(), "user-3");
  try {
    // The empty identity is refused while the adapter is being built, so reaching the next line is
    // the failure.
    OstrelSoundGlowAdapter adapter([] { return std::string(); });
    ADD_FAILURE();
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Sound Deze requires an identity");
  }
}

}  // namespace
}  // namespace diro::sound
