// The native media player's own players as a user meets them: an audio file through the
// university's audio player (a scripted one whose ends fail on demand, and the real one with a
// fake ffplay that will not end on SIGTERM), and recordings given as bytes through the sound
// system's stream player (the real ffplay, and held starts the test releases).

#include "native_media_player_fixture.h"

#include <diro/cloud/byte_stream.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/sound/radio_playback.h>
#include <diro/testing/fake_tools.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/tone_wav.h>

namespace diro::media::testing {
namespace {

using namespace std::chrono_literals;
using platform::Milliseconds;
using platform::Task;

// What the scripted players of one test share.
struct AudioScript {
  bool stuck = false;  // dispose and stop fail
  // Paths in the order setFilePath received them, from whichever scripted player got the call; an
  // open refused before that point leaves no entry.
  std::vector<std::string> selected;
  // Counts calls of the factory from scriptedPlayers(), so a test can tell a reused player from a
  // new one.
  int made = 0;
};

// An audio player that starts no process: every file is ten seconds long and plays at once.
class ScriptedAudioPlayer : public university::ZuvoAudioPlayer {
 public:
  explicit ScriptedAudioPlayer(std::shared_ptr<AudioScript> script) : script_(std::move(script)) {}

  Task<Milliseconds> setFilePath(std::string path) override {
    script_->selected.push_back(path);
    duration_ = 10000ms;
    co_return duration_;
  }
  Task<void> play() override {
    playing_ = true;
    co_return;
  }
  Task<void> ready() override { co_return; }
  Task<void> pause() override {
    playing_ = false;
    co_return;
  }
  Task<void> seek(Milliseconds position) override {
    // play() only sets a flag, so the position moves through seek() alone. It is held between zero
    // and the ten-second duration: a seek to 15000ms lands on 10000ms, and one to a negative time
    // on 0ms.
    position_ = std::clamp(position, 0ms, duration_);
    co_return;
  }
  // stop() and dispose() share end(), so a stuck script fails both and the page cannot get rid of
  // the player by choosing the other call.
  Task<void> stop() override { return end(); }
  Task<void> dispose() override { return end(); }
  Milliseconds duration() const override { return duration_; }
  Milliseconds position() const override { return position_; }
  bool playing() const override { return playing_; }

 private:
  Task<void> end() {
    // Thrown before playing_ is cleared, so a player that failed to end still reports itself as
    // playing.
    if (script_->stuck) throw StateError("The player would not end.");
    playing_ = false;
    co_return;
  }
  std::shared_ptr<AudioScript> script_;
  Milliseconds duration_{0};
  Milliseconds position_{0};
  bool playing_ = false;
};

// The factory holds the script by shared pointer, so the test can change `stuck` under a player
// that is already running and still read the counts after that player is gone.
university::ZuvoAudioPlayerFactory scriptedPlayers(std::shared_ptr<AudioScript> script) {
  return [script] {
    ++script->made;
    return std::make_unique<ScriptedAudioPlayer>(script);
  };
}

// The tail of the list from the first occurrence of `first`, that sentence included. If it never
// occurred the result is empty, so a comparison with an expected list fails instead of passing by
// accident.
std::vector<std::string> after(const std::vector<std::string>& sentences, const std::string& first) {
  auto start = std::find(sentences.begin(), sentences.end(), first);
  return std::vector<std::string>(start, sentences.end());
}

// A test declares its PlayerHarness in its own body, so the harness and its page are destroyed
// before these members: the folder, the environment and the native side outlast the page that uses
// them.
class NativeMediaPlaybackTest : public ::testing::Test {
 protected:
  // Symbolic links in the temporary path are resolved, because the tests compare paths as text and
  // build row keys from them.
  std::filesystem::path folder() const { return std::filesystem::canonical(directory_.path()); }
  // Picks a file through the picker and returns once the page has taken the path, which does not
  // mean that it plays: a refused open passes too. A failed ASSERT here leaves only this helper,
  // and the calling test goes on.
  void choose(PlayerHarness& harness, const std::string& path) {
    screen::press(harness.window(), "media-choose");
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(harness.window(), "media-list") != nullptr; }, "the picker"));
    screen::tap(screen::findRow(harness.window(), "media-entry-" + path));
    ASSERT_TRUE(screen::pumpUntil([&] { return harness.page().path() == path; }, "the choice opened"));
  }

  screen::TemporaryDirectory directory_;
  // ffplay sends its sound through SDL, whose dummy driver needs no sound card and makes no noise.
  screen::ScopedEnvironment quiet_{"SDL_AUDIODRIVER", "dummy"};
  ScriptedNativeApps native_;
};

TEST_F(NativeMediaPlaybackTest, StopPressedTwiceShowsStoppingAndThenStoppedOnce) {
  // ffprobe reads a minute; ffplay reports its clock and ignores SIGTERM, so only the kill
  // after the grace period ends it.
  screen::FakeToolDirectory tools;
  // The page's duration of 60 comes from this line, not from the length of the tone file.
  tools.addShellTool("ffprobe", "echo 60.0\n");
  // i counts hundredths of a second: 100 prints 1.00, and the next turn, 50 ms later, prints 1.05.
  // The carriage return and stderr follow the way ffplay rewrites its own status line.
  tools.addShellTool("ffplay", "trap '' TERM\ni=100\nwhile true; do printf '   %d.%02d M-A:  0.000\\r' $((i/100)) $((i%100)) >&2;"
                               " i=$((i+5)); sleep 0.05; done\n");
  platform::ManualClock clock;
  // Captures the clock and the tool directory by reference. Both are declared before the harness,
  // so they outlive the page that calls this factory.
  university::ZuvoAudioPlayerFactory players = [&] {
    university::ZuvoAudioPlayer::Options options;
    options.clock = &clock;
    options.tools.executable = tools.directory() / "program";
    options.tools.systemDirectory = tools.directory();
    return std::make_unique<university::ZuvoAudioPlayer>(std::move(options));
  };
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = writeToneFile(folder() / "tone.wav"), .createAudioPlayer = players});
  ASSERT_TRUE(harness.waitForStatus("Playing")) << ::testing::PrintToString(harness.statuses());
  EXPECT_EQ(page.duration(), 60);
  EXPECT_EQ(native_.count("close"), 1) << "the native surface closes for audio";
  EXPECT_EQ(native_.count("mediaOpen"), 0);

  screen::press(harness.window(), "media-stop");
  // Read without pumping first, so the sentence has to change within the press itself and not when
  // the player answers.
  EXPECT_EQ(harness.status(), "Stopping…");
  screen::pump();
  screen::press(harness.window(), "media-stop");
  EXPECT_EQ(harness.status(), "Stopping…");
  screen::pump();
  EXPECT_EQ(harness.status(), "Stopping…") << "the player still runs";
  // The grace period runs on the manual clock, so the kill cannot come before this step, however
  // slow the machine is, and the test need not sit through it.
  clock.advance(3000ms);
  ASSERT_TRUE(harness.waitForStatus("Stopped")) << ::testing::PrintToString(harness.statuses());
  screen::pump();
  // The recorded list also covers sentences that came and went between two checks, which reading
  // status() alone would miss.
  EXPECT_EQ(after(harness.statuses(), "Playing"), (std::vector<std::string>{"Playing", "Stopping…", "Stopped"}));
  EXPECT_FALSE(page.playing());
  EXPECT_EQ(page.position(), 0);

  // Play while a stop still waits for its player: the file opens once that player is gone, and
  // the older stop says nothing about the new one.
  screen::press(harness.window(), "media-play-pause");
  ASSERT_TRUE(harness.waitForStatus("Playing")) << ::testing::PrintToString(harness.statuses());
  screen::press(harness.window(), "media-stop");
  screen::pump();
  screen::press(harness.window(), "media-play-pause");
  EXPECT_EQ(harness.status(), "Opening tone.wav…");
  screen::pump();
  // Ends the old player. Until then the new open waits behind it with its "Opening" sentence
  // showing.
  clock.advance(3000ms);
  ASSERT_TRUE(harness.waitForStatus("Playing")) << ::testing::PrintToString(harness.statuses());
  std::vector<std::string> lastStop = harness.statuses();
  // Keeps the list from the last "Stopping…" on. base() of the reverse iterator points one past
  // the match, hence the - 1: in {"Playing", "Stopping…", "Opening tone.wav…"} it points at
  // "Opening" and the step back reaches "Stopping…". The sentence must be in the list, or the step
  // would go before its start; the stops above put it there.
  lastStop.erase(lastStop.begin(), std::find(lastStop.rbegin(), lastStop.rend(), "Stopping…").base() - 1);
  // No "Stopped" may stand between the two: the older stop finished after the new open had begun.
  EXPECT_EQ(lastStop, (std::vector<std::string>{"Stopping…", "Opening tone.wav…", "Playing"}));
}

TEST_F(NativeMediaPlaybackTest, APlayerThatWillNotEndBlocksEveryOpenUntilAStopEndsIt) {
  constexpr const char* kStuck = "Playback could not be stopped. Try Stop again before playing.";
  // choose() taps a row as soon as the picker is up, without walking through folders, so HOME is
  // made the folder that holds the files.
  screen::ScopedEnvironment home("HOME", folder().c_str());
  const std::string tone = writeToneFile(folder() / "tone.wav");
  // The three files hold the same WAV bytes and differ only in name. Nothing decodes them here:
  // the scripted player just notes the path.
  const std::string other = writeToneFile(folder() / "other.ogg");
  const std::string clip = writeToneFile(folder() / "clip.webm");
  auto script = std::make_shared<AudioScript>();
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = tone, .createAudioPlayer = scriptedPlayers(script)});
  ASSERT_TRUE(harness.waitForStatus("Playing"));

  // Set only once the file plays, so the failure hits a player the page already holds.
  script->stuck = true;
  screen::press(harness.window(), "media-stop");
  ASSERT_TRUE(harness.waitForStatus(kStuck)) << ::testing::PrintToString(harness.statuses());
  EXPECT_TRUE(harness.enabled("media-play-pause"));
  screen::press(harness.window(), "media-play-pause");
  // The same sentence shows before and after the refused open, so the status alone could match too
  // early; the wait also asks that the page is no longer busy.
  ASSERT_TRUE(screen::pumpUntil([&] { return harness.status() == kStuck && !page.busy(); }, "the new open refused"));
  // Shows that the press did start an open which was then refused, since the final status equals
  // the one before it.
  EXPECT_NE(std::find(harness.statuses().begin(), harness.statuses().end(), "Opening tone.wav…"), harness.statuses().end());

  choose(harness, clip);
  ASSERT_TRUE(screen::pumpUntil([&] { return harness.status() == kStuck && !page.busy(); }, "the video refused"));
  EXPECT_EQ(native_.count("mediaOpen"), 0) << "no video opens beside a player that still runs";
  choose(harness, other);
  ASSERT_TRUE(screen::pumpUntil([&] { return harness.status() == kStuck && !page.busy(); }, "the audio refused"));
  EXPECT_EQ(script->made, 1) << "no second player was made";
  EXPECT_FALSE(page.playing());

  // The same player can now end, and it takes another Stop to try it.
  script->stuck = false;
  screen::press(harness.window(), "media-stop");
  ASSERT_TRUE(harness.waitForStatus("Stopped")) << ::testing::PrintToString(harness.statuses());
  screen::press(harness.window(), "media-play-pause");
  ASSERT_TRUE(harness.waitForStatus("Playing"));
  // Neither the refused replay nor the refused video reached setFilePath. `other` appears once,
  // from the play after the stop: the page kept the last chosen path although its open had been
  // refused.
  EXPECT_EQ(script->selected, (std::vector<std::string>{tone, other}));
}

TEST_F(NativeMediaPlaybackTest, PlayAfterStopOpensTheFileAgain) {
  auto script = std::make_shared<AudioScript>();
  const std::string tone = writeToneFile(folder() / "tone.wav");
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open({.path = tone, .createAudioPlayer = scriptedPlayers(script)});
  ASSERT_TRUE(harness.waitForStatus("Playing"));
  screen::press(harness.window(), "media-play-pause");
  ASSERT_TRUE(harness.waitForStatus("Paused"));
  EXPECT_EQ(harness.label("media-play-pause"), "Play");
  screen::press(harness.window(), "media-forward");
  // The page counts in seconds, the player in milliseconds: 10 is the scripted duration of
  // 10000ms.
  ASSERT_TRUE(screen::pumpUntil([&] { return page.position() == 10; }, "the seek held at the end"));

  screen::press(harness.window(), "media-stop");
  ASSERT_TRUE(harness.waitForStatus("Stopped"));
  // The first open left the same sentences in the list, so only those added after this point are
  // compared.
  const std::size_t before = harness.statuses().size();
  screen::press(harness.window(), "media-play-pause");
  ASSERT_TRUE(harness.waitForStatus("Playing"));
  const std::vector<std::string> reopened(harness.statuses().begin() + static_cast<long>(before), harness.statuses().end());
  EXPECT_EQ(reopened, (std::vector<std::string>{"Opening tone.wav…", "Playing"}));
  // A stopped player is not used again; the second open makes its own.
  EXPECT_EQ(script->made, 2);
  EXPECT_EQ(script->selected, (std::vector<std::string>{tone, tone}));
}

TEST_F(NativeMediaPlaybackTest, ARecordingPlaysThroughTheRealPlayerAndStopsAtItsEnd) {
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page = harness.open(
      {.openStream = []() -> Task<std::shared_ptr<cloud::DiroByteStream>> { co_return cloud::diroByteStreamOf(screen::toneWav(1500)); },
       .title = "Evening"});
  EXPECT_TRUE(page.streamMode());
  EXPECT_EQ(screen::maybeFind(harness.window(), "media-choose"), nullptr);
  EXPECT_EQ(screen::maybeFind(harness.window(), "media-seek"), nullptr);
  // A real ffplay process has to start and play 1.5 seconds of tone, so the waits get a wide
  // bound.
  ASSERT_TRUE(harness.waitForStatus("Playing", 25s)) << ::testing::PrintToString(harness.statuses());
  EXPECT_TRUE(page.playing());
  ASSERT_TRUE(harness.waitForStatus("Stopped", 25s)) << ::testing::PrintToString(harness.statuses());
  // Nobody presses Stop here: the end of the recording takes the page through "Stopping…" as well.
  EXPECT_EQ(after(harness.statuses(), "Loading…"), (std::vector<std::string>{"Loading…", "Playing", "Stopping…", "Stopped"}));
  EXPECT_FALSE(page.playing());
  EXPECT_EQ(native_.count("close"), 0) << "a stream player has no native surface";
}

// A stream playback that plays nothing and notes its stop.
class HeldPlayback : public sound::DiroRadioPlayback {
 public:
  // Waits until the test completes `sounding`, which stands for the moment sound is heard; a test
  // that wants "Playing" at once completes it beforehand.
  Task<void> ready() override { co_await sounding; }
  Task<int> ended() override { co_return co_await exited; }
  Task<void> setPaused(bool paused) override {
    pauses.push_back(paused);
    co_return;
  }
  // Counts failed tries too, since the count rises before the failure is decided. With
  // failingStops at 2, the first two calls throw and leave it at 1 and then 0, and the third ends
  // the playback with stops at 3.
  Task<void> stop() override {
    ++stops;
    if (failingStops > 0) {
      --failingStops;
      throw StateError("The player would not end.");
    }
    // Releases whoever waits in ended(), with exit code 0. The try form allows a further stop
    // after the exit is already set.
    exited.tryComplete(0);
    co_return;
  }
  int failingStops = 0;
  platform::Completer<void> sounding;
  platform::Completer<int> exited;
  std::vector<bool> pauses;
  int stops = 0;
};

// A byte stream that notes whether it was released.
class NotedBytes : public cloud::DiroByteStream {
 public:
  // Ends at once without any bytes; only the release matters to the test.
  Task<std::optional<std::string>> next() override { co_return std::nullopt; }
  Task<void> cancel() override {
    cancelled = true;
    co_return;
  }
  bool cancelled = false;
};

TEST_F(NativeMediaPlaybackTest, HidingWhileARecordingOpensStartsNoPlayer) {
  platform::Completer<void> opened;
  auto bytes = std::make_shared<NotedBytes>();
  int starts = 0;
  PlayerHarness harness;
  // The captures live in the lambda object and not in the coroutine's frame, so the function must
  // stay alive while its task is suspended at `opened`.
  harness.open({.openStream = [opened, bytes]() -> Task<std::shared_ptr<cloud::DiroByteStream>> {
                  co_await opened;
                  co_return bytes;
                },
                .startRadioStream = [&starts](std::shared_ptr<cloud::DiroByteStream>) -> Task<std::shared_ptr<sound::DiroRadioPlayback>> {
                  ++starts;
                  co_return std::make_shared<HeldPlayback>();
                }});
  ASSERT_TRUE(harness.waitForStatus("Loading…"));
  harness.cover();
  opened.complete();
  // Waiting for the release first gives the zero below its meaning: the page has by then dealt
  // with the late stream.
  ASSERT_TRUE(screen::pumpUntil([&] { return bytes->cancelled; }, "the recording released"));
  EXPECT_EQ(starts, 0);
  harness.uncover();
  EXPECT_FALSE(harness.page().playing());
  EXPECT_TRUE(harness.enabled("media-play-pause"));
}

TEST_F(NativeMediaPlaybackTest, APlaybackDeliveredAfterHidingIsStoppedAtOnce) {
  platform::Completer<void> delivered;
  auto playback = std::make_shared<HeldPlayback>();
  PlayerHarness harness;
  DiroNativeMediaPlayerScreen& page =
      harness.open({.startPlayback = [delivered, playback]() -> Task<std::shared_ptr<sound::DiroRadioPlayback>> {
        co_await delivered;
        co_return playback;
      }});
  ASSERT_TRUE(harness.waitForStatus("Loading…"));
  harness.cover();
  delivered.complete();
  ASSERT_TRUE(screen::pumpUntil([&] { return playback->stops == 1; }, "the late playback stopped"));
  harness.uncover();
  // Completed only after the stop, so a page that still followed this playback would now turn to
  // playing.
  playback->sounding.complete();
  screen::pump();
  EXPECT_FALSE(page.playing()) << "it never became the page's playback";
}

TEST_F(NativeMediaPlaybackTest, PlayPausePausesAndResumesTheRecordingsProcess) {
  auto playback = std::make_shared<HeldPlayback>();
  playback->sounding.complete();
  PlayerHarness harness;
  harness.open({.startPlayback = [playback]() -> Task<std::shared_ptr<sound::DiroRadioPlayback>> { co_return playback; }});
  ASSERT_TRUE(harness.waitForStatus("Playing"));
  screen::press(harness.window(), "media-play-pause");
  ASSERT_TRUE(harness.waitForStatus("Paused"));
  screen::press(harness.window(), "media-play-pause");
  ASSERT_TRUE(harness.waitForStatus("Playing"));
  // One playback takes both calls, so resuming continues the paused one instead of starting
  // another.
  EXPECT_EQ(playback->pauses, (std::vector<bool>{true, false}));
  screen::press(harness.window(), "media-stop");
  ASSERT_TRUE(harness.waitForStatus("Stopped"));
  EXPECT_EQ(playback->stops, 1);
}

TEST_F(NativeMediaPlaybackTest, ARecordingThatWillNotEndBlocksNewStartsUntilItsStopWorks) {
  constexpr const char* kStuck = "Playback could not be stopped. Try Stop again before playing.";
  // Keeps a handle on each playback handed out, so the test can make the first one fail and count
  // the starts.
  std::vector<std::shared_ptr<HeldPlayback>> started;
  PlayerHarness harness;
  harness.open({.startPlayback = [&started]() -> Task<std::shared_ptr<sound::DiroRadioPlayback>> {
    auto playback = std::make_shared<HeldPlayback>();
    playback->sounding.complete();
    started.push_back(playback);
    co_return playback;
  }});
  ASSERT_TRUE(harness.waitForStatus("Playing"));
  // Two failures cover the Stop press and the first Play press; the second Play press is the third
  // try and succeeds.
  started[0]->failingStops = 2;
  screen::press(harness.window(), "media-stop");
  ASSERT_TRUE(harness.waitForStatus(kStuck)) << ::testing::PrintToString(harness.statuses());
  // Play tries to end it first, fails again, and starts nothing.
  screen::press(harness.window(), "media-play-pause");
  // The stuck sentence is already showing before the press, so the wait also needs the second stop
  // to have been tried.
  ASSERT_TRUE(screen::pumpUntil([&] { return started[0]->stops == 2 && harness.status() == kStuck; }, "the start refused"));
  EXPECT_EQ(started.size(), 1u);
  screen::press(harness.window(), "media-play-pause");
  ASSERT_TRUE(harness.waitForStatus("Playing"));
  EXPECT_EQ(started[0]->stops, 3) << "the third try ended it";
  EXPECT_EQ(started.size(), 2u);
}

}  // namespace
}  // namespace diro::media::testing
