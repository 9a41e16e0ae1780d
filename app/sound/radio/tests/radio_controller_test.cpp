/*
 * Drives the radio controller with a scripted station, fake players and a manual clock, then
 * checks its status texts and the numbers of loads, starts and stops. The fixture's callbacks read
 * its members at each call, so a test changes what the next sync meets by assigning to them. Time
 * moves only through tick(), which also runs the main loop, because the work a timer starts
 * finishes there. Each start is recorded with its player, through which the test then decides what
 * happens.
 */
#include <diro/sound/radio_controller.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using platform::Completer;
using platform::ManualClock;
using platform::Milliseconds;
using platform::runUntilComplete;
using platform::Task;

// A player whose readiness, end and stop the test decides.
class FakePlayer final : public DiroRadioPlayback {
 public:
  Task<void> ready() override {
    Completer<std::exception_ptr> ready = ready_;
    // As in the real player, a null exception means ready and another one is thrown to the waiter.
    if (std::exception_ptr failure = co_await ready) std::rethrow_exception(failure);
  }
  Task<int> ended() override {
    Completer<int> ended = ended_;
    co_return co_await ended;
  }
  Task<void> setPaused(bool) override { co_return; }
  Task<void> stop() override {
    ++stops;
    // Ends the way a player killed by SIGTERM does, with the negative signal number. For a player
    // that was ready, the failure on the next line has no effect.
    ended_.tryComplete(-15);
    ready_.tryComplete(std::make_exception_ptr(StateError(kDidNotStart)));
    co_return;
  }
  void becomeReady() { ready_.tryComplete(nullptr); }
  // Before becomeReady() this is a start that failed; after it, only the end of the player is
  // news.
  void exit(int code) {
    ready_.tryComplete(std::make_exception_ptr(StateError(kDidNotStart)));
    ended_.tryComplete(code);
  }
  int stops = 0;

 private:
  Completer<std::exception_ptr> ready_;
  Completer<int> ended_;
};

DiroRadioStation station(std::string sequence, std::chrono::system_clock::time_point startedAt,
                         Milliseconds duration = 300000ms) {
  // Braces evaluate from left to right, so the address is built from sequence before it is moved
  // away.
  return {"https://radio.example.test/" + sequence + ".mp3", std::move(sequence), startedAt, duration};
}

// The radio with a scripted station, a recording starter and the manual clock.
class RadioControllerTest : public ::testing::Test {
 protected:
  struct Start {
    std::string sequence;
    Milliseconds offset;
    std::shared_ptr<FakePlayer> player;
  };

  // clock_ is declared before radio_ because the radio is given its address. The callbacks use
  // members initialised after radio_, which works because they are first called on a play, not
  // during construction.
  RadioControllerTest()
      : radio_({.loadStation = [this]() -> Task<DiroRadioStation> {
                  ++loads_;
                  if (failLoads_) throw platform::HttpError(platform::HttpFailure::connection, "offline");
                  co_return current_;
                },
                .startPlayer = [this](DiroRadioStation s, Milliseconds offset) -> Task<std::shared_ptr<DiroRadioPlayback>> {
                  auto player = std::make_shared<FakePlayer>();
                  // Recorded before the gate and before a failure, so starts_ also counts starts
                  // that are still held or that go on to throw.
                  starts_.push_back({s.sequence, offset, player});
                  if (holdStart_) {
                    Completer<void> gate = *holdStart_;
                    co_await gate;
                  }
                  if (failStarts_) throw StateError("The program could not be started.");
                  co_return player;
                },
                .clock = &clock_}),
        current_(station("1", clock_.now() - 90s)) {}

  ~RadioControllerTest() override {
    // A start still held is released first, so that its coroutine can finish. The last pump lets
    // that work end while the members it uses still exist.
    if (holdStart_) holdStart_->tryComplete();
    radio_.dispose();
    platform::pumpMainLoopUntil([] { return false; }, 20ms);
  }

  void play() { platform::spawn(radio_.play(), "play"); }
  void pumpUntil(const std::function<bool()>& condition) {
    // The limit is real time, not the manual clock. A timeout marks the test as failed but returns
    // only from this helper.
    ASSERT_TRUE(platform::pumpMainLoopUntil(condition, 5000ms)) << "status: " << radio_.status();
  }
  // The condition is never true, so this always runs the loop for the full 20 ms.
  void settle() { platform::pumpMainLoopUntil([] { return false; }, 20ms); }
  // One tick of the sync timer, and what it started.
  void tick() {
    // The radio syncs every 5 s, so this is exactly one sync.
    clock_.advance(5000ms);
    settle();
  }
  FakePlayer& lastPlayer() { return *starts_.back().player; }

  ManualClock clock_;
  DiroRadioController radio_;
  DiroRadioStation current_;
  std::vector<Start> starts_;
  std::optional<Completer<void>> holdStart_;
  bool failLoads_ = false;
  bool failStarts_ = false;
  int loads_ = 0;
};

TEST_F(RadioControllerTest, PlayStartsTheItemAtItsOffsetAndANewSequenceRestartsAtItsOwn) {
  std::vector<std::string> heard;
  auto subscription = radio_.listen([&] { heard.push_back(radio_.status()); });
  play();
  pumpUntil([&] { return !starts_.empty(); });
  EXPECT_EQ(starts_[0].offset, 90000ms) << "90 s into the item";
  // Five quiet options and "-ss" come first, which puts the offset at index 6.
  EXPECT_EQ(diroRadioPlayerArguments(current_, starts_[0].offset)[6], "90.000");
  EXPECT_EQ(radio_.status(), "Connecting\u2026");
  EXPECT_TRUE(radio_.autoStartUsed());
  lastPlayer().becomeReady();
  pumpUntil([&] { return radio_.status() == "Playing"; });

  tick();
  EXPECT_EQ(starts_.size(), 1u) << "the same item goes on playing";

  // tick() moves the clock by 5000 ms before the sync. A start time of now + 5000 - 1234 is
  // therefore 1234 ms in the past when the station is loaded.
  current_ = station("2", clock_.now() + 5000ms - 1234ms);  // 1.234 s in at the next tick
  tick();
  pumpUntil([&] { return starts_.size() == 2; });
  EXPECT_EQ(starts_[0].player->stops, 1) << "the old item stops first";
  EXPECT_EQ(starts_[1].sequence, "2");
  EXPECT_EQ(starts_[1].offset, 1234ms);
  lastPlayer().becomeReady();
  pumpUntil([&] { return radio_.status() == "Playing"; });
  // The tick that found the same item added no entry: listeners hear changes, not syncs.
  EXPECT_EQ(heard, (std::vector<std::string>{"Connecting\u2026", "Playing", "Connecting\u2026", "Playing"}));
}

TEST_F(RadioControllerTest, AnEndedItemIsRetriedOnTheNextTickAndTheEndOfAPlayerIsReported) {
  // Started 300 s ago with a length of 300 s, so nothing is left of it.
  current_ = station("1", clock_.now() - 300000ms);
  play();
  pumpUntil([&] { return loads_ == 1; });
  settle();
  EXPECT_TRUE(starts_.empty()) << "nothing to play while the item is over";
  EXPECT_EQ(radio_.status(), "Connecting\u2026");
  tick();
  EXPECT_EQ(loads_, 2) << "the next tick tries again, 5 s later";

  current_ = station("2", clock_.now());
  tick();
  ASSERT_EQ(starts_.size(), 1u);
  lastPlayer().becomeReady();
  pumpUntil([&] { return radio_.status() == "Playing"; });
  // Exit code 0 is an item played to its end and leads back to connecting; the exit code 1 further
  // down is a failure and leads to reconnecting.
  lastPlayer().exit(0);
  pumpUntil([&] { return radio_.status() == "Connecting\u2026"; });

  current_ = station("3", clock_.now());
  tick();
  ASSERT_EQ(starts_.size(), 2u);
  lastPlayer().exit(1);
  pumpUntil([&] { return radio_.status() == "Reconnecting\u2026"; });
}

TEST_F(RadioControllerTest, AFailingTickLeavesAPlayingPlayerAloneButAFailedStartReconnects) {
  play();
  pumpUntil([&] { return !starts_.empty(); });
  lastPlayer().becomeReady();
  pumpUntil([&] { return radio_.status() == "Playing"; });

  failLoads_ = true;
  // The load throws, yet the player already running is neither stopped nor reported as lost.
  tick();
  EXPECT_EQ(loads_, 2);
  EXPECT_EQ(radio_.status(), "Playing");
  EXPECT_EQ(lastPlayer().stops, 0);

  failLoads_ = false;
  failStarts_ = true;
  // A new sequence forces a restart. The old player is stopped before the new start fails, so the
  // radio is left with none.
  current_ = station("2", clock_.now());
  tick();
  pumpUntil([&] { return radio_.status() == "Reconnecting\u2026"; });
  EXPECT_EQ(starts_[0].player->stops, 1);

  failStarts_ = false;
  tick();
  // This is the third start; the failed one was recorded as the second.
  lastPlayer().becomeReady();
  pumpUntil([&] { return radio_.status() == "Playing"; }) ;
}

TEST_F(RadioControllerTest, APlayerThatNeverGetsReadyIsStoppedAndReconnects) {
  play();
  pumpUntil([&] { return !starts_.empty(); });
  // The exit comes before readiness, so ready() throws.
  lastPlayer().exit(1);
  pumpUntil([&] { return radio_.status() == "Reconnecting\u2026"; });
  EXPECT_FALSE(radio_.status() == "Playing");
  EXPECT_TRUE(radio_.playing()) << "the radio still wants to play";
}

TEST_F(RadioControllerTest, APauseDuringAStartStopsTheProducedPlayer) {
  // Keeps the start callback waiting, so the pause arrives while no player has been handed over
  // yet.
  holdStart_.emplace();
  play();
  pumpUntil([&] { return !starts_.empty(); });
  bool paused = false;
  // The references are passed as parameters because a coroutine keeps its parameters but not the
  // captures of a temporary lambda.
  platform::spawn([](DiroRadioController& radio, bool& paused) -> Task<void> {
    co_await radio.pause();
    paused = true;
  }(radio_, paused), "pause");
  settle();
  EXPECT_FALSE(paused) << "the pause waits for the player still starting";
  holdStart_->tryComplete();
  pumpUntil([&] { return paused; });
  // The player appears only after the pause was asked for, and it must still be stopped rather
  // than left playing.
  EXPECT_EQ(starts_[0].player->stops, 1);
  EXPECT_EQ(radio_.status(), "Paused");
  tick();
  EXPECT_EQ(loads_, 1) << "no more syncs once paused";
  EXPECT_EQ(radio_.status(), "Paused");
}

TEST_F(RadioControllerTest, ACallStopsTheRadioAndItStaysPausedAfterwards) {
  std::vector<std::string> heard;
  play();
  pumpUntil([&] { return !starts_.empty(); });
  lastPlayer().becomeReady();
  pumpUntil([&] { return radio_.status() == "Playing"; });
  // Listening begins only now, so the list holds just the changes made by the call.
  auto subscription = radio_.listen([&] { heard.push_back(radio_.status()); });

  runUntilComplete(radio_.setCallBusy(true));
  EXPECT_EQ(radio_.status(), "Paused for phone call");
  EXPECT_EQ(lastPlayer().stops, 1);
  EXPECT_FALSE(radio_.playing());
  EXPECT_TRUE(radio_.callBusy());
  // Every snapshot of the same call repeats it; play during the call starts nothing.
  runUntilComplete(radio_.setCallBusy(true));
  runUntilComplete(radio_.play());
  EXPECT_EQ(starts_.size(), 1u);
  EXPECT_EQ(radio_.status(), "Paused for phone call");

  runUntilComplete(radio_.setCallBusy(false));
  EXPECT_EQ(radio_.status(), "Paused");
  EXPECT_FALSE(radio_.playing()) << "no automatic resume";
  // A sync left running would show up here as a second start.
  tick();
  EXPECT_EQ(starts_.size(), 1u);
  EXPECT_EQ(heard, (std::vector<std::string>{"Paused for phone call", "Paused"}));
}

TEST_F(RadioControllerTest, ACallBeforeAnyPlayCountsAsTheAutomaticStart) {
  EXPECT_EQ(radio_.status(), "Paused");
  EXPECT_FALSE(radio_.autoStartUsed());
  // With the automatic start used up by the call, its end cannot set off a first play.
  runUntilComplete(radio_.setCallBusy(true));
  EXPECT_TRUE(radio_.autoStartUsed());
  EXPECT_EQ(radio_.status(), "Paused for phone call");
}

TEST_F(RadioControllerTest, DisposeStopsThePlayerAndSilencesEverything) {
  play();
  pumpUntil([&] { return !starts_.empty(); });
  lastPlayer().becomeReady();
  pumpUntil([&] { return radio_.status() == "Playing"; });
  radio_.dispose();
  // The second dispose must do nothing, and the fixture's destructor calls it once more.
  radio_.dispose();
  settle();
  EXPECT_EQ(lastPlayer().stops, 1);
  EXPECT_TRUE(radio_.disposed());
  // After disposal a call is not even noted, and neither play nor a tick loads a station.
  runUntilComplete(radio_.setCallBusy(true));
  runUntilComplete(radio_.play());
  tick();
  EXPECT_EQ(loads_, 1);
  EXPECT_FALSE(radio_.callBusy());
}

}  // namespace
}  // namespace diro::sound
