#pragma once

// A loopback fake of the gift-card provider under its production API host name:
//   /.well-known/oauth-protected-resource and /.well-known/oauth-authorization-server,
//   /oauth/register (dynamic registration), /oauth/authorize (answers 302 to the redirect with
//   a code and the state), /oauth/token (authorization_code with the S256 verifier checked
//   against the challenge, and refresh_token with rotation), /oauth/revoke, and /mcp
//   (JSON-RPC "tools/list" and "tools/call" for a valid bearer token, as JSON or as an event
//   stream with a progress notification first).
// What a real provider would not do (delays, odd replies, foreign hosts) is scripted through
// server() routes, scriptNextToken() and scriptMcp(). Everything is kept in memory.
//
//   FakeBitrefillProvider provider;
//   provider.server().configure(client);
//   provider.addTool("search-products", [](const Json& args) { return FakeBitrefillProvider::textResult("..."); });
//   std::string callback = co_await provider.authorizeAsBrowser(client, attempt->authorizationUrl);

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/testing/loopback_https_server.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::testing {

class FakeBitrefillProvider {
 public:
  using ToolHandler = std::function<Json(const Json& arguments)>;
  // Answers a tool-endpoint request instead of the fake when it returns a reply.
  using McpScript = std::function<std::optional<ScriptedResponse>(const Json& rpc)>;

  explicit FakeBitrefillProvider(std::string apiHost = "api.bitrefill.com");
  FakeBitrefillProvider(const FakeBitrefillProvider&) = delete;
  FakeBitrefillProvider& operator=(const FakeBitrefillProvider&) = delete;

  LoopbackHttpsServer& server() { return server_; }
  const std::string& apiHost() const { return apiHost_; }
  std::string url(const std::string& path) const { return "https://" + apiHost_ + path; }

  // ---- OAuth ----
  // "expires_in" of the tokens it issues.
  void setTokenLifetime(int seconds) { tokenLifetime_ = seconds; }
  // The next token-endpoint request gets this reply (after the fake's own checks pass).
  void scriptNextToken(ScriptedResponse reply) { scriptedTokens_.push_back(std::move(reply)); }
  // Token replies wait for server().release(hold) while set; empty stops holding.
  void holdTokenReplies(std::string hold) { tokenHold_ = std::move(hold); }
  // Follows the authorisation address as a browser would (without following the redirect)
  // and returns the callback address the provider sends it to.
  platform::Task<std::string> authorizeAsBrowser(platform::HttpClient& client, std::string url);

  // The form fields of each token request with this grant type, in order.
  std::vector<std::map<std::string, std::string>> tokenRequests(const std::string& grantType) const;
  const std::vector<std::string>& revokedTokens() const { return revoked_; }
  bool accessTokenValid(const std::string& token) const { return accessTokens_.count(token) > 0; }

  // ---- Tools ----
  void addTool(const std::string& name, ToolHandler handler);
  // Replies as an event stream (a progress notification, then the answer) when true.
  void setEventStream(bool eventStream) { eventStream_ = eventStream; }
  void scriptMcp(McpScript script) { mcpScript_ = std::move(script); }
  // From now on, tool requests with a valid bearer token go to a ProviderToolPeer on `port`
  // (its JSON or its event-stream endpoint) and its replies come back unchanged.
  void forwardToolsTo(std::uint16_t port, bool eventStream);
  // {"content": [{"type": "text", "text": text}]}
  static Json textResult(const std::string& text);

  // The fields of a URL-encoded form or query (a repeated name keeps one value).
  static std::map<std::string, std::string> formFields(const std::string& text);

  // Each event as "data: <json>\n\n".
  static std::string eventStream(const std::vector<Json>& events);

 private:
  struct Client {
    std::vector<std::string> redirectUris;
  };
  struct Code {
    std::string clientId;
    std::string redirectUri;
    std::string challenge;
    std::string resource;
  };

  ScriptedResponse registerClient(const RecordedRequest& request);
  ScriptedResponse authorize(const RecordedRequest& request);
  ScriptedResponse token(const RecordedRequest& request);
  ScriptedResponse revoke(const RecordedRequest& request);
  ScriptedResponse mcp(const RecordedRequest& request);
  ScriptedResponse issueTokens(const std::string& clientId);
  ScriptedResponse held(ScriptedResponse reply) const;
  std::optional<ScriptedResponse> refuseToken(const RecordedRequest& request) const;
  platform::Task<ScriptedResponse> forward(RecordedRequest request, std::string url);

  std::string apiHost_;
  LoopbackHttpsServer server_;
  int tokenLifetime_ = 3600;
  int counter_ = 0;
  std::map<std::string, Client> clients_;
  std::map<std::string, Code> codes_;
  std::set<std::string> accessTokens_;
  std::map<std::string, std::string> refreshTokens_;  // token -> client id
  std::vector<std::string> revoked_;
  std::deque<ScriptedResponse> scriptedTokens_;
  std::string tokenHold_;
  std::map<std::string, ToolHandler> tools_;
  bool eventStream_ = false;
  McpScript mcpScript_;
  platform::HttpClient forwarder_;
};

}  // namespace diro::testing
