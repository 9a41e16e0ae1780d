#pragma once

// A loopback stand-in of the hosted assistant backend on https://ostrel.example.test. It
// answers POSTs whose "X-Firebase-Auth" token names an account (else 401) and whose body is a
// JSON object of the route's protocol with a text "requestId" (else 400). Each route has its
// own answer to a well-formed request; a test can replace or edit that answer, change the
// status, send any body, pad it, hold it until released, stream it in held chunks or drop the
// connection, for the next request (scriptNext) or for all (answer).
//
// Two routes are there from the start:
// - "/api/v1/ostrel/conqueror" ("ostrel.conqueror.v1"): an answer for the request's id and
//   corpus revision, with one source per passage sent (at most 20);
// - "/api/v1/ostrel/internet" ("ostrel.internet.v2"): a complete website answer for the
//   request's id (completeInternetReply).
// Other paths join with addRoute:
//
//   FakeOstrelBackend backend;
//   backend.addRoute("/api/v1/ostrel/shop/recommendations", "ostrel.shop.v1",
//                    [](const OrderedJson& request) { return OrderedJson{...}; });
//   backend.scriptNext(kOstrelConquerorPath, {.edit = [](OrderedJson& reply, const OrderedJson&) {
//     reply["requestId"] = "other";
//   }});
//   backend.scriptNext(kOstrelInternetPath, {.status = 409,
//                       .json = OrderedJson{{"error", {{"code", "site_session_expired"}}}}});
//   DiroApiEngine engine({.dependencies = {.httpClientFactory = backend.apiClientFactory()}});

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

inline constexpr const char* kOstrelConquerorPath = "/api/v1/ostrel/conqueror";
inline constexpr const char* kOstrelInternetPath = "/api/v1/ostrel/internet";

struct OstrelScriptedReply {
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

class FakeOstrelBackend {
 public:
  static constexpr const char* kHost = "ostrel.example.test";
  // The account an identity token belongs to, or none for a token the backend refuses.
  using TokenOwner = std::function<std::optional<std::string>(const std::string& token)>;
  // The route's answer to a well-formed request.
  using Answerer = std::function<OrderedJson(const OrderedJson& request)>;

  // Without `tokenOwner`, every non-empty token is accepted and names itself.
  explicit FakeOstrelBackend(TokenOwner tokenOwner = {});

  std::string origin() const { return std::string("https://") + kHost; }

  // Answers `path` with `answerer`; requests of another protocol get 400 (any protocol when
  // `protocol` is empty). Replaces a route of the same path.
  void addRoute(const std::string& path, std::string protocol, Answerer answerer);

  // The reply of every request to `path` that has no scripted one.
  void answer(const std::string& path, OstrelScriptedReply reply);
  // The reply of the next request to `path`; several are used in order.
  void scriptNext(const std::string& path, OstrelScriptedReply reply);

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

  // HTTP clients that reach this backend only; the second form is what DiroApiEngine takes.
  std::function<std::shared_ptr<platform::HttpClient>()> httpClientFactory() const {
    return server_.httpClientFactory();
  }
  std::function<std::shared_ptr<platform::HttpClient>(const platform::HttpClientOptions&)>
  apiClientFactory() const;
  LoopbackHttpsServer& server() { return server_; }

  // The default answers, for tests that start from them.
  static OrderedJson conquerorReplyFor(const OrderedJson& request);
  // Eleven members: status "complete", an answer, one card with a thumbnail, one citation,
  // one suggestion, one image, no warnings and a site session.
  static OrderedJson completeInternetReply(const OrderedJson& request);

 private:
  struct Route {
    std::string protocol;
    Answerer answerer;
    std::optional<OstrelScriptedReply> standing;
    std::deque<OstrelScriptedReply> scripted;
    std::vector<std::string> callers;
  };
  ScriptedResponse respond(Route& route, const RecordedRequest& request);

  TokenOwner tokenOwner_;
  LoopbackHttpsServer server_;
  std::map<std::string, Route> routes_;
};

}  // namespace diro::testing
