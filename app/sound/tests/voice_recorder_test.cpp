/*
 * Checks how a voice recorder launches, watches and stops the external program that captures the
 * microphone, and what is left on disk after each outcome. The first group of tests shares a
 * fixture that replaces the program with a scripted tool, the effect mixer with a lambda that logs
 * its calls, and time with a clock moved by hand; the last two tests go through the program
 * starter with child processes. A typical test starts a task, pumps the main loop until the tool
 * has been launched, advances the clock and then finishes the task. Results are read from the
 * task's failure text, the signals the tool received, and the file's presence and mode.
 */
#include <diro/sound/voice_recorder.h>

#include "scripted_sound_tool.h"
#include "voice_wav.h"

#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/started_task.h>
#include <diro/testing/temporary_directory.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <set>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using diro::testing::startTask;
using testing::ScriptedToolStarter;
namespace fs = std::filesystem;

// Holds one mixer call by value, so a test can still inspect the effects after a stop has emptied
// the recorder's own list.
struct MixCall {
  std::string path;
  std::vector<DiroPodcastSoundEffect> effects;
};

class VoiceRecorder : public ::testing::Test {
 protected:
  void SetUp() override {
    recorder = DiroLinuxAudioRecorder::create(DiroLinuxAudioRecorder::Options{
        .processStarter = tools.starter(),
        .effectMixer = [this](std::string path, std::vector<DiroPodcastSoundEffect> effects) -> platform::Task<void> {
          // The call is logged before the possible throw, so a failing mix shows up here too.
          mixes.push_back({path, effects});
          if (!mixFailure.empty()) throw std::runtime_error(mixFailure);
          co_return;
        },
        .clock = &clock});
  }
  void TearDown() override {
    // Ends every tool the test launched, including one that a test left running because it ignored
    // both signals. The drain then lets the follow-up work run while the fixture's members still
    // exist.
    for (auto& start : tools.starts) start.tool->end(0);
    platform::drainMainLoop();
  }

  // Nothing in the fixture creates the subdirectory, so a capture here also depends on the
  // recorder making it.
  std::string path(const std::string& name = "take.wav") { return (dir.path() / "Voice Recordings" / name).string(); }

  // Starts a capture on `at` and lets its tool run past the start check; "" or the failure.
  std::string start(const std::string& at) {
    // Counting from the current size makes a second capture in the same test wait for its own
    // launch instead of being satisfied by an earlier one.
    const std::size_t before = tools.starts.size();
    auto started = startTask(recorder->start(at));
    // The done() half covers a start that is refused before any tool is launched; without it the
    // wait would run to its 10 s limit.
    platform::pumpMainLoopUntil([&] { return started.done() || tools.starts.size() > before; }, 10s);
    // This moves the shared clock even when the start was refused, so any other task waiting on
    // the clock moves on as well.
    clock.advance(DiroLinuxAudioRecorder::kStartCheck);
    EXPECT_TRUE(started.finish());
    return started.failure();
  }
  std::string startRecording() { return start(path()); }

  diro::testing::TemporaryDirectory dir{"voice-recorder"};
  platform::ManualClock clock;
  ScriptedToolStarter tools;
  std::vector<MixCall> mixes;
  // Empty lets the mixer succeed; any other text is what it throws.
  std::string mixFailure;
  // Declared last so that it is released first: its options point at the clock and its mixer
  // captures the fixture, and both must still be there.
  std::shared_ptr<DiroLinuxAudioRecorder> recorder;
};

TEST_F(VoiceRecorder, RecordsIntoAPrivateFileAndStopsWithSigint) {
  // What the tool is handed: the reserved file, private and empty.
  struct stat reserved {};
  // The file is examined inside the launch hook because a look after the start could no longer
  // tell what state it was in when the tool received it.
  tools.onStart = [&reserved](testing::ScriptedSoundTool& tool, const std::vector<std::string>&) {
    ::lstat(tool.output.c_str(), &reserved);
  };
  ASSERT_EQ(startRecording(), "");
  ASSERT_EQ(tools.starts.size(), 1u);
  EXPECT_EQ(tools.starts[0].executable, "/usr/bin/parecord");
  EXPECT_EQ(tools.starts[0].arguments, (std::vector<std::string>{"--format=s16le", "--rate=48000", "--channels=1",
                                                                  "--file-format=wav", "--latency-msec=50", path()}));
  EXPECT_TRUE(recorder->capturing());
  struct stat info {};
  ASSERT_EQ(::lstat(path().c_str(), &info), 0);
  // lstat does not follow a symbolic link, so a regular file here also means that the path is not
  // a link.
  EXPECT_TRUE(S_ISREG(reserved.st_mode));
  EXPECT_EQ(reserved.st_mode & 0777, 0600u);
  EXPECT_EQ(reserved.st_size, 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  ASSERT_EQ(::lstat((dir.path() / "Voice Recordings").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // The tool wrote its file with the mask it was given; the stop makes it private again.
  ::chmod(path().c_str(), 0644);
  EXPECT_EQ(diro::testing::failureOf(recorder->stop()), "");
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGINT});
  EXPECT_FALSE(recorder->capturing());
  ASSERT_EQ(::lstat(path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // With no effects added, the stop skips the mixer altogether.
  EXPECT_TRUE(mixes.empty());
  EXPECT_FALSE(recorder->mixedEffects());
}

TEST_F(VoiceRecorder, AToolThatEndsWithinTheStartCheckLeavesNoFile) {
  // Exit code 0 is tried as well as 1: ending this early fails the start even when the tool
  // reports success.
  for (int code : {0, 1}) {
    SCOPED_TRACE(code);
    tools.onStart = [code](testing::ScriptedSoundTool& tool, const std::vector<std::string>&) { tool.end(code); };
    EXPECT_EQ(startRecording(), "The microphone recorder exited before recording began.");
    EXPECT_FALSE(fs::exists(fs::symlink_status(path())));
    EXPECT_FALSE(recorder->capturing());
  }
  // A tool that cannot be started at all: its start's own error, the file gone.
  tools.onStart = nullptr;
  // The starter now fails with this text, and the start must pass it on word for word.
  tools.failure = "The program \"/usr/bin/parecord\" could not be started: missing";
  EXPECT_EQ(startRecording(), tools.failure);
  EXPECT_FALSE(fs::exists(fs::symlink_status(path())));
}

TEST_F(VoiceRecorder, RefusesWhatItCannotRecordInto) {
  struct Case {
    std::string path;
    const char* failure;
  };
  // The second path holds a complete absolute path before its NUL. A C call would stop reading
  // there and see path() itself, so the whole string has to be checked.
  const Case cases[] = {
      {"take.wav", "Voice recording requires an absolute file path."},
      {path() + std::string(1, '\0') + ".wav", "Voice recording requires an absolute file path."},
  };
  for (const Case& c : cases) EXPECT_EQ(start(c.path), c.failure);
  EXPECT_TRUE(tools.starts.empty());

  ASSERT_EQ(startRecording(), "");
  EXPECT_EQ(start(path("second.wav")), "A voice recording is already active.");
  EXPECT_EQ(tools.starts.size(), 1u);
}

TEST_F(VoiceRecorder, SigintIgnoredLeadsToSigkillAndASecondTimeOutFailsTheStop) {
  tools.ignoring = {SIGINT};
  ASSERT_EQ(startRecording(), "");
  auto stop = startTask(recorder->stop());
  // Lets the stop send SIGINT and begin its wait before the clock moves.
  platform::drainMainLoop();
  // Together with the 1 ms below this hits the limit exactly: at 2999 ms only SIGINT has been
  // sent, at 3000 ms SIGKILL follows.
  clock.advance(2999ms);
  platform::drainMainLoop();
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGINT});
  clock.advance(1ms);
  ASSERT_TRUE(stop.finish());
  EXPECT_EQ(stop.failure(), "");
  EXPECT_EQ(tools.last().signals, (std::vector<int>{SIGINT, SIGKILL}));
  EXPECT_FALSE(recorder->capturing());

  tools.ignoring = {SIGINT, SIGKILL};
  ASSERT_EQ(start(path("stuck.wav")), "");
  auto stuck = startTask(recorder->stop());
  platform::drainMainLoop();
  clock.advance(3000ms);
  // The stop has two waits of 3000 ms, one after each signal. Draining between the advances lets
  // SIGKILL go out and the second wait begin before the clock moves again.
  platform::drainMainLoop();
  clock.advance(3000ms);
  ASSERT_TRUE(stuck.finish());
  EXPECT_EQ(stuck.failure(), "The microphone recorder did not stop.");
  // The tool has not ended, so the recorder still counts it as the running capture although the
  // stop failed.
  EXPECT_TRUE(recorder->capturing());
}

TEST_F(VoiceRecorder, ConcurrentStopsShareOneAndAStopWaitsForTheStart) {
  // Ignoring SIGINT keeps the first stop pending, so the second one arrives while it is under way.
  tools.ignoring = {SIGINT};
  ASSERT_EQ(startRecording(), "");
  auto first = startTask(recorder->stop());
  auto second = startTask(recorder->stop());
  platform::drainMainLoop();
  // The helper also advances the clock by kStartCheck, so the SIGINT-only check below relies on
  // that being shorter than the 3000 ms before SIGKILL.
  EXPECT_EQ(start(path("refused-while-stopping.wav")), "A voice recording is already active.");
  tools.last().end(0);
  ASSERT_TRUE(first.finish() && second.finish());
  // A single SIGINT for two stops shows that the second joined the first instead of signalling
  // again.
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGINT});

  // A stop that comes while the start's check runs stops the capture that start produced.
  tools.ignoring = {};
  auto starting = startTask(recorder->start(path("later.wav")));
  // The count includes the capture from the first half of the test, so 2 means this start's tool
  // has been launched.
  platform::pumpMainLoopUntil([&] { return tools.starts.size() == 2; }, 10s);
  auto stop = startTask(recorder->stop());
  platform::drainMainLoop();
  EXPECT_TRUE(tools.last().signals.empty());
  // Besides being refused, this call advances the clock by kStartCheck through the helper. That is
  // the only advance the pending start gets, and its check needs it to complete.
  EXPECT_EQ(start(path("refused.wav")), "A voice recording is already active.");
  ASSERT_TRUE(starting.finish() && stop.finish());
  EXPECT_EQ(starting.failure(), "");
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGINT});
  EXPECT_FALSE(recorder->capturing());

  // A stop that comes while the tool has yet to begin recording waits no longer for it: the
  // start completes and the stop stops that tool.
  tools.capturesAtOnce = false;
  auto connecting = startTask(recorder->start(path("connecting.wav")));
  platform::pumpMainLoopUntil([&] { return tools.starts.size() == 3; }, 10s);
  clock.advance(DiroLinuxAudioRecorder::kStartCheck);
  platform::drainMainLoop();
  // The start check has passed, yet the start stays pending because no audio has arrived.
  EXPECT_FALSE(connecting.done());
  auto stopConnecting = startTask(recorder->stop());
  ASSERT_TRUE(connecting.finish() && stopConnecting.finish());
  EXPECT_EQ(connecting.failure(), "");
  EXPECT_EQ(stopConnecting.failure(), "");
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGINT});
  EXPECT_FALSE(recorder->capturing());

  // Nothing to stop: done at once.
  auto idle = startTask(recorder->stop());
  EXPECT_TRUE(idle.done());
}

TEST_F(VoiceRecorder, ACaptureThatEndedByItselfIsNotTouchedByALaterStop) {
  ASSERT_EQ(startRecording(), "");
  recorder->addSoundEffect("/sounds/press.wav", 1s, 0.5);
  ::chmod(path().c_str(), 0644);
  tools.last().end(1);
  platform::pumpMainLoopUntil([&] { return !recorder->capturing(); }, 10s);
  EXPECT_FALSE(recorder->capturing());
  // The tool ended with code 1, but a stop that finds the capture already over still succeeds.
  EXPECT_EQ(diro::testing::failureOf(recorder->stop()), "");
  EXPECT_TRUE(tools.last().signals.empty());
  EXPECT_TRUE(mixes.empty());
  struct stat info {};
  ASSERT_EQ(::lstat(path().c_str(), &info), 0);
  // The mode serves as a trace: a stop that handled the file would have set it back to 0600, as in
  // the first test.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  // Its effects are dropped at the next start.
  ASSERT_EQ(start(path("next.wav")), "");
  EXPECT_TRUE(recorder->effects().empty());
}

TEST_F(VoiceRecorder, AdmitsEffectsOnlyWhileRecordingAndWithinBounds) {
  // No capture is running yet, so even valid arguments are refused.
  EXPECT_THROW(recorder->addSoundEffect("/sounds/a.wav", 0us, 0.5), StateError);
  ASSERT_EQ(startRecording(), "");
  struct Case {
    const char* what;
    std::string path;
    std::chrono::microseconds offset;
    double gain;
  };
  // NaN is listed apart from the out-of-range gains because every ordering comparison with it is
  // false, so a test for "below 0 or above 1" would let it through. The NUL path needs its
  // explicit length of 14; built from the pointer alone it would end after 9 characters as the
  // valid "/sounds/a".
  const Case refused[] = {
      {"gain just above 1", "/sounds/a.wav", 0us, 1.0000001},
      {"negative gain", "/sounds/a.wav", 0us, -0.1},
      {"NaN gain", "/sounds/a.wav", 0us, std::nan("")},
      {"infinite gain", "/sounds/a.wav", 0us, std::numeric_limits<double>::infinity()},
      {"negative offset", "/sounds/a.wav", -1us, 0.5},
      {"relative path", "sounds/a.wav", 0us, 0.5},
      {"NUL in the path", std::string("/sounds/a\0.wav", 14), 0us, 0.5},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.what);
    try {
      recorder->addSoundEffect(c.path, c.offset, c.gain);
      ADD_FAILURE() << "admitted";
    } catch (const std::exception& error) {
      EXPECT_STREQ(error.what(), "Podcast sound effect is unavailable");
    }
  }
  // A gain of 0 is accepted without an error but not stored, so it takes up none of the 512 places
  // filled below.
  recorder->addSoundEffect("/sounds/silent.wav", 0us, 0.0);
  EXPECT_TRUE(recorder->effects().empty());
  for (int i = 0; i < 512; ++i) recorder->addSoundEffect("/sounds/" + std::to_string(i) + ".wav", 1ms * i, 1.0);
  // The loop stored indices 0 to 511, so this is the 513th effect. The refusal leaves the list as
  // it was, with 511.wav last.
  EXPECT_THROW(recorder->addSoundEffect("/sounds/513.wav", 1s, 1.0), StateError);
  ASSERT_EQ(recorder->effects().size(), 512u);
  EXPECT_EQ(recorder->effects().back().path, "/sounds/511.wav");
}

TEST_F(VoiceRecorder, StopMixesTheCollectedEffectsAndAFailedMixFailsTheStop) {
  ASSERT_EQ(startRecording(), "");
  recorder->addSoundEffect("/sounds/press.wav", 2500ms, 0.25);
  ASSERT_EQ(diro::testing::failureOf(recorder->stop()), "");
  ASSERT_EQ(mixes.size(), 1u);
  EXPECT_EQ(mixes[0].path, path());
  ASSERT_EQ(mixes[0].effects.size(), 1u);
  EXPECT_EQ(mixes[0].effects[0].path, "/sounds/press.wav");
  EXPECT_EQ(mixes[0].effects[0].offset, 2500ms);
  EXPECT_EQ(mixes[0].effects[0].gain, 0.25);
  EXPECT_TRUE(recorder->mixedEffects());
  EXPECT_TRUE(recorder->effects().empty());

  mixFailure = "Podcast WAV must be 48 kHz mono PCM16";
  ASSERT_EQ(start(path("second.wav")), "");
  // A new start clears the flag left by the previous successful mix.
  EXPECT_FALSE(recorder->mixedEffects());
  recorder->addSoundEffect("/sounds/press.wav", 1s, 1.0);
  auto failedMix = startTask(recorder->stop());
  ASSERT_TRUE(failedMix.finish());
  EXPECT_EQ(failedMix.failure(), mixFailure);
  // failure() gives only the text, so the stored exception is rethrown to check its type. The
  // mixer threw a std::runtime_error; the recorder turns it into its own mix failure and keeps the
  // message.
  EXPECT_THROW(std::rethrow_exception(failedMix.state->error), DiroPodcastMixFailure);
  EXPECT_FALSE(recorder->capturing());
  EXPECT_FALSE(recorder->mixedEffects());
}

// The tool needs a while to connect to the sound server; until its first audio comes nothing
// is captured, so the capture (its length, its effects) counts from that audio.
TEST_F(VoiceRecorder, TheCaptureBeginsWithItsFirstAudio) {
  tools.capturesAtOnce = false;
  auto started = startTask(recorder->start(path()));
  platform::pumpMainLoopUntil([&] { return !tools.starts.empty(); }, 10s);
  clock.advance(DiroLinuxAudioRecorder::kStartCheck);
  // Connecting: the file holds the tool's header and no audio.
  testing::writeBytes(path(), testing::wavFile({}));
  // Has to stay short of kFirstAudioLimit, or the start would give up instead of still waiting.
  clock.advance(1850ms);
  // The expected result is false: the pump runs out its 100 ms without the start completing.
  EXPECT_FALSE(platform::pumpMainLoopUntil([&] { return started.done(); }, 100ms));
  EXPECT_TRUE(recorder->capturing());

  const auto begun = clock.steadyNow();
  tools.last().beginCapture(10s);
  ASSERT_TRUE(started.finish());
  EXPECT_EQ(started.failure(), "");
  ASSERT_TRUE(recorder->captureStarted());
  // Launch happened kStartCheck plus 1850 ms earlier on this clock, so equality with begun rules
  // out counting from the launch.
  EXPECT_EQ(*recorder->captureStarted(), begun);
  EXPECT_EQ(diro::testing::failureOf(recorder->stop()), "");
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGINT});
  EXPECT_TRUE(fs::exists(path()));
}

// A tool whose audio never comes is ended and leaves nothing behind, whatever it does meanwhile;
// one that cannot be ended stays the capture, for a stop to try again.
TEST_F(VoiceRecorder, AToolThatNeverBeginsRecordingIsEndedAndLeavesNoFile) {
  // ignoring lists the signals the tool does not react to, and signals is the exact sequence it
  // should have received by the time the start fails.
  struct Case {
    const char* what;
    std::set<int> ignoring;
    bool writesHeader;
    bool endsWhileConnecting;
    const char* failure;
    std::vector<int> signals;
  };
  const Case cases[] = {
      {"writes nothing", {}, false, false, "The microphone recorder did not begin recording.", {SIGINT}},
      {"writes only its header", {}, true, false, "The microphone recorder did not begin recording.", {SIGINT}},
      {"ends while connecting", {}, true, true, "The microphone recorder exited before recording began.", {}},
      {"ignores SIGINT", {SIGINT}, false, false, "The microphone recorder did not begin recording.",
       {SIGINT, SIGKILL}},
      {"will not end", {SIGINT, SIGKILL}, true, false, "The microphone recorder did not stop.", {SIGINT, SIGKILL}},
  };
  tools.capturesAtOnce = false;
  int take = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tools.ignoring = c.ignoring;
    const std::string at = path("take-" + std::to_string(++take) + ".wav");
    const std::size_t before = tools.starts.size();
    auto started = startTask(recorder->start(at));
    platform::pumpMainLoopUntil([&] { return tools.starts.size() > before; }, 10s);
    testing::ScriptedSoundTool& tool = tools.last();
    clock.advance(DiroLinuxAudioRecorder::kStartCheck);
    if (c.writesHeader) testing::writeBytes(at, testing::wavFile({}));
    if (c.endsWhileConnecting) tool.end(1);
    clock.advance(DiroLinuxAudioRecorder::kFirstAudioLimit);
    platform::pumpMainLoopUntil([&] { return started.done() || !tool.signals.empty(); }, 10s);
    // Up to two waits of 3000 ms, one after SIGINT and one after SIGKILL. A tool that ends sooner
    // finishes the start and leaves the loop early.
    for (int wait = 0; wait < 2 && !started.done(); ++wait) {
      platform::drainMainLoop();
      clock.advance(3000ms);
    }
    ASSERT_TRUE(started.finish());
    EXPECT_EQ(started.failure(), c.failure);
    EXPECT_EQ(tool.signals, c.signals);
    // Only a tool that ignores SIGKILL survives the failed start; then both the capture and its
    // file remain, while in the other cases both are gone.
    const bool stuck = c.ignoring.contains(SIGKILL);
    EXPECT_EQ(recorder->capturing(), stuck);
    EXPECT_EQ(fs::exists(fs::symlink_status(at)), stuck);
    if (stuck) {
      // It ends after all: the capture is over.
      tool.end(0);
      platform::pumpMainLoopUntil([&] { return !recorder->capturing(); }, 10s);
      EXPECT_FALSE(recorder->capturing());
    }
  }
}

}  // namespace
}  // namespace diro::sound

namespace diro::sound {
namespace {

// The system's tool, whose spawn step hands over a recorder without its standard input.
TEST(VoiceRecorderTool, ARecorderWhoseStreamsAreNotConnectedIsEndedAndLeavesNoFile) {
  diro::testing::TemporaryDirectory dir{"voice-recorder-tool"};
  diro::testing::FakeToolDirectory tools;
  pid_t started = 0;
  DiroSoundToolOptions options{.interruptFirst = true};
  // Launches a real child, keeps its pid for the checks below, and then empties the input stream
  // so that the starter receives an incomplete set.
  options.spawn = [&started](const platform::ChildLaunch& launch) {
    platform::SpawnedChild child = platform::spawnChild(launch);
    started = child.pid;
    child.input = {};
    return child;
  };
  // exec replaces the shell with sleep under the same pid, so the recorded pid is the long-running
  // process itself and not a shell waiting for it.
  auto recorder = DiroLinuxAudioRecorder::create(
      {.executable = tools.addShellTool("parecord", "exec sleep 1000\n"), .processStarter = diroSoundToolStarter(options)});
  const fs::path path = dir.path() / "take.wav";
  EXPECT_EQ(diro::testing::failureOf(recorder->start(path.string())), "stdio is not connected");
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  EXPECT_FALSE(recorder->capturing());
  // Guards the loop below: kill with pid 0 addresses the caller's own process group, so it would
  // say nothing about the child.
  ASSERT_GT(started, 0);
  // Signal 0 delivers nothing and only tests whether the pid exists. An ended child that has not
  // been reaped still exists, so the call fails only once it has been both ended and reaped.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return ::kill(started, 0) != 0; }, 10s))
      << "the refused recorder is ended and reaped";
}

TEST(VoiceRecorderTool, AMissingRecorderProgramFailsTheStartAndLeavesNoFile) {
  diro::testing::TemporaryDirectory dir{"voice-recorder-tool"};
  auto recorder = DiroLinuxAudioRecorder::create({.executable = dir.path() / "no-parecord"});
  const fs::path path = dir.path() / "take.wav";
  const std::string failure = diro::testing::failureOf(recorder->start(path.string()));
  // Only the beginning is compared; the rest of the message is left open and printed if the check
  // fails.
  EXPECT_TRUE(failure.starts_with("The program \"" + (dir.path() / "no-parecord").string() + "\" could not be started"))
      << failure;
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
  EXPECT_FALSE(recorder->capturing());
}

}  // namespace
}  // namespace diro::sound
