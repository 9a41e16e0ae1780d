#pragma once

// BitrefillClient: connects the signed-in user's own account at the gift-card provider and
// calls the provider's tools for them. OAuth 2 authorisation code with PKCE (S256), after
// discovery (protected-resource, then authorisation-server metadata) and dynamic client
// registration on every connect; tools over JSON-RPC 2.0 POSTed to /mcp, answered as JSON or
// as server-sent events. Every address it contacts is pinned to the provider API host (https,
// port 443) and redirects are never followed. It stores nothing itself: new tokens go to the
// store callback and are used only once it has stored them.
//
// Every step that waits re-checks the owner probe and the grant generation afterwards: a
// disconnect, a new grant or an account switch makes older steps fail with "Account or grant
// changed". Requests and replies are capped at 1 MiB and the request time-out (25 s).
//
//   BitrefillClient client(ownerProbe, [&](BitrefillTokens tokens) { return save(tokens); });
//   auto attempt = co_await client.beginOAuth("http://127.0.0.1:41234/callback", uid);
//   // ... the user opens attempt->authorizationUrl; the loopback listener gets the callback
//   BitrefillTokens tokens = co_await client.completeOAuth(attempt, callbackUrl);
//   BitrefillToolReply reply = co_await client.callTool("search-products", {{"query", "gift"}});

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/bitrefill_errors.h>
#include <diro/rings/bitrefill_tokens.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::rings {

struct BitrefillClientDependencies {
  platform::HttpClient* http = &platform::HttpClient::shared();
  platform::Clock* clock = &platform::systemClock();
  // The provider API host (https, port 443).
  std::string apiHost = "api.bitrefill.com";
  // The bound on each whole exchange.
  platform::Milliseconds requestTimeout{25000};
};

class BitrefillClient {
 public:
  using OwnerProbe = std::function<std::optional<std::string>()>;
  using TokenStore = std::function<platform::Task<void>(BitrefillTokens)>;

  using Dependencies = BitrefillClientDependencies;

  static constexpr std::size_t kBodyLimit = 1048576;
  static constexpr int kMaxEvents = 256;
  static constexpr std::size_t kMaxTools = 100;
  static constexpr std::chrono::seconds kRefreshMargin{45};
  static constexpr std::chrono::seconds kAttemptLifetime{600};

  BitrefillClient(OwnerProbe owner, TokenStore store, Dependencies dependencies = {});
  ~BitrefillClient();
  BitrefillClient(const BitrefillClient&) = delete;
  BitrefillClient& operator=(const BitrefillClient&) = delete;

  // The tool endpoint, also the OAuth "resource" value.
  std::string mcpUri() const;

  // The authorisation-server metadata, fetched once per client.
  platform::Task<platform::OrderedJson> discover();
  // Drops any grant, registers a client and prepares the address the user must open.
  // `redirect` must be exactly http://127.0.0.1:<port>/callback.
  platform::Task<std::shared_ptr<BitrefillOAuthAttempt>> beginOAuth(std::string redirect,
                                                                    std::string uid);
  // Exchanges the callback's code (once per attempt) and stores the tokens.
  platform::Task<BitrefillTokens> completeOAuth(std::shared_ptr<BitrefillOAuthAttempt> attempt,
                                                std::string callback);
  // Installs stored tokens of the signed-in account.
  void attachTokens(const std::string& uid, BitrefillTokens tokens);
  // A valid access token, refreshed first when it expires within 45 s.
  platform::Task<std::string> accessToken();
  // One refresh at a time; concurrent callers share it.
  platform::Task<BitrefillTokens> refreshTokens();
  platform::Task<std::vector<platform::OrderedJson>> listTools();
  // "buy-products" is a purchase: any failure but an authorisation or provider refusal
  // becomes BitrefillUnknownOutcomeException.
  platform::Task<BitrefillToolReply> callTool(std::string name, platform::OrderedJson arguments);
  // The JSON-RPC result object of a reply body (JSON, or an event stream when the content
  // type says text/event-stream).
  platform::OrderedJson decodeReply(std::string_view body, std::string_view contentType,
                                    std::int64_t id) const;

  // Forgets the grant at once; operations still waiting on it fail their next check.
  void disconnect();
  // Forgets the grant and revokes its refresh token at the provider.
  platform::Task<void> revokeAndDisconnect();

  bool connected() const { return tokens_.has_value(); }
  std::int64_t grantGeneration() const { return generation_; }

 private:
  struct Form {
    std::vector<std::pair<std::string, std::string>> fields;
  };

  void guard(const std::string& uid, std::int64_t generation) const;
  std::string pin(const std::string& address) const;
  platform::Task<platform::HttpResponse> request(std::string method, std::string address,
                                                 std::optional<platform::HttpHeaders> headers,
                                                 std::optional<platform::OrderedJson> json,
                                                 std::optional<Form> form);
  platform::Task<platform::OrderedJson> jsonRequest(std::string method, std::string address,
                                                    std::optional<platform::OrderedJson> json,
                                                    std::optional<Form> form);
  platform::Task<platform::OrderedJson> rpc(std::string method, platform::OrderedJson params,
                                            bool purchase);
  platform::Task<platform::OrderedJson> rpcExchange(std::string method,
                                                    platform::OrderedJson params);
  platform::Task<BitrefillTokens> validToken();
  platform::Task<BitrefillTokens> doRefresh();
  BitrefillTokens parseTokens(const platform::OrderedJson& reply, const std::string& uid,
                              std::int64_t generation) const;
  platform::Task<void> save(BitrefillTokens tokens, std::int64_t generation);

  OwnerProbe owner_;
  TokenStore store_;
  Dependencies dependencies_;
  std::optional<platform::OrderedJson> discovery_;
  std::optional<BitrefillTokens> tokens_;
  std::shared_ptr<platform::SharedPending<BitrefillTokens>> refresh_;
  std::int64_t generation_ = 0;
  std::int64_t requestCounter_ = 0;
  std::optional<std::string> clientId_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::rings
