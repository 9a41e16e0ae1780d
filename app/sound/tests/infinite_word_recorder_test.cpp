/*
 * Checks which personas' replies the recorder sends to the backend, what the request holds and how
 * failures come out. The recorder gets a fake backend that notes each request and then answers
 * with an empty object or throws, so a test reads the notes after running the recording to its
 * end.
 */
#include <diro/sound/infinite_word_recorder.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::sound {
namespace {

using platform::Json;
using platform::runUntilComplete;

struct Call {
  std::string userId;
  std::string function;
  Json data;
};

class InfiniteWordRecorderTest : public ::testing::Test {
 protected:
  // The lambda uses calls_ and failure_, which are constructed after recorder_, so it must not run
  // before the fixture is complete.
  DiroInfiniteWordRecorder recorder_{[this](std::string uid, std::string function, Json data) -> platform::Task<Json> {
    calls_.push_back({uid, function, data});
    if (failure_) throw StateError(*failure_);
    co_return Json::object();
  }};
  std::vector<Call> calls_;
  std::optional<std::string> failure_;
};

TEST_F(InfiniteWordRecorderTest, OnlyTheScripturePersonasAreRecorded) {
  struct Case {
    const char* persona;
    bool recorded;
  };
  // Case and outer spaces do not count, but the whole name must match: "living" and "kaelo-study"
  // hold only part of an accepted name or more than one.
  for (const Case& c : {Case{"  Living Kaelo ", true}, Case{"word", true}, Case{"GOD", true},
                        Case{"Living Word", true}, Case{"kaelo-study", false}, Case{"living", false},
                        Case{"ostrel", false}}) {
    SCOPED_TRACE(c.persona);
    calls_.clear();
    runUntilComplete(recorder_.recordConversation(c.persona, "u1", "t1", "In the beginning"));
    EXPECT_EQ(calls_.size(), c.recorded ? 1u : 0u);
  }
}

TEST_F(InfiniteWordRecorderTest, TheTrimmedReplyGoesToTheAlephBookUnderTheTurnsSourceId) {
  runUntilComplete(recorder_.recordConversation("kaelo", "u1", "t1", "\n  Let there be light. \n"));
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].userId, "u1");
  EXPECT_EQ(calls_[0].function, "appendInfiniteWordVerse");
  // The source id joins user, book and turn, so u1 and t1 give "diro:u1:aleph:t1".
  EXPECT_EQ(calls_[0].data, (Json{{"book", "aleph"}, {"text", "Let there be light."}, {"sourceId", "diro:u1:aleph:t1"}}));

  // A blank reply sends nothing and raises nothing, even signed out.
  runUntilComplete(recorder_.recordConversation("kaelo", "", "", " \n\t "));
  // The blank reply is dropped before user and turn are checked; both are empty here and would
  // otherwise raise the error tested below.
  EXPECT_EQ(calls_.size(), 1u);
}

TEST_F(InfiniteWordRecorderTest, ARecordWithoutAUserOrTurnFailsAndTheBackendsFailurePassesOn) {
  // A turn of spaces alone counts as missing, like an empty user.
  for (auto [user, turn] : {std::pair{"", "t1"}, std::pair{"u1", "  "}}) {
    try {
      runUntilComplete(recorder_.recordConversation("god", user, turn, "Amen"));
      ADD_FAILURE() << "recorded without a user or turn";
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "Sign in before recording this response.");
    }
  }
  EXPECT_TRUE(calls_.empty());
  failure_ = "The signed-in account changed before the request.";
  try {
    runUntilComplete(recorder_.recordConversation("god", "u1", "t1", "Amen"));
    ADD_FAILURE() << "the failure was swallowed";
  } catch (const StateError& error) {
    EXPECT_EQ(error.what(), *failure_);
  }
}

}  // namespace
}  // namespace diro::sound
