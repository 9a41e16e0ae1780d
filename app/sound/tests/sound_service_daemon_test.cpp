// The speaker-contour filter service on a private PulseAudio server whose default output, the
// null sink "alsa_output.test", stands for the phone's speaker, with the built diro_sound
// plug-in. A libpulse stream of this test process with the role "music" stands for the
// application's music.
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/main_loop.h>
#include <diro/sound/sound_glow_meter.h>
#include <diro/sound/sound_glow_monitor.h>
#include <diro/sound/sound_owner.h>
#include <diro/sound/sound_service.h>
#include <diro/testing/private_pulse_server.h>
#include <diro/testing/required_peer.h>

#include "sound_test_support.h"

#include <pulse/simple.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace diro::sound {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using diro::testing::PrivatePulseServer;
using platform::Json;
using platform::runUntilComplete;
using testing::RecordedRun;
using testing::RecordingRunner;
using testing::failureOf;
using testing::writeSilentWav;

// A playing stream of this process with a media role.
class TestStream {
 public:
  // The environment is changed only while the connection is made. Unsetting the variable before
  // the error check keeps the role from leaking into later streams and child processes, even when
  // opening fails.
  TestStream(const std::string& server, const std::string& role) {
    // The client's properties (and so the stream's) come from PULSE_PROP when the context is made.
    setenv("PULSE_PROP", ("media.role=" + role).c_str(), 1);
    const pa_sample_spec format{PA_SAMPLE_S16LE, 44100, 2};
    int error = 0;
    // No device is named, so the stream starts on the server's default sink.
    stream_ = pa_simple_new(server.c_str(), "diro sound test", PA_STREAM_PLAYBACK, nullptr, role.c_str(), &format,
                            nullptr, nullptr, &error);
    unsetenv("PULSE_PROP");
    if (!stream_) throw std::runtime_error("cannot open a test stream");
    // 4410 frames of two channels are 8820 samples, a tenth of a second at 44100 Hz. The write
    // counts bytes, hence the factor 2, which makes 17640.
    std::vector<int16_t> silence(4410 * 2);
    pa_simple_write(stream_, silence.data(), silence.size() * 2, &error);
  }
  ~TestStream() { pa_simple_free(stream_); }
  TestStream(const TestStream&) = delete;
  TestStream& operator=(const TestStream&) = delete;

 private:
  pa_simple* stream_ = nullptr;
};

Json listing(const PrivatePulseServer& server, const std::string& kind) {
  return Json::parse(server.pactl({"--format=json", "list", kind}).output);
}

// The names of the sink each of this process's streams of `role` plays on.
std::vector<std::string> sinksOf(const PrivatePulseServer& server, const std::string& role) {
  // Stream entries name their sink only by index, so the names are looked up first. An index
  // without a sink would come out as an empty name, not as an exception.
  std::map<long long, std::string> names;
  for (const Json& sink : listing(server, "sinks")) names[sink["index"].get<long long>()] = sink["name"];
  std::vector<std::string> found;
  for (const Json& input : listing(server, "sink-inputs")) {
    const Json& properties = input["properties"];
    // The process id keeps out the filter's own stream into its master and the streams of paplay,
    // which live in other processes or in the server.
    if (properties.value("application.process.id", "") == std::to_string(getpid()) &&
        properties.value("media.role", "") == role) {
      found.push_back(names[input["sink"].get<long long>()]);
    }
  }
  return found;
}

// Covers the filters on the private server whichever process loaded them, so a test also sees
// leftovers that the service does not know of.
std::vector<std::string> filterModuleArguments(const PrivatePulseServer& server) {
  std::vector<std::string> arguments;
  for (const Json& module : listing(server, "modules")) {
    if (module["name"] == "module-ladspa-sink") arguments.push_back(module["argument"]);
  }
  return arguments;
}

// The position of the first run whose arguments start with `prefix`; -1 when none.
long firstRun(const std::vector<RecordedRun>& runs, const std::vector<std::string>& prefix) {
  for (std::size_t i = 0; i < runs.size(); ++i) {
    // The length is compared first because std::equal with three iterators would read past the end
    // of a shorter argument list.
    if (runs[i].arguments.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), runs[i].arguments.begin())) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

class SoundServiceDaemonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DIRO_REQUIRE_PEER(server_.running()) << server_.failure();
    // The phone's speaker: a null sink with an ALSA output's name, the default.
    ASSERT_EQ(server_.pactl({"load-module", "module-null-sink", "sink_name=alsa_output.test"}).exitCode, 0);
    // The sink has to exist before it can become the default, and both must be done before the
    // first TestStream opens without naming a device.
    ASSERT_EQ(server_.pactl({"set-default-sink", "alsa_output.test"}).exitCode, 0);
    // pactl and paplay inherit the server from the environment.
    setenv("PULSE_SERVER", server_.address().c_str(), 1);
    // The plug-in as a managed installation lays it out, with a second release beside it.
    for (const char* release : {"r1", "r2"}) {
      fs::create_directories(base() / "releases" / release / "lib");
      // Both releases link to the same built library, so they differ only by path. That is enough
      // to test that filters from another release are recognised.
      fs::create_symlink(DIRO_SOUND_PLUGIN, base() / "releases" / release / "lib" / "diro_sound.so");
    }
    // Opened before any other stream, so the music is already playing when a filter is applied.
    // The sweep test also relies on it being stream 0.
    music_ = std::make_unique<TestStream>(server_.address(), "music");
    service_ = makeService();
  }
  void TearDown() override {
    // Disposal still runs pactl, so the server address may be unset only afterwards. The service
    // is null when SetUp stopped early, and may already be disposed of by the test, so a second
    // call must do no harm.
    if (service_) runUntilComplete(service_->dispose(), 20000ms);
    unsetenv("PULSE_SERVER");
  }

  fs::path base() const { return server_.directory() / "install"; }
  fs::path plugin(const char* release = "r1") const { return base() / "releases" / release / "lib" / "diro_sound.so"; }
  // The name holds the process id and a running counter, for example diro_sound_4711_1. The id is
  // what lets a later process tell whose filter it is, and the counter lets two filters of one
  // process exist side by side.
  std::string filterSink(int counter) const { return "diro_sound_" + std::to_string(getpid()) + "_" + std::to_string(counter); }

  std::shared_ptr<DiroSoundService> makeService() {
    return DiroSoundService::create(DiroSoundServiceSetup{
        .callBusy = [this]() -> platform::Task<bool> { co_return busy_; },
        .pluginPath = plugin(),
        .ownerIdentity = [this](const DiroSoundEntry& input) { return owner_.identity(input); },
        .persist = [this](int frequency, int contour) -> platform::Task<void> {
          // Throwing stands for a setting that could not be stored. Only successful calls are
          // recorded, so persisted_ shows what really would have been kept.
          if (failPersist_) throw std::runtime_error("disk full");
          persisted_.push_back({frequency, contour});
          co_return;
        },
        .dependencies = {.clock = &clock_, .run = runs_.runner()}});
  }

  bool pumpUntil(const std::function<bool()>& condition) { return platform::pumpMainLoopUntil(condition, 20000ms); }

  // Members are destroyed in reverse order: the service and the music stream go first, then the
  // clock and runner they use, and the server last.
  PrivatePulseServer server_;
  // Time stands still until a test advances it, so the poll cannot fire at a moment the test did
  // not choose.
  platform::ManualClock clock_;
  RecordingRunner runs_;
  DiroSoundOwner owner_{static_cast<int>(getpid())};
  bool busy_ = false;
  bool failPersist_ = false;
  std::vector<DiroSoundSetting> persisted_;
  std::unique_ptr<TestStream> music_;
  std::shared_ptr<DiroSoundService> service_;
};

TEST_F(SoundServiceDaemonTest, ApplyLoadsTheFilterMovesTheMusicAndReplacesItNewBeforeOld) {
  runUntilComplete(service_->reconcile(), 20000ms);
  // The first filter takes counter 1, and its control value carries the frequency and contour as
  // "528,2".
  runUntilComplete(service_->apply(528, 2), 20000ms);
  const std::string plug = plugin().string();
  EXPECT_EQ(filterModuleArguments(server_),
            std::vector<std::string>{"sink_name=" + filterSink(1) + " master=alsa_output.test plugin=" + plug +
                                     " label=diro_sound control=528,2 channels=2"});
  EXPECT_EQ(sinksOf(server_, "music"), std::vector<std::string>{filterSink(1)});
  EXPECT_EQ(runUntilComplete(service_->readState(), 20000ms), (DiroSoundSetting{528, 2}));
  EXPECT_EQ(persisted_, (std::vector<DiroSoundSetting>{{528, 2}}));

  // Drops the runs of the first apply, so the positions compared below belong to the replacement
  // alone.
  runs_.clear();
  // Contour 0 with a real frequency still loads a filter. Only the neutral pair 0 and 0 further
  // down removes it.
  runUntilComplete(service_->apply(174, 0), 20000ms);
  EXPECT_EQ(sinksOf(server_, "music"), std::vector<std::string>{filterSink(2)});
  ASSERT_EQ(filterModuleArguments(server_).size(), 1u);
  EXPECT_NE(filterModuleArguments(server_)[0].find("sink_name=" + filterSink(2)), std::string::npos);
  const long load = firstRun(runs_.runs(), {"load-module"});
  const long unload = firstRun(runs_.runs(), {"unload-module"});
  // firstRun gives -1 when nothing matches. Without this check a load that never ran would count
  // as earlier than the unload, and the order test would pass.
  ASSERT_GE(load, 0);
  ASSERT_GE(unload, 0);
  EXPECT_LT(load, unload) << "the new filter is loaded before the old one goes";

  service_->watch();
  EXPECT_TRUE(service_->polling());
  runUntilComplete(service_->apply(0, 0), 20000ms);
  EXPECT_EQ(sinksOf(server_, "music"), std::vector<std::string>{"alsa_output.test"});
  EXPECT_TRUE(filterModuleArguments(server_).empty());
  // The neutral pair leaves no filter to move streams to, so the poll that watch() started ends
  // with it.
  EXPECT_FALSE(service_->polling());
  EXPECT_EQ(runUntilComplete(service_->readState(), 20000ms), (DiroSoundSetting{0, 0}));
  EXPECT_EQ(persisted_.back(), (DiroSoundSetting{0, 0}));
}

TEST_F(SoundServiceDaemonTest, FailingPersistRollsTheMoveAndTheNewFilterBack) {
  runUntilComplete(service_->apply(528, 2), 20000ms);
  failPersist_ = true;
  // Persisting comes after the new filter is loaded and the music moved, but before the old filter
  // is unloaded. So when it throws, filter 1 is still there to take the music back.
  EXPECT_EQ(failureOf(service_->apply(639, 1)), "disk full");
  EXPECT_EQ(sinksOf(server_, "music"), std::vector<std::string>{filterSink(1)});
  EXPECT_EQ(filterModuleArguments(server_).size(), 1u) << "the new filter was unloaded";
  EXPECT_EQ(runUntilComplete(service_->readState(), 20000ms), (DiroSoundSetting{528, 2}));
  failPersist_ = false;
  runUntilComplete(service_->apply(639, 1), 20000ms);
  // The failed attempt used up counter 2, so the next filter is number 3 and cannot clash with a
  // name that was just unloaded.
  EXPECT_EQ(sinksOf(server_, "music"), std::vector<std::string>{filterSink(3)}) << "the counter went on";
}

TEST_F(SoundServiceDaemonTest, AFilterUnloadedBehindTheServicesBackIsReported) {
  runUntilComplete(service_->apply(528, 2), 20000ms);
  // The JSON listing of modules has no indexes; the short listing has.
  const std::string shortModules = server_.pactl({"list", "short", "modules"}).output;
  const std::size_t line = shortModules.find("module-ladspa-sink");
  ASSERT_NE(line, std::string::npos);
  // Finds the start of the module's line. If it is the first line, rfind gives npos, and adding 1
  // wraps to 0, the start of the text. The next step cuts at the tab, so only the index is left.
  std::string module = shortModules.substr(shortModules.rfind('\n', line) + 1);
  module = module.substr(0, module.find('\t'));
  ASSERT_EQ(server_.pactl({"unload-module", module}).exitCode, 0);
  // The service still remembers 528 and 2, so this error shows that readState asks the server and
  // does not just return what was last applied.
  EXPECT_EQ(failureOf(service_->readState()), "Sound filter unavailable");
  const fs::path cue = server_.directory() / "cue.wav";
  // The sound file really exists, so the refusal below can only come from the missing filter.
  writeSilentWav(cue, 0.1);
  EXPECT_EQ(failureOf(DiroSoundService::playOsSound(cue.string(), 1)), "OS sound filter is unavailable");
}

TEST_F(SoundServiceDaemonTest, RefusalsBeforeAnyToolRuns) {
  EXPECT_EQ(failureOf(service_->apply(440, 1)), "Unsupported contour");
  // Nothing has been applied or reconciled yet, and the service says so instead of claiming the
  // neutral pair.
  EXPECT_EQ(failureOf(service_->readState()), "Sound state unavailable");
  busy_ = true;
  EXPECT_EQ(failureOf(service_->apply(528, 2)), "Wait until call finishes");
  EXPECT_EQ(failureOf(service_->reconcile()), "Wait until call finishes");
  // The fixture's own pactl calls bypass this recorder. The empty list therefore covers the
  // creation of the service and the four refusals.
  EXPECT_TRUE(runs_.runs().empty());
}

TEST_F(SoundServiceDaemonTest, OsSoundsPlayOnTheFilterAtTheirGain) {
  const fs::path cue = server_.directory() / "cue.wav";
  writeSilentWav(cue, 0.2);
  // playOsSound is static and works through whatever service is ready; before the first apply
  // there is none.
  EXPECT_EQ(failureOf(DiroSoundService::playOsSound(cue.string(), 0.5)), "OS audio is not ready");
  runUntilComplete(service_->apply(528, 2), 20000ms);
  runs_.clear();
  // The gain scales PulseAudio's full volume of 65536, so 0.25 becomes 16384, and the gain 1
  // further down becomes 65536.
  runUntilComplete(DiroSoundService::playOsSound(cue.string(), 0.25), 20000ms);
  ASSERT_EQ(runs_.runs().back().tool, "paplay");
  const std::string application = std::string(diroAudioApplicationId()) + "." + std::to_string(getpid());
  EXPECT_EQ(runs_.runs().back().arguments,
            (std::vector<std::string>{"--device=" + filterSink(1), "--latency-msec=50", "--volume=16384",
                                      "--property=media.role=event", "--property=application.id=" + application,
                                      cue.string()}));
  EXPECT_EQ(runs_.runs().back().timeLimit, 4000ms);

  EXPECT_EQ(failureOf(DiroSoundService::playOsSound(cue.string(), 1.5)), "Must be between zero and one");
  // NaN is neither below zero nor above one, so a check made of those two comparisons alone would
  // let it through. It needs its own test.
  EXPECT_EQ(failureOf(DiroSoundService::playOsSound(cue.string(), std::nan(""))), "Must be between zero and one");
  EXPECT_EQ(failureOf(DiroSoundService::playOsSound("cue.wav", 1)), "Absolute sound file path required");
  busy_ = true;
  EXPECT_EQ(failureOf(DiroSoundService::playOsSound(cue.string(), 1)), "OS effects are quiet during calls");
  busy_ = false;
  // The path is absolute, so it passes the argument checks and fails only when paplay tries to
  // open it.
  EXPECT_EQ(failureOf(DiroSoundService::playOsSound((server_.directory() / "missing.wav").string(), 1)),
            "OS sound playback failed");

  runUntilComplete(service_->apply(0, 0), 20000ms);
  runUntilComplete(DiroSoundService::playOsSound(cue.string(), 1), 20000ms);
  EXPECT_EQ(runs_.runs().back().arguments.front(), "--device=alsa_output.test") << "unfiltered: the physical sink";
  EXPECT_EQ(runs_.runs().back().arguments[2], "--volume=65536");
}

TEST_F(SoundServiceDaemonTest, ReconcileSweepsFiltersOfEndedProcessesAndLeavesLiveOnes) {
  pid_t ended[2];
  for (pid_t& pid : ended) {
    pid = fork();
    // The child leaves with _exit so that it runs none of the test program's exit handlers or
    // destructors. Waiting for it removes the zombie, which would otherwise still hold its process
    // id.
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
  }
  auto load = [this](const std::string& sink, const fs::path& plug) {
    const auto run = server_.pactl({"load-module", "module-ladspa-sink", "sink_name=" + sink, "master=alsa_output.test",
                                    "plugin=" + plug.string(), "label=diro_sound", "control=0,0", "channels=2"});
    ASSERT_EQ(run.exitCode, 0) << run.errors;
  };
  const std::string sameRelease = "diro_sound_" + std::to_string(ended[0]) + "_1";
  const std::string otherRelease = "diro_sound_" + std::to_string(ended[1]) + "_4";
  // Carries the id of this running process, so it must survive. Counter 9 keeps it apart from the
  // names the service gives out itself.
  const std::string live = filterSink(9);
  load(sameRelease, plugin("r1"));
  load(otherRelease, plugin("r2"));
  load(live, plugin("r1"));
  // Puts the music on a filter that is about to be swept, so reconcile must bring the stream back
  // to the speaker and not only unload the module.
  ASSERT_EQ(server_.pactl({"move-sink-input", "0", sameRelease}).exitCode, 0);
  ASSERT_EQ(sinksOf(server_, "music"), std::vector<std::string>{sameRelease});

  runUntilComplete(service_->reconcile(), 20000ms);
  EXPECT_EQ(sinksOf(server_, "music"), std::vector<std::string>{"alsa_output.test"});
  const std::vector<std::string> left = filterModuleArguments(server_);
  ASSERT_EQ(left.size(), 1u);
  // The space after the name closes it, so a sink whose counter merely begins with 9 would not
  // match.
  EXPECT_NE(left[0].find("sink_name=" + live + " "), std::string::npos);
}

TEST_F(SoundServiceDaemonTest, PollMovesNewOwnStreamsAndNothingElse) {
  runUntilComplete(service_->apply(528, 2), 20000ms);
  service_->watch();
  TestStream video(server_.address(), "video");
  TestStream call(server_.address(), "phone");
  // The new stream is still on the speaker, because the clock has not moved since watch().
  EXPECT_EQ(sinksOf(server_, "video"), std::vector<std::string>{"alsa_output.test"});
  clock_.advance(750ms);
  // The poll runs pactl asynchronously, so advancing the clock only starts the work and the main
  // loop must turn until the move is visible.
  EXPECT_TRUE(pumpUntil([&] { return sinksOf(server_, "video") == std::vector<std::string>{filterSink(1)}; }));
  // Checked only after the video stream has moved. Both streams were open before the clock
  // advanced, so by now the poll has done its work and left the call alone.
  EXPECT_EQ(sinksOf(server_, "phone"), std::vector<std::string>{"alsa_output.test"}) << "call audio is never moved";
  EXPECT_TRUE(service_->polling());
}

TEST_F(SoundServiceDaemonTest, ANewDefaultSinkStopsThePollAndRestores) {
  // Loaded before the filter is applied but not made the default, so the speaker is still the
  // physical output at that point.
  ASSERT_EQ(server_.pactl({"load-module", "module-null-sink", "sink_name=bluez_sink.test"}).exitCode, 0);
  runUntilComplete(service_->apply(528, 2), 20000ms);
  service_->watch();
  ASSERT_EQ(server_.pactl({"set-default-sink", "bluez_sink.test"}).exitCode, 0);
  clock_.advance(750ms);
  EXPECT_TRUE(pumpUntil([&] { return filterModuleArguments(server_).empty(); }));
  // The music goes to the new default and not back to the speaker it was on before the filter.
  EXPECT_EQ(sinksOf(server_, "music"), std::vector<std::string>{"bluez_sink.test"});
  EXPECT_FALSE(service_->polling());
  const fs::path cue = server_.directory() / "cue.wav";
  writeSilentWav(cue, 0.1);
  // The service remembers why it stopped: the message differs from the one given when no setting
  // was ever applied.
  EXPECT_EQ(failureOf(DiroSoundService::playOsSound(cue.string(), 1)), "Audio output changed");
}

TEST_F(SoundServiceDaemonTest, DisposeRestoresOnceAndClosesTheService) {
  runUntilComplete(service_->apply(528, 2), 20000ms);
  service_->watch();
  runs_.clear();
  platform::Task<void> first = service_->dispose();
  platform::Task<void> second = service_->dispose();
  // Polling is already off when dispose() returns, before either task is awaited, so no poll can
  // start in the middle of the restore.
  EXPECT_FALSE(service_->polling());
  // The second task is awaited first: whichever caller finishes first, both must complete and
  // share one restore.
  runUntilComplete(std::move(second), 20000ms);
  runUntilComplete(std::move(first), 20000ms);
  EXPECT_EQ(std::count_if(runs_.runs().begin(), runs_.runs().end(),
                          [](const RecordedRun& run) { return run.arguments == std::vector<std::string>{"get-default-sink"}; }),
            2) << "one restore: its default-sink read and the empty-filter check";
  EXPECT_EQ(sinksOf(server_, "music"), std::vector<std::string>{"alsa_output.test"});
  EXPECT_TRUE(filterModuleArguments(server_).empty());

  EXPECT_EQ(failureOf(service_->apply(528, 2)), "Sound service closed");
  EXPECT_EQ(failureOf(service_->reconcile()), "Sound service closed");
  // watch() returns no task, so it reports the closed service by throwing at once.
  EXPECT_THROW(service_->watch(), StateError);
  const fs::path cue = server_.directory() / "cue.wav";
  writeSilentWav(cue, 0.1);
  // The same refusal as before the first apply: a closed service no longer serves the static call.
  EXPECT_EQ(failureOf(DiroSoundService::playOsSound(cue.string(), 1)), "OS audio is not ready");
}

TEST_F(SoundServiceDaemonTest, TheGlowMeterHearsAToneOnTheFilterSinkUntilACallIsBusy) {
  runUntilComplete(service_->apply(528, 2), 20000ms);
  // The meter learns of calls and sinks only through these callbacks, so flipping busy_ later is
  // all it takes to stop it.
  auto meter = DiroSoundGlowMeter::create(
      {.isGlowAllowed = [this] { return !busy_; },
       .currentSink = [this] { return service_->activeFilterSink(); },
       .start = [](std::string sink) { return startNativeSoundGlowInput(std::move(sink)); }});
  std::vector<double> levels;
  // The subscription must stay in scope while levels are wanted. It is declared after the vector
  // its callback fills, so it is destroyed first.
  platform::Subscription listening = meter->listen([&levels](const double& level) { levels.push_back(level); });
  runUntilComplete(meter->refreshSink(), 20000ms);
  ASSERT_EQ(meter->listeningTo(), filterSink(1));

  // A loud tone played as an OS sound goes through the filter sink, whose monitor parec reads.
  const fs::path tone = server_.directory() / "tone.wav";
  {
    // Three seconds are 132300 frames. At four bytes each the data takes 529200 bytes, and the
    // RIFF size adds the 36 header bytes that follow it, which gives 529236.
    const std::uint32_t rate = 44100, frames = rate * 3;
    std::ofstream out(tone, std::ios::binary);
    // Writes the number as the host holds it in memory, which matches the WAV format on a
    // little-endian machine.
    auto u32 = [&out](std::uint32_t value) { out.write(reinterpret_cast<const char*>(&value), 4); };
    auto u16 = [&out](std::uint16_t value) { out.write(reinterpret_cast<const char*>(&value), 2); };
    out << "RIFF";
    u32(36 + frames * 4);
    out << "WAVEfmt ";
    // The comma operator works from left to right, so the fields land in the order the format
    // needs: chunk length 16, PCM, two channels, the rate, 176400 bytes a second, four bytes a
    // frame and 16 bits a sample.
    u32(16), u16(1), u16(2), u32(rate), u32(rate * 4), u16(4), u16(16);
    out << "data";
    u32(frames * 4);
    for (std::uint32_t i = 0; i < frames; ++i) {
      // The peak of 20000 stays below the 16-bit limit of 32767, so the conversion cannot
      // overflow. The next line writes the sample once for each channel.
      const auto sample = static_cast<std::int16_t>(20000 * std::sin(2 * M_PI * 528 * i / rate));
      u16(static_cast<std::uint16_t>(sample)), u16(static_cast<std::uint16_t>(sample));
    }
  }
  // Spawned and not waited for, because the levels have to be seen while the tone is still
  // playing.
  platform::spawn(DiroSoundService::playOsSound(tone.string(), 1), "test tone");
  EXPECT_TRUE(pumpUntil([&levels] { return !levels.empty() && levels.back() > 0; }))
      << "levels so far: " << levels.size();

  // Nothing tells the meter about the call. It has to ask isGlowAllowed again by itself, and then
  // stop the monitor.
  busy_ = true;
  EXPECT_TRUE(pumpUntil([&] { return meter->listeningTo() == std::nullopt; })) << "a call stops the monitor";
  // The meter ends with a level of zero, so a listener is not left holding the last loud value.
  EXPECT_EQ(levels.back(), 0);
  runUntilComplete(meter->dispose(), 20000ms);
  // Cleared so that the disposal in TearDown runs with no call busy.
  busy_ = false;
}

}  // namespace
}  // namespace diro::sound
