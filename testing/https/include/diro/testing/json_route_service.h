#pragma once

// A loopback stand-in of a JSON-over-HTTPS service: each route answers a well-formed POST
// with its own answer to the request, and a test can replace or edit that answer, change the
// status, send any body, pad it, hold it until released, stream it in held chunks or drop the
// connection, for the next request (scriptNext) or for all (answer). Requests whose token
// header names no account get 401; a route's own check refuses the rest (400). The assistant
// backend and the chat service stand-ins are built on it.
//
//   JsonRouteService service({.host = "chat.example.test"});
//   service.addRoute("/chat/guide", {.answer = [](const OrderedJson& request) {
//     return OrderedJson{{"response", "Hello"}};
//   }});
//   service.scriptNext("/chat/guide", {.status = 503, .json = OrderedJson{{"detail", "busy"}}});

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/testing/loopback_https_server.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::testing {

using diro::platform::OrderedJson;

struct JsonScriptedReply {
  int status = 200;
  // Changes the route's own answer (built for the request) before it is sent.
  std::function<void(OrderedJson& reply, const OrderedJson& request)> edit;
  // Sent in place of the route's answer.
  std::optional<OrderedJson> json;
  // Sent as it is (need not be JSON), in place of everything above.
  std::optional<std::string> body;
  // The body padded with trailing spaces to exactly this many bytes.
  std::optional<std::size_t> paddedTo;
  // The reply waits until release(hold).
  std::string hold;
  // Sent in chunks of this many bytes, each after the first waiting for release(holdChunks).
  std::size_t chunkBytes = 0;
  std::string holdChunks;
  // The connection is closed instead of answering.
  bool dropConnection = false;
};

struct JsonRoute {
  // The route's answer to a well-formed request.
  std::function<OrderedJson(const OrderedJson& request)> answer;
  // True for a request the route accepts; every JSON object when empty.
  std::function<bool(const OrderedJson& request)> accepts;
};

class JsonRouteService {
 public:
  // The account a token belongs to, or none for a token the service refuses.
  using TokenOwner = std::function<std::optional<std::string>(const std::string& token)>;

  struct Setup {
    std::string host;
    // The header that carries the identity token.
    std::string tokenHeader = "X-Firebase-Auth";
    // Without it, every non-empty token is accepted and names itself.
    TokenOwner tokenOwner;
  };

  explicit JsonRouteService(Setup setup);

  std::string origin() const { return "https://" + host_; }

  // Adds or replaces the route of `path`.
  void addRoute(const std::string& path, JsonRoute route);
  // The reply of every request to `path` that has no scripted one.
  void answer(const std::string& path, JsonScriptedReply reply);
  // The reply of the next request to `path`; several are used in order.
  void scriptNext(const std::string& path, JsonScriptedReply reply);

  // Bodies of the requests that reached `path`, in order (member order as sent; a body that
  // is not JSON reads as null).
  std::vector<OrderedJson> requestBodies(const std::string& path) const;
  std::size_t requestCount(const std::string& path) const;
  std::vector<RecordedRequest> requests(const std::string& path) const;
  // Accounts of the accepted requests to `path`, in order.
  std::vector<std::string> callers(const std::string& path) const;

  std::size_t release(const std::string& hold) { return server_.release(hold); }
  std::size_t heldCount(const std::string& hold) const { return server_.heldCount(hold); }
  std::size_t requestsClosedBeforeAnswer() const { return server_.requestsClosedBeforeAnswer(); }

  // HTTP clients that reach this service only; the second form takes client options (what
  // DiroApiEngine's factory is), which the loopback clients do not need.
  std::function<std::shared_ptr<platform::HttpClient>()> httpClientFactory() const {
    return server_.httpClientFactory();
  }
  std::function<std::shared_ptr<platform::HttpClient>(const platform::HttpClientOptions&)>
  apiClientFactory() const;
  LoopbackHttpsServer& server() { return server_; }

 private:
  struct Route {
    JsonRoute route;
    std::optional<JsonScriptedReply> standing;
    std::deque<JsonScriptedReply> scripted;
    std::vector<std::string> callers;
  };
  ScriptedResponse respond(Route& route, const RecordedRequest& request);

  std::string host_;
  std::string tokenHeader_;
  TokenOwner tokenOwner_;
  LoopbackHttpsServer server_;
  std::map<std::string, Route> routes_;
};

}  // namespace diro::testing
