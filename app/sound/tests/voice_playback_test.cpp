/*
 * Drives DiroVoicePlayback through starting, playing, failing, stopping and closing, and checks
 * the state and message it shows after each. Most tests use a scripted player and a manual clock,
 * so time passes only when a test advances it, and an end or an ignored signal comes exactly when
 * wanted. One test runs a real child process to reach the spawn step beneath. Work is queued on
 * the main loop, so tests drain it before moving the clock; otherwise the wait they mean to end
 * may not have begun.
 */
#include <diro/sound/voice_playback.h>

#include "scripted_sound_tool.h"

#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using diro::testing::startTask;

// The file need not exist, since no player used here opens it. The space in the folder name shows
// that the path travels as one argument.
constexpr const char* kRecording = "/home/user/Music/Voice Recordings/take.wav";

class VoicePlayback : public ::testing::Test {
 protected:
  void SetUp() override {
    playback = DiroVoicePlayback::create({.processStarter = tools.starter(), .clock = &clock});
    changes = playback->listen([this] { ++notified; });
  }
  void TearDown() override {
    // The subscription goes first, so changes caused by ending the tools no longer reach the
    // counter.
    changes = {};
    for (auto& start : tools.starts) start.tool->end(0);
    platform::drainMainLoop();
  }

  // Plays `path` and lets its tool run past the start check.
  void play(const std::string& path = kRecording) {
    auto started = startTask(playback->play(path));
    // Lets the start reach its wait on the clock, so that the 150 ms below count towards it.
    platform::drainMainLoop();
    clock.advance(150ms);
    ASSERT_TRUE(started.finish());
  }
  // Folds no message and an empty one together, as these tests only care whether there is text to
  // show.
  std::string message() const { return playback->message().value_or(""); }

  platform::ManualClock clock;
  testing::ScriptedToolStarter tools;
  // Declared after clock and tools, so it is destroyed before them; it holds a pointer to the
  // clock.
  std::shared_ptr<DiroVoicePlayback> playback;
  platform::Subscription changes;
  int notified = 0;
};

TEST_F(VoicePlayback, PlaysThroughPaplayUntilTheToolEnds) {
  play();
  ASSERT_EQ(tools.starts.size(), 1u);
  EXPECT_EQ(tools.starts[0].executable, "/usr/bin/paplay");
  EXPECT_EQ(tools.starts[0].arguments,
            (std::vector<std::string>{"--client-name=DIRO Voice Recorder", "--stream-name=Voice Recording",
                                      "--property=media.role=music", kRecording}));
  EXPECT_TRUE(playback->playing());
  EXPECT_EQ(playback->currentPath(), kRecording);
  EXPECT_FALSE(playback->starting());
  EXPECT_GT(notified, 0);

  // Another play while one plays does nothing.
  play("/other.wav");
  // The second call still finishes, but no second tool is started and the first goes on
  // undisturbed.
  EXPECT_EQ(tools.starts.size(), 1u);

  tools.last().end(0);
  // The tool's end reaches the playback through the main loop, so the state is pumped for, with 10
  // s as the bound on a hang.
  platform::pumpMainLoopUntil([&] { return !playback->playing(); }, 10s);
  EXPECT_FALSE(playback->playing());
  EXPECT_FALSE(playback->currentPath());
  EXPECT_EQ(message(), "");
}

TEST_F(VoicePlayback, RefusesPathsItWillNotHandToThePlayer) {
  struct Case {
    std::string path;
    bool played;
  };
  // The limit of 4,096 includes the whole path: 3 + 4089 + 4 characters pass, one more does not.
  // The extension may be in either case but must be .wav, and the path must be absolute. The last
  // path gives its length of 10 explicitly, because the string would otherwise stop at the null
  // character and be refused for its missing extension.
  const Case cases[] = {
      {"/a/" + std::string(4090, 'x') + ".wav", false},  // 4,097 characters
      {"/a/" + std::string(4089, 'x') + ".wav", true},   // 4,096
      {"/take.WAV", true},
      {"/take.wave", false},
      {"take.wav", false},
      {std::string("/ta\0ke.wav", 10), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.size());
    const std::size_t before = tools.starts.size();
    play(c.path);
    EXPECT_EQ(tools.starts.size(), before + (c.played ? 1 : 0));
    // An accepted play also clears the message that an earlier refused case left behind.
    EXPECT_EQ(message(), c.played ? "" : "This recording could not be played.");
    // A recording still playing would make the next case's play do nothing, so it is ended first.
    if (playback->playing()) {
      tools.last().end(0);
      platform::pumpMainLoopUntil([&] { return !playback->playing(); }, 10s);
    }
  }
}

TEST_F(VoicePlayback, SaysWhenThePlayerFailsOrCannotStart) {
  // paplay refusing the file at once.
  tools.onStart = [](testing::ScriptedSoundTool& tool, const std::vector<std::string>&) { tool.end(1); };
  play();
  EXPECT_EQ(message(), "This recording could not be played. Tap Play to try again.");
  EXPECT_FALSE(playback->playing());

  // A failure later, while playing.
  tools.onStart = nullptr;
  play();
  EXPECT_EQ(message(), "");
  // Here the start succeeded and cleared the old message; a nonzero end during playback brings the
  // same sentence back.
  tools.last().end(2);
  platform::pumpMainLoopUntil([&] { return !playback->playing(); }, 10s);
  EXPECT_EQ(message(), "This recording could not be played. Tap Play to try again.");

  // Now no tool comes into being at all, which has its own sentence: unavailable playback, not a
  // recording that failed to play.
  tools.failure = "The program \"/usr/bin/paplay\" could not be started: missing";
  play();
  EXPECT_EQ(message(), "Audio playback is unavailable. Tap Play to try again.");
  EXPECT_FALSE(playback->starting());
  EXPECT_FALSE(playback->playing());
}

// paplay through the system's tool, its spawn step changed as each case needs: an end that
// cannot be read counts as a failure, a player without its standard input cannot play.
TEST(VoicePlaybackTool, APlayerWhoseEndCannotBeReadOrWhoseStreamsAreNotConnectedFails) {
  diro::testing::FakeToolDirectory tools;
  // A real script that exits with 0 after 0.3 s, longer than the 150 ms the scripted tests allow
  // for the start. No manual clock is passed in this test, so real time applies.
  const std::filesystem::path player = tools.addShellTool("paplay", "sleep 0.3\n");
  using Spawner = platform::ChildSpawner;
  const Spawner unreadableEnd = [](const platform::ChildLaunch& launch) {
    platform::SpawnedChild child = platform::spawnChild(launch);
    // The original function is copied into the lambda before it is replaced. The child is still
    // waited for as usual; only its exit code is swapped for nullopt.
    child.waitForEnd = [wait = child.waitForEnd](std::function<void(std::optional<int>)> ended) {
      wait([ended](std::optional<int>) { ended(std::nullopt); });
    };
    return child;
  };
  const Spawner unconnected = [](const platform::ChildLaunch& launch) {
    platform::SpawnedChild child = platform::spawnChild(launch);
    child.input = {};
    return child;
  };
  struct Case {
    const char* what;
    Spawner spawn;
    const char* message;
  };
  // The first case leaves the spawner empty and must end without a message, which shows that the
  // failures below come from the changed spawn step and not from the script.
  const Case cases[] = {
      {"an end that was read", nullptr, ""},
      {"an end that could not be read", unreadableEnd, "This recording could not be played. Tap Play to try again."},
      {"streams that are not connected", unconnected, "Audio playback is unavailable. Tap Play to try again."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto playback = DiroVoicePlayback::create(
        {.processStarter = [&](const std::filesystem::path&, const std::vector<std::string>& arguments) {
          // The requested executable is ignored and the script is run in its place, while the
          // arguments pass through unchanged.
          DiroSoundToolOptions options;
          options.spawn = c.spawn;
          return startDiroSoundTool(player, arguments, options);
        }});
    auto playing = startTask(playback->play(kRecording));
    ASSERT_TRUE(playing.finish());
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !playback->playing(); }, 10s));
    EXPECT_EQ(playback->message().value_or(""), c.message);
  }
}

TEST_F(VoicePlayback, AStopInTheStartWindowEndsTheToolWithoutAMessage) {
  auto started = startTask(playback->play(kRecording));
  platform::drainMainLoop();
  // A playback counts as playing as soon as its tool runs, before the start check has passed, so
  // it can already be stopped.
  ASSERT_TRUE(playback->playing());
  auto stop = startTask(playback->stop());
  // A second stop joins the one under way: both finish, yet the tool gets a single SIGTERM.
  auto again = startTask(playback->stop());
  platform::drainMainLoop();
  clock.advance(150ms);
  ASSERT_TRUE(started.finish() && stop.finish() && again.finish());
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGTERM});
  EXPECT_FALSE(playback->playing());
  EXPECT_FALSE(playback->stopping());
  EXPECT_EQ(message(), "");
}

TEST_F(VoicePlayback, AToolThatIgnoresItsSignalsStaysCurrentWithAMessage) {
  // A tool that takes a moment to end after SIGTERM: its exit code is the stop's, no failure.
  tools.ignoring = {SIGTERM};
  play();
  auto slow = startTask(playback->stop());
  platform::drainMainLoop();
  // The code is not zero, but a stop was asked for, so no failure message may appear.
  tools.last().end(-SIGTERM);
  ASSERT_TRUE(slow.finish());
  EXPECT_FALSE(playback->playing());
  EXPECT_EQ(message(), "");

  play();
  auto stop = startTask(playback->stop());
  platform::drainMainLoop();
  // The wait after SIGTERM lasts up to 3 s; once it runs out, SIGKILL follows and ends this tool.
  clock.advance(3000ms);
  ASSERT_TRUE(stop.finish());
  EXPECT_EQ(tools.last().signals, (std::vector<int>{SIGTERM, SIGKILL}));
  EXPECT_FALSE(playback->playing());
  EXPECT_EQ(message(), "");

  tools.ignoring = {SIGTERM, SIGKILL};
  play();
  auto stuck = startTask(playback->stop());
  platform::drainMainLoop();
  clock.advance(3000ms);
  // The wait after SIGKILL begins only when the first has run out, so the loop is drained between
  // the two advances.
  platform::drainMainLoop();
  clock.advance(3000ms);
  ASSERT_TRUE(stuck.finish());
  EXPECT_EQ(message(), "Playback may still be active. Tap Stop again.");
  // The tool has not ended, so the playback keeps it as current and Stop can be tried again.
  EXPECT_TRUE(playback->playing());
}

TEST_F(VoicePlayback, CloseEndsTheToolAndNothingPlaysAfterwards) {
  play();
  auto closing = startTask(playback->close());
  ASSERT_TRUE(closing.finish());
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGTERM});
  EXPECT_FALSE(playback->playing());
  EXPECT_TRUE(playback->closed());
  play();
  // A play after close finishes without an error and without starting a tool.
  EXPECT_EQ(tools.starts.size(), 1u);

  // A play overtaken by a close while its tool starts ends that tool instead of adopting it.
  std::shared_ptr<DiroVoicePlayback> other;
  // Assigned after its declaration so that the starter can refer to it; the starter runs only on
  // play, when other is already set.
  other = DiroVoicePlayback::create(
      {.processStarter = [&](const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
         auto tool = tools.starter()(executable, arguments);
         // Disposing between the tool's start and its return puts the close in the middle of play,
         // which then receives a tool for a player already closed and has to end it with SIGTERM.
         other->dispose();
         return tool;
       },
       .clock = &clock});
  auto overtaken = startTask(other->play(kRecording));
  ASSERT_TRUE(overtaken.finish());
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGTERM});
  EXPECT_FALSE(other->playing());
}

}  // namespace
}  // namespace diro::sound
