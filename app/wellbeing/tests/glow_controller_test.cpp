/*
 * Runs the glow controller against LED files, a hand-moved clock and captures that the tests feed
 * themselves. The fixture joins them: run() advances the clock and drains the main loop, settle()
 * pumps until a request completes, and results are read from the LED files, the noted writes and
 * the controller's own state. The cases cover the timed table, the smoothing and write limit of
 * sound levels, failures, overlapping requests, refused settings and closing. The LED files start
 * at 17, 3 and 0 for red, green and blue, so "17 3 0" in a check means they were restored.
 */
#include <diro/wellbeing/glow_controller.h>

#include "led_tree.h"

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace diro::wellbeing {
namespace {

using namespace std::chrono_literals;
using testing::LedTree;

constexpr const char* kStartFailed = "Deze could not start. Check light access and audio availability.";

// A capture whose levels the test sends.
class FakeAudio final : public DiroGlowAudio {
 public:
  platform::Task<std::shared_ptr<DiroGlowLevels>> start(bool voice) override {
    voices.push_back(voice);
    // Replaced at each start, so a test must take levels after the start has settled.
    levels = std::make_shared<DiroGlowLevels>();
    co_return levels;
  }
  platform::Task<void> stop() override {
    ++stops;
    co_return;
  }
  std::shared_ptr<DiroGlowLevels> levels;
  std::vector<bool> voices;
  int stops = 0;
};

// A capture whose stop waits for the test and then notes that it ended.
class GatedAudio final : public DiroGlowAudio {
 public:
  platform::Task<std::shared_ptr<DiroGlowLevels>> start(bool) override { co_return std::make_shared<DiroGlowLevels>(); }
  platform::Task<void> stop() override {
    // The copy shares state with gate, so the test can complete its own copy and still resume this
    // wait.
    platform::Completer<void> waiting = gate;
    co_await waiting;
    // Touches the object after the wait, so the controller must keep this capture alive until the
    // stop resumes.
    ++stopsEnded;
  }
  platform::Completer<void> gate;
  int stopsEnded = 0;
};

// The real LEDs, with every colour write noted at its clock time and an acquire that can be held.
class NotedLights final : public DiroGlowLights {
 public:
  NotedLights(const LedTree& leds, platform::ManualClock& clock) : real_(leds.root()), clock_(clock) {}
  platform::Task<void> acquire() override {
    if (gate) co_await *gate;
    co_await real_.acquire();
  }
  platform::Task<void> setColor(int code) override {
    // Noted before the write, so a write that fails is listed too.
    writes.push_back({clock_.steadyNow(), code});
    co_await real_.setColor(code);
  }
  platform::Task<void> release() override { co_await real_.release(); }

  std::optional<platform::Completer<void>> gate;
  std::vector<std::pair<std::chrono::steady_clock::time_point, int>> writes;

 private:
  DiroLinuxGlowLights real_;
  platform::ManualClock& clock_;
};

// Members are public because the fault callbacks of one test reach them through a
// GlowControllerTest reference, and that test also calls SetUp and TearDown itself.
class GlowControllerTest : public ::testing::Test {
 public:
  void SetUp() override {
    audio = std::make_shared<FakeAudio>();
    lights = std::make_shared<NotedLights>(leds, clock);
    glow.emplace(audio, lights, clock);
    subscription = glow->listen([this] { ++notes; });
  }
  void TearDown() override {
    subscription = {};
    // Lets a held acquire go on before close(), which then has no blocked start to wait for.
    // tryComplete accepts a gate that a test has already completed.
    if (lights->gate) lights->gate->tryComplete();
    platform::runUntilComplete(glow->close());
    glow.reset();
  }
  bool settle(platform::Completer<void> done) {
    return platform::pumpMainLoopUntil([&] { return done.isCompleted(); }, 5s);
  }
  // Moves the clock in render periods, letting each step finish.
  void run(std::chrono::milliseconds span) {
    // Steps of at most 250 ms, so that what one step sets off is done before the next: 41200 ms
    // makes 164 full steps and one of 200 ms.
    for (auto left = span; left > 0ms; left -= 250ms) {
      clock.advance(std::min<std::chrono::milliseconds>(250ms, left));
      platform::drainMainLoop();
    }
  }

  LedTree leds;
  platform::ManualClock clock;
  std::shared_ptr<FakeAudio> audio;
  std::shared_ptr<NotedLights> lights;
  std::optional<DiroGlowController> glow;
  platform::Subscription subscription;
  int notes = 0;
};

// The home closes the show and lets go of the controller, the capture's only holder, while the
// capture still stops: the capture lives until its stops have ended, then goes.
TEST_F(GlowControllerTest, ACaptureOnlyTheControllerHoldsLivesUntilItsStopsEnd) {
  auto gated = std::make_shared<GatedAudio>();
  const std::weak_ptr<GatedAudio> watch = gated;
  // Taken before the move, after which the test holds only a weak pointer to the capture.
  platform::Completer<void> gate = gated->gate;
  auto alone = std::make_unique<DiroGlowController>(std::move(gated), lights, clock);
  platform::spawn(alone->close());
  alone.reset();
  EXPECT_FALSE(watch.expired()) << "the stops under way keep their capture";
  gate.complete();
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return watch.expired(); }, 5s)) << "and let it go once they end";
}

TEST_F(GlowControllerTest, TheNightShowPlaysItsTableOnTheLedsAndStopRestoresThem) {
  ASSERT_TRUE(settle(glow->setEnabled(true)));
  EXPECT_TRUE(glow->running());
  EXPECT_FALSE(glow->busy());
  // Code bits are red 4, green 2 and blue 1, so 1 lights only blue and, at 42.5 s, 2 lights only
  // green.
  EXPECT_EQ(glow->colorCode(), 1);
  EXPECT_EQ(leds.shown(), "0 0 255") << "the first step writes at once";
  run(41200ms);
  EXPECT_EQ(glow->colorCode(), 0);
  EXPECT_EQ(leds.shown(), "0 0 0");
  run(1300ms);  // 42.5 s
  EXPECT_EQ(glow->colorCode(), 2);
  EXPECT_EQ(leds.shown(), "0 255 0");
  EXPECT_TRUE(audio->voices.empty()) << "the night show does not listen";

  const platform::Completer<void> stopped = glow->setEnabled(false);
  EXPECT_FALSE(glow->running()) << "off at once";
  ASSERT_TRUE(settle(stopped));
  EXPECT_FALSE(glow->busy());
  EXPECT_EQ(glow->colorCode(), 0);
  EXPECT_EQ(leds.shown(), "17 3 0") << "each LED has its own brightness back";
  const std::size_t writes = lights->writes.size();
  run(5000ms);
  EXPECT_EQ(lights->writes.size(), writes) << "no render step after the stop";
}

TEST_F(GlowControllerTest, TheSoundShowSmoothsItsLevelsAndWritesAtMostOncePerSecond) {
  ASSERT_TRUE(settle(glow->setEnabled(true, DiroGlowMode::sound)));
  ASSERT_TRUE(glow->running());
  EXPECT_EQ(audio->voices, std::vector<bool>{false});
  EXPECT_EQ(glow->mode(), DiroGlowMode::sound);
  audio->levels->add(0.0);
  EXPECT_EQ(glow->level(), 0.0);
  audio->levels->add(1.0);
  // The rise takes 0.4 of the distance, 0 to 1 giving 0.4; the fall keeps 0.82, so 0.4 drops to
  // 0.328.
  EXPECT_DOUBLE_EQ(glow->level(), 0.4);
  audio->levels->add(0.0);
  EXPECT_DOUBLE_EQ(glow->level(), 0.328);
  audio->levels->add(std::numeric_limits<double>::quiet_NaN());
  EXPECT_NEAR(glow->level(), 0.328 * 0.82, 1e-12) << "a level that is no number counts as silence";

  // Levels that swing every render period would change the colour four times a second.
  const int before = notes;
  for (int step = 0; step < 40; ++step) {
    // Six samples at 1.0 lift the level to about 0.97 and six at 0.0 bring it down to about 0.29,
    // a wide swing from one 250 ms step to the next.
    for (int sample = 0; sample < 6; ++sample) audio->levels->add(step % 2 == 0 ? 1.0 : 0.0);
    run(250ms);
  }
  ASSERT_GE(lights->writes.size(), 4u);
  for (std::size_t i = 1; i < lights->writes.size(); ++i) {
    EXPECT_GE(lights->writes[i].first - lights->writes[i - 1].first, 1000ms) << "write " << i;
  }
  EXPECT_GE(notes - before, 40) << "with the ultra output the circle hears every step";

  // A silent source fades out once no level has come for more than a second.
  const double level = glow->level();
  // The last level is already 250 ms old, so this run ends 1500 ms after it and leaves room for at
  // least one fade by 0.65.
  run(1250ms);
  EXPECT_LT(glow->level(), level * 0.65 + 1e-12);
}

TEST_F(GlowControllerTest, ALedOwnedByTheSystemStopsTheStartWithoutWritingAnything) {
  leds.put("green", "trigger", "none [heartbeat]\n");
  ASSERT_TRUE(settle(glow->setEnabled(true)));
  EXPECT_FALSE(glow->running());
  EXPECT_FALSE(glow->busy());
  EXPECT_EQ(glow->error(), kStartFailed);
  // Line ends are still in the texts: even red, which passed its check before green failed, was
  // not rewritten.
  EXPECT_EQ(leds.shown(), "17\n 3\n 0\n");
  EXPECT_TRUE(lights->writes.empty());
  // The next request clears the sentence.
  leds.put("green", "trigger", "[none]\n");
  ASSERT_TRUE(settle(glow->setEnabled(false, DiroGlowMode::calm)));
  EXPECT_EQ(glow->error(), std::nullopt);
  EXPECT_EQ(glow->mode(), DiroGlowMode::calm) << "a stopped show only records the mode";
}

TEST_F(GlowControllerTest, FailuresDuringTheShowStopItWithTheirOwnSentence) {
  struct Case {
    const char* what;
    DiroGlowMode mode;
    std::function<void(GlowControllerTest&)> fault;
    const char* sentence;
  };
  const std::vector<Case> cases{
      {"the level stream fails", DiroGlowMode::voice,
       [](GlowControllerTest& t) { t.audio->levels->addError(std::make_exception_ptr(StateError("gone"))); },
       "Audio capture stopped. Try turning the show on again."},
      {"the level stream ends", DiroGlowMode::sound, [](GlowControllerTest& t) { t.audio->levels->close(); },
       "Audio capture ended. The lights are off."},
      {"an LED write fails", DiroGlowMode::night,
       [](GlowControllerTest& t) {
         std::filesystem::remove(t.leds.file("blue", "brightness"));
         t.run(25000ms);  // the table turns green and blue at 24 s
       },
       "The light connection failed. Deze has stopped."},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh controller. Blue's file is put back in between, after the old
    // controller has closed, because one fault removes it and the new show needs to read it.
    TearDown();
    leds.put("blue", "brightness", "0\n");
    SetUp();
    ASSERT_TRUE(settle(glow->setEnabled(true, c.mode))) << c.what;
    ASSERT_TRUE(glow->running()) << c.what;
    c.fault(*this);
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !glow->running() && !glow->busy(); }, 5s)) << c.what;
    EXPECT_EQ(glow->error(), c.sentence) << c.what << ": the first sentence wins over the restore's";
    EXPECT_EQ(glow->colorCode(), 0) << c.what;
    // Red gets its brightness back even in the case where blue's file is gone, since each LED is
    // restored on its own.
    EXPECT_EQ(leds.read("red"), "17") << c.what;
  }
}

TEST_F(GlowControllerTest, AStopWhileTheStartIsAcquiringWinsAndStaysBusyUntilItsOwnStep) {
  lights->gate.emplace();
  const platform::Completer<void> start = glow->setEnabled(true);
  // Brings the start as far as the held acquire, so the stop that follows overlaps it.
  platform::drainMainLoop();
  EXPECT_TRUE(glow->busy());
  const platform::Completer<void> stop = glow->setEnabled(false);
  lights->gate->complete();
  ASSERT_TRUE(settle(start));
  EXPECT_TRUE(glow->busy()) << "the stop request is still on its way";
  ASSERT_TRUE(settle(stop));
  EXPECT_FALSE(glow->busy());
  EXPECT_FALSE(glow->running());
  EXPECT_EQ(leds.shown(), "17 3 0");
  EXPECT_EQ(glow->error(), std::nullopt);
}

TEST_F(GlowControllerTest, SettingsOutsideTheirRangesChangeNothing) {
  const int before = notes;
  // 0x1000000 is one past 0xFFFFFF, the largest 24-bit colour. NaN is tried below as well, since
  // ordered comparisons with it are false and a plain range test can let it through.
  glow->setUltraRgb(0x1000000);
  glow->setSurroundingDim(1.01);
  glow->setSurroundingDim(-0.01);
  glow->setSurroundingDim(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(notes, before);
  EXPECT_EQ(glow->surroundingDim(), 0.6);
  EXPECT_EQ(glow->ultraHue(), std::nullopt);
  glow->setUltraRgb(0xFFFFFF);
  EXPECT_EQ(glow->ultraRgb(), 0xFFFFFFu);
  // White has no hue of its own, so 0.0 stands for it, while no colour set at all gives nullopt.
  EXPECT_EQ(glow->ultraHue(), 0.0);
  glow->setSurroundingDim(0.0);
  EXPECT_EQ(glow->surroundingDim(), 0.0);
  EXPECT_EQ(notes, before + 2);

  lights->gate.emplace();
  const platform::Completer<void> start = glow->setEnabled(true);
  glow->setOutput(DiroGlowOutput::rgb);
  EXPECT_EQ(glow->output(), DiroGlowOutput::ultra) << "ignored during a start";
  lights->gate->complete();
  ASSERT_TRUE(settle(start));
  glow->setOutput(DiroGlowOutput::rgb);
  EXPECT_EQ(glow->output(), DiroGlowOutput::rgb);
}

TEST_F(GlowControllerTest, CloseGivesTheLightsBackAndLaterRequestsDoNothing) {
  ASSERT_TRUE(settle(glow->setEnabled(true, DiroGlowMode::calm)));
  EXPECT_EQ(leds.shown(), "0 0 255");
  platform::runUntilComplete(glow->close());
  EXPECT_EQ(leds.shown(), "17 3 0");
  EXPECT_FALSE(glow->running());
  // A second close must finish too and leave the lights as they are.
  platform::runUntilComplete(glow->close());
  const platform::Completer<void> late = glow->setEnabled(true);
  EXPECT_TRUE(late.isCompleted()) << "complete at once";
  EXPECT_FALSE(glow->busy());
  EXPECT_EQ(leds.shown(), "17 3 0");
}

}  // namespace
}  // namespace diro::wellbeing
