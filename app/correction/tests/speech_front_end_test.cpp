/*
 * Drives a speech front end with scripted plug-in events and a hand-moved clock, and checks what
 * reaches its listeners. The fixture initialises the front end before each test, so the recorded
 * plug-in calls begin with "initialize". Events then go in through emit, and the callbacks store
 * what they hear in one shared record that the tests compare. Advancing the clock by hand lets the
 * pause, the listen limit and the wait for a final result be tested without real waiting.
 */
#include <gtest/gtest.h>

#include <diro/correction/speech_front_end.h>

#include "speech_fixture.h"

namespace diro::correction {
namespace {

using platform::runUntilComplete;
using testing::errorJson;
using testing::resultJson;

struct Heard {
  std::vector<std::string> results;  // words, with "!" for a final result
  std::vector<std::string> statuses;
  // messages, with "!" for a permanent error
  std::vector<std::string> errors;
};

class SpeechFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running, so the tests can take an initialised
    // front end for granted.
    ASSERT_TRUE(runUntilComplete(f.frontEnd->initialize(
        [this](const DiroSpeechError& error) { heard.errors.push_back(error.message + (error.permanent ? "!" : "")); },
        [this](const std::string& word) { heard.statuses.push_back(word); })));
  }
  void listen() {
    runUntilComplete(f.frontEnd->listen({}, [this](const DiroSpeechRecognition& result) {
      heard.results.push_back(result.recognizedWords + (result.finalResult ? "!" : ""));
    }));
  }

  testing::SpeechFixture f;
  Heard heard;
};

TEST_F(SpeechFrontEndTest, EventsReachTheListenersAndADoneWaitsForTheFinalResult) {
  listen();
  EXPECT_EQ(f.dictation.methods(), (std::vector<std::string>{"initialize", "listen"}));
  f.emit("notifyStatus", "listening");
  EXPECT_TRUE(f.frontEnd->isListening());
  f.emit("textRecognition", resultJson("hello", false));
  f.emit("notifyStatus", "notListening");
  EXPECT_FALSE(f.frontEnd->isListening());
  // The partial "hello" has no final result yet, so passing "done" on now would tell the listener
  // the capture is over before its last text.
  f.emit("notifyStatus", "done");
  EXPECT_EQ(heard.statuses, (std::vector<std::string>{"listening", "notListening"}));  // "done" held back
  f.emit("textRecognition", resultJson("hello world", true));
  EXPECT_EQ(heard.results, (std::vector<std::string>{"hello", "hello world!"}));
  EXPECT_EQ(heard.statuses, (std::vector<std::string>{"listening", "notListening", "done"}));

  // Without a partial result nothing is held, and "doneNoResult" is "done".
  listen();
  f.emit("notifyStatus", "doneNoResult");
  EXPECT_EQ(heard.statuses.back(), "done");
  EXPECT_EQ(heard.statuses.size(), 4u);
}

TEST_F(SpeechFrontEndTest, EventsOfTheWrongTypeAndUnreadableTextsAreIgnored) {
  listen();
  f.emit("soundLevelChange", "loud");
  f.emit("notifyStatus", 3);
  f.emit("textRecognition", "{not json");
  f.emit("textRecognition", R"({"alternates":[],"resultType":0})");
  // Carries no message, so it does not count as an error: although marked permanent, it must not
  // cancel the capture either.
  f.emit("notifyError", R"({"permanent":true})");
  f.emit("somethingElse", "x");
  EXPECT_TRUE(heard.results.empty());
  EXPECT_TRUE(heard.statuses.empty());
  EXPECT_TRUE(heard.errors.empty());
  EXPECT_EQ(f.count("cancel"), 0u);
}

TEST_F(SpeechFrontEndTest, ACaptureStopsItselfAfterThePauseOrTheListenLimit) {
  listen();
  f.clock.advance(platform::Milliseconds(29999));
  f.settle();
  EXPECT_EQ(f.count("stop"), 0u);
  f.clock.advance(platform::Milliseconds(1));
  f.settle();
  EXPECT_EQ(f.count("stop"), 1u);

  // Results keep the pause from passing; the listen limit still ends the capture.
  listen();
  // Five results, at 20, 40, 60, 80 and 100 s. No gap exceeds 20 s, short of the 30 s pause, so
  // the stop at 120 s can only come from the listen limit.
  for (int second = 20; second < 120; second += 20) {
    f.clock.advance(std::chrono::seconds(20));
    f.emit("textRecognition", resultJson("word " + std::to_string(second), false));
  }
  EXPECT_EQ(f.count("stop"), 1u);
  f.clock.advance(std::chrono::seconds(20));  // 120 s in all
  f.settle();
  EXPECT_EQ(f.count("stop"), 2u);
}

TEST_F(SpeechFrontEndTest, WithoutAFinalResultTwoSecondsAfterAStopTheLastPartialIsFinal) {
  listen();
  f.emit("textRecognition", resultJson("hello", false));
  runUntilComplete(f.frontEnd->stop());
  f.emit("notifyStatus", "notListening");
  // Held back too, since "hello" is still only partial; the listener has it as "done" by the end.
  f.emit("notifyStatus", "doneNoResult");
  f.clock.advance(platform::Milliseconds(1999));
  f.settle();
  EXPECT_EQ(heard.results, std::vector<std::string>{"hello"});
  // Reaches 2000 ms after the stop. The last partial is repeated, now marked final, so the
  // listener hears "hello" twice.
  f.clock.advance(platform::Milliseconds(1));
  EXPECT_EQ(heard.results, (std::vector<std::string>{"hello", "hello!"}));
  EXPECT_EQ(heard.statuses, (std::vector<std::string>{"notListening", "done"}));
}

TEST_F(SpeechFrontEndTest, APermanentErrorCancelsTheCaptureAndATransientOneDoesNot) {
  listen();
  f.emit("notifyError", errorJson("Unable to start microphone worker", false));
  EXPECT_EQ(f.count("cancel"), 0u);
  f.emit("notifyError", errorJson("Unable to open microphone", true));
  EXPECT_EQ(heard.errors, (std::vector<std::string>{"Unable to start microphone worker", "Unable to open microphone!"}));
  EXPECT_EQ(f.count("cancel"), 1u);
  // Nothing of the cancelled capture is delivered.
  f.emit("textRecognition", resultJson("late", true));
  EXPECT_TRUE(heard.results.empty());
}

TEST_F(SpeechFrontEndTest, AnInitialisedFrontEndAnswersAtOnce) {
  const auto before = f.dictation.calls.size();
  // Empty listeners will do, as only the answer and the absence of a new plug-in call count here.
  EXPECT_TRUE(runUntilComplete(f.frontEnd->initialize({}, {})));
  EXPECT_EQ(f.dictation.calls.size(), before);
}

}  // namespace
}  // namespace diro::correction
