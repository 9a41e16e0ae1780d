// Dictation runs against a private PulseAudio server whose default source is the monitor of a
// null sink; a spoken WAV (espeak-ng) played into that sink is what the microphone hears. The
// stand-in recogniser reveals one scripted word per loud chunk and ends an utterance after
// three quiet chunks.
#include <gtest/gtest.h>

#include <cstdlib>

#include <diro/testing/private_pulse_server.h>
#include <diro/testing/required_peer.h>

#include "dictation_harness.h"
#include "sound_test_files.h"

namespace {

using namespace dictavox_test;
using diro::testing::PrivatePulseServer;
using diro::sound_test::runTool;
using diro::sound_test::TempDir;

const char kSecondUtterance[] = R"(second \"phrase\")";
const std::string kBothUtterances = std::string("hello world ") + kSecondUtterance;

std::string partial(const std::string& text) {
  return R"({"alternates":[{"recognizedWords":")" + text + R"(","confidence":1.0}],"resultType":0})";
}
std::string final(const std::string& text) {
  return R"({"alternates":[{"recognizedWords":")" + text + R"(","confidence":1.0}],"resultType":2})";
}

class DictationCaptureTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new PrivatePulseServer;
    if (!server_->running()) return;
    speech_ = server_->directory() / "speech.wav";
    const auto made = runTool({"/usr/bin/espeak-ng", "-m", "-w", speech_.string(),
                               R"(<speak>hello world<break time="1500ms"/>second phrase</speak>)"});
    if (made.exitCode != 0) speechError_ = "espeak-ng could not speak the words the microphone is to hear: " + made.errors;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    DIRO_REQUIRE_PEER(server_->running()) << server_->failure();
    DIRO_REQUIRE_PEER(speechError_.empty()) << speechError_;
    setenv("PULSE_SERVER", server_->address().c_str(), 1);
    // The second utterance carries JSON escapes, as a recogniser writes a quoted word.
    const auto model = writeStandInModel(dir_.path() / "model", {"hello world", kSecondUtterance});
    const auto reply = harness_.call("initialize", EncodableMap{{"modelPath", model.string()}});
    ASSERT_TRUE(reply && reply->ok() && reply->value == EncodableValue(true));
  }

  // Starts listening and, once capture is ready, plays the speech into the microphone.
  GSubprocess* listenAndSpeak(EncodableValue arguments = {}) {
    const auto reply = harness_.call("listen", std::move(arguments));
    EXPECT_TRUE(reply && reply->ok() && reply->value == EncodableValue(true));
    EXPECT_TRUE(harness_.pumpUntil([&] { return harness_.has("notifyStatus", "listening"); }));
    return server_->spawn({"/usr/bin/paplay", "--server=" + server_->address(), "--device=speaker",
                           "--latency-msec=50", speech_.string()});
  }

  // Pumps the loop while the player runs, so events keep arriving.
  void finishPlaying(GSubprocess* player) {
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(harness_.pumpUntil([&] { return g_subprocess_get_identifier(player) == nullptr; },
                                   std::chrono::seconds(20)));
    EXPECT_EQ(diro::testing::waitFor(player), 0);
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (const Event& e : harness_.events()) {
      if (e.method == "textRecognition") out.push_back(e.text());
    }
    return out;
  }

  static PrivatePulseServer* server_;
  static std::filesystem::path speech_;
  static std::string speechError_;
  TempDir dir_;
  DictationHarness harness_;
};

PrivatePulseServer* DictationCaptureTest::server_ = nullptr;
std::filesystem::path DictationCaptureTest::speech_;
std::string DictationCaptureTest::speechError_;

TEST_F(DictationCaptureTest, ListenSendsLevelsThenPartialAndFinalTextsInOrder) {
  GSubprocess* player = listenAndSpeak();
  finishPlaying(player);
  // The second utterance ends on the silence after the speech.
  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("textRecognition", partial(kBothUtterances)); }));
  const auto stop = harness_.call("stop");
  ASSERT_TRUE(stop && stop->ok() && stop->value.isNull());
  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("notifyStatus", "done"); }));
  harness_.pumpFor(std::chrono::milliseconds(100));

  const std::vector<Event>& events = harness_.events();
  EXPECT_EQ(events.front().method, "notifyStatus");
  EXPECT_EQ(harness_.statuses(), (std::vector<std::string>{"listening", "notListening", "done"}));
  EXPECT_FALSE(harness_.has("notifyError"));
  // Escapes pass through unchanged: the application decodes the JSON once.
  EXPECT_EQ(texts(), (std::vector<std::string>{partial("hello"), partial("hello world"), partial("hello world second"),
                                               partial(kBothUtterances), final(kBothUtterances)}));
  // The final text comes after the last level and is followed only by the closing statuses.
  const int finalAt = harness_.find("textRecognition", final(kBothUtterances));
  ASSERT_EQ(finalAt, static_cast<int>(events.size()) - 3);

  int silent = 0;
  int loud = 0;
  for (const Event& e : events) {
    if (e.method != "soundLevelChange") continue;
    const double* level = e.value.getIf<double>();
    ASSERT_NE(level, nullptr);
    if (*level == -160.0) ++silent;
    if (*level > -40.0 && *level <= 0.0) ++loud;
  }
  EXPECT_GT(silent, 0);  // the null sink is digital silence before and after the speech
  EXPECT_GE(loud, 10);   // about 1.5 s of speech in 100 ms chunks
}

TEST_F(DictationCaptureTest, WithoutPartialResultsOnlyTheFinalTextIsSent) {
  GSubprocess* player = listenAndSpeak(EncodableMap{{"partialResults", false}});
  finishPlaying(player);
  harness_.pumpFor(std::chrono::milliseconds(600));  // the quiet chunks that end the utterance
  const auto stop = harness_.call("stop");
  ASSERT_TRUE(stop && stop->ok());
  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("notifyStatus", "done"); }));
  EXPECT_EQ(texts(), (std::vector<std::string>{final(kBothUtterances)}));
}

TEST_F(DictationCaptureTest, StopDuringSpeechKeepsTheUtteranceHeardSoFar) {
  GSubprocess* player = listenAndSpeak();
  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("textRecognition", partial("hello")); }));
  const auto stop = harness_.call("stop");
  ASSERT_TRUE(stop && stop->ok());
  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("notifyStatus", "done"); }));
  EXPECT_EQ(texts().back(), final("hello world"));
  finishPlaying(player);
}

TEST_F(DictationCaptureTest, CancelDropsTheFinalTextAndEverythingStillQueued) {
  GSubprocess* player = listenAndSpeak();
  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("textRecognition", partial("hello")); }));
  const std::size_t beforeCancel = harness_.events().size();
  const auto cancel = harness_.call("cancel");
  ASSERT_TRUE(cancel && cancel->ok() && cancel->value.isNull());
  finishPlaying(player);
  harness_.pumpFor(std::chrono::milliseconds(300));
  EXPECT_EQ(harness_.events().size(), beforeCancel);

  // The next run starts afresh with its own events.
  const auto again = harness_.call("listen");
  ASSERT_TRUE(again && again->ok() && again->value == EncodableValue(true));
  EXPECT_TRUE(harness_.pumpUntil([&] { return harness_.find("notifyStatus", "listening", beforeCancel) >= 0; }));
  const auto stop = harness_.call("stop");
  EXPECT_TRUE(stop && stop->ok());
  EXPECT_TRUE(harness_.pumpUntil([&] { return harness_.has("notifyStatus", "doneNoResult"); }));
}

TEST_F(DictationCaptureTest, ASoundServerThatGoesAwayIsReportedAndTheRunEnds) {
  // A server of this test's own, ended while the run records from it.
  auto doomed = std::make_unique<PrivatePulseServer>();
  ASSERT_TRUE(doomed->running()) << doomed->failure();
  setenv("PULSE_SERVER", doomed->address().c_str(), 1);
  const auto reply = harness_.call("listen");
  ASSERT_TRUE(reply && reply->ok() && reply->value == EncodableValue(true));
  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("notifyStatus", "listening"); }));
  doomed.reset();

  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("notifyStatus", "doneNoResult"); }));
  const int error = harness_.find("notifyError");
  ASSERT_GE(error, 0);
  EXPECT_EQ(harness_.events()[error].text(), errorJson("Microphone read failed", true));
  EXPECT_LT(error, harness_.find("notifyStatus", "notListening"));
  EXPECT_EQ(harness_.statuses(), (std::vector<std::string>{"listening", "notListening", "doneNoResult"}));
  const auto stop = harness_.call("stop");
  EXPECT_TRUE(stop && stop->ok() && stop->value.isNull());
}

TEST_F(DictationCaptureTest, TextHeardBeforeTheSoundServerWentAwayIsStillTheFinalResult) {
  auto doomed = std::make_unique<PrivatePulseServer>();
  ASSERT_TRUE(doomed->running()) << doomed->failure();
  setenv("PULSE_SERVER", doomed->address().c_str(), 1);
  const auto reply = harness_.call("listen");
  ASSERT_TRUE(reply && reply->ok() && reply->value == EncodableValue(true));
  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("notifyStatus", "listening"); }));
  GSubprocess* player = doomed->spawn({"/usr/bin/paplay", "--server=" + doomed->address(), "--device=speaker",
                                       "--latency-msec=50", speech_.string()});
  ASSERT_NE(player, nullptr);
  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("textRecognition", partial("hello")); }));
  doomed.reset();
  diro::testing::waitFor(player);  // the player loses its server too

  ASSERT_TRUE(harness_.pumpUntil([&] { return harness_.has("notifyStatus", "done"); }));
  harness_.pumpFor(std::chrono::milliseconds(50));
  const int error = harness_.find("notifyError");
  ASSERT_GE(error, 0);
  EXPECT_EQ(harness_.events()[error].text(), errorJson("Microphone read failed", true));
  // The utterance under way when capture broke off is completed by the recogniser and sent.
  const int finalAt = harness_.find("textRecognition", final("hello world"));
  EXPECT_GT(finalAt, error);
  EXPECT_LT(finalAt, harness_.find("notifyStatus", "notListening"));
  EXPECT_EQ(harness_.statuses(), (std::vector<std::string>{"listening", "notListening", "done"}));
  const auto stop = harness_.call("stop");
  EXPECT_TRUE(stop && stop->ok() && stop->value.isNull());
}

}  // namespace
