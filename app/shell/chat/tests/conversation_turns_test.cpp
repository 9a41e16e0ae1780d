// Chat turns end to end below the pane: answers from the loopback chat service, turns stored
// through the conversation history on the loopback backend, in the order they were sent.

#include <diro/shell/chat_pipeline.h>
#include <diro/accounts/render_chat_client.h>

#include <diro/accounts/firebase_conversation_adapter.h>
#include <diro/accounts/testing/fake_conversation_functions.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/testing/fake_chat_service.h>

#include <gtest/gtest.h>

namespace diro::shell {
namespace {

using namespace std::chrono_literals;
using accounts::DiroFirebaseConversationAdapter;
using accounts::DiroRenderChatClient;
using accounts::DiroRenderChatResponse;
using accounts::DiroRenderEndpoint;
using platform::Task;

TEST(ConversationTurnsTest, AnEarlierAnswerArrivingLaterIsStillStoredFirst) {
  accounts::testing::SignedInTestAccount account;
  accounts::testing::FakeConversationFunctions conversations(account.backend);
  // Shared ownership, because the callbacks of each turn hold the history for as long as the turn
  // runs.
  auto history = std::make_shared<DiroFirebaseConversationAdapter>(account.controller);
  diro::testing::FakeChatService chat;
  DiroChatPipeline pipeline;
  const std::string uid = account.uid;

  // Builds a turn whose callbacks copy the text, the uid and the history, but refer to the chat
  // service, which has to outlive them. No afterAnswer is set: the pipeline accepts a turn without
  // it.
  auto turn = [&](std::string text) {
    DiroChatTurn<std::string> turn;
    // The client is created inside the coroutine and lives in its frame until the reply is read,
    // so each turn talks to the service through its own client. The held first request therefore
    // can't block the second one within a shared client.
    turn.request = [&chat, history, uid, text]() -> Task<std::string> {
      DiroRenderChatClient client([]() -> Task<std::string> { co_return "token"; },
                                  {.origin = chat.origin(), .makeHttpClient = chat.httpClientFactory()});
      Task<DiroRenderChatResponse> sending = client.send(DiroRenderEndpoint::kaelo, text, history->sessionId("kaelo", uid));
      DiroRenderChatResponse response = co_await std::move(sending);
      client.close();
      co_return response.reply;
    };
    // Both turns stay current throughout, so the order of storage is the only thing that can vary.
    turn.isCurrent = [] { return true; };
    // The stored message that comes back is dropped; awaiting it is what counts, as the next
    // storage step must not begin before this append has ended.
    turn.persistUser = [history, uid, text]() -> Task<void> {
      Task<accounts::DiroConversationMessage> storing = history->send("kaelo", uid, text);
      co_await std::move(storing);
    };
    turn.persistAnswer = [history, uid](std::string answer) -> Task<void> {
      Task<accounts::DiroConversationMessage> storing = history->sendAssistant("kaelo", uid, answer);
      co_await std::move(storing);
    };
    return turn;
  };

  std::vector<std::string> shown;
  // Starts a turn without waiting for it and adds its answer to the list on arrival, so the list
  // shows the order of arrival. A turn dropped as stale would appear as "(none)".
  auto ask = [&](std::string text) {
    platform::spawn([](DiroChatPipeline& pipeline, DiroChatTurn<std::string> turn,
                       std::vector<std::string>& shown) -> Task<void> {
      Task<std::optional<std::string>> asking = pipeline.request<std::string>(std::move(turn));
      std::optional<std::string> answer = co_await std::move(asking);
      shown.push_back(answer.value_or("(none)"));
    }(pipeline, turn(std::move(text)), shown));
  };
  chat.scriptNext("/chat/kaelo", {.hold = "first"});
  ask("u1");
  // The hold applies to the next request that reaches the service. Waiting until it has caught
  // "u1" keeps "u2" from being held in its place.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return chat.heldCount("first") == 1; }, 10s));
  ask("u2");
  // The second answer must arrive while the first is still held, which proves that requests do not
  // queue behind each other.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return shown.size() == 1; }, 10s));
  EXPECT_EQ(shown, (std::vector<std::string>{"kaelo: u2"}));
  chat.release("first");
  // Two turns make four appends. Releasing the first answer lets its own append through and then
  // both of the second turn, so waiting for four covers the whole queue.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return conversations.appendLog().size() == 4; }, 10s));
  EXPECT_EQ(conversations.appendLog(),
            (std::vector<std::string>{"user:u1", "assistant:kaelo: u1", "user:u2", "assistant:kaelo: u2"}));
  // Index 0 is the body of "u1", which reached the service first. The session id is built from the
  // uid and the persona, so it stays the same for every turn of that chat.
  EXPECT_EQ(chat.requestBodies("/chat/kaelo").at(0).at("session_id"), "diro_" + uid + "_kaelo");
}

}  // namespace
}  // namespace diro::shell
