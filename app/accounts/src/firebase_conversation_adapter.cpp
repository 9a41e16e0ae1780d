/*
 * Loads, appends to and resets conversations through Firebase functions, and remembers which
 * conversation each account and channel is in. load() takes over the id that the server reports,
 * append() sends the remembered id with each message, and refresh() asks for a new one. A refresh
 * stays pending until the server confirms it, so a repeated attempt sends the same request. The
 * coroutines share one state object and keep it alive themselves, so they can outlast the adapter.
 */
#include <diro/accounts/firebase_conversation_adapter.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/crypto.h>
#include <diro/platform/errors.h>

#include <regex>

namespace diro::accounts {

using platform::Json;
using platform::Task;

namespace {

// The id used as long as no other is known for a channel; it is also sent to the server and
// accepted from it.
constexpr const char* kLegacy = "legacy";

std::string keyOf(const std::string& channel, const std::optional<std::string>& uid) {
  // For uid "u1" and channel "main" the key is "u1:main"; without a uid it is ":main". Accounts
  // therefore never share an entry for the same channel.
  return uid.value_or("") + ":" + channel;
}

bool isConversationId(const std::string& id) {
  static const std::regex hex32("^[a-f0-9]{32}$");
  return id == kLegacy || std::regex_match(id, hex32);
}

// A message object with text "id", "text" and "role" "user" or "assistant"; nothing otherwise.
std::optional<DiroConversationMessage> messageOf(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  const auto id = value.find("id");
  const auto text = value.find("text");
  const auto role = value.find("role");
  if (id == value.end() || !id->is_string() || text == value.end() || !text->is_string() || role == value.end() ||
      !role->is_string()) {
    return std::nullopt;
  }
  const std::string speaker = role->get<std::string>();
  // Another role is refused and not mapped to one of the two, so a message cannot be shown under
  // the wrong speaker.
  if (speaker != "user" && speaker != "assistant") return std::nullopt;
  return DiroConversationMessage{id->get<std::string>(), text->get<std::string>(), speaker == "user"};
}

}  // namespace

struct DiroFirebaseConversationAdapter::State {
  Call call;
  CallForUid callForUid;
  std::map<std::string, std::string> conversationIds;
  // Counts the refreshes begun per key, which lets load() notice one that started while it waited.
  std::map<std::string, int> resetGenerations;
  // Requests sent but not yet confirmed, kept whole so that they can be repeated unchanged.
  std::map<std::string, Json> pendingResets;

  std::string currentId(const std::string& key) const {
    auto found = conversationIds.find(key);
    return found == conversationIds.end() ? kLegacy : found->second;
  }

  Task<Json> invoke(std::optional<std::string> uid, std::string function, Json data) {
    // With a uid the call is tied to that account and fails if another one is signed in; without
    // one it runs as whoever is signed in.
    if (uid) {
      // The copy lives in this frame, so the function and what it captured last until the reply is
      // in.
      CallForUid calling = callForUid;
      Task<Json> reply = calling(*uid, std::move(function), std::move(data));
      co_return co_await std::move(reply);
    }
    Call calling = call;
    Task<Json> reply = calling(std::move(function), std::move(data));
    co_return co_await std::move(reply);
  }

  Task<DiroConversationMessage> append(std::string channel, std::optional<std::string> uid, std::string text,
                                       bool user) {
    Json data = {{"channel", channel},
                 {"text", text},
                 {"role", user ? "user" : "assistant"},
                 {"conversationId", currentId(keyOf(channel, uid))}};
    Task<Json> calling = invoke(uid, "appendDiroConversationMessage", std::move(data));
    const Json reply = co_await std::move(calling);
    std::optional<DiroConversationMessage> stored = messageOf(reply);
    // The reply must repeat the speaker that was sent; a valid message under the other role still
    // counts as unconfirmed.
    if (!stored || stored->isUser != user) {
      throw FormatError(user ? "Firebase did not confirm the conversation message."
                             : "Firebase did not preserve the assistant speaker.");
    }
    co_return *stored;
  }
};

// Both functions capture the controller by shared pointer, so it lives at least as long as the
// state that stores them.
DiroFirebaseConversationAdapter::DiroFirebaseConversationAdapter(std::shared_ptr<DiroAuthController> auth)
    : DiroFirebaseConversationAdapter(
          [auth](std::string function, Json data) { return auth->callAuthenticated(std::move(function), std::move(data)); },
          [auth](std::string uid, std::string function, Json data) {
            return auth->callAuthenticatedForUid(std::move(uid), std::move(function), std::move(data));
          }) {}

DiroFirebaseConversationAdapter::DiroFirebaseConversationAdapter(Call call, CallForUid callForUid)
    : state_(std::make_shared<State>()) {
  state_->call = std::move(call);
  state_->callForUid = std::move(callForUid);
}

Task<std::vector<DiroConversationMessage>> DiroFirebaseConversationAdapter::load(std::string channel,
                                                                                 std::optional<std::string> uid) {
  std::shared_ptr<State> state = state_;
  const std::string key = keyOf(channel, uid);
  // Noted before the request goes out and compared after the reply.
  const int generation = state->resetGenerations[key];
  Task<Json> calling = state->invoke(uid, "listDiroConversationMessages", Json{{"channel", channel}});
  const Json reply = co_await std::move(calling);
  const auto messages = reply.is_object() ? reply.find("messages") : reply.end();
  if (!reply.is_object() || messages == reply.end() || !messages->is_array()) {
    throw FormatError("Invalid conversation history.");
  }
  // A missing or null id means the legacy conversation; an id of another form throws.
  std::string conversationId = kLegacy;
  const auto named = reply.find("conversationId");
  if (named != reply.end() && !named->is_null()) {
    if (!named->is_string() || !isConversationId(named->get<std::string>())) {
      throw FormatError("Invalid conversation identity.");
    }
    conversationId = named->get<std::string>();
  }
  std::vector<DiroConversationMessage> history;
  history.reserve(messages->size());
  for (const Json& element : *messages) {
    std::optional<DiroConversationMessage> message = messageOf(element);
    // One bad message fails the whole load, before the remembered id or a pending reset is
    // changed.
    if (!message) throw FormatError("A saved message has invalid speaker data.");
    history.push_back(std::move(*message));
  }
  // A reset started meanwhile wins: its new id stays, and so does its pending request.
  if (state->resetGenerations[key] == generation) {
    state->conversationIds[key] = conversationId;
    state->pendingResets.erase(key);
  }
  co_return history;
}

Task<DiroConversationMessage> DiroFirebaseConversationAdapter::send(std::string channel,
                                                                    std::optional<std::string> uid, std::string text) {
  std::shared_ptr<State> state = state_;
  Task<DiroConversationMessage> appending = state->append(std::move(channel), std::move(uid), std::move(text), true);
  co_return co_await std::move(appending);
}

Task<DiroConversationMessage> DiroFirebaseConversationAdapter::sendAssistant(std::string channel,
                                                                             std::optional<std::string> uid,
                                                                             std::string text) {
  std::shared_ptr<State> state = state_;
  Task<DiroConversationMessage> appending = state->append(std::move(channel), std::move(uid), std::move(text), false);
  co_return co_await std::move(appending);
}

Task<void> DiroFirebaseConversationAdapter::refresh(std::string channel, std::optional<std::string> uid) {
  std::shared_ptr<State> state = state_;
  const std::string key = keyOf(channel, uid);
  // Raised before the wait, so a load already under way cannot put the old id back when its reply
  // arrives.
  ++state->resetGenerations[key];
  // After a failed attempt the stored request is used again with the same new id. If the server
  // had carried out the first one and only the reply was lost, the repeat names the same
  // conversation and not a second one.
  auto pending = state->pendingResets.find(key);
  if (pending == state->pendingResets.end()) {
    // 16 random bytes give 32 hex digits, the length that isConversationId() asks for. The
    // expected id is the one known when the request is first made, and it does not change on a
    // repeat.
    Json request = {{"channel", channel},
                    {"conversationId", platform::hexEncode(platform::randomBytes(16))},
                    {"expectedConversationId", state->currentId(key)}};
    pending = state->pendingResets.emplace(key, std::move(request)).first;
  }
  // A copy, because a load or another refresh may erase the map entry during the wait.
  const Json request = pending->second;
  Task<Json> calling = state->invoke(uid, "resetDiroConversation", request);
  const Json reply = co_await std::move(calling);
  const auto confirmed = reply.is_object() ? reply.find("conversationId") : reply.end();
  // On a throw here, or in the call above, the request stays pending and hasPendingRefresh()
  // reports it.
  if (!reply.is_object() || confirmed == reply.end() || *confirmed != request["conversationId"]) {
    throw FormatError("Firebase did not confirm the refreshed conversation.");
  }
  state->conversationIds[key] = request["conversationId"].get<std::string>();
  // Only this request's confirmation settles it; a newer pending one is another attempt's.
  auto still = state->pendingResets.find(key);
  // The entry may be gone already, for instance when two refreshes shared one request and the
  // other was confirmed first.
  if (still != state->pendingResets.end() && still->second == request) state->pendingResets.erase(still);
}

bool DiroFirebaseConversationAdapter::hasPendingRefresh(const std::string& channel,
                                                        const std::optional<std::string>& uid) const {
  return state_->pendingResets.count(keyOf(channel, uid)) > 0;
}

std::string DiroFirebaseConversationAdapter::sessionId(const std::string& channel,
                                                       const std::optional<std::string>& uid) const {
  const std::string id = state_->currentId(keyOf(channel, uid));
  const std::string base = "diro_" + uid.value_or("") + "_" + channel;
  // The legacy conversation has no suffix: "u1" and "main" give "diro_u1_main", and after a
  // confirmed refresh the new id is added after another underscore. The name thus changes with
  // each new conversation.
  return id == kLegacy ? base : base + "_" + id;
}

}  // namespace diro::accounts
