/*
 * Runs the application's correction engines against the handler the runner installs, with both
 * ends of the channel joined by one in-process messenger. Text goes from the adapter through the
 * adaptive engine and the channel engine to the handler, and the edits come back the same way to
 * be applied to an editing value. The tests check offsets, caret, protected text and a document
 * processed as a whole.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_adaptive_engine.h>
#include <diro/correction/wendril_channel_engine.h>
#include <diro/correction/wendril_document_engine.h>
#include <diro/correction/wendril_text_editing_adapter.h>
#include <diro/platform/utf16_text.h>
#include <diro/testing/temporary_directory.h>

#include "wendril_channel.h"

namespace diro::runner::wendril {
namespace {

using correction::DiroMethodChannelWendrilTextEngine;
using correction::DiroWendrilAdaptiveTextEngine;
using correction::DiroWendrilPresence;
using platform::TextEditingValue;
using platform::TextSelection;
using platform::runUntilComplete;

// Stands in for a stored setting: whatever it is asked for, it finishes at once with false.
platform::Task<bool> storedFalse(std::string) { co_return false; }

// The application's engines over the runner's real handler, the correction library and the
// bundled dictionary, on one engine messenger.
class ApplicationCorrectionTest : public ::testing::Test {
 protected:
  // Both ends must share `messenger_`; the handler is in place before the application's side is
  // attached, so no call can find the channel unanswered.
  ApplicationCorrectionTest() {
    InstallHandler(native_);
    channelEngine_.attach(engine::MessengerEndpoint(messenger_, engine::MessengerSide::application));
  }

  // The caret starts at the end of the text, counted in UTF-16 units, so a test can see how the
  // edits move it.
  TextEditingValue corrected(const std::string& text) {
    return runUntilComplete(correction::DiroWendrilTextEditingAdapter::correct(
        TextEditingValue{text, TextSelection::collapsed(platform::utf16Length(text)), {}}, adaptive_, {}));
  }

  // The order of these members matters: the messenger comes before the channel built on it, and
  // the engines before `adaptive_`, which holds pointers to them. Destruction runs the other way
  // round.
  diro::testing::TemporaryDirectory home_{"wendril-application"};
  engine::BinaryMessenger messenger_;
  engine::MethodChannel native_{engine::MessengerEndpoint(messenger_, engine::MessengerSide::native), kChannelName};
  DiroMethodChannelWendrilTextEngine channelEngine_;
  DiroWendrilPresence presence_{&storedFalse};
  DiroWendrilAdaptiveTextEngine adaptive_{DiroWendrilAdaptiveTextEngine::Setup{
      &channelEngine_, &presence_, home_ / "wendril-profile-v1.json", {}}};
};

TEST_F(ApplicationCorrectionTest, CorrectsPastAnEmojiInUtf16Offsets) {
  const std::string text = "Hi \xF0\x9F\x98\x80 teh cat";
  const correction::DiroWendrilResult result =
      runUntilComplete(channelEngine_.correct(text, {}));
  ASSERT_TRUE(result.valid());
  EXPECT_EQ(result.textLength(), 13);
  // The emoji takes 4 bytes but 2 UTF-16 units, so "teh" at bytes 8 to 11 is reported as 6 to 9.
  EXPECT_EQ(result.edits(), (std::vector<correction::DiroWendrilEdit>{{6, 9, "the"}}));

  const TextEditingValue value = corrected(text);
  EXPECT_EQ(value.text, "Hi \xF0\x9F\x98\x80 the cat");
  EXPECT_EQ(value.selection, TextSelection::collapsed(13));
}

// The missing space after a full stop and the capital behind it come as one edit, which the
// field takes with the caret carried past it.
TEST_F(ApplicationCorrectionTest, AMissingSpaceAfterAFullStopIsCorrectedWithItsCapital) {
  const TextEditingValue value = corrected("He went home early.we could stay");
  EXPECT_EQ(value.text, "He went home early. We could stay");
  // The text grows from 32 to 33 units by the added space, and the caret stays at its end.
  EXPECT_EQ(value.selection, TextSelection::collapsed(33));
}

TEST_F(ApplicationCorrectionTest, ProtectedTextSurvivesTheRealRules) {
  EXPECT_EQ(corrected("I said \"teh\" to him").text, "I said \"teh\" to him");
}

TEST_F(ApplicationCorrectionTest, ALongDocumentSettlesChunkByChunk) {
  // The loop stops at 194 copies of a 31-character sentence, 6014 characters in all.
  std::string text;
  // The run-together word needs the dictionary to be split.
  while (text.size() < 6000) text += "we saw teh cat at dinnerlater. ";
  correction::DiroWendrilDocumentEngine document(adaptive_, [] { return true; });
  const correction::DiroWendrilResult result =
      runUntilComplete(document.correct(text, correction::DiroWendrilContext{.finalizing = true}));
  ASSERT_TRUE(result.valid());
  EXPECT_FALSE(result.hasPendingWork());
  const TextEditingValue applied = correction::DiroWendrilTextEditingAdapter::applyResult(
      TextEditingValue{text, TextSelection::collapsed(0), {}}, result);
  EXPECT_EQ(applied.text.find("teh"), std::string::npos);
  // Two sentences in a row are matched, so the capital is checked behind a full stop as well as at
  // a sentence's start.
  EXPECT_NE(applied.text.find("We saw the cat at dinner later. We saw the cat"), std::string::npos);
}

}  // namespace
}  // namespace diro::runner::wendril
