#pragma once

// DiroOstrelShopRecommendationClient asks the assistant backend for restrained shopping
// suggestions for one signed-in user. A brief passes the privacy guard and the request rules
// on the device first; then the identity token, the local corpus context of the brief and the
// Codex passages of the keywords are fetched at once, one POST of at most 256 KiB goes to
// "/api/v1/ostrel/shop/recommendations", and a reply of at most 1 MiB is checked field by
// field. One deadline of 180 s covers the whole call; before and after every wait the call
// stops when the deadline passed ("Ostrel Shop request timed out.") or the client was closed
// or the account changed ("Ostrel Shop identity changed."). close() aborts what is in flight.
//
//   auto client = DiroOstrelShopRecommendationClient::create(
//       [context](std::vector<std::string> keywords) { return context->select(keywords); },
//       [auth] { return auth->requireIdToken(); }, [auth] { return auth->uid().value_or(""); },
//       selectConqueror);
//   OstrelShopRecommendationReply reply = co_await client->recommend(
//       {.mode = OstrelShopRecommendationMode::request, .brief = brief, .keywords = keywords});

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/shopping/shop_codex_evidence.h>
#include <diro/shopping/shop_recommendation_reply.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::shopping {

inline constexpr const char* kOstrelShopRecommendationsPath = "/api/v1/ostrel/shop/recommendations";
inline constexpr const char* kOstrelShopIdentityChanged = "Ostrel Shop identity changed.";
inline constexpr const char* kOstrelShopTimedOut = "Ostrel Shop request timed out.";
inline constexpr std::size_t kOstrelShopRequestLimit = 262144;
inline constexpr std::size_t kOstrelShopReplyLimit = 1048576;
inline constexpr platform::Milliseconds kOstrelShopRequestDeadline{180000};

struct OstrelShopRecommendationRequest {
  OstrelShopRecommendationMode mode = OstrelShopRecommendationMode::request;
  std::string brief;
  std::vector<std::string> keywords;
  // Only with mode request.
  std::optional<OstrelShopGuidanceContext> guidance;
  // Must stay empty: the shop sends no candidates of its own.
  std::vector<OrderedJson> catalogCandidates;
};

// The Codex passages of the trimmed keywords (the shop passage context's select).
using OstrelShopPassageSelector =
    std::function<platform::Task<OstrelShopCodexEvidence>(std::vector<std::string>)>;
// The signed-in account's identity token.
using OstrelShopIdTokenProvider = std::function<platform::Task<std::string>()>;
// The signed-in account's id; empty when nobody is signed in.
using OstrelShopAccountIdProvider = std::function<std::string()>;
// The user's local corpus context of a query (the local assistant's conqueror selection).
using OstrelShopLocalCorpusSelector = std::function<platform::Task<OrderedJson>(std::string)>;

struct DiroOstrelShopRecommendationDependencies {
  // https://host[:port] (or http on 127.0.0.1 / ::1); the build's origin when empty.
  std::string origin;
  // Makes the client's own HTTP client; a plain one when none.
  std::function<std::shared_ptr<platform::HttpClient>(const platform::HttpClientOptions&)>
      makeHttpClient;
  // Request ids and the deadline; the system clock when null. It must outlive the client.
  platform::Clock* clock = nullptr;
};

class DiroOstrelShopRecommendationClient
    : public std::enable_shared_from_this<DiroOstrelShopRecommendationClient> {
 public:
  // ArgumentError "Ostrel Shop requires an HTTPS endpoint." for any other origin.
  static std::shared_ptr<DiroOstrelShopRecommendationClient> create(
      OstrelShopPassageSelector selectPassages, OstrelShopIdTokenProvider idToken,
      OstrelShopAccountIdProvider accountId, OstrelShopLocalCorpusSelector selectLocalContext,
      DiroOstrelShopRecommendationDependencies dependencies = {});
  ~DiroOstrelShopRecommendationClient();

  platform::Task<OstrelShopRecommendationReply> recommend(OstrelShopRecommendationRequest request);
  // Ends the client for good and aborts every connection in use. Idempotent.
  void close();
  bool isClosed() const { return closed_; }

  // Public for make_shared only; use create().
  struct Private {
    explicit Private() = default;
  };
  DiroOstrelShopRecommendationClient(Private, OstrelShopPassageSelector selectPassages,
                                     OstrelShopIdTokenProvider idToken,
                                     OstrelShopAccountIdProvider accountId,
                                     OstrelShopLocalCorpusSelector selectLocalContext,
                                     DiroOstrelShopRecommendationDependencies dependencies);

  struct Call;

 private:
  static platform::Task<OstrelShopRecommendationReply> run(
      std::shared_ptr<DiroOstrelShopRecommendationClient> self, OstrelShopRecommendationRequest request);
  static platform::Task<OstrelShopRecommendationReply> exchange(
      std::shared_ptr<DiroOstrelShopRecommendationClient> self, std::shared_ptr<Call> call,
      OstrelShopRecommendationRequest request, std::vector<std::string> keywords);
  platform::Clock& clock() const;

  OstrelShopPassageSelector selectPassages_;
  OstrelShopIdTokenProvider idToken_;
  OstrelShopAccountIdProvider accountId_;
  OstrelShopLocalCorpusSelector selectLocalContext_;
  std::string url_;
  platform::Clock* clock_;
  std::shared_ptr<platform::HttpClient> http_;
  bool closed_ = false;
};

}  // namespace diro::shopping
