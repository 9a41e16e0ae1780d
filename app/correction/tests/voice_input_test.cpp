// Voice input through the real dictation plug-in on an engine messenger, with the stand-in
// recogniser (one scripted word per loud chunk of sound) and a private PulseAudio server whose
// microphone hears a WAV spoken by espeak-ng. Corrections come from a scripted runner.
#include <gtest/gtest.h>

#include <diro/correction/voice_input.h>
#include <diro/testing/private_pulse_server.h>
#include <diro/testing/required_peer.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/tool_run.h>

#include <diro/correction/testing/adaptive_fixture.h>
#include "dictavox_channel.h"
#include "silent_sound_server.h"
#include "speech_fixture.h"

#include <cstdlib>

namespace diro::correction {
namespace {

using diro::testing::PrivatePulseServer;
using Phase = DiroOstrelVoicePhase;

// The first "hello" becomes "Hello".
std::vector<testing::ScriptedEdit> capitalise(const std::u16string& text) {
  if (text.rfind(u"hello", 0) != 0) return {};
  return {{0, 5, "Hello"}};
}

class VoiceInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new PrivatePulseServer;
    if (!server_->running()) return;
    speech_ = server_->directory() / "speech.wav";
    const auto made = diro::testing::runTool({"/usr/bin/espeak-ng", "-w", speech_.string(), "hello world"});
    if (made.exitCode != 0) speechError_ = "espeak-ng could not speak the words the microphone is to hear: " + made.errors;
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  VoiceInputTest() {
    dictavox::RegisterDictavox(engine::MessengerEndpoint(messenger_, engine::MessengerSide::native), dictavox::LoadVoskApi);
    wendril_.runner.script = testing::proposing(&capitalise);
  }

  void SetUp() override {
    DIRO_REQUIRE_PEER(server_->running()) << server_->failure();
    DIRO_REQUIRE_PEER(speechError_.empty()) << speechError_;
    setenv("PULSE_SERVER", server_->address().c_str(), 1);
    std::ofstream(home_ / "dictavox" / testing::kModelName / "standin-script") << "hello world\n";
  }

  void TearDown() override {
    voice_.dispose();
    platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(100));
  }

  // The pane's composer: the transcript replaces what dictation wrote.
  void applyTranscript(const std::string& text) {
    transcripts_.push_back(text);
    composer_ = text;
  }

  bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(15)) {
    return platform::pumpMainLoopUntil(done, bound);
  }
  Phase phase() const { return voice_.value().phase; }
  void tap() { platform::spawn(voice_.toggle(), "Tapping the microphone"); }

  // Plays the spoken WAV into the microphone (about a second).
  GSubprocess* speak() {
    return server_->spawn({"/usr/bin/paplay", "--server=" + server_->address(), "--device=speaker",
                           "--latency-msec=50", speech_.string()});
  }

  // Sends a result as the plug-in does, and waits until the application has handled it.
  void sendResult(const std::string& words, bool final) {
    bool handled = false;
    nativeEvents_.invokeMethod("textRecognition", testing::resultJson(words, final),
                               [&handled](engine::MethodResponse) { handled = true; });
    ASSERT_TRUE(pumpUntil([&] { return handled; }));
  }

  static PrivatePulseServer* server_;
  static std::filesystem::path speech_;
  static std::string speechError_;

  diro::testing::TemporaryDirectory home_{"voice-home"};
  platform::ManualClock clock_;
  engine::BinaryMessenger messenger_;
  engine::MethodChannel nativeEvents_{engine::MessengerEndpoint(messenger_, engine::MessengerSide::native),
                                      Dictavox::kChannel};
  Dictavox client_{engine::MessengerEndpoint(messenger_, engine::MessengerSide::application),
                   testing::readyModelIn(home_ / "dictavox")};
  std::shared_ptr<DiroSpeechFrontEnd> frontEnd_ =
      std::make_shared<DiroSpeechFrontEnd>(DiroSpeechFrontEnd::Dependencies{&client_, &clock_});
  DiroSpeechToTextRecognizer recognizer_{frontEnd_};
  testing::AdaptiveFixture wendril_;
  std::string composer_;
  std::vector<std::string> transcripts_;
  std::vector<std::string> learned_;
  DiroOstrelVoiceInput voice_{wendril_.engine, [this](const std::string& text) { learned_.push_back(text); },
                              [this](const std::string& text) { applyTranscript(text); },
                              [this] { return composer_; }, recognizer_};
};

PrivatePulseServer* VoiceInputTest::server_ = nullptr;
std::filesystem::path VoiceInputTest::speech_;
std::string VoiceInputTest::speechError_;

TEST_F(VoiceInputTest, PartialThenFinalTranscriptsAreShownOnceLearnedAndCorrected) {
  tap();
  EXPECT_EQ(voice_.value(), DiroOstrelVoiceState::starting());
  ASSERT_TRUE(pumpUntil([&] { return phase() == Phase::listening; }));
  EXPECT_EQ(voice_.value(), DiroOstrelVoiceState::listening());

  GSubprocess* player = speak();
  ASSERT_TRUE(pumpUntil([&] { return !transcripts_.empty(); }));
  EXPECT_EQ(transcripts_.front(), "hello");
  // The microphone hears the whole recording before the test goes on (the recogniser reveals
  // a word per loud chunk, as fast as the sound comes): the partial results then end with
  // both words, however busy the machine.
  ASSERT_TRUE(pumpUntil([&] { return g_subprocess_get_identifier(player) == nullptr; }, std::chrono::seconds(20)));
  EXPECT_EQ(diro::testing::waitFor(player), 0);
  ASSERT_TRUE(pumpUntil([&] { return transcripts_.back() == "hello world"; })) << transcripts_.back();
  ASSERT_EQ(transcripts_, (std::vector<std::string>{"hello", "hello world"}));
  // The same partial result again is skipped; a stop then brings the utterance's final result.
  sendResult("hello world", false);
  EXPECT_EQ(transcripts_, (std::vector<std::string>{"hello", "hello world"}));
  tap();
  ASSERT_TRUE(pumpUntil([&] { return transcripts_.size() >= 3; }));
  EXPECT_EQ(transcripts_, (std::vector<std::string>{"hello", "hello world", "Hello world"}));
  EXPECT_EQ(learned_, std::vector<std::string>{"hello world"});
  EXPECT_EQ(composer_, "Hello world");
  EXPECT_TRUE(pumpUntil([&] { return phase() == Phase::idle; }));
  ASSERT_EQ(wendril_.runner.requests.size(), 1u);
  EXPECT_EQ(wendril_.runner.requests[0].contextFlags, 3);  // conversational and dictated

  // A second final with the same text is not handled again.
  sendResult("hello world", true);
  EXPECT_EQ(learned_.size(), 1u);
}

TEST_F(VoiceInputTest, ACorrectionIsDroppedWhenTheComposerChangedMeanwhile) {
  wendril_.runner.hold = true;
  tap();
  ASSERT_TRUE(pumpUntil([&] { return phase() == Phase::listening; }));
  GSubprocess* player = speak();
  ASSERT_TRUE(pumpUntil([&] { return !transcripts_.empty(); }));
  tap();
  ASSERT_TRUE(pumpUntil([&] { return wendril_.runner.held.size() == 1; }));
  EXPECT_EQ(learned_, std::vector<std::string>{"hello world"});
  composer_ = "hello world, typed";
  wendril_.runner.held[0]->success(testing::reply(11, {{0, 5, "Hello"}}));
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(100));
  EXPECT_EQ(composer_, "hello world, typed");
  EXPECT_EQ(transcripts_.back(), "hello world");
  diro::testing::waitFor(player);
}

TEST_F(VoiceInputTest, ATapWhileTheMicrophoneStartsCancelsAndWritesNothing) {
  // A sound server that never answers keeps the microphone starting.
  dictavox_test::SilentSoundServer silent(home_ / "silent.sock");
  setenv("PULSE_SERVER", silent.address().c_str(), 1);
  tap();
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(voice_.value(), DiroOstrelVoiceState::starting());
  tap();
  ASSERT_TRUE(pumpUntil([&] { return phase() == Phase::idle; }));
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(voice_.value(), DiroOstrelVoiceState::idle());
  EXPECT_TRUE(transcripts_.empty());
  EXPECT_TRUE(learned_.empty());
  EXPECT_FALSE(recognizer_.isListening());
}

}  // namespace
}  // namespace diro::correction
