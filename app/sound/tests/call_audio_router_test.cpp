// The call audio router on a scripted pactl whose sink changes port as it is told, in the JSON
// and the text listing.
#include <diro/platform/errors.h>
#include <diro/sound/call_audio_router.h>

#include "sound_test_support.h"

#include <gtest/gtest.h>

namespace diro::sound {
namespace {

using platform::Json;
using platform::runUntilComplete;
using testing::FakePactl;
using testing::failureOf;

// One phone sink with its ports; pactl answers from it and set-sink-port changes it.
class FakeSink {
 public:
  // The hook keeps this object's address, so the sink must stay in place and outlive the pactl
  // runs; the tests declare it after the pactl and before the router. The default sink's answer is
  // set once here and not by publish, so a test can replace it for good.
  explicit FakeSink(FakePactl& pactl, std::string active = kEarpiecePort) : pactl_(pactl), active_(std::move(active)) {
    pactl_.answer({"get-default-sink"}, name + "\n");
    pactl_.onRun([this](const std::vector<std::string>& arguments) {
      // With switches off the command still gets its successful answer but the port stays, so a
      // caller finds out only by reading the listing back.
      if (arguments.size() == 3 && arguments[0] == "set-sink-port" && arguments[1] == name && switches) {
        active_ = arguments[2];
      }
      // Publishing again on a run brings in fields a test changed after construction, such as json
      // = false.
      publish();
    });
    publish();
  }

  // Changes the port without a pactl run, as another program would, so setPortRuns does not count
  // it.
  void setActive(std::string port) { active_ = std::move(port); }
  const std::string& active() const { return active_; }
  int setPortRuns() const {
    int count = 0;
    for (const auto& run : pactl_.runs()) count += !run.arguments.empty() && run.arguments[0] == "set-sink-port";
    return count;
  }

  const std::string name = "alsa_output.platform-sound.HiFi__hw_0__sink";
  std::map<std::string, std::string> availability{{kSpeakerPort, "available"},
                                                  {kEarpiecePort, "available"},
                                                  {"[Out] Headphones", "not available"}};
  bool json = true;
  bool switches = true;

 private:
  // Rewrites the listings from the current fields, so JSON and text describe the same state. The
  // other sink comes first in both, and its text entry has an active port too, so a reader has to
  // pick the entry by name.
  void publish() {
    Json ports = Json::array();
    std::string text = "Sink #0\n\tState: RUNNING\n\tName: alsa_output.other\n\tActive Port: [Out] Speaker\n"
                       "Sink #1\n\tState: RUNNING\n\tName: " + name + "\n\tPorts:\n";
    for (const auto& [port, state] : availability) {
      ports.push_back({{"name", port}, {"availability", state}});
      // substr(6) drops the "[Out] " prefix, so "[Out] Headphones" is described as "Headphones"; a
      // name shorter than six characters would throw. An available port reads "availability
      // unknown" here, which the router has to accept as usable.
      text += "\t\t" + port + ": " + port.substr(6) + " (type: Speaker, priority: 100, " +
              (state == "not available" ? "not available" : "availability unknown") + ")\n";
    }
    text += "\tActive Port: " + active_ + "\n\tFormats:\n\t\tpcm\n";
    if (json) {
      pactl_.answer({"--format=json", "list", "sinks"},
                    Json::array({{{"name", "alsa_output.other"}}, {{"name", name}, {"active_port", active_}, {"ports", ports}}}).dump());
    } else {
      pactl_.refuse({"--format=json", "list", "sinks"});
    }
    pactl_.answer({"list", "sinks"}, text);
    for (const auto& [port, state] : availability) pactl_.answer({"set-sink-port", name, port}, "");
  }

  FakePactl& pactl_;
  std::string active_;
};

// The active port goes speaker, earpiece, speaker, earpiece, speaker. The step back to the
// earpiece before endCall matters: without it the speaker would be active anyway and the last port
// check would prove nothing.
TEST(CallAudioRouter, TakesTheEarpieceSwitchesToTheSpeakerAndPutsTheOldPortBack) {
  for (bool json : {true, false}) {
    FakePactl pactl;
    FakeSink sink(pactl, kSpeakerPort);
    sink.json = json;
    DiroCallAudioRouter router(pactl.runner());
    EXPECT_FALSE(runUntilComplete(router.beginCall())) << json;
    EXPECT_EQ(sink.active(), kEarpiecePort);
    EXPECT_TRUE(runUntilComplete(router.setSpeaker(true)));
    EXPECT_EQ(sink.active(), kSpeakerPort);
    EXPECT_TRUE(runUntilComplete(router.beginCall())) << "the route in force is kept";
    EXPECT_FALSE(runUntilComplete(router.setSpeaker(false)));
    runUntilComplete(router.endCall());
    EXPECT_EQ(sink.active(), kSpeakerPort) << "the port of before the call";
    EXPECT_EQ(router.usesTextListing(), !json);
  }
}

TEST(CallAudioRouter, UnsupportedJsonUsesTheTextListingForGood) {
  FakePactl pactl;
  FakeSink sink(pactl);
  pactl.answer({"--format=json", "list", "sinks"}, "{\"not\":\"a list\"}");
  // Drops the sink's hook, whose publish would put a proper list back over the answer above. The
  // text listing published by the constructor remains for the fallback.
  pactl.onRun({});
  DiroCallAudioRouter router(pactl.runner());
  EXPECT_FALSE(runUntilComplete(router.beginCall()));
  EXPECT_TRUE(router.usesTextListing());
  const std::size_t before = pactl.runs().size();
  runUntilComplete(router.endCall());
  for (std::size_t i = before; i < pactl.runs().size(); ++i) {
    EXPECT_NE(pactl.runs()[i].arguments.front(), "--format=json") << "no JSON read after the first fallback";
  }
}

TEST(CallAudioRouter, HeadphonesSwitchNothingAndEndCallRunsNothing) {
  FakePactl pactl;
  FakeSink sink(pactl, "[Out] Headphones");
  sink.availability["[Out] Headphones"] = "available";
  DiroCallAudioRouter router(pactl.runner());
  EXPECT_FALSE(runUntilComplete(router.beginCall()));
  EXPECT_FALSE(runUntilComplete(router.beginCall()));
  runUntilComplete(router.endCall());
  EXPECT_EQ(sink.setPortRuns(), 0);
  EXPECT_EQ(sink.active(), "[Out] Headphones");
}

TEST(CallAudioRouter, APortTheUserChoseDuringTheCallIsLeft) {
  FakePactl pactl;
  FakeSink sink(pactl, kSpeakerPort);
  sink.availability["[Out] Line"] = "available";
  DiroCallAudioRouter router(pactl.runner());
  runUntilComplete(router.beginCall());
  // The active port is now neither the one from before the call nor the earpiece the router set,
  // so endCall has to leave it.
  sink.setActive("[Out] Line");
  runUntilComplete(router.endCall());
  EXPECT_EQ(sink.active(), "[Out] Line");
  EXPECT_EQ(sink.setPortRuns(), 1) << "only the switch to the earpiece";
}

TEST(CallAudioRouter, RefusalsWithTheirSentences) {
  {
    FakePactl pactl;
    FakeSink sink(pactl, kSpeakerPort);
    sink.availability[kEarpiecePort] = "not available";
    sink.json = false;
    DiroCallAudioRouter router(pactl.runner());
    EXPECT_EQ(failureOf(router.beginCall()), "The requested call audio port is unavailable.");
  }
  {
    FakePactl pactl;
    FakeSink sink(pactl);
    pactl.answer({"get-default-sink"}, "alsa_output.a\nalsa_output.b");
    DiroCallAudioRouter router(pactl.runner());
    EXPECT_EQ(failureOf(router.beginCall()), "The default call audio sink is unavailable.");
  }
  {
    FakePactl pactl;
    FakeSink sink(pactl, kSpeakerPort);
    sink.switches = false;
    DiroCallAudioRouter router(pactl.runner());
    EXPECT_EQ(failureOf(router.beginCall()), "Call audio route could not be confirmed.");
    // No switch is needed, so this passes with switches off. It also shows that the failed
    // beginCall left a session, unlike in the next block.
    EXPECT_EQ(failureOf(router.setSpeaker(true)), "") << "the speaker is in force already";
  }
  {
    // Without a FakeSink no listing or default sink is set up, so beginCall fails without leaving
    // a session and endCall has nothing to restore.
    FakePactl pactl;
    DiroCallAudioRouter router(pactl.runner());
    EXPECT_EQ(failureOf(router.setSpeaker(true)), "No call audio session is active.");
    EXPECT_EQ(failureOf(router.beginCall()), "Call audio routing is unavailable.");
    runUntilComplete(router.endCall());
  }
  {
    FakePactl pactl;
    FakeSink sink(pactl, kSpeakerPort);
    DiroCallAudioRouter router(pactl.runner());
    runUntilComplete(router.beginCall());
    sink.switches = false;
    EXPECT_EQ(failureOf(router.endCall()), "Media audio route could not be restored.");
    sink.switches = true;
    // Switching works again, so a port still on the earpiece shows that this second endCall had no
    // call to restore.
    runUntilComplete(router.endCall());
    EXPECT_EQ(sink.active(), kEarpiecePort) << "the failed end forgot the call";
  }
  {
    FakePactl pactl;
    FakeSink sink(pactl, kSpeakerPort);
    DiroCallAudioRouter router(pactl.runner());
    runUntilComplete(router.beginCall());
    sink.switches = false;
    // The router has to keep the earpiece as its own port after this failure. If it noted the
    // speaker instead, endCall would take the earpiece for the user's choice and leave it.
    EXPECT_EQ(failureOf(router.setSpeaker(true)), "Call audio route could not be confirmed.");
    sink.switches = true;
    runUntilComplete(router.endCall());
    EXPECT_EQ(sink.active(), kSpeakerPort) << "the earpiece that stayed is still the router's, so it is restored";
  }
}

}  // namespace
}  // namespace diro::sound
