#include <diro/sound/voice_recorder_page.h>

#include "scripted_sound_tool.h"
#include "voice_wav.h"

#include <diro/sound/os_sound_scope.h>
#include <diro/testing/captured_log.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/private_pulse_server.h>
#include <diro/testing/required_peer.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/window_state.h>
#include <diro/ui/tinted_icon.h>
#include <diro/ui/widget_watch.h>

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using diro::testing::find;
using diro::testing::pumpUntil;
using testing::readBytes;
using testing::wavFile;
using testing::wavSamples;
using testing::writeBytes;
namespace fs = std::filesystem;

// The child of this test process that runs `program` (by its command name), if any.
std::optional<pid_t> childRunning(const std::string& program) {
  DIR* proc = ::opendir("/proc");
  if (!proc) return std::nullopt;
  std::optional<pid_t> found;
  while (dirent* entry = ::readdir(proc)) {
    const std::string name = entry->d_name;
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat("/proc/" + name + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent == ::getpid() && line.substr(open + 1, close - open - 1) == program && state != 'Z') {
      found = static_cast<pid_t>(std::stoi(name));
    }
  }
  ::closedir(proc);
  return found;
}

std::vector<fs::path> wavFilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() == ".wav") files.push_back(entry.path());
  }
  return files;
}

// Lets real time pass while the main loop runs.
void waitRealTime(std::chrono::milliseconds span) {
  const auto until = std::chrono::steady_clock::now() + span;
  pumpUntil([&] { return std::chrono::steady_clock::now() >= until; }, "real time to pass", span + 5s);
}

DiroVoiceRecorderPage::DirectoryProvider folderProvider(fs::path folder) {
  return [folder]() -> platform::Task<std::string> {
    fs::create_directories(folder);
    co_return folder.string();
  };
}

// The page on a private sound server: parecord records the null sink's monitor, paplay plays
// into the sink, and the OS sounds come from a real engine whose files lie on disk.
class VoiceRecorderPageOnServer : public ::testing::Test {
 protected:
  void SetUp() override {
    DIRO_REQUIRE_PEER(server.running()) << server.failure();
    pulse.emplace("PULSE_SERVER", server.address().c_str());
    page = std::make_unique<DiroVoiceRecorderPage>(
        DiroVoiceRecorderPage::Options{.directory = folderProvider(folder()), .clock = &sounds.clock});
    scope = DiroOsSoundScope::attach(root, *sounds.engine);
    root.pack_start(*page);
    window.show(root);
    pumpUntil([&] { return !page->loading(); }, "the first listing");
  }
  void TearDown() override {
    if (!page) return;
    // Leaves no capture behind: the page stops what it owns when it goes.
    page.reset();
    pumpUntil([] { return !childRunning("parecord") && !childRunning("paplay"); }, "the tools to end", 20s);
  }

  fs::path folder() const { return home.path() / "Voice Recordings"; }
  Gtk::Button& recordButton() { return find<Gtk::Button>(*page, "voice-recorder-button"); }
  std::string status() { return find<Gtk::Label>(*page, "voice-recorder-status").get_text(); }
  // Presses Record and lets parecord run past the start check.
  void startRecording() {
    diro::testing::press(recordButton());
    pumpUntil([] { return childRunning("parecord").has_value(); }, "parecord to start");
    sounds.clock.advance(DiroLinuxAudioRecorder::kStartCheck);
    pumpUntil([&] { return page->recording() && !page->busy(); }, "the capture to run");
  }

  diro::testing::PrivatePulseServer server;
  std::optional<diro::testing::ScopedEnvironment> pulse;
  diro::testing::TemporaryDirectory home{"voice-recorder-page"};
  diro::testing::TemporaryDirectory soundFiles{"voice-recorder-sounds"};
  diro::testing::OsSoundEngineHarness sounds{{.filesRoot = soundFiles.path()}};
  diro::testing::TestWindow window;
  Gtk::Box root;
  ui::ScopeAttachment scope;
  std::unique_ptr<DiroVoiceRecorderPage> page;
};

TEST_F(VoiceRecorderPageOnServer, MixesTheOsSoundsHeardIntoTheSavedRecording) {
  EXPECT_EQ(status(), "Ready to record.");
  EXPECT_EQ(find<Gtk::Label>(*page, "voice-recorder-empty").get_text(), "No recordings yet.");
  // Silence played into the sink keeps its monitor, the microphone here, running.
  const fs::path silence = home.path() / "silence.wav";
  writeBytes(silence, wavFile(std::vector<std::int16_t>(48000 * 12, 0)));
  GSubprocess* feed = server.spawn({"/usr/bin/paplay", "--device=speaker", silence.string()});
  ASSERT_TRUE(feed);

  startRecording();
  EXPECT_EQ(status(), "Recording");
  EXPECT_EQ(recordButton().get_tooltip_text(), "Stop recording");
  // The Record press sound follows the start.
  pumpUntil([&] { return sounds.count(DiroOsSoundEvent::primaryPress) == 1; }, "the press sound");

  // An OS sound that starts 2.5 s into the capture.
  sounds.clock.advance(2500ms);
  const std::size_t before = sounds.player.calls.size();
  sounds.engine->emit(DiroOsSoundEvent::messageReceived);
  pumpUntil([&] { return sounds.player.calls.size() > before; }, "the OS sound to play");
  const auto cue = sounds.player.calls.back();
  // Enough audio on disk for the sound to land in (the monitor's audio comes in bursts), then a
  // stop well after it (its own press sound follows the stop and is not collected).
  const std::uintmax_t enough = 44 + 2 * (120000 + wavSamples(readBytes(cue.path)).size() + 4800);
  pumpUntil(
      [&] {
        const std::vector<fs::path> files = wavFilesIn(folder());
        return files.size() == 1 && fs::file_size(files[0]) >= enough;
      },
      "enough audio", 30s);
  sounds.clock.advance(10s);
  diro::testing::press(recordButton());
  pumpUntil([&] { return status() == "Podcast saved with sound effects."; }, "the podcast to be saved", 20s);

  EXPECT_EQ(diro::testing::waitFor(feed), 0);
  const std::vector<fs::path> files = wavFilesIn(folder());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_TRUE(files[0].filename().string().starts_with("Tarvix Voice "));
  EXPECT_EQ(fs::status(files[0]).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(files[0].string() + ".effects"));
  const std::vector<std::int16_t> samples = wavSamples(readBytes(files[0]));
  const std::vector<std::int16_t> effect = wavSamples(readBytes(cue.path));
  ASSERT_GE(samples.size(), 120000 + effect.size());
  // Silence from the null sink's monitor, with the effect from sample 120,000 at its level.
  for (std::size_t k = 20000; k < 120000; ++k) ASSERT_EQ(samples[k], 0) << k;
  for (std::size_t k = 0; k < effect.size(); ++k) {
    ASSERT_EQ(samples[120000 + k], static_cast<std::int16_t>(std::lround(effect[k] * cue.gain))) << k;
  }
  // The Record press sound played once the capture ran: the first effect, at its start.
  EXPECT_NE(std::count_if(samples.begin(), samples.begin() + 100, [](std::int16_t s) { return s != 0; }), 0);

  // The new recording is listed.
  ASSERT_EQ(page->recordings().size(), 1u);
  EXPECT_EQ(page->recordings()[0].path, files[0].string());
  diro::testing::findRow(*page, "voice-recording-" + files[0].filename().string());
}

// The test microphone, the sink's monitor fed at the sound server's own pace, hands its audio
// over in pieces of up to two seconds unless the tool asks for less; parecord needs a while
// (long under load) before its first audio comes; and the last moments are still on their way
// when Stop is pressed. A recording keeps as much audio as the page showed it recording.
TEST_F(VoiceRecorderPageOnServer, ARecordingKeepsAsMuchAudioAsItLasted) {
  const fs::path silence = home.path() / "silence.wav";
  writeBytes(silence, wavFile(std::vector<std::int16_t>(48000 * 12, 0)));
  GSubprocess* feed = server.spawn({"/usr/bin/paplay", "--device=speaker", silence.string()});
  ASSERT_TRUE(feed);
  waitRealTime(500ms);

  startRecording();
  EXPECT_EQ(status(), "Recording");
  const auto shown = std::chrono::steady_clock::now();
  waitRealTime(3000ms);
  diro::testing::press(recordButton());
  const double lasted = std::chrono::duration<double>(std::chrono::steady_clock::now() - shown).count();
  pumpUntil([&] { return !page->recording() && !page->busy(); }, "the stop", 20s);

  const std::vector<fs::path> files = wavFilesIn(folder());
  ASSERT_EQ(files.size(), 1u);
  const double kept = static_cast<double>(wavSamples(readBytes(files[0])).size()) / 48000;
  EXPECT_NEAR(kept, lasted, 0.3) << "a recording of " << lasted << " s kept " << kept << " s";
  // Nothing said while the page showed it recording is lost.
  EXPECT_GE(kept, lasted - 0.05) << "a recording of " << lasted << " s kept " << kept << " s";
  g_subprocess_force_exit(feed);
  diro::testing::waitFor(feed);
}

TEST_F(VoiceRecorderPageOnServer, LeavingTheForegroundStopsTheCaptureSafely) {
  startRecording();
  diro::testing::reportWindowState(window.window(), GDK_WINDOW_STATE_ICONIFIED);
  pumpUntil([&] { return status() == "Recording stopped safely."; }, "the safety stop", 20s);
  EXPECT_FALSE(page->recording());
  EXPECT_FALSE(childRunning("parecord"));
  // The file is kept, and listed only at the next listing.
  EXPECT_EQ(wavFilesIn(folder()).size(), 1u);
  EXPECT_TRUE(page->recordings().empty());
}

TEST_F(VoiceRecorderPageOnServer, AParecordThatDiesIsNoticedWithinHalfASecond) {
  startRecording();
  const std::optional<pid_t> parecord = childRunning("parecord");
  ASSERT_TRUE(parecord);
  ASSERT_EQ(::kill(*parecord, SIGKILL), 0);
  pumpUntil([] { return !childRunning("parecord"); }, "parecord to end");
  waitRealTime(100ms);
  EXPECT_EQ(status(), "Recording");
  sounds.clock.advance(DiroVoiceRecorderPage::kWatchPeriod);
  pumpUntil([&] { return status() == "Recording stopped unexpectedly. Check the microphone and try again."; },
            "the watch to notice");
  EXPECT_FALSE(page->recording());
  pumpUntil([&] { return page->recordings().size() == 1; }, "the list to reload");
}

TEST_F(VoiceRecorderPageOnServer, PlaysRecordingsAndNeverAHeaderWithoutAudio) {
  writeBytes(folder() / "Header only.wav", wavFile({}));
  writeBytes(folder() / "Voice.wav", wavFile(std::vector<std::int16_t>(48000 * 20, 1000)));
  fs::last_write_time(folder() / "Header only.wav", fs::file_time_type::clock::now() - 1h);
  // The page lists again when it is opened anew.
  page.reset();
  page = std::make_unique<DiroVoiceRecorderPage>(
      DiroVoiceRecorderPage::Options{.directory = folderProvider(folder()), .clock = &sounds.clock});
  root.pack_start(*page);
  page->show();
  pumpUntil([&] { return page->recordings().size() == 2; }, "the listing");

  Gtk::Widget& empty = diro::testing::findRow(*page, "voice-recording-Header only.wav");
  EXPECT_EQ(find<Gtk::Label>(empty, "voice-recording-Header only.wav-empty").get_text(), "No audio captured");
  EXPECT_FALSE(find<Gtk::Button>(empty, "voice-recording-Header only.wav-listen").get_sensitive());
  diro::testing::clickAt(window.window(),
                         diro::testing::pointOnScreen(find<Gtk::Button>(empty, "voice-recording-Header only.wav-open")));
  diro::testing::pump();
  EXPECT_FALSE(childRunning("paplay"));

  Gtk::Widget& voice = diro::testing::findRow(*page, "voice-recording-Voice.wav");
  Gtk::Button& listen = find<Gtk::Button>(voice, "voice-recording-Voice.wav-listen");
  EXPECT_EQ(listen.get_tooltip_text(), "Listen to Voice.wav");
  diro::testing::press(listen);
  pumpUntil([] { return childRunning("paplay").has_value(); }, "paplay to start");
  sounds.clock.advance(150ms);
  pumpUntil([&] { return status() == "Playing recording."; }, "the playback");
  EXPECT_EQ(find<Gtk::Button>(diro::testing::findRow(*page, "voice-recording-Voice.wav"), "voice-recording-Voice.wav-listen")
                .get_tooltip_text(),
            "Stop playback");

  // A tap on the playing recording stops it and does not play it again.
  diro::testing::press(find<Gtk::Button>(diro::testing::findRow(*page, "voice-recording-Voice.wav"),
                                         "voice-recording-Voice.wav-listen"));
  pumpUntil([&] { return status() == "Ready to record."; }, "the playback to stop");
  waitRealTime(200ms);
  EXPECT_FALSE(childRunning("paplay"));
  EXPECT_EQ(status(), "Ready to record.");

  diro::testing::press(find<Gtk::Button>(diro::testing::findRow(*page, "voice-recording-Voice.wav"),
                                         "voice-recording-Voice.wav-open"));
  pumpUntil([] { return childRunning("paplay").has_value(); }, "paplay to start again");
  sounds.clock.advance(150ms);
  pumpUntil([&] { return status() == "Playing recording."; }, "the playback again");

  // Record while it plays: the playback stops first, then the capture starts.
  diro::testing::press(recordButton());
  pumpUntil([] { return !childRunning("paplay") && childRunning("parecord").has_value(); }, "playback to give way");
  sounds.clock.advance(DiroLinuxAudioRecorder::kStartCheck);
  pumpUntil([&] { return status() == "Recording"; }, "the capture");
}

// The page with scripted tools, for what needs no sound server.
class VoiceRecorderPageScripted : public ::testing::Test {
 protected:
  // The page on `clock` (the sound engine's, where its sounds are to be placed in a capture).
  std::unique_ptr<DiroVoiceRecorderPage> makePage(DiroVoiceRecorderPage::DirectoryProvider directory,
                                                  platform::Clock* clock = nullptr) {
    platform::Clock* on = clock ? clock : &this->clock;
    return std::make_unique<DiroVoiceRecorderPage>(DiroVoiceRecorderPage::Options{
        .directory = std::move(directory),
        .clock = on,
        .makeRecorder =
            [this, on] {
              return DiroLinuxAudioRecorder::create({.processStarter = tools.starter(), .effectMixer = mixer, .clock = on});
            },
        .makePlayer = [this, on] { return DiroVoicePlayback::create({.processStarter = tools.starter(), .clock = on}); }});
  }
  void TearDown() override {
    for (auto& start : tools.starts) start.tool->end(0);
    platform::drainMainLoop();
  }
  fs::path folder() const { return home.path() / "Voice Recordings"; }

  diro::testing::TemporaryDirectory home{"voice-recorder-scripted"};
  platform::ManualClock clock;
  testing::ScriptedToolStarter tools;
  DiroLinuxAudioRecorder::EffectMixer mixer;
};

TEST_F(VoiceRecorderPageScripted, AFolderThatCannotBeOpenedDisablesRecording) {
  diro::testing::CapturedLog log(G_LOG_LEVEL_DEBUG);
  auto page = makePage([]() -> platform::Task<std::string> {
    throw platform::FileSystemError("Recordings directory is unsafe.");
    co_return "";
  });
  diro::testing::TestWindow window;
  window.show(*page);
  pumpUntil([&] { return !page->loading(); }, "the listing");
  EXPECT_EQ(find<Gtk::Label>(*page, "voice-recorder-error").get_text(), "Recordings could not be opened.");
  EXPECT_FALSE(find<Gtk::Button>(*page, "voice-recorder-button").get_sensitive());
  EXPECT_EQ(log.lines, (std::vector<std::string>{"DIRO_RECORDER page_start",
                                                 "DIRO_RECORDER recordings_failure type=diro::platform::FileSystemError"}));
}

TEST_F(VoiceRecorderPageScripted, AFailedMixStillSavesAndListsTheRecording) {
  diro::testing::OsSoundEngineHarness sounds;
  bool mixed = false;
  mixer = [&mixed](std::string, std::vector<DiroPodcastSoundEffect>) -> platform::Task<void> {
    mixed = true;
    throw FormatError("Podcast WAV must be 48 kHz mono PCM16");
    co_return;
  };
  auto page = makePage(folderProvider(folder()), &sounds.clock);
  diro::testing::TestWindow window;
  Gtk::Box root;
  ui::ScopeAttachment scope = DiroOsSoundScope::attach(root, *sounds.engine);
  root.pack_start(*page);
  window.show(root);
  pumpUntil([&] { return !page->loading(); }, "the listing");
  diro::testing::press(find<Gtk::Button>(*page, "voice-recorder-button"));
  pumpUntil([&] { return !tools.starts.empty(); }, "the recorder to start");
  sounds.clock.advance(DiroLinuxAudioRecorder::kStartCheck);
  pumpUntil([&] { return page->recording() && !page->busy(); }, "the capture");
  // The Record press sound is the capture's first effect; the mix of it fails.
  pumpUntil([&] { return !sounds.player.calls.empty(); }, "the press sound");
  diro::testing::press(find<Gtk::Button>(*page, "voice-recorder-button"));
  pumpUntil([&] { return !page->busy(); }, "the stop");
  EXPECT_TRUE(mixed);
  EXPECT_EQ(find<Gtk::Label>(*page, "voice-recorder-status").get_text(), "Recording saved.");
  EXPECT_EQ(page->recordings().size(), 1u);
}

// The recording tool takes a while to connect before its first audio: the page says it is
// starting until then, and the capture (with the sounds placed in it) counts from that audio.
TEST_F(VoiceRecorderPageScripted, ShowsThatItRecordsOnlyOnceTheCaptureHasBegun) {
  diro::testing::OsSoundEngineHarness sounds;
  std::vector<DiroPodcastSoundEffect> mixed;
  mixer = [&mixed](std::string, std::vector<DiroPodcastSoundEffect> effects) -> platform::Task<void> {
    mixed = std::move(effects);
    co_return;
  };
  tools.capturesAtOnce = false;
  auto page = makePage(folderProvider(folder()), &sounds.clock);
  diro::testing::TestWindow window;
  Gtk::Box root;
  ui::ScopeAttachment scope = DiroOsSoundScope::attach(root, *sounds.engine);
  root.pack_start(*page);
  window.show(root);
  pumpUntil([&] { return !page->loading(); }, "the listing");
  Gtk::Button& record = find<Gtk::Button>(*page, "voice-recorder-button");
  const auto status = [&] { return find<Gtk::Label>(*page, "voice-recorder-status").get_text(); };
  const auto glyph = [&] { return dynamic_cast<ui::TintedIcon*>(record.get_child()); };
  ASSERT_NE(glyph(), nullptr);
  EXPECT_EQ(glyph()->iconName(), "media-record-symbolic");
  const ui::Argb ready = glyph()->colour();
  const ui::WidgetWatch readyGlyph(*glyph());

  diro::testing::press(record);
  pumpUntil([&] { return !tools.starts.empty(); }, "the recorder to start");
  sounds.clock.advance(DiroLinuxAudioRecorder::kStartCheck);
  sounds.clock.advance(2000ms);
  waitRealTime(100ms);
  EXPECT_EQ(status(), "Starting to record.");
  EXPECT_TRUE(page->starting());
  EXPECT_FALSE(page->recording());
  EXPECT_FALSE(record.get_sensitive());
  EXPECT_EQ(record.get_tooltip_text(), "Start recording");
  // The same glyph, only dimmed while the button waits: the refreshes meanwhile make none anew.
  EXPECT_EQ(readyGlyph.get(), glyph());
  EXPECT_NE(glyph()->colour(), ready);

  tools.last().beginCapture(30s);
  pumpUntil([&] { return page->recording() && !page->busy(); }, "the capture");
  EXPECT_EQ(status(), "Recording");
  EXPECT_FALSE(page->starting());
  EXPECT_EQ(record.get_tooltip_text(), "Stop recording");
  ASSERT_NE(glyph(), nullptr);
  EXPECT_EQ(glyph()->iconName(), "media-playback-stop-symbolic");
  EXPECT_EQ(glyph()->colour(), ready);
  // The Record press sound follows at once; another sound 2.5 s into the capture.
  pumpUntil([&] { return sounds.player.calls.size() == 1; }, "the press sound");
  sounds.clock.advance(2500ms);
  sounds.engine->emit(DiroOsSoundEvent::messageReceived);
  pumpUntil([&] { return sounds.player.calls.size() == 2; }, "the OS sound");

  diro::testing::press(record);
  pumpUntil([&] { return !page->busy(); }, "the stop");
  EXPECT_EQ(status(), "Podcast saved with sound effects.");
  ASSERT_NE(glyph(), nullptr);
  EXPECT_EQ(glyph()->iconName(), "media-record-symbolic");
  ASSERT_EQ(mixed.size(), 2u);
  EXPECT_EQ(mixed[0].offset, 0us);
  EXPECT_EQ(mixed[1].offset, 2500ms);
}

// A recording tool whose audio never comes: the page gives up with its sentence, leaves nothing
// busy and no file behind, and may record again.
TEST_F(VoiceRecorderPageScripted, ACaptureThatNeverBeginsIsGivenUp) {
  tools.capturesAtOnce = false;
  auto page = makePage(folderProvider(folder()));
  diro::testing::TestWindow window;
  window.show(*page);
  pumpUntil([&] { return !page->loading(); }, "the listing");
  Gtk::Button& record = find<Gtk::Button>(*page, "voice-recorder-button");
  const auto status = [&] { return find<Gtk::Label>(*page, "voice-recorder-status").get_text(); };

  diro::testing::press(record);
  pumpUntil([&] { return !tools.starts.empty(); }, "the recorder to start");
  clock.advance(DiroLinuxAudioRecorder::kStartCheck);
  pumpUntil([&] { return status() == "Starting to record."; }, "the start");
  clock.advance(DiroLinuxAudioRecorder::kFirstAudioLimit);
  pumpUntil([&] { return !page->busy(); }, "the start to give up");
  EXPECT_EQ(status(), "Voice recording is unavailable. Please try again.");
  EXPECT_FALSE(page->recording());
  EXPECT_FALSE(page->starting());
  EXPECT_TRUE(record.get_sensitive());
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGINT});
  EXPECT_TRUE(wavFilesIn(folder()).empty());

  tools.capturesAtOnce = true;
  diro::testing::press(record);
  pumpUntil([&] { return tools.starts.size() == 2; }, "the recorder to start again");
  clock.advance(DiroLinuxAudioRecorder::kStartCheck);
  pumpUntil([&] { return status() == "Recording"; }, "the capture");
}

// Leaving the foreground while the tool connects: the page does not wait for its audio but
// stops it, and says so rather than that it is still starting.
TEST_F(VoiceRecorderPageScripted, LeavingTheForegroundWhileStartingStopsTheToolSafely) {
  tools.capturesAtOnce = false;
  auto page = makePage(folderProvider(folder()));
  diro::testing::TestWindow window;
  window.show(*page);
  pumpUntil([&] { return !page->loading(); }, "the listing");
  const auto status = [&] { return find<Gtk::Label>(*page, "voice-recorder-status").get_text(); };
  diro::testing::press(find<Gtk::Button>(*page, "voice-recorder-button"));
  pumpUntil([&] { return !tools.starts.empty(); }, "the recorder to start");
  clock.advance(DiroLinuxAudioRecorder::kStartCheck);
  pumpUntil([&] { return status() == "Starting to record."; }, "the start");

  diro::testing::reportWindowState(window.window(), GDK_WINDOW_STATE_ICONIFIED);
  pumpUntil([&] { return status() == "Recording stopped safely."; }, "the safety stop");
  EXPECT_FALSE(page->recording());
  EXPECT_FALSE(page->starting());
  EXPECT_FALSE(page->busy());
  EXPECT_FALSE(tools.last().running());
  EXPECT_EQ(tools.last().signals, std::vector<int>{SIGINT});
}

TEST_F(VoiceRecorderPageScripted, ACaptureThatWillNotStopStaysMarkedAsRecording) {
  // The page says what went wrong in its status line; nothing escapes it to the log.
  diro::testing::CapturedLog warnings;
  tools.ignoring = {SIGINT, SIGKILL};
  auto page = makePage(folderProvider(folder()));
  diro::testing::TestWindow window;
  window.show(*page);
  pumpUntil([&] { return !page->loading(); }, "the listing");
  Gtk::Button& record = find<Gtk::Button>(*page, "voice-recorder-button");
  const auto status = [&] { return find<Gtk::Label>(*page, "voice-recorder-status").get_text(); };
  diro::testing::press(record);
  pumpUntil([&] { return !tools.starts.empty(); }, "the recorder to start");
  clock.advance(DiroLinuxAudioRecorder::kStartCheck);
  pumpUntil([&] { return page->recording() && !page->busy(); }, "the capture");

  // Stop: SIGINT and SIGKILL go unheeded, each wait runs out.
  diro::testing::press(record);
  pumpUntil([&] { return page->busy(); }, "the stop");
  for (int wait = 0; wait < 2; ++wait) {
    diro::testing::pump();
    clock.advance(3000ms);
  }
  pumpUntil([&] { return !page->busy(); }, "the stop to give up");
  EXPECT_EQ(status(), "Recording is still active. Tap Stop again.");
  EXPECT_TRUE(page->recording());
  EXPECT_EQ(record.get_tooltip_text(), "Stop recording");

  // The same on leaving the foreground; the watch goes on checking the capture.
  diro::testing::reportWindowState(window.window(), GDK_WINDOW_STATE_ICONIFIED);
  for (int wait = 0; wait < 2; ++wait) {
    diro::testing::pump();
    clock.advance(3000ms);
  }
  pumpUntil([&] { return status() == "Recording may still be active."; }, "the safety stop to give up");
  EXPECT_TRUE(page->recording());
  tools.last().end(0);
  diro::testing::pump();
  clock.advance(DiroVoiceRecorderPage::kWatchPeriod);
  pumpUntil([&] { return status() == "Recording stopped unexpectedly. Check the microphone and try again."; },
            "the watch");
  EXPECT_EQ(warnings.lines, std::vector<std::string>{});
}

TEST_F(VoiceRecorderPageScripted, LooksRightInEveryPresentation) {
  fs::create_directories(folder());
  writeBytes(folder() / "Tarvix Voice 2026-03-07 09-05-03-042917.wav", wavFile(std::vector<std::int16_t>(4800, 3)));
  writeBytes(folder() / "Tarvix Voice 2026-03-06 18-40-11-508113.wav", wavFile({}));
  fs::last_write_time(folder() / "Tarvix Voice 2026-03-06 18-40-11-508113.wav",
                      fs::file_time_type::clock::now() - 24h);
  struct Form {
    int width, height;
    const char* name;
  };
  for (const Form form : {Form{360, 720, "voice-recorder-360x720"}, Form{1440, 900, "voice-recorder-1440x900"}}) {
    for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
      SCOPED_TRACE(look.name);
      auto page = makePage(folderProvider(folder()));
      diro::testing::TestWindow window(form.width, form.height);
      Gtk::Box root;
      diro::testing::Presented presented(root, look);
      root.pack_start(*page);
      window.show(root);
      pumpUntil([&] { return page->recordings().size() == 2; }, "the listing");
      const bool tablet = form.width >= 760;
      EXPECT_EQ(find<Gtk::Label>(*page, "voice-recorder-heading", ui::Reach::all).get_visible(), tablet);
      diro::testing::pumpFrame(*page);
      diro::testing::saveScreenshot(window.window(), look.screenshotName(form.name));
    }
  }
}

}  // namespace
}  // namespace diro::sound
