#pragma once

// A loopback stand-in of the hosted assistant backend on https://ostrel.example.test. It
// answers POSTs whose "X-Firebase-Auth" token names an account (else 401) and whose body is a
// JSON object of the route's protocol with a text "requestId" (else 400). Each route has its
// own answer to a well-formed request; the scripts of JsonRouteService replace or edit it.
//
// Two routes are there from the start:
// - "/api/v1/ostrel/conqueror" ("ostrel.conqueror.v1"): an answer for the request's id and
//   corpus revision, with one source per passage sent (at most 20);
// - "/api/v1/ostrel/internet" ("ostrel.internet.v2"): a complete website answer for the
//   request's id (completeInternetReply).
// Dodure's discovery ("/api/v1/ostrel/surfer", "ostrel.surfer.v1") joins with addSurferRoute;
// other paths join with addRoute:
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

#include <diro/testing/json_route_service.h>

#include <functional>
#include <string>

namespace diro::testing {

inline constexpr const char* kOstrelConquerorPath = "/api/v1/ostrel/conqueror";
inline constexpr const char* kOstrelInternetPath = "/api/v1/ostrel/internet";
inline constexpr const char* kOstrelSurferPath = "/api/v1/ostrel/surfer";

using OstrelScriptedReply = JsonScriptedReply;

class FakeOstrelBackend : public JsonRouteService {
 public:
  static constexpr const char* kHost = "ostrel.example.test";
  // The route's answer to a well-formed request.
  using Answerer = std::function<OrderedJson(const OrderedJson& request)>;

  // Without `tokenOwner`, every non-empty token is accepted and names itself.
  explicit FakeOstrelBackend(TokenOwner tokenOwner = {});

  using JsonRouteService::addRoute;
  // Answers `path` with `answerer`; requests of another protocol (any protocol when
  // `protocol` is empty) or without a text "requestId" get 400.
  void addRoute(const std::string& path, std::string protocol, Answerer answerer);

  // Answers Dodure's discoveries with the sites `sites` gives at the time of each request
  // ({"url", "title", "why"} objects) and 1,200 corpus words.
  void addSurferRoute(std::function<OrderedJson()> sites);
  // A proposed site: "https://site<i>.example.com/", "Site <i>", "Because."
  static OrderedJson surferSite(int i);

  // The default answers, for tests that start from them.
  static OrderedJson conquerorReplyFor(const OrderedJson& request);
  // Eleven members: status "complete", an answer, one card with a thumbnail, one citation,
  // one suggestion, one image, no warnings and a site session.
  static OrderedJson completeInternetReply(const OrderedJson& request);
};

}  // namespace diro::testing
