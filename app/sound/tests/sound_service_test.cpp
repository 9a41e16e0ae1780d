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

#include <fstream>

namespace diro::sound {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using platform::runUntilComplete;
using testing::FakePactl;
using testing::failureOf;
using testing::writeSilentWav;

const std::vector<std::string> kLoad{"load-module",      "module-ladspa-sink", "sink_name=diro_sound_4711_1",
                                     "master=alsa_output.test", "plugin=/opt/diro/lib/diro_sound.so",
                                     "label=diro_sound", "control=528,2",       "channels=2"};

class SoundServiceScriptedTest : public ::testing::Test {
 protected:
  SoundServiceScriptedTest() {
    pactl_.answer({"--format=json", "list", "sinks"},
                  Json::array({{{"index", 0}, {"name", "alsa_output.test"}, {"owner_module", 1}},
                               {{"index", 1}, {"name", "diro_sound_4711_1"}, {"owner_module", 5}}})
                      .dump());
    pactl_.answer({"--format=json", "list", "sink-inputs"},
                  Json::array({{{"index", 3},
                                {"sink", 0},
                                {"client", "9"},
                                {"driver", "protocol-native.c"},
                                {"properties", {{"media.role", "music"}, {"application.process.id", "4711"}}}}})
                      .dump());
    pactl_.answer({"get-default-sink"}, "alsa_output.test\n");
    pactl_.answer({"unload-module", "5"}, "");
  }

  std::shared_ptr<DiroSoundService> service() {
    return DiroSoundService::create(DiroSoundServiceSetup{
        .callBusy = [this]() -> platform::Task<bool> { co_return busyChecks_++ >= busyAfter_; },
        .pluginPath = "/opt/diro/lib/diro_sound.so",
        .ownerIdentity = [](const DiroSoundEntry&) -> std::optional<std::string> { return "4711:1"; },
        .persist = [](int, int) -> platform::Task<void> { co_return; },
        .dependencies = {.run = pactl_.runner(), .processId = 4711}});
  }

  bool ran(const std::vector<std::string>& prefix) const {
    for (const auto& run : pactl_.runs()) {
      if (run.arguments.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), run.arguments.begin())) {
        return true;
      }
    }
    return false;
  }

  FakePactl pactl_;
  int busyChecks_ = 0;
  int busyAfter_ = 1000;
};

TEST_F(SoundServiceScriptedTest, ALoadWithoutAModuleIndexIsRefused) {
  pactl_.answer(kLoad, "Module loaded, maybe");
  auto sound = service();
  EXPECT_EQ(failureOf(sound->apply(528, 2)), "Invalid module receipt");
  EXPECT_FALSE(ran({"move-sink-input"}));
  EXPECT_EQ(failureOf(sound->readState()), "Sound state unavailable");
}

TEST_F(SoundServiceScriptedTest, AFilterOfAnotherModuleFailsValidation) {
  pactl_.answer(kLoad, "6");
  auto sound = service();
  EXPECT_EQ(failureOf(sound->apply(528, 2)), "Filter validation failed");
  EXPECT_FALSE(ran({"move-sink-input"}));
  EXPECT_FALSE(ran({"unload-module"})) << "the sink carrying that name is not this module's";
}

TEST_F(SoundServiceScriptedTest, ACallStartingWhileStreamsMoveRollsTheFilterBack) {
  pactl_.answer(kLoad, "5");
  busyAfter_ = 1;
  auto sound = service();
  EXPECT_EQ(failureOf(sound->apply(528, 2)), "Call started during preparation");
  EXPECT_FALSE(ran({"move-sink-input"}));
  EXPECT_TRUE(ran({"unload-module", "5"})) << "the new, empty filter is unloaded";
}

TEST_F(SoundServiceScriptedTest, AFilterThatBecameTheDefaultSinkStaysLoaded) {
  pactl_.answer(kLoad, "5");
  pactl_.answer({"move-sink-input", "3", "diro_sound_4711_1"}, "");
  auto sound = service();
  runUntilComplete(sound->apply(528, 2));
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
  const struct {
    double seconds;
    platform::Milliseconds limit;
  } cases[] = {{0.5, 4000ms}, {1.9, 4000ms}, {3.9, 5900ms}};
  for (const auto& c : cases) {
    const auto cue = directory.path() / ("cue" + std::to_string(c.seconds) + ".wav");
    writeSilentWav(cue, c.seconds, 8000, 1, /*listChunk=*/true);
    pactl_.answer({"--device=diro_sound_4711_1", "--latency-msec=50", "--volume=65536", "--property=media.role=event",
                   "--property=application.id=" + std::string(diroAudioApplicationId()) + ".4711", cue.string()},
                  "");
    runUntilComplete(DiroSoundService::playOsSound(cue.string(), 1));
    EXPECT_EQ(pactl_.runs().back().timeLimit, c.limit) << c.seconds;
  }
  runUntilComplete(sound->dispose());
}

}  // namespace
}  // namespace diro::sound

namespace diro::sound {
namespace {

TEST(OstrelSoundAdapter, IsBoundToTheSignedInUserAndRefusesNobody) {
  int asked = 0;
  auto identity = [&asked](std::string user) {
    return [&asked, user] {
      ++asked;
      return user;
    };
  };
  const auto adapter = createOstrelSoundAdapter({}, identity("user-7"), {}, {});
  EXPECT_EQ(adapter->identity(), "user-7");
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
