/*
 * Drives ZuvoAudioPlayer on the main loop at three distances from the real tools: with a fake
 * probe and launch, with shell scripts standing in for ffprobe and ffplay, and with the installed
 * programs. In the first group a test selects a source, plays it, then feeds statistics text to
 * the fake process; the player turns that text into positions and states, which the fixture's
 * subscriptions append to two vectors for comparison. The player's own time limits there run on a
 * manual clock, so they pass when a test advances it, while the pumping waits are bounded
 * separately. A test therefore drains or pumps the loop before it checks what an advance or a
 * chunk has caused.
 */
#include <diro/university/zuvo_audio_player.h>

#include "fake_audio_tools.h"

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace diro::university {
namespace {

using namespace std::chrono_literals;
using platform::Task;
using testing::failureOf;
using testing::startTask;
using Ms = std::chrono::milliseconds;
using State = ZuvoAudioProcessingState;

// Members are destroyed in reverse order, so whatever the player points to (clock, tools, the
// vectors its callbacks fill) is declared before it.
class ZuvoAudioPlayerTest : public ::testing::Test {
 protected:
  // The lesson has to exist as a regular file, since setFilePath refuses anything else; its
  // contents do not matter because the probe is a fake.
  ZuvoAudioPlayerTest() {
    std::ofstream(lesson_) << "not really audio";
    player_ = makePlayer(tools_);
  }
  ~ZuvoAudioPlayerTest() override {
    // The player goes first and the loop is drained after it, so that work still queued by its end
    // runs while the clock, tools and vectors are alive.
    player_.reset();
    platform::drainMainLoop();
  }

  // The subscriptions live in the fixture, so making a second player replaces those of the first,
  // and both players' events land in the same vectors. The player holds a pointer to the fixture's
  // clock, and `tools` has to outlive it.
  std::unique_ptr<ZuvoAudioPlayer> makePlayer(test::FakeAudioTools& tools) {
    auto player = std::make_unique<ZuvoAudioPlayer>(tools.options(&clock_));
    positionsSeen_ = player->positionStream().subscribe([this](Ms at) { positions_.push_back(at.count()); });
    statesSeen_ = player->playerStateStream().subscribe([this](ZuvoAudioState state) { states_.push_back(state.processingState); });
    return player;
  }

  // Loads the lesson file and starts playing it.
  void loadAndPlay() {
    // A failed ASSERT in this helper, as in the two below it, returns from the helper alone; the
    // test body goes on.
    ASSERT_EQ(platform::runUntilComplete(player_->setFilePath(lesson_.string())), tools_.duration);
    platform::runUntilComplete(player_->play());
    ASSERT_TRUE(player_->playing());
  }
  // Writes one statistics chunk to the fake player's standard error, and waits for it to arrive.
  void say(const std::string& chunk, std::size_t positionsAfter) {
    tools_.say(chunk);
    // `positionsAfter` is the total recorded so far, not the number this chunk adds. If that total
    // has already been reached, the wait is over at once.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return positions_.size() >= positionsAfter; }, 10s)) << chunk;
  }
  void waitFor(std::function<bool()> condition, const char* what) {
    ASSERT_TRUE(platform::pumpMainLoopUntil(condition, 10s)) << what;
  }

  testing::TemporaryDirectory directory_;
  std::filesystem::path lesson_ = directory_ / "lesson.ogg";
  platform::ManualClock clock_;
  test::FakeAudioTools tools_;
  std::vector<std::int64_t> positions_;
  std::vector<State> states_;
  platform::Subscription positionsSeen_;
  platform::Subscription statesSeen_;
  std::unique_ptr<ZuvoAudioPlayer> player_;
};

TEST_F(ZuvoAudioPlayerTest, SourcesAreCheckedBeforeAnythingIsProbed) {
  // Each selection is wrapped in a lambda so that it starts inside the loop below, after the one
  // before it has failed.
  struct Case {
    std::function<Task<Ms>(ZuvoAudioPlayer&)> select;
    const char* failure;
  };
  // The second address has the right scheme but no host. The fourth path is given its length of 8
  // because a plain literal would end at the zero byte and become the acceptable "/tmp/a". The
  // last one exists but is a folder.
  const Case cases[] = {
      {[](ZuvoAudioPlayer& p) { return p.setUrl("http://lessons.example.test/a.mp3"); }, "Audio requires HTTPS."},
      {[](ZuvoAudioPlayer& p) { return p.setUrl("https:///a.mp3"); }, "Audio requires HTTPS."},
      {[](ZuvoAudioPlayer& p) { return p.setFilePath("lesson.ogg"); }, "Audio requires a local absolute file."},
      {[](ZuvoAudioPlayer& p) { return p.setFilePath(std::string("/tmp/a\0b", 8)); }, "Audio requires a local absolute file."},
      {[this](ZuvoAudioPlayer& p) { return p.setFilePath((directory_ / "missing.ogg").string()); }, "Audio file is unavailable."},
      {[this](ZuvoAudioPlayer& p) { return p.setFilePath(directory_.path().string()); }, "Audio file is unavailable."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    EXPECT_EQ(failureOf(c.select(*player_)), c.failure);
  }
  // All six are turned down before the probe is called, and a failed selection leaves the duration
  // at zero.
  EXPECT_TRUE(tools_.probed.empty());
  EXPECT_EQ(player_->duration(), 0ms);

  // An address of the right kind is probed as it is, and gives its duration.
  EXPECT_EQ(platform::runUntilComplete(player_->setUrl("HTTPS://lessons.example.test/a.mp3")), 10000ms);
  // The scheme is matched without regard to case, yet the address goes to the probe as it was
  // typed.
  ASSERT_EQ(tools_.probed.size(), 1u);
  EXPECT_EQ(tools_.probed[0], (ZuvoAudioSource{.isFile = false, .location = "HTTPS://lessons.example.test/a.mp3"}));
  EXPECT_TRUE(positions_.empty() && states_.empty()) << "a selection announces nothing";
}

TEST_F(ZuvoAudioPlayerTest, NothingPlaysBeforeASourceAndReadyNeedsARun) {
  // With no source, play completes without an error and launches nothing, whereas ready reports a
  // failure.
  platform::runUntilComplete(player_->play());
  EXPECT_TRUE(tools_.launches.empty());
  EXPECT_EQ(failureOf(player_->ready()), "Audio has not started.");
}

TEST_F(ZuvoAudioPlayerTest, TwoPlaysShareOneStartAndAPlayingRunIsLeftAlone) {
  ASSERT_EQ(platform::runUntilComplete(player_->setFilePath(lesson_.string())), 10000ms);
  // Both plays are begun before either is finished, so the second arrives while the first is still
  // starting. Awaiting them in turn would test only the case at the end, where a run already
  // plays.
  auto first = startTask(player_->play());
  auto second = startTask(player_->play());
  ASSERT_TRUE(first.finish() && second.finish());
  EXPECT_EQ(first.failure(), "");
  EXPECT_EQ(second.failure(), "");
  ASSERT_EQ(tools_.launches.size(), 1u);
  // The start place is passed in seconds with three decimals and the source comes last; later
  // tests read both back from this list.
  EXPECT_EQ(tools_.launches[0], (std::vector<std::string>{"-nodisp", "-autoexit", "-loglevel", "warning", "-stats",
                                                    "-rw_timeout", "15000000", "-ss", "0.000", lesson_.string()}));
  platform::runUntilComplete(player_->play());
  EXPECT_EQ(tools_.launches.size(), 1u) << "play while the run plays does nothing";
}

TEST_F(ZuvoAudioPlayerTest, StatisticsMoveThePlaceAndAnnounceAboutOnceASecond) {
  loadAndPlay();
  auto ready = startTask(player_->ready());
  // The backslash is doubled, so the C++ string holds the two characters backslash and r rather
  // than a carriage return; the other chunks are written the same way.
  say("   5.00 M-A:  0.000 fd=   0 aq=    0KB\\r", 1);
  EXPECT_EQ(positions_, (std::vector<std::int64_t>{0})) << "the first value is the base";
  EXPECT_FALSE(ready.done());
  EXPECT_TRUE(states_.empty());
  say("   5.10 M-A:  0.000\\r", 1);
  EXPECT_TRUE(states_.empty()) << "0.1 s has not been exceeded yet";
  // A line split across two chunks counts once it is whole; a carriage return ends a line.
  tools_.say("   5.2");
  // Time for the first piece to be read on its own.
  platform::pumpMainLoopUntil([] { return false; }, 100ms);
  // Joined to the piece before it, the line reads 5.25, which is 0.25 s past the base of 5.00 and
  // so more than the 0.1 s that makes the run ready. 5.90 gives 0.9 s and 6.10 gives 1.1 s, the
  // first value in a new second and so the one that is announced.
  say("5 M-A: 0.000\\r   5.90 M-A: 0.000\\r   6.10 M-A: 0.000\\n", 2);
  ASSERT_TRUE(ready.finish());
  EXPECT_EQ(ready.failure(), "");
  EXPECT_EQ(states_, std::vector<State>{State::ready});
  EXPECT_EQ(positions_, (std::vector<std::int64_t>{0, 1100})) << "0.25 and 0.9 are in second 0; 1.1 is in second 1";
  // The exact place is kept and announced, not the start of its second.
  EXPECT_EQ(player_->position(), 1100ms);
  // The place never passes the duration.
  say("  20.00 M-A: 0.000\\r", 3);
  // 20.00 less the base of 5.00 would be 15 seconds, so the place is held at the 10 second
  // duration.
  EXPECT_EQ(positions_.back(), 10000);
}

TEST_F(ZuvoAudioPlayerTest, AnUnendedLineKeepsOnlyItsLast4096Characters) {
  loadAndPlay();
  say("   0.00 M-A: 0\\r", 1);
  // A statistics line that runs on for 9,000 blanks, read in pieces of at most 4,096 bytes: its
  // start is dropped before it ends.
  tools_.say("   9.00 M-A:" + std::string(9000, ' '));
  // This lets the long line be read before the carriage return that ends it is sent.
  platform::drainMainLoop();
  say("\\r   2.00 M-A: 0\\r", 2);
  // Had the whole line been kept, its 9.00 would show up here as 9000. What is left of it is
  // blanks, which are passed over, and the next line is read normally.
  EXPECT_EQ(positions_, (std::vector<std::int64_t>{0, 2000}));
}

TEST_F(ZuvoAudioPlayerTest, ARunThatPlaysToTheEndAnnouncesTheDurationThenCompleted) {
  loadAndPlay();
  // 0.50 makes the run ready but is still in second 0, so one position is expected from the two
  // values.
  say("   0.00 M-A: 0\\r   0.50 M-A: 0\\r", 1);
  tools_.say("exit 0");
  waitFor([&] { return states_.size() == 2; }, "the end of the run");
  EXPECT_EQ(states_, (std::vector<State>{State::ready, State::completed}));
  // The end announces the full duration although the statistics stopped at 0.5 s.
  EXPECT_EQ(positions_, (std::vector<std::int64_t>{0, 10000}));
  EXPECT_FALSE(player_->playing());
  // Playing again starts over.
  platform::runUntilComplete(player_->play());
  ASSERT_EQ(tools_.launches.size(), 2u);
  // The place was at the end, which play treats as a wish to hear the lesson again.
  EXPECT_EQ(tools_.startOf(1), "0.000");
}

TEST_F(ZuvoAudioPlayerTest, ARunThatEndsBeforeItReallyStartedFailed) {
  struct Case {
    const char* statistics;
    const char* exit;
  };
  const Case cases[] = {
      {"   0.00 M-A: 0\\r   0.05 M-A: 0\\r", "exit 0"},   // a clean exit before 0.1 s of sound
      {"   0.00 M-A: 0\\r   0.50 M-A: 0\\r", "exit 1"},   // a failing exit after it started
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exit);
    // Both cases use the same player and `say` counts totals, so the records of the first case
    // have to go before the second begins.
    positions_.clear();
    states_.clear();
    loadAndPlay();
    auto ready = startTask(player_->ready());
    say(c.statistics, 1);
    tools_.say(c.exit);
    // The last state is checked, not the first, because the second case passes 0.1 s and announces
    // ready before it fails.
    waitFor([&] { return !states_.empty() && states_.back() == State::failed; }, "the failed run");
    EXPECT_EQ(std::count(states_.begin(), states_.end(), State::completed), 0);
    EXPECT_FALSE(player_->playing());
    ASSERT_TRUE(ready.finish());
    // The second run got past 0.1 s of sound, so its ready is only required to finish; the error
    // is checked for the run that ended too early.
    if (std::string(c.exit) == "exit 0") {
      EXPECT_EQ(ready.failure(), "Audio did not start.");
    }
  }
}

TEST_F(ZuvoAudioPlayerTest, ARunWithoutProgressFor20SecondsIsKilled) {
  loadAndPlay();
  auto ready = startTask(player_->ready());
  say("   0.00 M-A: 0\\r", 1);
  // The manual clock has not moved since the launch, so the launch and the first statistics share
  // one instant and the limit falls at exactly 20,000 ms. One millisecond earlier the run must
  // still be playing.
  clock_.advance(19999ms);
  platform::drainMainLoop();
  EXPECT_TRUE(player_->playing());
  clock_.advance(1ms);
  waitFor([&] { return !states_.empty(); }, "the killed run");
  EXPECT_EQ(states_, std::vector<State>{State::failed});
  ASSERT_TRUE(ready.finish());
  EXPECT_EQ(ready.failure(), "Audio did not start.");
  EXPECT_FALSE(player_->playing());
}

TEST_F(ZuvoAudioPlayerTest, ALaunchThatFailsFailsThePlayAndAnnouncesIt) {
  tools_.failLaunch = true;
  ASSERT_EQ(platform::runUntilComplete(player_->setFilePath(lesson_.string())), 10000ms);
  EXPECT_EQ(failureOf(player_->play()), "The program could not be started.");
  // After a launch that failed, ready gives a different error from the "Audio has not started." of
  // a player that was never played.
  EXPECT_EQ(failureOf(player_->ready()), "Audio did not start.");
  EXPECT_EQ(states_, std::vector<State>{State::failed});
  // The source stays: a later play tries again.
  tools_.failLaunch = false;
  platform::runUntilComplete(player_->play());
  EXPECT_TRUE(player_->playing());
}

TEST_F(ZuvoAudioPlayerTest, PauseKeepsThePlaceStopZeroesItAndNeitherIsAnnounced) {
  loadAndPlay();
  say("   0.00 M-A: 0\\r   2.50 M-A: 0\\r", 2);
  // Asked for after the sound has begun, ready still completes: the run already passed 0.1 s at
  // 2.50.
  auto ready = startTask(player_->ready());
  ASSERT_TRUE(ready.finish());
  platform::runUntilComplete(player_->pause());
  EXPECT_FALSE(player_->playing());
  EXPECT_EQ(player_->position(), 2500ms);
  platform::runUntilComplete(player_->play());
  ASSERT_EQ(tools_.launches.size(), 2u);
  EXPECT_EQ(tools_.startOf(1), "2.500") << "a paused run resumes where it was";

  // Counted after the second launch, so the comparison covers the stop alone.
  const std::size_t announced = positions_.size();
  platform::runUntilComplete(player_->stop());
  EXPECT_EQ(player_->position(), 0ms);
  EXPECT_EQ(positions_.size(), announced) << "the zero of a stop is not announced";
  // The one ready comes from the first run, since the second sent no statistics. Ending a process
  // through pause or stop must not be reported as completed or failed.
  EXPECT_EQ(states_, std::vector<State>{State::ready});
}

TEST_F(ZuvoAudioPlayerTest, PlayingAtTheEndStartsOverAndSeekingHoldsWithinTheDuration) {
  ASSERT_EQ(platform::runUntilComplete(player_->setFilePath(lesson_.string())), 10000ms);
  // A seek needs a source but no run: it moves the place and announces it.
  platform::runUntilComplete(player_->seek(4000ms));
  platform::runUntilComplete(player_->seek(4000ms));
  EXPECT_EQ(positions_, std::vector<std::int64_t>{4000}) << "a seek to the place itself does nothing";
  // 60,000 ms is past the end and is held at the duration of 10,000 ms.
  platform::runUntilComplete(player_->seek(60000ms));
  EXPECT_EQ(player_->position(), 10000ms);
  EXPECT_EQ(positions_.back(), 10000);
  EXPECT_TRUE(tools_.launches.empty()) << "a seek while paused starts nothing";
  platform::runUntilComplete(player_->play());
  ASSERT_EQ(tools_.launches.size(), 1u);
  // The seek left the place at the end, so play starts from zero, not from 10.000.
  EXPECT_EQ(tools_.startOf(0), "0.000");
}

TEST_F(ZuvoAudioPlayerTest, ASeekWhilePlayingRestartsThereAndAnnouncesIt) {
  loadAndPlay();
  say("   0.00 M-A: 0\\r", 1);
  const pid_t firstPid = tools_.process->pid();
  // A running process is not moved; it is ended and another is launched with the new start place.
  platform::runUntilComplete(player_->seek(7250ms));
  ASSERT_EQ(tools_.launches.size(), 2u);
  EXPECT_EQ(tools_.startOf(1), "7.250");
  EXPECT_EQ(positions_, (std::vector<std::int64_t>{0, 7250}));
  EXPECT_TRUE(player_->playing());
  EXPECT_NE(tools_.process->pid(), firstPid);
  // The new run counts from its own start.
  say("   3.00 M-A: 0\\r", 3);
  // The new run's first value, 3.00, becomes its base, so the place is 7.250 plus 0 seconds.
  // Adding the raw value would give 10000.
  EXPECT_EQ(positions_.back(), 7250);
}

TEST_F(ZuvoAudioPlayerTest, ASeekToTheEndWhilePlayingCompletesInsteadOfStartingOver) {
  loadAndPlay();
  say("   0.00 M-A: 0\\r", 1);
  // The seek is held at the duration. Restarting there would reach play's rule for the end and
  // begin the lesson again, so the run is completed instead.
  platform::runUntilComplete(player_->seek(60000ms));
  EXPECT_EQ(player_->position(), tools_.duration);
  EXPECT_EQ(positions_.back(), tools_.duration.count());
  EXPECT_FALSE(player_->playing());
  EXPECT_EQ(states_.back(), State::completed);
  // A restart that was wrongly queued would get its turn here, before the launches are counted.
  platform::drainMainLoop();
  EXPECT_EQ(tools_.launches.size(), 1u) << "no run from the start";
}

TEST_F(ZuvoAudioPlayerTest, APlayerDeafToTermIsKilledThreeSecondsLater) {
  test::FakeAudioTools deaf(/*deafToTerm=*/true);
  // This replaces the fixture's player, which used `tools_`. The new one depends on a local
  // object, hence the reset at the end of the body.
  player_ = makePlayer(deaf);
  ASSERT_EQ(platform::runUntilComplete(player_->setFilePath(lesson_.string())), deaf.duration);
  platform::runUntilComplete(player_->play());
  // A line echoed back shows the script is past its trap: a TERM sent sooner would end it.
  const std::size_t positionsBefore = positions_.size();
  deaf.say("   0.00 M-A: 0\\r");
  waitFor([&] { return positions_.size() > positionsBefore; }, "the deaf player's first statistics");
  const pid_t pid = deaf.process->pid();
  auto pausing = startTask(player_->pause());
  // The pause has to get as far as its TERM before the clock moves, or the three seconds would not
  // be counted from it.
  platform::drainMainLoop();
  clock_.advance(2999ms);
  platform::drainMainLoop();
  EXPECT_FALSE(pausing.done());
  // Signal 0 delivers nothing; kill just reports whether the process exists.
  EXPECT_EQ(::kill(pid, 0), 0) << "still running";
  clock_.advance(1ms);
  ASSERT_TRUE(pausing.finish());
  EXPECT_EQ(pausing.failure(), "");
  EXPECT_FALSE(player_->playing());
  // Needing a kill does not turn a pause into a failed run, and 0.00 alone was not enough for
  // ready.
  EXPECT_TRUE(states_.empty());
  player_.reset();  // before the tools it was made with
}

TEST_F(ZuvoAudioPlayerTest, ALaunchThatDoesNotResolveWithinThreeSecondsFailsTheEnding) {
  ASSERT_EQ(platform::runUntilComplete(player_->setFilePath(lesson_.string())), tools_.duration);
  // The launch now waits on the gate, so the pause meets a play that has no process to end yet.
  tools_.holdLaunch = true;
  auto playing = startTask(player_->play());
  auto pausing = startTask(player_->pause());
  platform::drainMainLoop();
  clock_.advance(2999ms);
  platform::drainMainLoop();
  EXPECT_FALSE(pausing.done());
  clock_.advance(1ms);
  ASSERT_TRUE(pausing.finish());
  // The pause gives up after 3,000 ms, when there is still no process it could signal.
  EXPECT_EQ(pausing.failure(), "Audio process creation is still unresolved.");
  EXPECT_EQ(states_, std::vector<State>{State::failed});
  // When the process comes after all, it is ended at once, since a newer command came.
  tools_.gate.tryComplete();
  ASSERT_TRUE(playing.finish());
  ASSERT_EQ(tools_.started.size(), 1u);
  const pid_t late = tools_.started[0];
  // kill keeps succeeding for a child that has exited but not been waited for, so an error here
  // means that the late process has also been reaped.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return ::kill(late, 0) != 0; }, 10s));
  EXPECT_FALSE(player_->playing());
}

TEST_F(ZuvoAudioPlayerTest, ASelectionSupersededWhileProbingFails) {
  tools_.holdProbe = true;
  auto older = startTask(player_->setFilePath(lesson_.string()));
  waitFor([&] { return tools_.probed.size() == 1; }, "the first probe");
  // The first probe is already waiting at the gate; clearing the flag lets the second one through
  // without releasing it.
  tools_.holdProbe = false;
  auto newer = startTask(player_->setUrl("https://lessons.example.test/b.mp3"));
  ASSERT_TRUE(newer.finish());
  EXPECT_EQ(newer.failure(), "");
  // The older probe answers after the newer selection is complete, and its result must be dropped.
  tools_.gate.tryComplete();
  ASSERT_TRUE(older.finish());
  EXPECT_EQ(older.failure(), "Audio selection changed.");
  EXPECT_EQ(player_->duration(), 10000ms);
  // Both fake probes give 10,000 ms, so the duration cannot show which source won; the address
  // handed to the launch can.
  platform::runUntilComplete(player_->play());
  EXPECT_EQ(tools_.launches.at(0).back(), "https://lessons.example.test/b.mp3");
}

TEST_F(ZuvoAudioPlayerTest, NothingIsAnnouncedAfterDispose) {
  loadAndPlay();
  say("   0.00 M-A: 0\\r", 1);
  const std::size_t announced = positions_.size();
  platform::runUntilComplete(player_->dispose());
  EXPECT_FALSE(player_->playing());
  EXPECT_EQ(positions_.size(), announced);
  // The run had only reached 0.00, so no ready was due, and ending it through dispose adds neither
  // completed nor failed.
  EXPECT_TRUE(states_.empty());
  // A disposed player takes no new source and plays nothing.
  EXPECT_EQ(failureOf(player_->setFilePath(lesson_.string())), "Audio selection changed.");
  platform::runUntilComplete(player_->play());
  EXPECT_EQ(tools_.launches.size(), 1u);
}

TEST_F(ZuvoAudioPlayerTest, ThePlayerGoingAwayKillsItsProcess) {
  loadAndPlay();
  const pid_t pid = tools_.process->pid();
  // No pause or dispose comes first: destroying the player must be enough to end the process.
  player_.reset();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return ::kill(pid, 0) != 0; }, 10s));
}

// The built-in probe and launch, with stand-ins of ffprobe and ffplay where the tool resolver
// looks.
class ZuvoAudioPlayerBuiltInToolsTest : public ::testing::Test {
 protected:
  ZuvoAudioPlayerBuiltInToolsTest() {
    // Both places given to the resolver lie in the fakes' folder, so a tool that a test has not
    // added there counts as missing.
    tools_.executable = fakes_.directory() / "program";
    tools_.systemDirectory = fakes_.directory();
  }
  // Before `body` runs, the script writes its process id and its arguments, one a line, to files
  // named after itself ("ffprobe.pid", "ffprobe.args").
  void prober(const std::string& body) {
    fakes_.addShellTool("ffprobe", "echo $$ > \"$0.pid\"\nprintf '%s\\n' \"$@\" > \"$0.args\"\n" + body);
  }
  // A file that is not there yet reads as an empty string, which lets a test poll until the script
  // has written it.
  std::string probed(const char* suffix) const {
    std::ifstream in(fakes_.directory() / (std::string("ffprobe.") + suffix));
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The probe is called directly, without setFilePath and its check that the file exists, so
  // made-up paths will do.
  Task<Ms> probe(std::string location) {
    return ZuvoAudioPlayer::probeWithSystemTool(ZuvoAudioSource{.isFile = true, .location = std::move(location)}, clock_,
                                                ZuvoAudioPlayer::kProbeTimeout, tools_);
  }

  testing::FakeToolDirectory fakes_;
  devices::DiroMediaToolLocations tools_;
  platform::ManualClock clock_;
};

TEST_F(ZuvoAudioPlayerBuiltInToolsTest, TheProbeReadsAPositiveNumberOfSeconds) {
  struct Case {
    const char* body;
    std::int64_t milliseconds;  // -1: "Audio duration unavailable."
  };
  // 12.0004 s is 12,000.4 ms and comes out as 12,000, and blanks around the number are accepted. A
  // good number followed by a failing exit is refused, as are zero, negative and infinite values
  // and the byte 0xFF, which is not UTF-8.
  const Case cases[] = {
      {"echo 2.5", 2500},     {"echo ' 12.0004 '", 12000}, {"echo 2.5; exit 1", -1}, {"echo abc", -1},
      {"echo 0", -1},         {"echo -3", -1},             {"echo inf", -1},          {"printf '\\377\\n'", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    prober(c.body);
    if (c.milliseconds < 0) {
      EXPECT_EQ(failureOf(probe("/music/a b.wav")), "Audio duration unavailable.");
    } else {
      EXPECT_EQ(platform::runUntilComplete(probe("/music/a b.wav")), Ms(c.milliseconds));
    }
  }
  // The file holds the arguments of the last case. The path with a blank stays on one line, so it
  // was passed as a single argument.
  EXPECT_EQ(probed("args"), "-v\nerror\n-rw_timeout\n15000000\n-show_entries\nformat=duration\n-of\n"
                            "default=noprint_wrappers=1:nokey=1\n/music/a b.wav\n");
}

TEST_F(ZuvoAudioPlayerBuiltInToolsTest, AProbeThatDoesNotAnswerIn25SecondsIsKilled) {
  // exec replaces the shell, so the process id noted just before belongs to the sleeper itself.
  prober("exec sleep 1000");
  auto probing = startTask(probe("/music/a.wav"));
  // The clock must not move until the script is running and its id can be read.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !probed("pid").empty(); }, 10s));
  const pid_t pid = std::stoi(probed("pid"));
  clock_.advance(24999ms);
  platform::drainMainLoop();
  EXPECT_FALSE(probing.done());
  clock_.advance(1ms);
  ASSERT_TRUE(probing.finish());
  EXPECT_EQ(probing.failure(), "The audio duration was not read within 25 seconds.");
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return ::kill(pid, 0) != 0; }, 10s)) << "the prober is killed";
}

TEST_F(ZuvoAudioPlayerBuiltInToolsTest, ThePlayerStartsTheResolvedToolsAndAMissingToolFailsThePlay) {
  std::ofstream(fakes_.directory() / "lesson.wav") << "samples";
  prober("echo 3.0");
  // No probe or launch is supplied, so the player uses its built-in ones with these tool
  // locations.
  ZuvoAudioPlayer player(ZuvoAudioPlayerOptions{.clock = &clock_, .tools = tools_});
  ASSERT_EQ(platform::runUntilComplete(player.setFilePath((fakes_.directory() / "lesson.wav").string())), 3000ms);
  std::vector<State> states;
  platform::Subscription seen = player.playerStateStream().subscribe([&](ZuvoAudioState state) { states.push_back(state.processingState); });
  // No ffplay where the resolver looks: the resolver's own error, unchanged.
  try {
    // Caught by hand because the type of the error and its path are checked as well as its
    // message.
    platform::runUntilComplete(player.play());
    ADD_FAILURE() << "played without ffplay";
  } catch (const devices::DiroMediaToolMissing& missing) {
    EXPECT_EQ(missing.message(), "The desktop audio adapter is missing. Reinstall Kaelo Dash.");
    EXPECT_EQ(missing.path1(), "ffplay");
  }
  // The tool is added after the failed play, and the same player finds it, so the lookup is made
  // again at each play. The script reports 1.00 s on standard error, past the 0.1 s for ready, and
  // exits cleanly.
  fakes_.addShellTool("ffplay", "printf '%s\\n' \"$@\" > \"$0.args\"\nprintf '   0.00 M-A: 0\\r   1.00 M-A: 0\\r' >&2\n");
  platform::runUntilComplete(player.play());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return states.size() == 3; }, 10s));
  // The failed state belongs to the first play, the other two to the second.
  EXPECT_EQ(states, (std::vector<State>{State::failed, State::ready, State::completed}));
  std::ifstream arguments(fakes_.directory() / "ffplay.args");
  std::string first;
  std::getline(arguments, first);
  EXPECT_EQ(first, "-nodisp");
}

// The system's own tools: a short WAV written here, probed and played through ffprobe and
// ffplay with SDL's silent audio output.
class ZuvoAudioPlayerSystemToolsTest : public ::testing::Test {
 protected:
  // Writes a 16-bit mono WAV with the usual 44-byte header. Two seconds at 8,000 samples a second
  // are 16,000 samples or 32,000 data bytes, and the RIFF size is 32,036, since it leaves out its
  // own first 8 bytes.
  static void writeWave(const std::filesystem::path& file, int seconds) {
    const std::uint32_t rate = 8000;
    const std::uint32_t samples = rate * static_cast<std::uint32_t>(seconds);
    std::ofstream out(file, std::ios::binary);
    // Puts the low byte first, as WAV requires, whatever the byte order of the machine: 8000
    // (0x1F40) in four bytes is 40 1F 00 00.
    auto word = [&](std::uint32_t value, int bytes) {
      for (int index = 0; index < bytes; ++index) out.put(static_cast<char>((value >> (8 * index)) & 0xFF));
    };
    out << "RIFF";
    word(36 + samples * 2, 4);
    out << "WAVEfmt ";
    word(16, 4);
    word(1, 2);         // PCM
    word(1, 2);         // mono
    word(rate, 4);
    word(rate * 2, 4);  // bytes a second
    word(2, 2);
    word(16, 2);
    out << "data";
    word(samples * 2, 4);
    // A sawtooth that repeats every 40 samples, 200 times a second. Its peak of 39 * 800 = 31,200
    // fits a signed 16-bit sample.
    for (std::uint32_t index = 0; index < samples; ++index) word(static_cast<std::uint32_t>((index % 40) * 800), 2);
  }

  // Set up with the fixture, so it is in place before a test body makes a player that launches
  // ffplay.
  testing::ScopedEnvironment audio_{"SDL_AUDIODRIVER", "dummy"};
  testing::TemporaryDirectory directory_;
};

TEST_F(ZuvoAudioPlayerSystemToolsTest, AShortWaveIsMeasuredAndPlayedToItsEnd) {
  const std::filesystem::path wave = directory_ / "two-seconds.wav";
  writeWave(wave, 2);
  // Made without options, so the limits run on real time here and the waits below are given in
  // real seconds.
  ZuvoAudioPlayer player;
  std::vector<State> states;
  std::vector<std::int64_t> positions;
  platform::Subscription seenStates =
      player.playerStateStream().subscribe([&](ZuvoAudioState state) { states.push_back(state.processingState); });
  platform::Subscription seenPositions = player.positionStream().subscribe([&](Ms at) { positions.push_back(at.count()); });

  const Ms duration = platform::runUntilComplete(player.setFilePath(wave.string()), 15s);
  EXPECT_NEAR(static_cast<double>(duration.count()), 2000, 50);
  platform::runUntilComplete(player.play(), 15s);
  platform::runUntilComplete(player.ready(), 15s);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return states.size() >= 2; }, 20s));
  EXPECT_EQ(states, (std::vector<State>{State::ready, State::completed}));
  ASSERT_FALSE(positions.empty());
  // Compared with the probed duration, not with 2000, because that is the value a finished run
  // announces.
  EXPECT_EQ(positions.back(), duration.count());
  EXPECT_FALSE(player.playing());
  platform::runUntilComplete(player.dispose(), 15s);

  // A file the prober cannot read has no duration.
  const std::filesystem::path text = directory_ / "notes.wav";
  std::ofstream(text) << "these are not samples";
  ZuvoAudioPlayer other;
  EXPECT_EQ(failureOf(other.setFilePath(text.string())), "Audio duration unavailable.");
}

}  // namespace
}  // namespace diro::university
