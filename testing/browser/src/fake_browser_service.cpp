#include <diro/testing/fake_browser_service.h>

namespace diro::testing {

using platform::Json;

namespace {

bool matches(const std::string& pattern, const std::string& path) {
  // "*" stands for one path segment.
  std::size_t p = 0;
  std::size_t s = 0;
  while (p < pattern.size() && s <= path.size()) {
    if (pattern[p] == '*') {
      const std::size_t end = path.find('/', s);
      s = end == std::string::npos ? path.size() : end;
      if (s == 0) return false;
      ++p;
      continue;
    }
    if (s >= path.size() || pattern[p] != path[s]) return false;
    ++p;
    ++s;
  }
  return p == pattern.size() && s == path.size();
}

}  // namespace

FakeBrowserService::FakeBrowserService() : server_({kHost}) {
  capabilities = Json{{"protocol", "ostrel.browser.v1"},
                      {"available", true},
                      {"oauthRedirectAvailable", true},
                      {"cartPreparationAvailable", false}};
  const std::string prefix = kPrefix;
  server_.route(prefix + "capabilities", [this](const RecordedRequest& request) {
    return answer(kCapabilities, request, [this] { return ScriptedResponse::json(capabilities); });
  });
  server_.route(prefix + "sessions", [this, prefix](const RecordedRequest& request) {
    return answer(kSessions, request, [this, prefix] {
      const std::string id = "session-" + std::to_string(sessionIds_.size() + 1);
      sessionIds_.push_back(id);
      server_.webSocketRoute(
          prefix + "sessions/" + id + "/stream",
          [this](std::shared_ptr<LoopbackWebSocket> socket, const RecordedRequest&) {
            stream_ = socket;
            socket->onMessage([this](const platform::WebSocketMessage& message) {
              if (message.binary || !onDeviceAuth) return;
              const Json decoded = Json::parse(message.data, nullptr, false);
              if (decoded.is_object() && decoded.value("type", "") == "device_auth") onDeviceAuth(decoded);
            });
          });
      Json reply = sessionExtras;
      reply["protocol"] = "ostrel.browser.v1";
      reply["sessionId"] = id;
      return ScriptedResponse::json(reply);
    });
  });
  server_.route(prefix + "sessions/*", [this, prefix](const RecordedRequest& request) {
    const std::string relative = request.path.substr(prefix.size());
    if (request.method == "DELETE" && matches("sessions/*", relative)) {
      return answer(kDelete, request, [] { return ScriptedResponse::json(Json{{"deleted", true}}); });
    }
    for (const auto& [pattern, handler] : routes_) {
      if (matches(pattern, relative)) return handler(request);
    }
    return ScriptedResponse::json(Json{{"error", {{"code", "session_unavailable"}}}}, 404);
  });
  server_.route(prefix + "accounts/*", [this, prefix](const RecordedRequest& request) {
    const std::string relative = request.path.substr(prefix.size());
    for (const auto& [pattern, handler] : routes_) {
      if (matches(pattern, relative)) return handler(request);
    }
    return ScriptedResponse::json(Json{{"error", {{"code", "browser_unavailable"}}}}, 404);
  });
}

FakeBrowserService::~FakeBrowserService() = default;

std::string FakeBrowserService::base() const { return std::string("https://") + kHost; }

void FakeBrowserService::scriptNext(const std::string& operation, ScriptedResponse reply) {
  if (operation == kStream) {
    // The upgrade of the next session is refused with this reply.
    const std::string path = std::string(kPrefix) + "sessions/session-" +
                             std::to_string(sessionIds_.size() + 1) + "/stream";
    server_.route(path, std::move(reply));
    return;
  }
  once_[operation].push_back(std::move(reply));
}

void FakeBrowserService::scriptAlways(const std::string& operation,
                                      std::optional<ScriptedResponse> reply) {
  if (reply) {
    always_[operation] = std::move(*reply);
  } else {
    always_.erase(operation);
  }
}

void FakeBrowserService::route(const std::string& relativePath, RouteHandler handler) {
  routes_[relativePath] = std::move(handler);
}

ScriptedResponse FakeBrowserService::answer(const std::string& operation,
                                            const RecordedRequest&,
                                            const std::function<ScriptedResponse()>& fallback) {
  auto queued = once_.find(operation);
  if (queued != once_.end() && !queued->second.empty()) {
    ScriptedResponse reply = std::move(queued->second.front());
    queued->second.pop_front();
    return reply;
  }
  auto always = always_.find(operation);
  if (always != always_.end()) return always->second;
  return fallback();
}

std::string FakeBrowserService::operationOf(const RecordedRequest& request) const {
  const std::string prefix = kPrefix;
  if (request.path.rfind(prefix, 0) != 0) return "";
  const std::string relative = request.path.substr(prefix.size());
  if (relative == "capabilities") return kCapabilities;
  if (relative == "sessions") return kSessions;
  if (matches("sessions/*/stream", relative)) return kStream;
  if (request.method == "DELETE" && matches("sessions/*", relative)) return kDelete;
  return relative;
}

std::vector<RecordedRequest> FakeBrowserService::requestsOf(const std::string& operation) const {
  std::vector<RecordedRequest> found;
  for (const RecordedRequest& request : server_.requests()) {
    if (operationOf(request) == operation) found.push_back(request);
  }
  return found;
}

std::vector<Json> FakeBrowserService::controls() const {
  std::vector<Json> found;
  if (!stream_) return found;
  for (const auto& message : stream_->received()) {
    if (message.binary) continue;
    Json decoded = Json::parse(message.data, nullptr, false);
    if (decoded.is_object() && decoded.value("type", "") != "device_auth") found.push_back(decoded);
  }
  return found;
}

std::vector<Json> FakeBrowserService::deviceAuths() const {
  std::vector<Json> found;
  if (!stream_) return found;
  for (const auto& message : stream_->received()) {
    if (message.binary) continue;
    Json decoded = Json::parse(message.data, nullptr, false);
    if (decoded.is_object() && decoded.value("type", "") == "device_auth") found.push_back(decoded);
  }
  return found;
}

Json FakeBrowserService::frameHeader(const Json& overrides) {
  Json header{{"type", "frame"},       {"width", 400},
              {"height", 700},         {"seq", 1},
              {"urlOrigin", "https://www.example.com"},
              {"url", "https://www.example.com/"},
              {"title", "Example"},    {"loading", false}};
  for (const auto& [key, value] : overrides.items()) {
    if (value.is_null()) {
      header.erase(key);
    } else {
      header[key] = value;
    }
  }
  return header;
}

std::string FakeBrowserService::ack(std::int64_t seq, const std::string& status) {
  return Json{{"type", "ack"}, {"seq", seq}, {"status", status}}.dump();
}

void FakeBrowserService::sendFrame(const Json& overrides, const std::string& image) {
  stream_->sendText(frameHeader(overrides).dump());
  stream_->sendBinary(image);
}

}  // namespace diro::testing
