// The filter service's refusals that a real sound server does not readily produce, on a
// scripted pactl: a load without a module index, a filter that does not show up, a call that
// starts while streams are being moved, and the time given to a long OS sound.
#include <diro/platform/errors.h>
#include <diro/sound/ostrel_sound_adapter.h>
#include <diro/sound/sound_owner.h>
#include <diro/sound/sound_service.h>
#include <diro/testing/temporary_directory.h>

#include "sound_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::runUntilComplete;
using testing::FakePactl;
using testing::failureOf;
using testing::writeSilentWav;

// FakePactl answers by exact argument list, so the service has to build this very list, in this
// order, for `apply(528, 2)`. A load with other arguments exits 1 instead of reaching the answer a
// test scripted.
const std::vector<std::string> kLoad{"load-module",      "module-ladspa-sink", "sink_name=diro_sound_4711_1",
                                     "master=alsa_output.test", "plugin=/opt/diro/lib/diro_sound.so",
                                     "label=diro_sound", "control=528,2",       "channels=2"};

class SoundServiceScriptedTest : public ::testing::Test {
 protected:
  SoundServiceScriptedTest() {
    // The filter's sink is listed from the start, before anything is loaded, with owner module 5.
    // A test thus decides through its answer to `kLoad` whether the receipt fits the sink: "5"
    // matches, "6" does not.
    pactl_.answer({"--format=json", "list", "sinks"},
                  Json::array({{{"index", 0}, {"name", "alsa_output.test"}, {"owner_module", 1}},
                               {{"index", 1}, {"name", "diro_sound_4711_1"}, {"owner_module", 5}}})
                      .dump());
    musicOn(3, 0);
    pactl_.answer({"get-default-sink"}, "alsa_output.test\n");
    pactl_.answer({"unload-module", "5"}, "");
  }

  // The sink inputs: one of the application's music streams, `input`, playing on `sink`.
  void musicOn(int input, int sink) {
    // Answers are keyed by their arguments, so a second call replaces the listing rather than
    // adding a stream to it. The process id 4711 is the one `service()` passes in as the service's
    // own.
    pactl_.answer({"--format=json", "list", "sink-inputs"},
                  Json::array({{{"index", input},
                                {"sink", sink},
                                {"client", "9"},
                                {"driver", "protocol-native.c"},
                                {"properties", {{"media.role", "music"}, {"application.process.id", "4711"}}}}})
                      .dump());
  }

  // The runner holds the state `pactl_` has at this moment, and `procRoot_` is read now. A test
  // that calls `serve()`, which puts a new FakePactl in place, must therefore do so before it
  // makes the service. The busy counters are read at each check, so they can still be set
  // afterwards.
  std::shared_ptr<DiroSoundService> service() {
    return DiroSoundService::create(DiroSoundServiceSetup{
        .callBusy = [this]() -> platform::Task<bool> { co_return busyChecks_++ >= busyAfter_; },
        .pluginPath = "/opt/diro/lib/diro_sound.so",
        .ownerIdentity = [](const DiroSoundEntry&) -> std::optional<std::string> { return "4711:1"; },
        .persist = [](int, int) -> platform::Task<void> { co_return; },
        .dependencies = {.run = pactl_.runner(), .procRoot = procRoot_, .processId = 4711}});
  }

  // Compares leading arguments: `{"unload-module"}` finds an unload of any module,
  // `{"unload-module", "5"}` just that one. Runs are recorded before they are answered, so a run
  // that failed counts too.
  bool ran(const std::vector<std::string>& prefix) const {
    for (const auto& run : pactl_.runs()) {
      if (run.arguments.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), run.arguments.begin())) {
        return true;
      }
    }
    return false;
  }

  FakePactl pactl_;
  std::filesystem::path procRoot_ = "/proc";
  int busyChecks_ = 0;
  // How many call checks report no call. With 1, the first check compares 0 >= 1 and is idle, the
  // second 1 >= 1 and is busy. The default keeps the first 1000 checks idle.
  int busyAfter_ = 1000;
};

// The load exits 0, so the refusal has to come from its text, which holds no index. `readState()`
// must fail afterwards as well: the failed apply leaves no setting to report.
TEST_F(SoundServiceScriptedTest, ALoadWithoutAModuleIndexIsRefused) {
  pactl_.answer(kLoad, "Module loaded, maybe");
  auto sound = service();
  EXPECT_EQ(failureOf(sound->apply(528, 2)), "Invalid module receipt");
  EXPECT_FALSE(ran({"move-sink-input"}));
  EXPECT_EQ(failureOf(sound->readState()), "Sound state unavailable");
}

// The receipt says module 6 while the listing gives the sink to module 5. The last check names no
// index, so an unload of either module would fail it.
TEST_F(SoundServiceScriptedTest, AFilterOfAnotherModuleFailsValidation) {
  pactl_.answer(kLoad, "6");
  auto sound = service();
  EXPECT_EQ(failureOf(sound->apply(528, 2)), "Filter validation failed");
  EXPECT_FALSE(ran({"move-sink-input"}));
  EXPECT_FALSE(ran({"unload-module"})) << "the sink carrying that name is not this module's";
}

TEST_F(SoundServiceScriptedTest, ACallStartingWhileStreamsMoveRollsTheFilterBack) {
  pactl_.answer(kLoad, "5");
  // One idle check, then busy: the service gets as far as loading the filter and notices the call
  // before it moves stream 3.
  busyAfter_ = 1;
  auto sound = service();
  EXPECT_EQ(failureOf(sound->apply(528, 2)), "Call started during preparation");
  EXPECT_FALSE(ran({"move-sink-input"}));
  EXPECT_TRUE(ran({"unload-module", "5"})) << "the new, empty filter is unloaded";
}

TEST_F(SoundServiceScriptedTest, AFilterThatBecameTheDefaultSinkStaysLoaded) {
  pactl_.answer(kLoad, "5");
  // Here the apply must succeed, and a move without a scripted answer would exit 1.
  pactl_.answer({"move-sink-input", "3", "diro_sound_4711_1"}, "");
  auto sound = service();
  runUntilComplete(sound->apply(528, 2));
  // The default changes only once the apply has finished, so it is `dispose()` that meets the
  // filter as the default sink.
  pactl_.answer({"get-default-sink"}, "diro_sound_4711_1");
  runUntilComplete(sound->dispose());
  EXPECT_FALSE(ran({"unload-module"})) << "the server would fall back to another output";
}

TEST_F(SoundServiceScriptedTest, ALongCueGetsItsLengthAndTwoSecondsToPlay) {
  pactl_.answer(kLoad, "5");
  pactl_.answer({"move-sink-input", "3", "diro_sound_4711_1"}, "");
  diro::testing::TemporaryDirectory directory{"diro-cue"};
  auto sound = service();
  runUntilComplete(sound->apply(528, 2));
  // The limits fit the cue's length plus 2000 ms, with a floor of 4000 ms: 0.5 s gives 2500 and
  // 1.9 s gives 3900, both raised to 4000, while 3.9 s gives 5900.
  const struct {
    double seconds;
    platform::Milliseconds limit;
  } cases[] = {{0.5, 4000ms}, {1.9, 4000ms}, {3.9, 5900ms}};
  for (const auto& c : cases) {
    const auto cue = directory.path() / ("cue" + std::to_string(c.seconds) + ".wav");
    // The LIST chunk moves the format 12 bytes further on, so a length read at fixed offsets would
    // come out wrong. The 0.5 s cue holds 4000 mono frames of 2 bytes, 8000 bytes in all.
    writeSilentWav(cue, c.seconds, 8000, 1, /*listChunk=*/true);
    pactl_.answer({"--device=diro_sound_4711_1", "--latency-msec=50", "--volume=65536", "--property=media.role=event",
                   "--property=application.id=" + std::string(diroAudioApplicationId()) + ".4711", cue.string()},
                  "");
    // The call is static and is not given `sound`, yet the expected device is the sink that
    // `sound` loaded. The apply must therefore come before the loop and the dispose after it.
    runUntilComplete(DiroSoundService::playOsSound(cue.string(), 1));
    EXPECT_EQ(pactl_.runs().back().timeLimit, c.limit) << c.seconds;
  }
  runUntilComplete(sound->dispose());
}

// The start-up sweep against a scripted server holding one filter sink, "diro_sound_999_1" of
// module 7, with one of the application's streams on it; process 999 has ended unless a case
// says otherwise.
class SoundSweepTest : public SoundServiceScriptedTest {
 protected:
  // The defaults describe a filter the sweep removes; a case overrides only what makes it
  // different.
  struct Server {
    std::string sinkName = "diro_sound_999_1";
    // The sink name stands here and in `sinkName`, and nothing keeps the two in step: a case with
    // another name sets both.
    std::string argument =
        "sink_name=diro_sound_999_1 master=alsa_output.test plugin=/opt/diro/lib/diro_sound.so "
        "label=diro_sound control=528,2 channels=2";
    // None: there is no /proc at all.
    std::optional<std::vector<std::string>> processes = std::vector<std::string>{};
    // What get-default-sink answers after its first answer (the sweep asks twice).
    std::string laterDefault = "alsa_output.test";
  };

  void serve(const Server& server) {
    // Drops the constructor's answers and the runs of an earlier case, so `ran()` sees the present
    // case alone.
    pactl_ = FakePactl();
    procs_.emplace("diro-proc");
    if (server.processes) {
      for (const std::string& pid : *server.processes) std::filesystem::create_directories(procs_->path() / pid);
    }
    // "no-proc" is never created, which is how a missing /proc is played.
    procRoot_ = server.processes ? procs_->path() : procs_->path() / "no-proc";
    pactl_.answer({"--format=json", "list", "sinks"},
                  Json::array({{{"index", 0}, {"name", "alsa_output.test"}, {"owner_module", 1}},
                               {{"index", 2}, {"name", server.sinkName}, {"owner_module", 7}}})
                      .dump());
    pactl_.answer({"--format=json", "list", "modules"},
                  Json::array({{{"index", 7}, {"name", "module-ladspa-sink"}, {"argument", server.argument}}}).dump());
    musicOn(5, 2);
    pactl_.answer({"get-default-sink"}, "alsa_output.test\n");
    pactl_.answer({"move-sink-input", "5", "alsa_output.test"}, "");
    pactl_.answer({"unload-module", "7"}, "");
    // Copied because the hook outlives this call, while `server` may be a temporary, as in
    // `serve({})`.
    const std::string later = server.laterDefault + "\n";
    defaultAsks_ = 0;
    // The hook runs before the answer is looked up, so an answer changed here already applies to
    // the run that triggered it: the second get-default-sink gets `later`.
    pactl_.onRun([this, later](const std::vector<std::string>& arguments) {
      // Lists the stream on sink 0 from now on, so a sweep that lists the streams again finds the
      // filter empty.
      if (arguments == std::vector<std::string>{"move-sink-input", "5", "alsa_output.test"}) musicOn(5, 0);
      if (arguments == std::vector<std::string>{"get-default-sink"} && ++defaultAsks_ == 2) {
        pactl_.answer({"get-default-sink"}, later);
      }
      if (duringSweep_ && arguments == std::vector<std::string>{"--format=json", "list", "sink-inputs"}) duringSweep_();
    });
  }

  std::optional<diro::testing::TemporaryDirectory> procs_;
  int defaultAsks_ = 0;
  std::function<void()> duringSweep_;
};

TEST_F(SoundSweepTest, AFilterOfAnEndedProcessIsEmptiedAndUnloaded) {
  serve({});
  EXPECT_EQ(failureOf(service()->reconcile()), "");
  EXPECT_TRUE(ran({"move-sink-input", "5", "alsa_output.test"}));
  EXPECT_TRUE(ran({"unload-module", "7"}));
}

TEST_F(SoundSweepTest, ModulesThatMayBeAnotherProgramsAreLeftAlone) {
  const std::string rest = " label=diro_sound control=528,2 channels=2";
  struct Case {
    const char* what;
    Server server;
    std::string failure;
  };
  // Apart from the last case, the sweep is to pass over the module quietly, with no failure; a
  // changed output ends it with an error.
  const Case cases[] = {
      {"a key named twice",
       {.argument = "sink_name=diro_sound_999_1 sink_name=diro_sound_999_1 master=alsa_output.test "
                    "plugin=/opt/diro/lib/diro_sound.so" + rest},
       ""},
      {"a process id under 2",
       {.sinkName = "diro_sound_1_1",
        .argument = "sink_name=diro_sound_1_1 master=alsa_output.test plugin=/opt/diro/lib/diro_sound.so" + rest},
       ""},
      {"a foreign plug-in path",
       {.argument = "sink_name=diro_sound_999_1 master=alsa_output.test plugin=/usr/lib/ladspa/diro_sound.so" + rest},
       ""},
      {"another master sink",
       {.argument = "sink_name=diro_sound_999_1 master=alsa_output.other plugin=/opt/diro/lib/diro_sound.so" + rest},
       ""},
      {"no /proc", {.processes = std::nullopt}, ""},
      {"its process still runs", {.processes = std::vector<std::string>{"999"}}, ""},
      {"the output changes during the sweep", {.laterDefault = "bluez_sink.headset"}, "Audio output changed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    serve(c.server);
    // A new service for each case, since an earlier one would still run against the previous
    // FakePactl.
    EXPECT_EQ(failureOf(service()->reconcile()), c.failure);
    EXPECT_FALSE(ran({"move-sink-input", "5", "alsa_output.test"}));
    EXPECT_FALSE(ran({"unload-module", "7"}));
  }
}

TEST_F(SoundSweepTest, EveryWaitOfTheSweepLooksAgainAtTheServiceAndTheCall) {
  // Closed while the streams are being listed: nothing is moved or unloaded afterwards.
  serve({});
  auto sound = service();
  duringSweep_ = [&] {
    duringSweep_ = nullptr;
    platform::spawn(sound->dispose(), "Closing the sound service in a test");
  };
  EXPECT_EQ(failureOf(sound->reconcile()), "Sound service closed");
  EXPECT_FALSE(ran({"move-sink-input", "5", "alsa_output.test"}));
  EXPECT_FALSE(ran({"unload-module", "7"}));

  // A call that starts once the stale filter was chosen: the streams stay where they are.
  serve({});
  busyChecks_ = 0;
  // Two idle checks, then busy. The counter is reset above because the first half of the test has
  // already used it.
  busyAfter_ = 2;
  EXPECT_EQ(failureOf(service()->reconcile()), "Wait until call finishes");
  EXPECT_FALSE(ran({"move-sink-input", "5", "alsa_output.test"}));
  EXPECT_FALSE(ran({"unload-module", "7"}));
}

}  // namespace
}  // namespace diro::sound

namespace diro::sound {
namespace {

TEST(OstrelSoundAdapter, IsBoundToTheSignedInUserAndRefusesNobody) {
  int asked = 0;
  // Makes an identity callback that keeps its own copy of the user but counts in the shared
  // `asked`.
  auto identity = [&asked](std::string user) {
    return [&asked, user] {
      ++asked;
      return user;
    };
  };
  const auto adapter = createOstrelSoundAdapter({}, identity("user-7"), {}, {});
  EXPECT_EQ(adapter->identity(), "user-7");
  // Creating the adapter and reading its identity ask the callback once between them.
  EXPECT_EQ(asked, 1);
  try {
    createOstrelSoundAdapter({}, identity(""), {}, {});
    ADD_FAILURE() << "built without a user";
  } catch (const ArgumentError& error) {
    EXPECT_STREQ(error.what(), "Sound requires an identity");
  }
}

}  // namespace
}  // namespace diro::sound
