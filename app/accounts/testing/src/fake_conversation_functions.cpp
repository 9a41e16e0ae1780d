#include <diro/accounts/testing/fake_conversation_functions.h>

namespace diro::accounts::testing {

using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using platform::Json;

FakeConversationFunctions::FakeConversationFunctions(FakeFirebaseBackend& backend) {
  backend.function("listDiroConversationMessages", [this](const FakeCallableRequest& call) {
    const std::string channel = call.data.value("channel", std::string());
    const std::string id = currentId(*call.uid, channel);
    Json messages = Json::array();
    int index = 0;
    for (const Message& message : this->messages(*call.uid, channel, id)) {
      messages.push_back({{"id", "m" + std::to_string(++index)},
                          {"text", message.text},
                          {"role", message.role},
                          {"createdAt", "2026-01-01T00:00:00Z"}});
    }
    Json reply = {{"messages", messages}};
    if (id != "legacy") reply["conversationId"] = id;
    return FakeFirebaseBackend::result(reply);
  });
  backend.function("appendDiroConversationMessage", [this](const FakeCallableRequest& call) {
    const std::string channel = call.data.value("channel", std::string());
    const std::string id = call.data.value("conversationId", std::string("legacy"));
    Message message{call.data.value("role", std::string()), call.data.value("text", std::string())};
    if (message.role != "user" && message.role != "assistant") {
      return FakeFirebaseBackend::callableError("INVALID_ARGUMENT", "Unknown role.");
    }
    conversations_[{{*call.uid, channel}, id}].push_back(message);
    appendLog_.push_back(message.role + ":" + message.text);
    return FakeFirebaseBackend::result({{"id", "m" + std::to_string(++nextId_)},
                                        {"text", message.text},
                                        {"role", message.role},
                                        {"createdAt", "2026-01-01T00:00:00Z"}});
  });
  backend.function("resetDiroConversation", [this](const FakeCallableRequest& call) {
    const Key key{*call.uid, call.data.value("channel", std::string())};
    const std::string requested = call.data.value("conversationId", std::string());
    const std::string current = currentId(key.first, key.second);
    if (requested != current) {
      if (call.data.value("expectedConversationId", std::string()) != current) {
        return FakeFirebaseBackend::callableError("ABORTED", "The conversation changed.");
      }
      current_[key] = requested;
    }
    return FakeFirebaseBackend::result({{"conversationId", requested}});
  });
}

void FakeConversationFunctions::seed(const std::string& uid, const std::string& channel,
                                     const std::vector<Message>& messages) {
  auto& stored = conversations_[{{uid, channel}, currentId(uid, channel)}];
  stored.insert(stored.end(), messages.begin(), messages.end());
}

std::vector<FakeConversationFunctions::Message> FakeConversationFunctions::messages(
    const std::string& uid, const std::string& channel, const std::string& conversationId) const {
  auto found = conversations_.find({{uid, channel}, conversationId});
  return found == conversations_.end() ? std::vector<Message>{} : found->second;
}

std::string FakeConversationFunctions::currentId(const std::string& uid, const std::string& channel) const {
  auto found = current_.find({uid, channel});
  return found == current_.end() ? "legacy" : found->second;
}

}  // namespace diro::accounts::testing
