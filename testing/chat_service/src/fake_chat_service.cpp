/*
 * Registers the chat, Boost and report routes on the JsonRouteService base while constructing.
 * Each route's answer is a lambda that builds its reply from the request's fields, and the chat
 * routes that return a session also share the counter sessions_ through `this`.
 */
#include <diro/testing/fake_chat_service.h>

#include <array>
#include <string>
#include <utility>

namespace diro::testing {

FakeChatService::FakeChatService(TokenOwner tokenOwner)
    : JsonRouteService({.host = kHost, .tokenOwner = std::move(tokenOwner)}) {
  const std::array<std::pair<const char*, const char*>, 9> endpoints{{
      {"kaelo", "/chat/kaelo"},
      {"word", "/chat/word"},
      {"god", "/chat/god"},
      {"counselor", "/chat/counselor"},
      {"guide", "/chat/guide"},
      {"zovadozuz", "/chat/zovadozuz"},
      {"bible", "/chat-bible"},
      {"zazev", "/api/v1/zazev/chat"},
      {"missionary", "/api/v2/missionary"},
  }};
  for (const auto& [name, path] : endpoints) {
    // A std::string, not the bound const char*, because the lambda compares it with literals by
    // content and joins it with `+`.
    const std::string endpoint = name;
    addRoute(path, JsonRoute{.answer = [this, endpoint](const OrderedJson& request) {
      // Bible reads "user_message" where the others read "message", and it returns before the
      // session code, so it uses up no session number.
      if (endpoint == "bible") {
        return OrderedJson{{"response", endpoint + ": " + request.value("user_message", std::string())}};
      }
      std::string session = request.value("session_id", std::string());
      // One counter serves all the routes: a first empty session on "/chat/word" gets "session-1",
      // the next on "/chat/god" gets "session-2".
      if (session.empty()) session = "session-" + std::to_string(++sessions_);
      OrderedJson reply = OrderedJson::object();
      reply[endpoint == "zazev" ? "reply" : "response"] = endpoint + ": " + request.value("message", std::string());
      reply["session_id"] = session;
      return reply;
    }});
  }

  // The Boost tools answer the "user" text, the report endpoint the phase and the provider.
  const std::array<const char*, 10> tools{"tension",   "raruz",  "davodazi", "action",       "zarizud",
                                          "simulator", "reverser", "truth",  "deepthinking", "prioritization"};
  for (const char* tool : tools) {
    const std::string name = tool;
    addRoute("/private/boost/" + name, JsonRoute{.answer = [name](const OrderedJson& request) {
      return OrderedJson{{"response", name + ": " + request.value("user", std::string())}};
    }});
  }
  addRoute(kThreeDPath, JsonRoute{.answer = [](const OrderedJson& request) {
    const std::string program = request.value("program", std::string());
    // dump() takes a phase of any JSON type: the number 2 reads as 2, while a string keeps its
    // quotes.
    const std::string phase = request.contains("phase") ? request["phase"].dump() : "master";
    return OrderedJson{{"response", program + " phase " + phase + " by " + request.value("provider", std::string())}};
  }});
}

}  // namespace diro::testing
