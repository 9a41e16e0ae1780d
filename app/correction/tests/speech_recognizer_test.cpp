/*
 * Checks how several recognizers share one front end, of which one at a time owns the speech
 * service. A pane initialises to take ownership, then listens, and its start counts as confirmed
 * only when the plug-in reports "listening". The tests therefore run listen as a separate task,
 * emit the status themselves and read the outcome afterwards. Taking over, stopping or cancelling
 * in between decides who still receives events and how a waiting start ends.
 */
#include <gtest/gtest.h>

#include <diro/correction/speech_recognizer.h>
#include <diro/platform/errors.h>

#include <diro/correction/testing/scripted_wendril.h>
#include "speech_fixture.h"

namespace diro::correction {
namespace {

using platform::runUntilComplete;
using testing::keepInto;
using testing::resultJson;

// What one recognizer's callbacks heard.
struct Pane {
  // Panes given the same front end compete for it, as two text fields with a microphone would.
  explicit Pane(std::shared_ptr<DiroSpeechFrontEnd> frontEnd) : recognizer(std::move(frontEnd)) {}

  // The callbacks keep a pointer to this pane, so it must stay where it is for as long as events
  // can arrive.
  platform::Task<bool> initialize() {
    return recognizer.initialize([this](const std::string& message) { errors.push_back(message); },
                                 [this](const DiroSpeechResult& result) { results.push_back(result); },
                                 [this](const std::string& word) { statuses.push_back(word); });
  }

  DiroSpeechToTextRecognizer recognizer;
  std::vector<std::string> errors;
  std::vector<DiroSpeechResult> results;
  std::vector<std::string> statuses;
};

// listen() running on its own; `outcome` is "" once confirmed, else the failure.
platform::Task<void> listening(DiroSpeechToTextRecognizer& recognizer, std::optional<std::string>& outcome) {
  // `outcome` stays unset while listen waits, so a test can tell "still starting" from both
  // success and failure. It is taken by reference and must outlive the task.
  try {
    co_await recognizer.listen();
    outcome = "";
  } catch (const std::exception& failure) {
    outcome = failure.what();
  }
}

// Initialises `pane` and starts a capture that the plug-in has not confirmed yet.
void startUnconfirmed(testing::SpeechFixture& fixture, Pane& pane, std::optional<std::string>& outcome) {
  // A fatal failure in a helper ends the helper only, not the test that called it.
  ASSERT_TRUE(runUntilComplete(pane.initialize()));
  platform::spawn(listening(pane.recognizer, outcome));
  fixture.settle();
}

class SpeechRecognizerTest : public ::testing::Test {
 protected:
  // Starts a capture of `pane` and confirms it as the plug-in does.
  void startListening(Pane& pane) {
    std::optional<std::string> outcome;
    // Waiting for listen to complete here would hang: it needs the "listening" status, which is
    // emitted two lines further down.
    platform::spawn(listening(pane.recognizer, outcome));
    f.settle();
    f.emit("notifyStatus", "listening");
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(5)));
    ASSERT_EQ(*outcome, "");
  }

  testing::SpeechFixture f;
};

TEST_F(SpeechRecognizerTest, ANewOwnerCancelsTheCaptureOfThePreviousOneFirst) {
  Pane a(f.frontEnd);
  Pane b(f.frontEnd);
  ASSERT_TRUE(runUntilComplete(a.initialize()));
  startListening(a);
  EXPECT_TRUE(a.recognizer.isListening());
  f.emit("textRecognition", resultJson("for a", false));

  ASSERT_TRUE(runUntilComplete(b.initialize()));
  // B's initialise adds a "cancel" for A's capture but no second "initialize", since the front end
  // is already set up.
  EXPECT_EQ(f.dictation.methods(), (std::vector<std::string>{"initialize", "listen", "cancel"}));
  EXPECT_TRUE(b.recognizer.ownsSpeech());
  EXPECT_FALSE(a.recognizer.ownsSpeech());

  // A's later calls are harmless, and its listen is refused.
  EXPECT_FALSE(a.recognizer.isListening());
  runUntilComplete(a.recognizer.stop());
  runUntilComplete(a.recognizer.cancel());
  // Still the one cancel from the change of owner; a call from A that got through would have ended
  // a capture belonging to B.
  EXPECT_EQ(f.count("cancel"), 1u);
  std::optional<std::string> outcome;
  runUntilComplete(listening(a.recognizer, outcome));
  EXPECT_EQ(outcome, "This microphone capture no longer owns the speech service.");

  // Events now reach B only.
  startListening(b);
  f.emit("textRecognition", resultJson("for b", true));
  f.emit("notifyStatus", "notListening");
  EXPECT_EQ(a.results, (std::vector<DiroSpeechResult>{{"for a", false}}));
  EXPECT_EQ(b.results, (std::vector<DiroSpeechResult>{{"for b", true}}));
  EXPECT_EQ(a.statuses, std::vector<std::string>{"listening"});
  EXPECT_EQ(b.statuses, (std::vector<std::string>{"listening", "notListening"}));
}

TEST_F(SpeechRecognizerTest, ACancelOrStopWhileListenWaitsEndsTheStart) {
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "stop");
    // A new front end and plug-in for each round, so the cancel counted below cannot come from the
    // round before.
    testing::SpeechFixture fixture;
    Pane pane(fixture.frontEnd);
    std::optional<std::string> outcome;
    startUnconfirmed(fixture, pane, outcome);
    if (cancel) {
      runUntilComplete(pane.recognizer.cancel());
    } else {
      runUntilComplete(pane.recognizer.stop());
    }
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(5)));
    EXPECT_EQ(*outcome, "Microphone startup was not confirmed.");
    // At least one, because a cancel by the caller and the clean-up of the failed start may both
    // reach the plug-in.
    EXPECT_GE(fixture.count("cancel"), 1u);  // the start that was not confirmed is cancelled
    fixture.emit("textRecognition", resultJson("too late", true));
    EXPECT_TRUE(pane.results.empty());
  }
}

TEST_F(SpeechRecognizerTest, AStartEndsWithTheFirstStatusOrErrorAfterIt) {
  struct Case {
    const char* method;
    const char* value;
    std::string outcome;
  };
  const std::vector<Case> cases = {
      {"notifyStatus", "listening", ""},
      {"notifyStatus", "notListening", "Microphone startup was not confirmed."},
      {"notifyStatus", "doneNoResult", "Microphone startup was not confirmed."},
      {"notifyError", R"({"errorMsg":"Unable to open microphone","permanent":true})", "Microphone startup was not confirmed."},
  };
  // "listening" is the one event here that confirms a start. An end status or an error settles it
  // as failed, so listen does not wait for ever.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    testing::SpeechFixture fixture;
    Pane pane(fixture.frontEnd);
    std::optional<std::string> outcome;
    startUnconfirmed(fixture, pane, outcome);
    fixture.emit(c.method, c.value);
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return outcome.has_value(); }, std::chrono::seconds(5)));
    EXPECT_EQ(*outcome, c.outcome);
  }
}

TEST_F(SpeechRecognizerTest, AStopAfterTheStartKeepsTheFinalResultFlowing) {
  Pane pane(f.frontEnd);
  ASSERT_TRUE(runUntilComplete(pane.initialize()));
  startListening(pane);
  std::optional<std::string> again;
  // The second listen fails at once and leaves the first capture running, as the result received
  // below shows.
  runUntilComplete(listening(pane.recognizer, again));
  EXPECT_EQ(again, "A microphone capture is already active.");
  // Unlike cancel, stop leaves the pane as owner, so the final text the plug-in sends afterwards
  // still arrives.
  runUntilComplete(pane.recognizer.stop());
  f.emit("textRecognition", resultJson("kept", true));
  EXPECT_EQ(pane.results, (std::vector<DiroSpeechResult>{{"kept", true}}));
}

TEST_F(SpeechRecognizerTest, AnInitialiseOvertakenByACancelYieldsFalseAndTakesNothing) {
  Pane a(f.frontEnd);
  Pane b(f.frontEnd);
  ASSERT_TRUE(runUntilComplete(a.initialize()));
  startListening(a);
  // B waits behind A's capture being cancelled, which the plug-in holds.
  f.dictation.holdNext = true;
  std::optional<bool> initialized;
  platform::spawn(keepInto(b.initialize(), initialized));
  f.settle();
  ASSERT_EQ(f.dictation.held.size(), 1u);
  // Must come before the held call is answered; in the other order B would already own the service
  // and the test would cover an ordinary cancel.
  runUntilComplete(b.recognizer.cancel());
  f.dictation.held[0]->success();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return initialized.has_value(); }, std::chrono::seconds(5)));
  EXPECT_FALSE(*initialized);
  EXPECT_FALSE(b.recognizer.ownsSpeech());
}

TEST_F(SpeechRecognizerTest, AnInitialisedFrontEndStillTakesTheNewOwnersListeners) {
  Pane a(f.frontEnd);
  Pane b(f.frontEnd);
  ASSERT_TRUE(runUntilComplete(a.initialize()));
  ASSERT_TRUE(runUntilComplete(b.initialize()));
  // The plug-in is initialised once, yet B's listeners must replace A's, or errors would go on
  // reaching the previous owner.
  EXPECT_EQ(f.count("initialize"), 1u);
  f.emit("notifyError", R"({"errorMsg":"Microphone read failed","permanent":false})");
  EXPECT_TRUE(a.errors.empty());
  EXPECT_EQ(b.errors, std::vector<std::string>{"Microphone read failed"});
}

}  // namespace
}  // namespace diro::correction
