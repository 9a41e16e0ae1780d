#pragma once

// DiroFirebaseConversationAdapter: the history of the user's assistant chats, kept by the hosted
// backend. A chat pane makes one over the session controller and uses it to read a persona's
// saved turns, to store each message and answer, to start a new conversation ("Reset
// conversation") and to name the conversation for the chat service. Every step is one call of
// a backend function: with a user id for exactly that user, without one for whoever is signed
// in. Each channel (the pane's persona id) has one current conversation per user: "legacy", or
// one started by a reset and named by 32 lower-case hex digits. Nothing is kept on the device.
//
//   DiroFirebaseConversationAdapter history(auth);
//   std::vector<DiroConversationMessage> turns = co_await history.load("kaelo", uid);
//   co_await history.send("kaelo", uid, "Hello");
//   std::string session = history.sessionId("kaelo", uid);   // "diro_<uid>_kaelo"
//
// A reset whose reply never came stays pending (hasPendingRefresh) and the next refresh sends
// the very same request (same new id, same expected id), so the backend can tell a repetition;
// a load begun after the last reset attempt that completes also settles it.

#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {

class DiroAuthController;

struct DiroConversationMessage {
  std::string id;
  std::string text;
  bool isUser = false;  // "user"; false for "assistant"
};

class DiroFirebaseConversationAdapter {
 public:
  // (function name, data) -> result, for whoever is signed in; and for exactly `uid`.
  using Call = std::function<platform::Task<platform::Json>(std::string functionName, platform::Json data)>;
  using CallForUid =
      std::function<platform::Task<platform::Json>(std::string uid, std::string functionName, platform::Json data)>;

  explicit DiroFirebaseConversationAdapter(std::shared_ptr<DiroAuthController> auth);
  DiroFirebaseConversationAdapter(Call call, CallForUid callForUid);

  // The saved turns in reply order. FormatError "Invalid conversation history.", "Invalid
  // conversation identity.", "A saved message has invalid speaker data."; the call's own
  // failures pass on unchanged.
  platform::Task<std::vector<DiroConversationMessage>> load(std::string channel, std::optional<std::string> uid);
  // The stored user message; FormatError "Firebase did not confirm the conversation message.".
  platform::Task<DiroConversationMessage> send(std::string channel, std::optional<std::string> uid, std::string text);
  // The stored answer; FormatError "Firebase did not preserve the assistant speaker.".
  platform::Task<DiroConversationMessage> sendAssistant(std::string channel, std::optional<std::string> uid,
                                                        std::string text);
  // Starts a new conversation; FormatError "Firebase did not confirm the refreshed
  // conversation." when the reply does not name the requested id.
  platform::Task<void> refresh(std::string channel, std::optional<std::string> uid);

  bool hasPendingRefresh(const std::string& channel, const std::optional<std::string>& uid) const;
  // "diro_<uid>_<channel>" for the legacy conversation, else with "_<conversation id>" after it.
  std::string sessionId(const std::string& channel, const std::optional<std::string>& uid) const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::accounts
