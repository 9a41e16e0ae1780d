/*
 * Connects to one HTTPS provider host through OAuth with PKCE and carries JSON-RPC tool calls over
 * the resulting grant. A grant is made by beginOAuth and then completeOAuth, or put back by
 * attachTokens; rpc takes its token from validToken, which refreshes one that is close to expiry.
 * The coroutines share generation_, tokens_, clientId_ and refresh_. Replacing or dropping a grant
 * raises generation_, and a refresh keeps it, so work that was suspended can tell through guard
 * whether its grant still stands. Traffic funnels through request, which pins the address, and
 * failures reach callers as exceptions.
 */
#include <diro/rings/bitrefill_client.h>

#include "provider_wire.h"
#include "unicode_text.h"

#include <diro/platform/crypto.h>
#include <diro/platform/utf16_text.h>
#include <diro/rings/bitrefill_toon.h>

#include <cmath>
#include <exception>

namespace diro::rings {
namespace {

using platform::HttpHeaders;
using platform::HttpResponse;
using platform::OrderedJson;
using platform::Task;

std::string randomText(std::size_t bytes) {
  return platform::base64UrlEncode(platform::randomBytes(bytes));
}

// Accepts 1 to 80 ASCII letters, digits, underscores and hyphens. The ranges are compared
// directly, so the locale has no influence.
bool isToolName(const std::string& name) {
  if (name.empty() || name.size() > 80) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// The result points into object, so it is usable only while object lives unchanged. Null covers
// both a missing key and a value of another type, which callers therefore treat alike.
const std::string* stringMember(const OrderedJson& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return nullptr;
  return &found->get_ref<const std::string&>();
}

bool isExactLoopbackCallback(const std::string& redirect) {
  std::optional<detail::Address> address = detail::parseAddress(redirect);
  return address && address->scheme == "http" && address->host == "127.0.0.1" &&
         address->port > 0 && address->path == "/callback" && !address->query &&
         !address->fragment && !address->userInfo;
}

}  // namespace

// refresh_ is filled here and replaced, not cleared, elsewhere, so refreshTokens can use it
// without a null check.
BitrefillClient::BitrefillClient(OwnerProbe owner, TokenStore store, Dependencies dependencies)
    : owner_(std::move(owner)),
      store_(std::move(store)),
      dependencies_(std::move(dependencies)),
      refresh_(std::make_shared<platform::SharedPending<BitrefillTokens>>()) {}

BitrefillClient::~BitrefillClient() = default;

std::string BitrefillClient::mcpUri() const { return "https://" + dependencies_.apiHost + "/mcp"; }

// Throws unless uid is still signed in and generation is still the current one. Callers capture
// the generation before they suspend and pass it back afterwards: work begun at 4 fails once
// disconnect has made it 5, even if the same user is signed in. The owner is asked again on each
// call.
void BitrefillClient::guard(const std::string& uid, std::int64_t generation) const {
  std::optional<std::string> signedIn = owner_();
  if (uid.empty() || !signedIn || *signedIn != uid || generation != generation_) {
    throw BitrefillAuthException("Account or grant changed");
  }
}

// Hands the address back unchanged or throws, so it can wrap an address where it is used. It
// demands https, the configured host, no user info, no fragment, and either no explicit port or
// 443; a path and query may vary. Addresses taken from provider metadata pass through here before
// they are contacted.
std::string BitrefillClient::pin(const std::string& address) const {
  std::optional<detail::Address> parsed = detail::parseAddress(address);
  if (!parsed || parsed->scheme != "https" ||
      parsed->host != detail::lowerCase(dependencies_.apiHost) || parsed->userInfo ||
      (parsed->port != -1 && parsed->port != 443) || parsed->fragment) {
    throw BitrefillProtocolException("Untrusted provider endpoint");
  }
  return address;
}

// Builds and sends one request and returns the reply whatever its status; judging the status is
// left to the caller. If both json and form were given, json would win. Passing headers replaces
// the default Accept header, which is why rpc sets its own.
Task<HttpResponse> BitrefillClient::request(std::string method, std::string address,
                                            std::optional<HttpHeaders> headers,
                                            std::optional<OrderedJson> json,
                                            std::optional<Form> form) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::HttpRequest request;
  request.method = std::move(method);
  request.url = pin(address);
  if (headers) {
    request.headers = std::move(*headers);
  } else {
    request.headers.set("Accept", "application/json");
  }
  if (json) {
    request.body = json->dump();
    request.contentType = "application/json";
  } else if (form) {
    request.body = detail::formEncode(form->fields);
    request.contentType = "application/x-www-form-urlencoded";
  }
  // Measured on the encoded body, so form escaping counts towards the limit. The same limit is
  // applied to the reply below.
  if (request.body.size() > kBodyLimit) throw BitrefillProtocolException("Request exceeds limit");
  // A redirect target would not have gone through pin, so the transport must return the redirect
  // as a reply instead of following it.
  request.followRedirects = false;
  request.timeout = dependencies_.requestTimeout;
  request.maxBodyBytes = kBodyLimit;
  request.cancel = ticket.token();
  bool tooLarge = false;
  HttpResponse reply;
  try {
    reply = co_await dependencies_.http->send(std::move(request));
  } catch (const platform::HttpError& error) {
    if (error.failure() != platform::HttpFailure::tooLarge) throw;
    // Only noted here, so that ticket.check() runs first and an ended lifetime takes precedence
    // over the size error.
    tooLarge = true;
  }
  ticket.check();
  if (tooLarge) throw BitrefillProtocolException("Response exceeds limit");
  co_return reply;
}

Task<OrderedJson> BitrefillClient::jsonRequest(std::string method, std::string address,
                                               std::optional<OrderedJson> json,
                                               std::optional<Form> form) {
  HttpResponse reply = co_await request(std::move(method), std::move(address), std::nullopt,
                                        std::move(json), std::move(form));
  // Split off before the general status test so that callers can tell a refused authorization from
  // other provider errors. Both tests come before parsing, so an error page in HTML is reported by
  // its status and not as bad JSON.
  if (reply.status == 401) throw BitrefillAuthException("Provider authorization rejected");
  if (!reply.ok()) throw BitrefillProviderException("http_error", reply.status);
  std::string text =
      detail::decodeBodyText(reply.body, reply.headers.get("Content-Type").value_or(""));
  OrderedJson object = platform::parseOrderedJson(text, "The provider's reply");
  if (!object.is_object()) throw BitrefillProtocolException("Invalid JSON object");
  co_return object;
}

// Works in two steps: the API host names its authorization server, and that server's metadata
// lists the endpoints. The result stays cached across disconnect, since it belongs to the host and
// not to a grant. A failed discovery stores nothing, so the next call starts again.
Task<OrderedJson> BitrefillClient::discover() {
  if (discovery_) co_return *discovery_;
  OrderedJson resource = co_await jsonRequest(
      "GET", "https://" + dependencies_.apiHost + "/.well-known/oauth-protected-resource",
      std::nullopt, std::nullopt);
  auto servers = resource.find("authorization_servers");
  // Only the first server is considered. The test for an empty array has to come before the access
  // to element 0.
  if (servers == resource.end() || !servers->is_array() || servers->empty() ||
      !(*servers)[0].is_string()) {
    throw BitrefillProtocolException("Missing authorization server");
  }
  const std::string server = pin((*servers)[0].get<std::string>());
  const detail::Address serverAddress = *detail::parseAddress(server);
  OrderedJson metadata = co_await jsonRequest(
      "GET",
      "https://" + serverAddress.host + "/.well-known/oauth-authorization-server" +
          serverAddress.path,
      std::nullopt, std::nullopt);
  // Checked before the metadata is cached, because later code reads these members as strings
  // without testing them. The address returned by pin is ignored; only its exception matters here.
  for (const char* key : {"authorization_endpoint", "token_endpoint", "registration_endpoint"}) {
    const std::string* endpoint = stringMember(metadata, key);
    if (!endpoint) throw BitrefillProtocolException("Incomplete OAuth discovery");
    pin(*endpoint);
  }
  auto revocation = metadata.find("revocation_endpoint");
  // Revocation is optional: an absent or null endpoint passes, and revokeAndDisconnect reports the
  // lack when it needs one.
  if (revocation != metadata.end() && !revocation->is_null()) {
    if (!revocation->is_string()) throw BitrefillProtocolException("Incomplete OAuth discovery");
    pin(revocation->get<std::string>());
  }
  // Two discoveries may have overlapped; the first to finish fills the cache.
  if (!discovery_) discovery_ = metadata;
  co_return *discovery_;
}

// Registers a fresh client and prepares the address to open in a browser. The returned attempt
// carries the state, verifier and generation that completeOAuth checks or sends, so the same
// object must be handed back there.
Task<std::shared_ptr<BitrefillOAuthAttempt>> BitrefillClient::beginOAuth(std::string redirect,
                                                                         std::string uid) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<std::string> signedIn = owner_();
  if (uid.empty() || !signedIn || *signedIn != uid) {
    throw BitrefillAuthException("No active account");
  }
  if (!isExactLoopbackCallback(redirect)) {
    throw BitrefillProtocolException("Expected exact native loopback callback");
  }
  // Drops the current grant before any network traffic, so a discovery or registration that fails
  // afterwards leaves the client disconnected.
  disconnect();
  // Must be read after disconnect, which has just raised it; an earlier value would fail the first
  // guard below.
  const std::int64_t generation = generation_;
  OrderedJson metadata = co_await discover();
  ticket.check();
  guard(uid, generation);

  OrderedJson registration = OrderedJson::object();
  registration["client_name"] = "Daza RA";
  registration["redirect_uris"] = OrderedJson::array({redirect});
  registration["grant_types"] = OrderedJson::array({"authorization_code", "refresh_token"});
  registration["response_types"] = OrderedJson::array({"code"});
  // No client secret is requested. The token requests identify themselves by client_id, and the
  // code exchange is proved by the PKCE verifier.
  registration["token_endpoint_auth_method"] = "none";
  OrderedJson registered =
      co_await jsonRequest("POST", pin(metadata["registration_endpoint"].get<std::string>()),
                           std::move(registration), std::nullopt);
  ticket.check();
  guard(uid, generation);
  const std::string* clientId = stringMember(registered, "client_id");
  // The id is later placed in the authorization address, in forms and in the stored grant, so its
  // length and characters are bounded once, here.
  if (!clientId || clientId->empty() || platform::utf16Length(*clientId) > 512 ||
      detail::hasControlCharacter(*clientId)) {
    throw BitrefillProtocolException("Invalid client registration");
  }

  auto attempt = std::make_shared<BitrefillOAuthAttempt>();
  attempt->uid = uid;
  attempt->state = randomText(32);
  // 48 random bytes encode to 64 characters, within the 43 to 128 that PKCE allows. The address
  // below carries only the SHA-256 challenge; the verifier itself is first sent in completeOAuth.
  attempt->codeVerifier = randomText(48);
  attempt->clientId = *clientId;
  attempt->redirect = redirect;
  attempt->grantGeneration = generation;
  attempt->createdAt = dependencies_.clock->now();
  const std::string challenge =
      platform::base64UrlEncode(platform::sha256(platform::asBytes(attempt->codeVerifier)));
  std::string endpoint = pin(metadata["authorization_endpoint"].get<std::string>());
  endpoint = endpoint.substr(0, endpoint.find('?'));
  attempt->authorizationUrl =
      endpoint + "?" +
      detail::formEncode({{"response_type", "code"},
                          {"client_id", attempt->clientId},
                          {"redirect_uri", redirect},
                          {"scope", "mcp"},
                          {"resource", mcpUri()},
                          {"state", attempt->state},
                          {"code_challenge", challenge},
                          {"code_challenge_method", "S256"}});
  co_return attempt;
}

// Checks the browser's callback against the attempt, exchanges the code for tokens and stores
// them. Every reason for refusing the callback ends in the same exception, because the tests are
// gathered in accepted and not thrown one by one.
Task<BitrefillTokens> BitrefillClient::completeOAuth(std::shared_ptr<BitrefillOAuthAttempt> attempt,
                                                     std::string callback) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (attempt->consumed) throw BitrefillAuthException("OAuth attempt already consumed");
  // Set before the first suspension and before the remaining checks, so an attempt can be used
  // once. After a rejected callback or a failed exchange, a new beginOAuth is needed.
  attempt->consumed = true;
  const std::string uid = attempt->uid;
  const std::int64_t generation = attempt->grantGeneration;
  guard(uid, generation);

  // The limit is inclusive: an attempt exactly kAttemptLifetime old still counts.
  bool accepted = dependencies_.clock->now() - attempt->createdAt <= kAttemptLifetime;
  std::optional<detail::Address> got = detail::parseAddress(callback);
  std::optional<detail::Address> expected = detail::parseAddress(attempt->redirect);
  // The order matters: got and expected are dereferenced only after the short circuit has shown
  // that both were parsed.
  accepted = accepted && got && expected && got->scheme == expected->scheme &&
             got->host == expected->host && got->port == expected->port &&
             got->path == expected->path && !got->userInfo && !got->fragment;
  std::string code;
  if (accepted) {
    int states = 0;
    int codes = 0;
    try {
      // Counting catches repeated names, which a lookup by name would hide. state=S&code=C gives
      // one of each and passes; state=S&state=S&code=C gives two states and fails, and so does any
      // other parameter, such as error.
      for (const auto& [name, value] : detail::parseQuery(got->query.value_or(""))) {
        if (name == "state") {
          ++states;
          accepted = accepted && value == attempt->state;
        } else if (name == "code") {
          ++codes;
          code = value;
        } else {
          accepted = false;
        }
      }
    } catch (const FormatError&) {
      accepted = false;
    }
    const int codeLength = platform::utf16Length(code);
    accepted = accepted && states == 1 && codes == 1 && codeLength >= 1 && codeLength <= 2048 &&
               !detail::hasControlCharacter(code);
  }
  if (!accepted) throw BitrefillAuthException("OAuth callback rejected");

  OrderedJson metadata = co_await discover();
  ticket.check();
  guard(uid, generation);
  Form form;
  form.fields.emplace_back("grant_type", "authorization_code");
  form.fields.emplace_back("client_id", attempt->clientId);
  form.fields.emplace_back("code", code);
  // The redirect must repeat the one in the authorization request, and the verifier must hash to
  // the challenge sent there, or an OAuth server refuses the code.
  form.fields.emplace_back("redirect_uri", attempt->redirect);
  form.fields.emplace_back("code_verifier", attempt->codeVerifier);
  form.fields.emplace_back("resource", mcpUri());
  OrderedJson reply = co_await jsonRequest(
      "POST", pin(metadata["token_endpoint"].get<std::string>()), std::nullopt, std::move(form));
  ticket.check();
  guard(uid, generation);
  // Has to precede parseTokens, which copies clientId_ into the tokens so that a later refresh can
  // name the same client.
  clientId_ = attempt->clientId;
  BitrefillTokens tokens = parseTokens(reply, uid, generation);
  co_await save(tokens, generation);
  co_return tokens;
}

// Turns a token reply into a grant for uid, or throws if any part is missing. The refresh token is
// required on a refresh as well, so a reply that leaves it out is rejected, not completed from the
// old grant.
BitrefillTokens BitrefillClient::parseTokens(const OrderedJson& reply, const std::string& uid,
                                             std::int64_t generation) const {
  const std::string* access = stringMember(reply, "access_token");
  const std::string* refresh = stringMember(reply, "refresh_token");
  const std::string* type = stringMember(reply, "token_type");
  auto expiresIn = reply.find("expires_in");
  // At most one day is accepted: 3600 passes and 90000 does not. The bound also keeps the
  // conversion to whole seconds below in range, where 3600.5 becomes 3600.
  const bool validExpiry = expiresIn != reply.end() && expiresIn->is_number() &&
                           expiresIn->get<double>() > 0 && expiresIn->get<double>() <= 86400;
  if (!access || access->empty() || !refresh || refresh->empty() || !validExpiry || !type ||
      detail::lowerCase(*type) != "bearer") {
    throw BitrefillProtocolException("Invalid OAuth token response");
  }
  const auto seconds = std::chrono::seconds(static_cast<std::int64_t>(expiresIn->get<double>()));
  BitrefillTokens tokens;
  tokens.uid = uid;
  tokens.accessToken = *access;
  tokens.refreshToken = *refresh;
  tokens.expiresAt =
      std::chrono::time_point_cast<std::chrono::microseconds>(dependencies_.clock->now() + seconds);
  tokens.grantGeneration = generation;
  tokens.clientId = clientId_;
  return tokens;
}

// Writes to the store first and to memory last, so tokens_ keeps its old value if the write throws
// or the account or grant changes while it runs. The second guard covers that wait.
Task<void> BitrefillClient::save(BitrefillTokens tokens, std::int64_t generation) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  guard(tokens.uid, generation);
  co_await store_(tokens);
  ticket.check();
  guard(tokens.uid, generation);
  tokens_ = std::move(tokens);
}

// Installs an existing grant without contacting the provider or the store. Its own grantGeneration
// is not consulted; this client's counter moves on instead, which makes work suspended under the
// earlier grant fail at its next guard.
void BitrefillClient::attachTokens(const std::string& uid, BitrefillTokens tokens) {
  std::optional<std::string> signedIn = owner_();
  if (uid.empty() || !signedIn || *signedIn != uid || tokens.uid != uid) {
    throw BitrefillAuthException("Token owner mismatch");
  }
  ++generation_;
  clientId_ = tokens.clientId;
  tokens_ = std::move(tokens);
  // A new object, so that callers under this grant do not join a refresh begun for the previous
  // one.
  refresh_ = std::make_shared<platform::SharedPending<BitrefillTokens>>();
}

Task<BitrefillTokens> BitrefillClient::validToken() {
  if (!tokens_) throw BitrefillAuthException("Connect your account");
  BitrefillTokens current = *tokens_;
  guard(current.uid, generation_);
  // A token that expires exactly kRefreshMargin from now is still used; one that expires any
  // sooner is refreshed first.
  if (current.expiresAt < dependencies_.clock->now() + kRefreshMargin) {
    co_return co_await refreshTokens();
  }
  co_return current;
}

Task<std::string> BitrefillClient::accessToken() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Read before waiting. A refresh leaves the generation alone, so a refreshed token passes the
  // guard below, while a reconnect in the meantime does not.
  const std::int64_t generation = generation_;
  BitrefillTokens tokens = co_await validToken();
  ticket.check();
  guard(tokens.uid, generation);
  co_return tokens.accessToken;
}

Task<BitrefillTokens> BitrefillClient::refreshTokens() {
  // The local copy keeps the pending object alive while it is awaited, because disconnect, which
  // doRefresh itself may call, replaces refresh_.
  std::shared_ptr<platform::SharedPending<BitrefillTokens>> pending = refresh_;
  co_return co_await pending->get([this] { return doRefresh(); });
}

// Trades the refresh token for a new grant under the same generation. Discovery stands outside the
// try block, so its failure leaves the grant in place; a failure in the token request, its parsing
// or its storing leads to the drop below.
Task<BitrefillTokens> BitrefillClient::doRefresh() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!tokens_) throw BitrefillAuthException("Connect your account");
  const std::int64_t generation = generation_;
  const BitrefillTokens before = *tokens_;
  guard(before.uid, generation);
  OrderedJson metadata = co_await discover();
  ticket.check();
  guard(before.uid, generation);
  std::exception_ptr failure;
  try {
    Form form;
    form.fields.emplace_back("grant_type", "refresh_token");
    form.fields.emplace_back("refresh_token", before.refreshToken);
    if (clientId_) form.fields.emplace_back("client_id", *clientId_);
    form.fields.emplace_back("scope", "mcp");
    form.fields.emplace_back("resource", mcpUri());
    OrderedJson reply = co_await jsonRequest(
        "POST", pin(metadata["token_endpoint"].get<std::string>()), std::nullopt, std::move(form));
    ticket.check();
    guard(before.uid, generation);
    BitrefillTokens tokens = parseTokens(reply, before.uid, generation);
    co_await save(tokens, generation);
    co_return tokens;
  } catch (...) {
    failure = std::current_exception();
  }
  // A grant that cannot be refreshed is dropped, unless something replaced it meanwhile.
  if (ticket.holds() && generation_ == generation && tokens_ && *tokens_ == before) disconnect();
  std::rethrow_exception(failure);
}

// Local only: neither the provider nor the store is told. Raising the generation makes suspended
// work fail at its next guard, and the new refresh_ keeps later callers away from a refresh that
// is still running.
void BitrefillClient::disconnect() {
  ++generation_;
  tokens_.reset();
  clientId_.reset();
  refresh_ = std::make_shared<platform::SharedPending<BitrefillTokens>>();
}

// Copies the grant and drops it locally before asking the provider, so no new call can pick it up
// while the request runs. A provider failure is still thrown at the end, with the client already
// disconnected. Without a grant it returns quietly.
Task<void> BitrefillClient::revokeAndDisconnect() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  std::optional<BitrefillTokens> tokens = tokens_;
  std::optional<std::string> clientId = clientId_;
  disconnect();
  if (!tokens) co_return;
  const std::int64_t generation = generation_;
  std::exception_ptr failure;
  try {
    OrderedJson metadata = co_await discover();
    // There is no guard here: the work uses copies, and a new connection made meanwhile must not
    // stop the old token from being revoked.
    ticket.check();
    const std::string* endpoint = stringMember(metadata, "revocation_endpoint");
    if (!endpoint) throw BitrefillProtocolException("Revocation endpoint unavailable");
    Form form;
    form.fields.emplace_back("token", tokens->refreshToken);
    form.fields.emplace_back("token_type_hint", "refresh_token");
    if (clientId) form.fields.emplace_back("client_id", *clientId);
    HttpResponse reply =
        co_await request("POST", pin(*endpoint), std::nullopt, std::nullopt, std::move(form));
    if (!reply.ok()) throw BitrefillProviderException("revocation_failed", reply.status);
  } catch (...) {
    failure = std::current_exception();
  }
  // A grant attached or begun in the meantime has raised the generation and is left alone.
  if (ticket.holds() && generation_ == generation) disconnect();
  if (failure) std::rethrow_exception(failure);
}

// Sends one JSON-RPC call with a valid token and returns its decoded result. purchase changes only
// how an unclear failure is reported: a timeout on an ordinary call is passed on as it is, while
// on a purchase it becomes BitrefillUnknownOutcomeException, so the caller does not mistake it for
// a refusal.
Task<OrderedJson> BitrefillClient::rpc(std::string method, OrderedJson params, bool purchase) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const std::int64_t generation = generation_;
  // Outside the try block, because a failure to obtain a token happens before the call is sent and
  // so leaves no doubt about a purchase.
  BitrefillTokens tokens = co_await validToken();
  ticket.check();
  guard(tokens.uid, generation);
  bool unknownOutcome = false;
  try {
    // Each call takes a new number, and the same one goes to decodeReply along with the reply.
    const std::int64_t id = ++requestCounter_;
    OrderedJson body = OrderedJson::object();
    body["jsonrpc"] = "2.0";
    body["id"] = id;
    body["method"] = method;
    body["params"] = std::move(params);
    HttpHeaders headers;
    headers.set("Authorization", "Bearer " + tokens.accessToken);
    headers.set("Accept", "application/json, text/event-stream");
    HttpResponse reply =
        co_await request("POST", mcpUri(), std::move(headers), std::move(body), std::nullopt);
    guard(tokens.uid, generation);
    if (reply.status == 401) throw BitrefillAuthException("Provider authorization expired");
    if (!reply.ok()) throw BitrefillProviderException("http_error", reply.status);
    const std::string contentType = reply.headers.get("Content-Type").value_or("");
    co_return decodeReply(detail::decodeBodyText(reply.body, contentType), contentType, id);
  } catch (const BitrefillAuthException&) {
    throw;
  } catch (const BitrefillProviderException&) {
    throw;
  } catch (...) {
    // The provider may or may not have acted on a purchase it never answered clearly.
    if (!purchase || platform::isLifetimeStop(std::current_exception())) throw;
    unknownOutcome = true;
  }
  if (unknownOutcome) throw BitrefillUnknownOutcomeException();
  throw StateError("The provider request ended without a result.");
}

OrderedJson BitrefillClient::decodeReply(std::string_view body, std::string_view contentType,
                                         std::int64_t id) const {
  return detail::decodeMcpReply(body, contentType, id);
}

// All or nothing: one entry that is not an object, or more than kMaxTools entries, rejects the
// whole list.
Task<std::vector<OrderedJson>> BitrefillClient::listTools() {
  OrderedJson result = co_await rpc("tools/list", OrderedJson::object(), false);
  auto tools = result.find("tools");
  if (tools == result.end() || !tools->is_array() || tools->size() > kMaxTools) {
    throw BitrefillProtocolException("Invalid tool list");
  }
  std::vector<OrderedJson> list;
  for (const OrderedJson& tool : *tools) {
    if (!tool.is_object()) throw BitrefillProtocolException("Invalid tool list");
    list.push_back(tool);
  }
  co_return list;
}

Task<BitrefillToolReply> BitrefillClient::callTool(std::string name, OrderedJson arguments) {
  if (!isToolName(name)) throw BitrefillProtocolException("Invalid tool name");
  OrderedJson params = OrderedJson::object();
  params["name"] = name;
  params["arguments"] = std::move(arguments);
  // The name alone decides whether a call counts as a purchase. Another tool that spends money
  // would have to be added to this comparison to get the unknown-outcome report.
  OrderedJson result = co_await rpc("tools/call", std::move(params), name == "buy-products");
  auto isError = result.find("isError");
  // Compares JSON values, so only the boolean true counts; the string "true" does not.
  if (isError != result.end() && *isError == true) throw BitrefillProviderException("tool_error");
  BitrefillToolReply reply;
  auto content = result.find("content");
  if (content != result.end() && content->is_array()) {
    bool first = true;
    for (const OrderedJson& entry : *content) {
      if (!entry.is_object() || entry.value("type", OrderedJson()) != "text") continue;
      // Entries "a" and "b" become "a\nb". An entry of type text without a string still takes its
      // place, so the line break that follows it is kept.
      if (!first) reply.text += '\n';
      const std::string* text = stringMember(entry, "text");
      if (text) reply.text += *text;
      first = false;
    }
  }
  // Three sources are tried in order: the structured object, the text as JSON, then the text as
  // TOON. TOON is tried only when the text is not JSON at all, so a text such as [1,2] parses but
  // sets no structured content.
  auto structured = result.find("structuredContent");
  if (structured != result.end() && structured->is_object()) {
    reply.structuredContent = *structured;
  } else if (!reply.text.empty()) {
    OrderedJson parsed = platform::parseOrderedJsonOrDiscarded(reply.text);
    if (!parsed.is_discarded()) {
      if (parsed.is_object()) reply.structuredContent = std::move(parsed);
    } else {
      reply.structuredContent = decodeBitrefillToon(reply.text);
    }
  }
  co_return reply;
}

}  // namespace diro::rings
