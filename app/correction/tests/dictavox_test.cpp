// The dictation client's calls on "dictavox", over a scripted plug-in with a ready model.
#include <gtest/gtest.h>

#include <diro/correction/dictavox.h>

#include <diro/correction/testing/scripted_wendril.h>
#include "speech_fixture.h"

namespace diro::correction {
namespace {

using engine::EncodableMap;
using engine::EncodableValue;
using platform::runUntilComplete;
using testing::keepInto;

// A successful initialisation is not remembered for later calls: once the shared one has finished,
// the next `initialize` goes to the native side again. The loop relies on this to have a fresh
// call to overtake.
TEST(DictavoxTest, InitialisationsInARowShareOneAndAStopOrCancelSupersedesIt) {
  testing::SpeechFixture f;
  f.dictation.holdNext = true;
  std::optional<bool> first;
  std::optional<bool> second;
  platform::spawn(keepInto(f.dictation.client.initialize(false), first));
  platform::spawn(keepInto(f.dictation.client.initialize(false), second));
  f.settle();
  // Two callers, one native call: the second joined the first while it was still unanswered.
  ASSERT_EQ(f.dictation.held.size(), 1u);
  f.dictation.held[0]->success(EncodableValue(true));
  f.settle();
  EXPECT_EQ(first, std::optional<bool>(true));
  EXPECT_EQ(second, std::optional<bool>(true));
  EXPECT_EQ(f.count("initialize"), 1u);

  for (const char* overtaking : {"stop", "cancel"}) {
    SCOPED_TRACE(overtaking);
    f.dictation.holdNext = true;
    std::optional<bool> older;
    platform::spawn(keepInto(f.dictation.client.initialize(false), older));
    f.settle();
    // The answered call of the first part is still at index 0, so the new one sits at index 1.
    // Removing it at the end of the pass restores this layout for the next pass.
    ASSERT_EQ(f.dictation.held.size(), 2u);
    runUntilComplete(std::string(overtaking) == "stop" ? f.dictation.client.stop() : f.dictation.client.cancel());
    // The native side still answers true: too late.
    f.dictation.held[1]->success(EncodableValue(true));
    f.dictation.held.pop_back();
    f.settle();
    // The caller gets false although the plug-in said true, since by then a stop or cancel had
    // already ended the session it was starting.
    EXPECT_EQ(older, std::optional<bool>(false));
    // Being overtaken leaves no lasting mark: a new initialisation works straight away.
    EXPECT_TRUE(runUntilComplete(f.dictation.client.initialize(false)));
  }
}

// The two fixtures have separate clients and separate scripted plug-ins, so the waiting seen here
// comes from something shared across the process, not from one client's own state.
TEST(DictavoxTest, NativeInitialisationsOfTheProcessRunOneAfterAnother) {
  testing::SpeechFixture a;
  testing::SpeechFixture b;
  a.dictation.holdNext = true;
  std::optional<bool> first;
  std::optional<bool> second;
  platform::spawn(keepInto(a.dictation.client.initialize(false), first));
  a.settle();
  platform::spawn(keepInto(b.dictation.client.initialize(true), second));
  b.settle();
  EXPECT_EQ(b.count("initialize"), 0u);  // waits for the first native initialisation
  // The first call fails on purpose: it yields false to its own caller and must still let the
  // waiting one proceed, or one failure would block later initialisations.
  a.dictation.held[0]->error("boom", "failed");
  a.settle();
  b.settle();
  EXPECT_EQ(first, std::optional<bool>(false));
  EXPECT_EQ(second, std::optional<bool>(true));
  ASSERT_EQ(b.count("initialize"), 1u);
  // The argument of `initialize` arrives as the debug logging switch.
  EXPECT_EQ(*b.dictation.calls[0].arguments.member("debugLogging"), EncodableValue(true));
}

TEST(DictavoxTest, ListenSendsFixedOptionsAndNativeRefusalsAreRaised) {
  testing::SpeechFixture f;
  // Both options given here differ from what is sent: the locale goes out as null and partial
  // results as true. The caller's choices do not reach the plug-in.
  EXPECT_TRUE(runUntilComplete(f.dictation.client.listen({.localeId = "de_DE", .partialResults = false})));
  const EncodableMap expected{{"localeId", EncodableValue()}, {"partialResults", true},  {"onDevice", true},
                              {"listenMode", 1},               {"sampleRate", 0},         {"autoPunctuation", false},
                              {"enableHapticFeedback", false}, {"cancelOnError", true}};
  EXPECT_EQ(f.dictation.calls.back().arguments, EncodableValue(expected));

  // A plain false from the plug-in, not an error, is also raised as an exception, so a caller
  // cannot mistake it for a running capture.
  f.dictation.listenReply = false;
  try {
    runUntilComplete(f.dictation.client.listen({}));
    ADD_FAILURE() << "a refused capture was accepted";
  } catch (const DiroSpeechPlatformError& error) {
    EXPECT_EQ(error.code(), "capture_not_started");
    EXPECT_STREQ(error.what(), "Microphone capture was not accepted.");
  }
  f.dictation.failEndCapture = true;
  // Pointers to members let both ways of ending share the same checks, and each must raise the
  // same code and message.
  for (auto end : {&Dictavox::stop, &Dictavox::cancel}) {
    try {
      runUntilComplete((f.dictation.client.*end)());
      ADD_FAILURE() << "a failed cleanup was not raised";
    } catch (const DiroSpeechPlatformError& error) {
      EXPECT_EQ(error.code(), "capture_cleanup_failed");
      EXPECT_STREQ(error.what(), "Microphone cleanup failed");
    }
  }
}

}  // namespace
}  // namespace diro::correction
