/*
 * Takes the provider client through the life of a grant: connecting, checking token replies,
 * refreshing, disconnecting, switching accounts and revoking. A connection has three steps:
 * beginOAuth makes an attempt, authorizeAsBrowser turns its URL into a callback, and completeOAuth
 * exchanges the code; the fixture's connect() runs them in one go. The store callback appends to
 * stored_, so its size tells how often a grant was saved. Time is a manual clock, so tokens and
 * attempts age just when a test advances it.
 */
#include "bitrefill_fixture.h"

#include <diro/platform/crypto.h>
#include <diro/testing/look_alikes.h>

#include <sstream>

namespace diro::rings::test {
namespace {

// Without a '?' find() gives npos, and npos + 1 wraps to 0, so the whole string would be parsed.
// In the returned map, operator[] yields an empty string for a missing parameter, so a comparison
// fails instead of throwing.
std::map<std::string, std::string> queryOf(const std::string& url) {
  return testing::FakeBitrefillProvider::formFields(url.substr(url.find('?') + 1));
}

using BitrefillConnect = BitrefillFixture;

TEST_F(BitrefillConnect, DiscoversRegistersAndExchangesTheCodeWithItsVerifier) {
  auto attempt = runUntilComplete(client_->beginOAuth(kRedirect, "alice"));
  // 43 characters is what 32 bytes take in unpadded base64url. The verifier's 64 lies within the
  // 43 to 128 that PKCE permits.
  EXPECT_EQ(attempt->state.size(), 43u);
  EXPECT_EQ(attempt->codeVerifier.size(), 64u);
  auto query = queryOf(attempt->authorizationUrl);
  // The challenge is recomputed from the attempt's own verifier, which ties the URL shown to the
  // browser to the secret sent later in the token request.
  EXPECT_EQ(query["code_challenge"],
            platform::base64UrlEncode(platform::sha256(platform::asBytes(attempt->codeVerifier))));
  EXPECT_EQ(query["code_challenge_method"], "S256");
  EXPECT_EQ(query["scope"], "mcp");
  EXPECT_EQ(query["resource"], "https://api.bitrefill.com/mcp");
  EXPECT_EQ(query["redirect_uri"], kRedirect);
  EXPECT_EQ(query["state"], attempt->state);
  // at(0) throws when no registration was sent, so the test fails here instead of reading a
  // missing element.
  Json registration = provider_.server().requestsTo("/oauth/register").at(0).json();
  EXPECT_EQ(registration["client_name"], "Daza RA");
  EXPECT_EQ(registration["token_endpoint_auth_method"], "none");
  EXPECT_EQ(registration["redirect_uris"], Json::array({kRedirect}));

  std::string callback =
      runUntilComplete(provider_.authorizeAsBrowser(http_, attempt->authorizationUrl));
  BitrefillTokens tokens = runUntilComplete(client_->completeOAuth(attempt, callback));
  ASSERT_EQ(stored_.size(), 1u);
  EXPECT_EQ(stored_[0], tokens);
  EXPECT_EQ(tokens.uid, "alice");
  EXPECT_EQ(tokens.clientId, attempt->clientId);
  // Exact equality works because the manual clock has not moved since the exchange.
  EXPECT_EQ(tokens.expiresAt, clock_.now() + std::chrono::seconds(3600));
  EXPECT_EQ(provider_.tokenRequests("authorization_code").at(0).at("code_verifier"),
            attempt->codeVerifier);
  EXPECT_TRUE(provider_.accessTokenValid(tokens.accessToken));
  EXPECT_EQ(runUntilComplete(client_->accessToken()), tokens.accessToken);

  BitrefillToolReply reply =
      runUntilComplete(client_->callTool("search-products", {{"query", "coffee"}}));
  EXPECT_EQ(reply.text, "found");
  // The fixture's tool echoes its query, which proves that the arguments reached the provider and
  // came back.
  EXPECT_EQ(reply.structuredContent, (OrderedJson{{"query", "coffee"}}));
  // Discovery is fetched once for the client's life.
  EXPECT_EQ(provider_.server().requestsTo("/.well-known/oauth-protected-resource").size(), 1u);

  // Nothing secret in the printed forms.
  std::ostringstream printed;
  printed << tokens << " " << *attempt;
  EXPECT_EQ(printed.str(), "BitrefillTokens(redacted) BitrefillOAuthAttempt(redacted)");
  // A saved grant has to survive the trip through JSON with no field lost.
  EXPECT_EQ(BitrefillTokens::fromJson(tokens.toJson()), tokens);
}

TEST_F(BitrefillConnect, AWrongVerifierIsRefusedByTheProviderAndNothingIsStored) {
  auto attempt = runUntilComplete(client_->beginOAuth(kRedirect, "alice"));
  std::string callback =
      runUntilComplete(provider_.authorizeAsBrowser(http_, attempt->authorizationUrl));
  // The replacement has the same length as a real verifier, so what differs is its hash against
  // the challenge already sent in the URL.
  attempt->codeVerifier = std::string(64, 'A');
  EXPECT_EQ(failureOf(client_->completeOAuth(attempt, callback)),
            "BitrefillProviderException: http_error");
  EXPECT_TRUE(stored_.empty());
  EXPECT_FALSE(client_->connected());
}

// Each case scripts one token reply and runs a full connection. A refused reply must leave the
// store untouched, and an accepted one must be saved exactly once.
TEST_F(BitrefillConnect, TokenRepliesAreCheckedStrictly) {
  struct Case {
    const char* label;
    Json reply;
    bool accepted;
  };
  const Json good = {{"access_token", "a"}, {"refresh_token", "r"}, {"expires_in", 60},
                     {"token_type", "Bearer"}};
  auto with = [&](const char* key, Json value) {
    Json reply = good;
    // A discarded value stands for "remove this key", which keeps a missing field apart from an
    // empty or wrongly typed one.
    if (value.is_discarded()) reply.erase(key); else reply[key] = value;
    return reply;
  };
  // The lifetime must be a number above 0 and at most 86400 seconds: 0.5 passes, 86401 and the
  // text "60" do not. The token type is compared without regard to case.
  const std::vector<Case> cases = {
      {"capital B", good, true},
      {"lower case", with("token_type", "bearer"), true},
      {"a day", with("expires_in", 86400), true},
      {"a fraction", with("expires_in", 0.5), true},
      {"a day and a second", with("expires_in", 86401), false},
      {"zero", with("expires_in", 0), false},
      {"expiry as text", with("expires_in", "60"), false},
      {"no refresh token", with("refresh_token", Json(Json::value_t::discarded)), false},
      {"empty access token", with("access_token", ""), false},
      {"mac type", with("token_type", "mac"), false},
      {"no type", with("token_type", Json(Json::value_t::discarded)), false},
  };
  for (const Case& c : cases) {
    // A new client and an emptied store keep a grant accepted in one case from showing up in the
    // next.
    auto client = makeClient();
    stored_.clear();
    provider_.scriptNextToken(testing::ScriptedResponse::json(c.reply));
    std::string failure = failureOf(connect(*client));
    if (c.accepted) {
      EXPECT_EQ(failure, "(done)") << c.label;
      EXPECT_EQ(stored_.size(), 1u) << c.label;
    } else {
      EXPECT_EQ(failure, "BitrefillProtocolException: Invalid OAuth token response") << c.label;
      EXPECT_TRUE(stored_.empty()) << c.label;
    }
  }
}

TEST_F(BitrefillConnect, ConcurrentCallsNearExpiryShareOneRefresh) {
  // 44 seconds is short enough that the client wants a new token on its next call, without the
  // clock being moved. The longer lifetime set after connecting applies to the refreshed token.
  provider_.setTokenLifetime(44);
  BitrefillTokens first = runUntilComplete(connect(*client_));
  provider_.setTokenLifetime(3600);
  // Both calls are started before either is waited for, so both meet the token that is about to
  // expire. If the second waited for the first, one refresh would prove nothing about sharing.
  auto a = start(client_->callTool("search-products", {{"query", "a"}}));
  auto b = start(client_->callTool("search-products", {{"query", "b"}}));
  pumpUntil([&] { return a->done && b->done; });
  ASSERT_FALSE(a->error);
  ASSERT_FALSE(b->error);
  EXPECT_EQ(a->value->structuredContent, (OrderedJson{{"query", "a"}}));
  auto refreshes = provider_.tokenRequests("refresh_token");
  ASSERT_EQ(refreshes.size(), 1u);
  EXPECT_EQ(refreshes[0].at("refresh_token"), first.refreshToken);
  EXPECT_EQ(refreshes[0].at("client_id"), *first.clientId);
  EXPECT_EQ(refreshes[0].at("scope"), "mcp");
  // One save comes from connecting and one from the refresh; a second refresh would have made it
  // three.
  ASSERT_EQ(stored_.size(), 2u);
  EXPECT_NE(stored_[1].accessToken, first.accessToken);

  // Far from expiry nothing is refreshed; a refused refresh drops the grant.
  runUntilComplete(client_->callTool("search-products", {}));
  EXPECT_EQ(provider_.tokenRequests("refresh_token").size(), 1u);
  // One hour uses up the refreshed token's 3600 seconds, so the next call has to refresh and meets
  // the scripted refusal.
  clock_.advance(std::chrono::hours(1));
  provider_.scriptNextToken(testing::ScriptedResponse::json({{"error", "invalid_grant"}}, 400));
  EXPECT_EQ(failureOf(client_->callTool("search-products", {})),
            "BitrefillProviderException: http_error");
  EXPECT_FALSE(client_->connected());
  EXPECT_EQ(failureOf(client_->accessToken()), "BitrefillAuthException: Connect your account");
}

// The grant is dropped while the token reply is on its way. The late reply must not bring the
// connection back or reach the store.
TEST_F(BitrefillConnect, ADisconnectDuringATokenRequestStoresNothing) {
  auto attempt = runUntilComplete(client_->beginOAuth(kRedirect, "alice"));
  std::string callback =
      runUntilComplete(provider_.authorizeAsBrowser(http_, attempt->authorizationUrl));
  provider_.holdTokenReplies("token");
  auto completing = start(client_->completeOAuth(attempt, callback));
  // The disconnect has to come after the provider has received the request and before it answers.
  // Without this wait it could run before the exchange had begun, which is a different case.
  pumpUntil([&] { return provider_.server().heldCount("token") == 1; });
  client_->disconnect();
  provider_.server().release("token");
  pumpUntil([&] { return completing->done; });
  ASSERT_TRUE(completing->error);
  // An exception of another type is not caught here and fails the test. message() is compared
  // without the type name that what() puts in front.
  try {
    std::rethrow_exception(completing->error);
  } catch (const BitrefillAuthException& error) {
    EXPECT_EQ(error.message(), "Account or grant changed");
  }
  EXPECT_TRUE(stored_.empty());
  EXPECT_FALSE(client_->connected());
}

TEST_F(BitrefillConnect, AnAccountSwitchEndsTheGrantsUse) {
  BitrefillTokens tokens = runUntilComplete(connect(*client_));
  // The client asks for the signed-in account through a callback that reads this field, so the
  // existing client sees the change at once.
  signedIn_ = "bob";
  EXPECT_EQ(failureOf(client_->callTool("search-products", {})),
            "BitrefillAuthException: Account or grant changed");
  // Being signed in as bob is not enough: the tokens carry alice's uid, and that has to match too.
  EXPECT_THROW(client_->attachTokens("bob", tokens), BitrefillAuthException);
  EXPECT_EQ(failureOf(client_->beginOAuth(kRedirect, "alice")),
            "BitrefillAuthException: No active account");

  signedIn_ = "alice";
  auto fresh = makeClient();
  EXPECT_EQ(failureOf(fresh->callTool("search-products", {})),
            "BitrefillAuthException: Connect your account");
  // Attaching a grant moves the generation on by exactly one. The value before is read first, so
  // the test does not depend on where counting starts.
  const std::int64_t before = fresh->grantGeneration();
  fresh->attachTokens("alice", tokens);
  EXPECT_EQ(fresh->grantGeneration(), before + 1);
  EXPECT_EQ(runUntilComplete(fresh->accessToken()), tokens.accessToken);
}

TEST_F(BitrefillConnect, RedirectAndCallbackFormsAreExact) {
  std::vector<std::string> redirects = {
      "http://127.0.0.1/callback", "http://127.0.0.1:0/callback", "http://127.0.0.1:80/callback/",
      "http://127.0.0.1:8080/callback?", "http://127.0.0.1:8080/callback?x=1",
      "http://127.0.0.1:8080/callback#f", "https://127.0.0.1:8080/callback",
      "http://localhost:8080/callback", "http://u@127.0.0.1:8080/callback",
      "http://127.0.0.1:8080/other"};
  for (const std::string& host : diro::testing::lookAlikeHosts("127.0.0.1")) {
    redirects.push_back("http://" + host + ":8080/callback");
  }
  for (const std::string& redirect : redirects) {
    EXPECT_EQ(failureOf(client_->beginOAuth(redirect, "alice")),
              "BitrefillProtocolException: Expected exact native loopback callback")
        << redirect;
  }
  // The refusals come before discovery, so a bad redirect causes no network traffic at all.
  EXPECT_TRUE(provider_.server().requests().empty());

  struct Case {
    const char* label;
    std::function<std::string(const BitrefillOAuthAttempt&, const std::string& code)> callback;
    platform::Milliseconds wait{0};
  };
  const std::string base = kRedirect;
  // Each case departs from a good callback in one respect. The last one is well formed and fails
  // on age alone: the wait of 601 seconds is one more than the 600 allowed.
  const std::vector<Case> cases = {
      {"state twice",
       [&](auto& a, auto& code) { return base + "?code=" + code + "&state=" + a.state + "&state=" + a.state; }},
      {"extra parameter",
       [&](auto& a, auto& code) { return base + "?code=" + code + "&state=" + a.state + "&x=1"; }},
      {"error parameter",
       [&](auto& a, auto& code) { return base + "?code=" + code + "&state=" + a.state + "&error=denied"; }},
      {"wrong state", [&](auto&, auto& code) { return base + "?code=" + code + "&state=nope"; }},
      {"no code", [&](auto& a, auto&) { return base + "?state=" + a.state; }},
      {"other port",
       [&](auto& a, auto& code) { return "http://127.0.0.1:49153/callback?code=" + code + "&state=" + a.state; }},
      {"fragment",
       [&](auto& a, auto& code) { return base + "?code=" + code + "&state=" + a.state + "#x"; }},
      {"601 seconds later",
       [&](auto& a, auto& code) { return base + "?code=" + code + "&state=" + a.state; },
       platform::Milliseconds(601000)},
  };
  for (const Case& c : cases) {
    auto attempt = runUntilComplete(client_->beginOAuth(kRedirect, "alice"));
    clock_.advance(c.wait);
    // The provider did not issue this code. That does not matter here, because the callback is
    // refused before any exchange.
    const std::string callback = c.callback(*attempt, "code-1");
    EXPECT_EQ(failureOf(client_->completeOAuth(attempt, callback)),
              "BitrefillAuthException: OAuth callback rejected")
        << c.label;
    // A refused callback uses up the attempt as well, so the same state and verifier cannot be
    // tried again with another callback.
    EXPECT_EQ(failureOf(client_->completeOAuth(attempt, callback)),
              "BitrefillAuthException: OAuth attempt already consumed")
        << c.label;
  }
  EXPECT_TRUE(provider_.tokenRequests("authorization_code").empty());

  // 600 seconds is still in time.
  auto attempt = runUntilComplete(client_->beginOAuth(kRedirect, "alice"));
  std::string callback =
      runUntilComplete(provider_.authorizeAsBrowser(http_, attempt->authorizationUrl));
  // Together with the 601-second case this fixes the limit as inclusive.
  clock_.advance(std::chrono::seconds(600));
  EXPECT_EQ(failureOf(client_->completeOAuth(attempt, callback)), "(done)");
}

TEST_F(BitrefillConnect, RegistrationRepliesAreChecked) {
  // A client id must be text, not empty, free of line breaks and at most 512 characters long. The
  // 513 here and the 512 accepted below mark both sides of that limit.
  for (Json clientId : {Json(std::string(513, 'c')), Json("client\nid"), Json(""), Json(7)}) {
    provider_.server().route("/oauth/register",
                             testing::ScriptedResponse::json({{"client_id", clientId}}, 201));
    EXPECT_EQ(failureOf(client_->beginOAuth(kRedirect, "alice")),
              "BitrefillProtocolException: Invalid client registration");
  }
  provider_.server().route("/oauth/register",
                           testing::ScriptedResponse::json({{"client_id", std::string(512, 'c')}}, 201));
  EXPECT_EQ(failureOf(client_->beginOAuth(kRedirect, "alice")), "(done)");
}

TEST_F(BitrefillConnect, RevocationForgetsTheGrantWhateverTheProviderSays) {
  BitrefillTokens tokens = runUntilComplete(connect(*client_));
  runUntilComplete(client_->revokeAndDisconnect());
  // The refresh token is the one sent for revocation, and the hint in the body has to name the
  // same kind.
  EXPECT_EQ(provider_.revokedTokens(), std::vector<std::string>{tokens.refreshToken});
  auto revocation = provider_.server().requestsTo("/oauth/revoke").at(0);
  EXPECT_NE(revocation.body.find("token_type_hint=refresh_token"), std::string::npos);
  EXPECT_FALSE(client_->connected());
  // Without a grant nothing is sent.
  runUntilComplete(client_->revokeAndDisconnect());
  EXPECT_EQ(provider_.server().requestsTo("/oauth/revoke").size(), 1u);

  runUntilComplete(connect(*client_));
  provider_.server().route("/oauth/revoke", testing::ScriptedResponse::text("no", 503));
  // failureOf would return just the text; catching the exception here lets the code and the HTTP
  // status be checked separately.
  auto failing = client_->revokeAndDisconnect();
  try {
    runUntilComplete(std::move(failing));
    ADD_FAILURE() << "the revocation did not fail";
  } catch (const BitrefillProviderException& error) {
    EXPECT_EQ(error.code(), "revocation_failed");
    EXPECT_EQ(error.status(), 503);
  }
  // The local grant is gone although the provider answered 503, so a failed revocation does not
  // leave the account connected.
  EXPECT_FALSE(client_->connected());
}

}  // namespace
}  // namespace diro::rings::test
