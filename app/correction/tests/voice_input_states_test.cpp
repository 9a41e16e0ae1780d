// The voice input's phases and messages over the dictation client and a scripted plug-in.
#include <gtest/gtest.h>

#include <diro/correction/voice_input.h>

#include <diro/correction/testing/adaptive_fixture.h>
#include "speech_fixture.h"

namespace diro::correction {
namespace {

using platform::runUntilComplete;
using testing::errorJson;
using testing::resultJson;
using State = DiroOstrelVoiceState;

// Drives the voice input by hand: f plays the plug-in's events and replies, wendril answers the
// correction requests, and the lists record what the voice input announced, showed and learned.
class VoiceInputStatesTest : public ::testing::Test {
 protected:
  VoiceInputStatesTest() {
    wendril.runner.script = testing::proposing([](const std::u16string& text) {
      // rfind from position 0 is a prefix test. "Hello" no longer matches, so corrected text gets
      // no further edit.
      return text.rfind(u"hello", 0) == 0 ? std::vector<testing::ScriptedEdit>{{0, 5, "Hello"}}
                                           : std::vector<testing::ScriptedEdit>{};
    });
    listening = voice.listen([this] { states.push_back(voice.value()); });
  }

  void tap() {
    // The toggle is started and not awaited, so a test that holds a plug-in reply gets control
    // back while the toggle is still under way.
    platform::spawn(voice.toggle(), "Tapping the microphone");
    f.settle();
  }
  // Taps and confirms the capture as the plug-in does.
  void startListening() {
    tap();
    f.emit("notifyStatus", "listening");
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(voice.value(), State::listening());
  }

  // Order matters: members are built from top to bottom, and the voice input takes the engine and
  // the recognizer declared above it. Destruction runs backwards, so the subscription goes before
  // the list its listener writes to.
  testing::SpeechFixture f;
  testing::AdaptiveFixture wendril;
  DiroSpeechToTextRecognizer recognizer{f.frontEnd};
  std::string composer;
  std::vector<std::string> transcripts;
  std::vector<std::string> learned;
  DiroOstrelVoiceInput voice{wendril.engine, [this](const std::string& text) { learned.push_back(text); },
                             [this](const std::string& text) {
                               transcripts.push_back(text);
                               // Writing the composer here lets the next callback read back what
                               // dictation wrote last.
                               composer = text;
                             },
                             [this] { return composer; }, recognizer};
  std::vector<State> states;
  platform::Subscription listening;
};

TEST_F(VoiceInputStatesTest, AnErrorEventShowsItsTrimmedMessageAndCancelsTheCapture) {
  // A message that is blank after trimming gets the general sentence instead of an empty reason.
  for (const auto& [message, shown] : std::vector<std::pair<std::string, std::string>>{
           {"  Unable to open microphone \\n", "Voice input failed: Unable to open microphone"},
           {"   ", "Voice input failed. Tap to try again."}}) {
    SCOPED_TRACE(shown);
    // Both rounds share one fixture, so cancels are counted relative to the round's start. The
    // second round also shows that a tap in the error state starts a new capture.
    const std::size_t cancels = f.count("cancel");
    startListening();
    f.emit("notifyError", errorJson(message, false));
    EXPECT_EQ(voice.value(), State::error(shown));
    EXPECT_EQ(f.count("cancel"), cancels + 1);
  }
}

TEST_F(VoiceInputStatesTest, APlatformThatCannotInitialiseIsUnavailableAndTheNextTapTriesAgain) {
  f.dictation.initializeReply = false;
  tap();
  EXPECT_EQ(voice.value(), State::unavailable());
  f.dictation.initializeReply = true;
  startListening();
  // The failed attempt is not remembered: the second tap initialises again.
  EXPECT_EQ(f.count("initialize"), 2u);
}

TEST_F(VoiceInputStatesTest, AnErrorDuringInitialisationIsShownRatherThanUnavailable) {
  // Holds the reply to initialize, so that the error event arrives while the call is still open.
  f.dictation.holdNext = true;
  tap();
  ASSERT_EQ(f.dictation.held.size(), 1u);
  f.emit("notifyError", errorJson("Failed to load Vosk model", true));
  // A false reply alone would give unavailable, as in the test above; the error reported before it
  // takes precedence.
  f.dictation.held[0]->success(engine::EncodableValue(false));
  f.settle();
  EXPECT_EQ(voice.value(), State::error("Voice input failed: Failed to load Vosk model"));
}

TEST_F(VoiceInputStatesTest, ACaptureThePlugInRefusesCouldNotStart) {
  f.dictation.listenReply = false;
  tap();
  EXPECT_EQ(voice.value(), State::error("The microphone could not start. Tap to try again."));
  EXPECT_EQ(f.dictation.methods().back(), "cancel");  // the refused capture is cancelled
}

TEST_F(VoiceInputStatesTest, ACaptureThatStopsListeningBeforeItsStartReturnsDidNotStart) {
  // Initialising beforehand makes listen the next call with a reply to hold; otherwise the hold
  // would catch initialize.
  ASSERT_TRUE(runUntilComplete(recognizer.initialize({}, {}, {})));
  f.dictation.holdNext = true;  // the listen reply
  tap();
  ASSERT_EQ(f.dictation.held.size(), 1u);
  f.emit("notifyStatus", "listening");
  f.emit("notifyStatus", "notListening");
  // The reply reports success, but the capture has already ended, so the start must still count as
  // failed.
  f.dictation.held[0]->success(engine::EncodableValue(true));
  f.settle();
  EXPECT_EQ(voice.value(), State::error("The microphone did not start. Tap to try again."));
}

TEST_F(VoiceInputStatesTest, StopAndCancelFailuresAreShown) {
  startListening();
  // Makes both ways of ending a capture fail: the tap here, which stops, and the cancel further
  // down.
  f.dictation.failEndCapture = true;
  tap();
  EXPECT_EQ(voice.value(), State::error("Voice input could not stop cleanly."));

  f.dictation.failEndCapture = false;
  startListening();
  f.dictation.failEndCapture = true;
  // A direct cancel passes the platform error to its caller as well as showing it in the state.
  EXPECT_THROW(runUntilComplete(voice.cancel()), DiroSpeechPlatformError);
  EXPECT_EQ(voice.value(), State::error("Microphone cancellation could not be confirmed."));
}

TEST_F(VoiceInputStatesTest, AfterAStopTheFinalResultStillLandsUntilDone) {
  startListening();
  f.emit("textRecognition", resultJson("hello", false));
  tap();
  f.emit("notifyStatus", "notListening");
  // Idle does not yet mean finished: results are still taken until "done" arrives.
  EXPECT_EQ(voice.value(), State::idle());
  f.emit("textRecognition", resultJson("hello", true));  // equal to the last partial, still final
  f.emit("notifyStatus", "done");
  // The partial "hello" is not learned. The final one is, once, and in its uncorrected form.
  EXPECT_EQ(learned, std::vector<std::string>{"hello"});
  EXPECT_EQ(transcripts, (std::vector<std::string>{"hello", "Hello"}));
  f.emit("textRecognition", resultJson("after done", true));
  EXPECT_EQ(transcripts.size(), 2u);
}

TEST_F(VoiceInputStatesTest, ARepeatedPartialResultNeitherShowsAgainNorVoidsACorrectionUnderWay) {
  startListening();
  // Keeps correction replies open, so that further results can arrive while a correction is under
  // way.
  wendril.runner.hold = true;
  f.emit("textRecognition", resultJson("hello", false));
  f.emit("textRecognition", resultJson("hello world", true));
  // One request for two results: the partial "hello" asked for no correction.
  ASSERT_EQ(wendril.runner.held.size(), 1u);
  f.emit("textRecognition", resultJson("hello world", false));
  wendril.runner.held[0]->success(testing::reply(11, {{0, 5, "Hello"}}));
  f.settle();
  EXPECT_EQ(transcripts, (std::vector<std::string>{"hello", "hello world", "Hello world"}));
  // A newer result voids a correction under way.
  wendril.runner.held.clear();
  f.emit("textRecognition", resultJson("hello again", true));
  ASSERT_EQ(wendril.runner.held.size(), 1u);
  // The held reply fits the 11 units of "hello again", so it is this newer partial that voids it,
  // not a length mismatch.
  f.emit("textRecognition", resultJson("hello again and", false));
  wendril.runner.held[0]->success(testing::reply(11, {{0, 5, "Hello"}}));
  f.settle();
  EXPECT_EQ(transcripts.back(), "hello again and");
}

TEST_F(VoiceInputStatesTest, DisposalDuringACaptureCancelsOnceAndAnnouncesNothing) {
  startListening();
  // The count is compared at the end, so a state announced by the disposal itself would fail the
  // test too.
  const std::size_t announced = states.size();
  voice.dispose();
  // A second disposal must do nothing: the count below allows one cancel.
  voice.dispose();
  f.settle();
  EXPECT_EQ(f.count("cancel"), 1u);
  f.emit("textRecognition", resultJson("late", true));
  f.emit("notifyStatus", "done");
  EXPECT_EQ(states.size(), announced);
  EXPECT_TRUE(transcripts.empty());
}

}  // namespace
}  // namespace diro::correction
