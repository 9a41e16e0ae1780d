#pragma once

// A loopback stand-in of the assistant backend's Vuruza path ("/api/v1/ostrel/vuruza" on
// https://ostrel.example.test). It refuses a request whose "X-Firebase-Auth" token names no
// account (401), and answers the others with scripted replies: by default an
// "ostrel.vuruza.v1" reply to the request's own id with the experiences set by answer(); a
// reply can also carry another id or protocol, another status, a body padded to an exact
// size, wait until released, or stream in chunks that wait between each other.
//
//   FakeVuruzaService service([&](const std::string& token) {
//     return account.backend.uidForIdToken(token);
//   });
//   service.answer({.experiences = Json::array({oneStepExperience("a")})});
//   auto client = VuruzaClient::create(..., {.origin = service.origin(),
//                                            .makeHttpClient = service.httpClientFactory()});

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/testing/json_route_service.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::vuruza::testing {

using platform::Json;

struct VuruzaReply {
  Json experiences = Json::array();
  int status = 200;
  // Replaces the request's own id or the protocol in the reply.
  std::optional<std::string> requestId;
  std::optional<std::string> protocol;
  // Sent as it is, in place of the reply object.
  std::optional<std::string> body;
  // The body padded with trailing spaces to exactly this many bytes.
  std::optional<std::size_t> paddedTo;
  // The reply waits until release(hold).
  std::string hold;
  // Sent in chunks of this many bytes, each after the first waiting for release(holdChunks).
  std::size_t chunkBytes = 0;
  std::string holdChunks;
};

class FakeVuruzaService {
 public:
  static constexpr const char* kHost = "ostrel.example.test";

  // `tokenOwner` names the account of an identity token, or none for a token it refuses.
  explicit FakeVuruzaService(
      std::function<std::optional<std::string>(const std::string&)> tokenOwner);

  std::string origin() const { return std::string("https://") + kHost; }

  // The reply of every request that has no scripted one.
  void answer(VuruzaReply reply);
  // The reply of the next request; several are used in order.
  void scriptNext(VuruzaReply reply);

  // Requests that reached the Vuruza path, and their bodies as JSON, in order.
  std::size_t requestCount() const;
  std::vector<Json> requestBodies() const;
  // Accounts of the accepted requests, in order.
  std::vector<std::string> callers() const;

  std::size_t release(const std::string& hold) { return service_.release(hold); }
  std::size_t heldCount(const std::string& hold) const { return service_.heldCount(hold); }
  std::size_t requestsClosedBeforeAnswer() const { return service_.requestsClosedBeforeAnswer(); }

  // HTTP clients that reach this service only.
  std::function<std::shared_ptr<platform::HttpClient>()> httpClientFactory() const {
    return service_.httpClientFactory();
  }
  diro::testing::LoopbackHttpsServer& server() { return service_.server(); }

 private:
  diro::testing::JsonRouteService service_;
};

}  // namespace diro::vuruza::testing
