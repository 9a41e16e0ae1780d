// The assistant conversation history against the loopback backend: how a saved history is
// read and checked, what each stored message carries, the reset and its pending repetition,
// and the session name.

#include <diro/accounts/firebase_conversation_adapter.h>

#include <diro/accounts/testing/fake_conversation_functions.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeFirebaseBackend;
using platform::Json;
using platform::runUntilComplete;
using testing::FakeConversationFunctions;
using testing::SignedInTestAccount;
using diro::testing::failureOf;

// The adapter talks to the backend through the signed-in account's controller, while the fake
// functions answer on that same backend. account_ must stay the first member, since the other two
// are built from it and have to be destroyed before it.
class ConversationAdapterTest : public ::testing::Test {
 protected:

  SignedInTestAccount account_;
  FakeConversationFunctions conversations_{account_.backend};
  DiroFirebaseConversationAdapter history_{account_.controller};
};

TEST_F(ConversationAdapterTest, ReadsAndChecksTheSavedHistory) {
  // 32 lowercase hex digits, the form a conversation id must have; the cases below vary its case,
  // length and type.
  const std::string hex = "0123456789abcdef0123456789abcdef";
  const Json message = {{"id", "m1"}, {"text", "Hello"}, {"role", "user"}};
  struct Case {
    Json reply;
    std::string outcome;  // the session name after it, or the failure
  };
  // An absent id, null and "legacy" all give the session name without a suffix, while a valid id
  // is appended to it. Capital letters, 31 digits or a number are refused. The messages must be an
  // array, so an object with the key "0" fails, and one bad message rejects the whole history.
  const Case cases[] = {
      {{{"messages", Json::array()}}, "diro_" + account_.uid + "_kaelo"},
      {{{"messages", Json::array()}, {"conversationId", nullptr}}, "diro_" + account_.uid + "_kaelo"},
      {{{"messages", Json::array()}, {"conversationId", "legacy"}}, "diro_" + account_.uid + "_kaelo"},
      {{{"messages", Json::array()}, {"conversationId", hex}}, "diro_" + account_.uid + "_kaelo_" + hex},
      {{{"messages", Json::array()}, {"conversationId", "0123456789ABCDEF0123456789abcdef"}},
       "Invalid conversation identity."},
      {{{"messages", Json::array()}, {"conversationId", hex.substr(1)}}, "Invalid conversation identity."},
      {{{"messages", Json::array()}, {"conversationId", 7}}, "Invalid conversation identity."},
      {{{"conversationId", hex}}, "Invalid conversation history."},
      {{{"messages", {{"0", message}}}}, "Invalid conversation history."},
      {Json::array(), "Invalid conversation history."},
      {{{"messages", {message, {{"id", "m2"}, {"text", "Rules"}, {"role", "system"}}}}},
       "A saved message has invalid speaker data."},
      {{{"messages", {{{"id", "m2"}, {"role", "assistant"}}}}}, "A saved message has invalid speaker data."},
      {{{"messages", {{{"id", 2}, {"text", "Hi"}, {"role", "assistant"}}}}},
       "A saved message has invalid speaker data."},
  };
  for (const Case& c : cases) {
    account_.backend.scriptNext("listDiroConversationMessages", FakeFirebaseBackend::result(c.reply));
    // A new adapter for every case, because an adapter remembers the conversation id it has loaded
    // and would carry it into the next row.
    DiroFirebaseConversationAdapter fresh(account_.controller);
    std::string outcome;
    try {
      runUntilComplete(fresh.load("kaelo", account_.uid));
      // Reached when the load succeeds; otherwise the exception text takes the place of the name,
      // so a single comparison serves both kinds of row.
      outcome = fresh.sessionId("kaelo", account_.uid);
    } catch (const std::exception& error) {
      outcome = error.what();
    }
    EXPECT_EQ(outcome, c.outcome) << c.reply.dump();
  }

  conversations_.seed(account_.uid, "word", {{"user", "Hello"}, {"assistant", "Peace"}});
  const std::vector<DiroConversationMessage> saved = runUntilComplete(history_.load("word", account_.uid));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].text, "Hello");
  EXPECT_TRUE(saved[0].isUser);
  EXPECT_EQ(saved[1].text, "Peace");
  EXPECT_FALSE(saved[1].isUser);
  // Compares the complete request data: it names the channel and carries no uid.
  EXPECT_EQ(account_.backend.calls("listDiroConversationMessages").back().data, (Json{{"channel", "word"}}));
}

TEST_F(ConversationAdapterTest, StoredMessagesMustComeBackWithTheirSpeaker) {
  const DiroConversationMessage stored = runUntilComplete(history_.send("god", account_.uid, "Hello"));
  EXPECT_EQ(stored.text, "Hello");
  EXPECT_TRUE(stored.isUser);
  runUntilComplete(history_.sendAssistant("god", account_.uid, "Peace"));
  // Before a reset or a load has supplied an id, messages are addressed to the conversation
  // "legacy".
  EXPECT_EQ(account_.backend.calls("appendDiroConversationMessage").at(0).data,
            (Json{{"channel", "god"}, {"text", "Hello"}, {"role", "user"}, {"conversationId", "legacy"}}));
  EXPECT_EQ(conversations_.appendLog(), (std::vector<std::string>{"user:Hello", "assistant:Peace"}));

  // The text is right and the speaker is wrong, so an adapter that compared the text alone would
  // accept this reply.
  const Json assistantReply = {{"id", "m9"}, {"text", "Hello"}, {"role", "assistant"}};
  account_.backend.scriptNext("appendDiroConversationMessage", FakeFirebaseBackend::result(assistantReply));
  EXPECT_EQ(failureOf(history_.send("god", account_.uid, "Hello")), "Firebase did not confirm the conversation message.");
  account_.backend.scriptNext("appendDiroConversationMessage",
                              FakeFirebaseBackend::result({{"id", "m9"}, {"text", "Peace"}, {"role", "user"}}));
  EXPECT_EQ(failureOf(history_.sendAssistant("god", account_.uid, "Peace")),
            "Firebase did not preserve the assistant speaker.");
  // A bare string instead of an object must end in the same failure, not in a JSON type error.
  account_.backend.scriptNext("appendDiroConversationMessage", FakeFirebaseBackend::result("stored"));
  EXPECT_EQ(failureOf(history_.sendAssistant("god", account_.uid, "Peace")),
            "Firebase did not preserve the assistant speaker.");

  // A call for another user than the signed-in one fails as the controller says.
  EXPECT_NE(failureOf(history_.send("god", std::string("someone-else"), "Hello")), "");
  // Two accepted messages and three scripted replies make 5; the call for the other user was
  // stopped before it reached the backend.
  EXPECT_EQ(account_.backend.calls("appendDiroConversationMessage").size(), 5u);
}

// After a lost reply the adapter can't know whether the reset took place. It therefore keeps the
// request and sends it again unchanged, so that a reset already carried out is confirmed instead
// of being followed by a second one.
TEST_F(ConversationAdapterTest, ALostResetStaysPendingAndIsRepeatedAsItWas) {
  account_.backend.loseNextReply("resetDiroConversation");
  EXPECT_NE(failureOf(history_.refresh("kaelo", account_.uid)), "");
  EXPECT_TRUE(history_.hasPendingRefresh("kaelo", account_.uid));
  // Pending resets are kept per channel, so the one for "kaelo" leaves "word" alone.
  EXPECT_FALSE(history_.hasPendingRefresh("word", account_.uid));
  // The session name keeps its old form until the new id is confirmed.
  EXPECT_EQ(history_.sessionId("kaelo", account_.uid), "diro_" + account_.uid + "_kaelo");

  runUntilComplete(history_.refresh("kaelo", account_.uid));
  const auto resets = account_.backend.calls("resetDiroConversation");
  ASSERT_EQ(resets.size(), 2u);
  // The whole request is equal, including the new id, which was chosen at the first try and not
  // drawn again.
  EXPECT_EQ(resets[1].data, resets[0].data);
  const std::string newId = resets[0].data.at("conversationId").get<std::string>();
  EXPECT_EQ(resets[0].data.at("expectedConversationId"), "legacy");
  EXPECT_EQ(newId.size(), 32u);
  EXPECT_EQ(newId.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_FALSE(history_.hasPendingRefresh("kaelo", account_.uid));
  EXPECT_EQ(history_.sessionId("kaelo", account_.uid), "diro_" + account_.uid + "_kaelo_" + newId);

  // The next message goes to the new conversation; the next reset asks for yet another id.
  runUntilComplete(history_.send("kaelo", account_.uid, "Fresh start"));
  EXPECT_EQ(account_.backend.calls("appendDiroConversationMessage").back().data.at("conversationId"), newId);
  runUntilComplete(history_.refresh("kaelo", account_.uid));
  const auto third = account_.backend.calls("resetDiroConversation").back().data;
  // A confirmed reset is finished, so this one draws a new id and names the id now in use as the
  // one it expects to replace.
  EXPECT_NE(third.at("conversationId"), newId);
  EXPECT_EQ(third.at("expectedConversationId"), newId);

  // A reply naming another id is no confirmation.
  account_.backend.scriptNext("resetDiroConversation",
                              FakeFirebaseBackend::result({{"conversationId", std::string(32, 'a')}}));
  // The scripted id has a valid form, 32 hex digits, but is not the one asked for, so the reset
  // stays pending.
  EXPECT_EQ(failureOf(history_.refresh("word", account_.uid)), "Firebase did not confirm the refreshed conversation.");
  EXPECT_TRUE(history_.hasPendingRefresh("word", account_.uid));
}

// Whether a load may replace the conversation id depends on when it began, not on when its reply
// arrives.
TEST_F(ConversationAdapterTest, ALoadSettlesOnlyTheResetsThatCameBeforeIt) {
  // A load that began before a reset and ends after it leaves the reset's id in place.
  account_.backend.holdNext("listDiroConversationMessages");
  bool loaded = false;
  // The lambda takes parameters instead of captures because the closure is gone after this
  // statement while the coroutine is still running. The references point to the fixture and to a
  // local that outlives the load.
  platform::spawn([](DiroFirebaseConversationAdapter& history, std::string uid, bool& loaded) -> platform::Task<void> {
    platform::Task<std::vector<DiroConversationMessage>> loading = history.load("kaelo", uid);
    co_await std::move(loading);
    loaded = true;
  }(history_, account_.uid, loaded));
  // Waits until the load has reached the backend; otherwise the reset might go first and the
  // overlap would not be tested.
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] { return account_.backend.heldCount("listDiroConversationMessages") == 1; }, 10s));
  runUntilComplete(history_.refresh("kaelo", account_.uid));
  const std::string newId = conversations_.currentId(account_.uid, "kaelo");
  account_.backend.release("listDiroConversationMessages");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return loaded; }, 10s));
  // Had the late reply been applied, the name would have lost the id that the reset had just
  // confirmed.
  EXPECT_EQ(history_.sessionId("kaelo", account_.uid), "diro_" + account_.uid + "_kaelo_" + newId);

  // A load begun after an unconfirmed reset settles it: the backend's answer is the truth.
  account_.backend.loseNextReply("resetDiroConversation");
  EXPECT_NE(failureOf(history_.refresh("word", account_.uid)), "");
  // Makes sure that a reset is pending, since the check after the load would mean nothing without
  // it.
  ASSERT_TRUE(history_.hasPendingRefresh("word", account_.uid));
  runUntilComplete(history_.load("word", account_.uid));
  EXPECT_FALSE(history_.hasPendingRefresh("word", account_.uid));
  // The lost reply hid a reset that the backend had carried out, so the load brings in the new id
  // without the reset being repeated.
  EXPECT_EQ(history_.sessionId("word", account_.uid),
            "diro_" + account_.uid + "_word_" + conversations_.currentId(account_.uid, "word"));
}

}  // namespace
}  // namespace diro::accounts
