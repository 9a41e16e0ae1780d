#pragma once

// A loopback fake of the browser service ("ostrel.browser.v1") under its production host name:
// GET "capabilities", POST "sessions" (ids "session-1", "session-2", ...), DELETE
// "sessions/<id>", and each session's stream, which the test scripts message by message.
// Replies can be scripted per operation (once, or for good), delayed or dropped through
// ScriptedResponse; every request is in the log.
//
//   FakeBrowserService service;
//   auto client = service.httpClientFactory()();
//   ... controller.open(...) ...
//   service.stream()->sendText(FakeBrowserService::frameHeader({{"seq", 1}}).dump());
//   service.stream()->sendBinary(testPng(400, 700));

#include <diro/platform/json.h>
#include <diro/testing/loopback_https_server.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::testing {

class FakeBrowserService {
 public:
  static constexpr const char* kHost = "browser.example.test";
  static constexpr const char* kPrefix = "/api/v1/ostrel/browser/";

  // The operations that can be scripted.
  static constexpr const char* kCapabilities = "capabilities";
  static constexpr const char* kSessions = "sessions";
  static constexpr const char* kStream = "stream";  // the upgrade
  static constexpr const char* kDelete = "delete";

  FakeBrowserService();
  ~FakeBrowserService();

  LoopbackHttpsServer& server() { return server_; }
  // "https://browser.example.test"
  std::string base() const;
  std::function<std::shared_ptr<platform::HttpClient>()> httpClientFactory() const {
    return server_.httpClientFactory();
  }

  // The capabilities reply (a complete, available service by default).
  platform::Json capabilities;
  // Members added to every session reply beside "protocol" and "sessionId".
  platform::Json sessionExtras = platform::Json::object();

  // The next call of `operation` gets `reply` instead of the fake's own answer.
  void scriptNext(const std::string& operation, ScriptedResponse reply);
  // Every later call of `operation` gets `reply`, until cleared.
  void scriptAlways(const std::string& operation, std::optional<ScriptedResponse> reply);
  // A fake for other routes under the prefix ("sessions/*/product", "accounts/walmart", ...):
  // the path after the prefix, with "*" standing for one session id.
  void route(const std::string& relativePath, RouteHandler handler);

  // The stream of the newest session, once its upgrade was accepted (null before).
  std::shared_ptr<LoopbackWebSocket> stream() const { return stream_; }
  const std::vector<std::string>& sessionIds() const { return sessionIds_; }
  // Called with each "device_auth" message the device sends (and only those).
  std::function<void(const platform::Json&)> onDeviceAuth;
  // Control messages the device sent on the newest stream, decoded, "device_auth" left out.
  std::vector<platform::Json> controls() const;
  std::vector<platform::Json> deviceAuths() const;
  // Requests to one operation, in order.
  std::vector<RecordedRequest> requestsOf(const std::string& operation) const;

  // Messages for scripting a stream.
  static platform::Json frameHeader(const platform::Json& overrides = platform::Json::object());
  static std::string ack(std::int64_t seq, const std::string& status = "applied");
  // A header (with `overrides`) then its picture.
  void sendFrame(const platform::Json& overrides, const std::string& image);

 private:
  ScriptedResponse answer(const std::string& operation, const RecordedRequest& request,
                          const std::function<ScriptedResponse()>& fallback);
  std::string operationOf(const RecordedRequest& request) const;

  LoopbackHttpsServer server_;
  std::map<std::string, std::deque<ScriptedResponse>> once_;
  std::map<std::string, ScriptedResponse> always_;
  std::map<std::string, RouteHandler> routes_;
  std::vector<std::string> sessionIds_;
  std::shared_ptr<LoopbackWebSocket> stream_;
};

}  // namespace diro::testing
