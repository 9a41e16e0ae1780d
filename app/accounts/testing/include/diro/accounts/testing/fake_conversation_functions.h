#pragma once

// The three conversation functions of the backend on a FakeFirebaseBackend, as the chat panes
// use them: "listDiroConversationMessages" answers the caller's current conversation of a
// channel (its "conversationId" left out while it is "legacy"), "appendDiroConversationMessage"
// stores a message in the conversation it names, "resetDiroConversation" makes the new id the
// current one when the expected id is the current one (a repeated request is answered again).
// Every append is logged, across users and channels, in the order the fake served them.
//
//   FakeConversationFunctions conversations(account.backend);
//   conversations.seed(account.uid, "kaelo", {{"user", "Hello"}, {"assistant", "Peace"}});
//   ... conversations.appendLog() == {"user:Hello", "assistant:Peace"} ...

#include <diro/testing/fake_firebase_backend.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace diro::accounts::testing {

class FakeConversationFunctions {
 public:
  struct Message {
    std::string role;  // "user" or "assistant"
    std::string text;
  };

  explicit FakeConversationFunctions(diro::testing::FakeFirebaseBackend& backend);

  // Appends to the current conversation of `uid` and `channel`.
  void seed(const std::string& uid, const std::string& channel, const std::vector<Message>& messages);
  // "<role>:<text>" of every message appended through the function, in order.
  const std::vector<std::string>& appendLog() const { return appendLog_; }
  // The stored messages of a conversation ("legacy" or a reset's id).
  std::vector<Message> messages(const std::string& uid, const std::string& channel,
                                const std::string& conversationId = "legacy") const;
  std::string currentId(const std::string& uid, const std::string& channel) const;

 private:
  using Key = std::pair<std::string, std::string>;  // uid, channel
  std::map<Key, std::string> current_;
  std::map<std::pair<Key, std::string>, std::vector<Message>> conversations_;
  std::vector<std::string> appendLog_;
  int nextId_ = 0;
};

}  // namespace diro::accounts::testing
