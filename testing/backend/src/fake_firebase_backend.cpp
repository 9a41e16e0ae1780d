/*
 * Answers each HTTP request sent to the loopback server from in-memory state, standing in for the
 * identity, token, functions, database and storage hosts. The server hands every route to
 * dispatch(), which derives an operation name from host and path, logs the request, and then picks
 * the reply: dropped, refused, scripted or computed by the matching handler. Hooks, lost replies,
 * delays and holds are applied afterwards under that same operation name. The token maps are the
 * shared link: identity and token replies fill them, and the database, the storage and the
 * callable functions resolve callers through uidForIdToken().
 */
#include <diro/testing/fake_firebase_backend.h>

#include "request_text.h"

#include <glib.h>

namespace diro::testing {
namespace {

using diro::platform::HttpClient;

using detail::formFields;

// Parses without exceptions. A malformed body comes back as a null Json, which callers handle like
// a body without the expected members.
Json bodyJson(const RecordedRequest& request) {
  Json value = Json::parse(request.body, nullptr, false);
  return value.is_discarded() ? Json() : value;
}

// A missing key, a non-string value and a non-object all give "", so callers test for empty
// instead of handling each case.
std::string stringMember(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// Names the hosts the server is constructed with. Hosts from otherHosts are appended so that
// handlers added with serveHost() can be reached under them.
std::vector<std::string> serverHostNames(const FakeFirebaseHosts& hosts) {
  std::vector<std::string> names = {hosts.identityHost, hosts.secureTokenHost, hosts.functionsHost,
                                    hosts.firestoreHost, hosts.storageHost};
  names.insert(names.end(), hosts.otherHosts.begin(), hosts.otherHosts.end());
  return names;
}

}  // namespace

// The server, database and storage are built from hosts_, not from the moved-from parameter, so
// hosts_ has to be declared before them. The lambdas capture this, which ties them to the object's
// address: a copied or moved backend would still call into the old one.
FakeFirebaseBackend::FakeFirebaseBackend(FakeFirebaseHosts hosts)
    : hosts_(std::move(hosts)),
      server_(serverHostNames(hosts_)),
      firestore_(hosts_.projectId,
                 [this](const std::string& token) { return uidForIdToken(token); }),
      storage_(hosts_.storageBucket,
               [this](const std::string& token) { return uidForIdToken(token); }) {
  // One catch-all route, because the meaning of a path depends on its host; dispatch() sorts that
  // out.
  server_.route("/*", [this](const RecordedRequest& request) { return dispatch(request); });
  server_.setBodyLimit(kBodyLimit);
}

// ---- Accounts and tokens ----------------------------------------------------------------------

std::string FakeFirebaseBackend::addAccount(std::string email, std::string password,
                                            std::optional<std::string> displayName) {
  // The counter is shared with the tokens, so numbers are unique across both but not consecutive
  // per kind. With counter_ at 4, this account becomes "fake-uid-5" and tokens issued next end in
  // ".6". Emails are not compared here; signUp does that before it calls.
  std::string uid = "fake-uid-" + std::to_string(++counter_);
  accounts_[uid] = FakeAccount{uid, std::move(email), std::move(password), std::move(displayName)};
  return uid;
}

// The pointer leads into accounts_, so a change made through it is what the next sign-in or lookup
// sees. An unknown uid gives nullptr.
FakeAccount* FakeFirebaseBackend::account(const std::string& uid) {
  auto found = accounts_.find(uid);
  return found == accounts_.end() ? nullptr : &found->second;
}

// A linear search with an exact, case-sensitive comparison. If two accounts were added with one
// email, the first in the map's order is found.
FakeAccount* FakeFirebaseBackend::accountByEmail(const std::string& email) {
  for (auto& [uid, account] : accounts_) {
    if (account.email == email) return &account;
  }
  return nullptr;
}

// Adds a pair without dropping earlier ones, so several sessions of one account can be valid side
// by side. The uid is not checked against accounts_.
FakeTokens FakeFirebaseBackend::issueTokens(const std::string& uid) {
  const std::string serial = std::to_string(++counter_);
  FakeTokens tokens{"fake-id-token." + uid + "." + serial,
                    "fake-refresh-token." + uid + "." + serial};
  idTokens_[tokens.idToken] = uid;
  refreshTokens_[tokens.refreshToken] = uid;
  return tokens;
}

// Drops ID and refresh tokens together. Removing only the ID tokens would let a client fetch a new
// one through token(). The account itself stays and can sign in again.
void FakeFirebaseBackend::revokeTokens(const std::string& uid) {
  std::erase_if(idTokens_, [&uid](const auto& entry) { return entry.second == uid; });
  std::erase_if(refreshTokens_, [&uid](const auto& entry) { return entry.second == uid; });
}

// Checks only whether the token is known, not its age. The lifetime in the replies is just
// reported, so to make a token fail, use revokeTokens().
std::optional<std::string> FakeFirebaseBackend::uidForIdToken(const std::string& idToken) const {
  auto found = idTokens_.find(idToken);
  if (found == idTokens_.end()) return std::nullopt;
  return found->second;
}

// ---- Scripting --------------------------------------------------------------------------------

void FakeFirebaseBackend::scriptNext(const std::string& operation, ScriptedResponse response) {
  // Replies queue per operation and are used once each, in the order they were scripted. For a
  // callable function the operation is the function's name.
  scripted_[operation].push_back(std::move(response));
}

// Holds add up: two calls hold the next two replies of the operation.
void FakeFirebaseBackend::holdNext(const std::string& operation) { ++holds_[operation]; }

void FakeFirebaseBackend::afterEach(const std::string& operation,
                                    std::function<void(const RecordedRequest&)> action) {
  // One action per operation: a new one replaces the old, and an empty one removes it.
  if (action) {
    afterEach_[operation] = std::move(action);
  } else {
    afterEach_.erase(operation);
  }
}

void FakeFirebaseBackend::setDelay(const std::string& operation, std::chrono::milliseconds delay) {
  // Unlike a scripted reply or a hold, the delay is not used up; it applies to each later reply of
  // the operation until it is set again.
  delays_[operation] = delay;
}

void FakeFirebaseBackend::function(const std::string& name, FakeCallableHandler handler) {
  // The three ways to register a function share one table, so registering a name again replaces
  // its handler and its token rule. Here true makes callable() refuse a call whose token is
  // missing or unknown.
  functions_[name] = Function{std::move(handler), true};
}

void FakeFirebaseBackend::serveHost(const std::string& host, RouteHandler handler) {
  // Looked up by the host name without its port, and only after the built-in hosts have failed to
  // match.
  hostHandlers_[host] = std::move(handler);
}

void FakeFirebaseBackend::publicFunction(const std::string& name, FakeCallableHandler handler) {
  // A call without a token reaches the handler. If a known token was sent anyway, call.uid is
  // still filled in.
  functions_[name] = Function{std::move(handler), false};
}

void FakeFirebaseBackend::requestFunction(const std::string& name, FakeCallableHandler handler) {
  // The last false turns the callable protocol off: the handler gets the request with no check of
  // method, content type, "data" or token, and its reply need not use the "result" envelope.
  functions_[name] = Function{std::move(handler), false, false};
}

// Wraps the value in the success envelope of the callable protocol, the counterpart of the "error"
// object from callableError().
ScriptedResponse FakeFirebaseBackend::result(const Json& value) {
  return ScriptedResponse::json(Json{{"result", value}});
}

// Several statuses share one code, so the code alone does not identify the status: ABORTED and
// ALREADY_EXISTS both give 409.
int FakeFirebaseBackend::callableHttpStatus(const std::string& status) {
  static const std::map<std::string, int> kCodes = {
      {"OK", 200},
      {"INVALID_ARGUMENT", 400},
      {"FAILED_PRECONDITION", 400},
      {"OUT_OF_RANGE", 400},
      {"UNAUTHENTICATED", 401},
      {"PERMISSION_DENIED", 403},
      {"NOT_FOUND", 404},
      {"ALREADY_EXISTS", 409},
      {"ABORTED", 409},
      {"RESOURCE_EXHAUSTED", 429},
      {"CANCELLED", 499},
      {"UNIMPLEMENTED", 501},
      {"UNAVAILABLE", 503},
      {"DEADLINE_EXCEEDED", 504},
  };
  auto found = kCodes.find(status);
  // UNKNOWN, INTERNAL, DATA_LOSS and anything else.
  return found == kCodes.end() ? 500 : found->second;
}

// The HTTP code follows from the status unless the caller gives one. "NOT_FOUND" alone answers
// 404, while "NOT_FOUND" with httpStatus 500 answers 500 and keeps the status text in the body.
ScriptedResponse FakeFirebaseBackend::callableError(const std::string& status,
                                                    const std::string& message,
                                                    std::optional<int> httpStatus,
                                                    std::optional<Json> details) {
  Json error = {{"status", status}, {"message", message}};
  // Left out entirely when not given, so a client can tell absent details from a null value.
  if (details) error["details"] = *details;
  return ScriptedResponse::json(Json{{"error", error}},
                                httpStatus.value_or(callableHttpStatus(status)));
}

ScriptedResponse FakeFirebaseBackend::identityError(const std::string& message, int httpStatus,
                                                    const std::string& status) {
  // The message appears twice in the reply, at the top and in the "errors" list. The reason there
  // depends on the code alone: 403 gives "forbidden", any other code "invalid".
  const std::string reason = httpStatus == 403 ? "forbidden" : "invalid";
  Json error = {{"code", httpStatus},
                {"message", message},
                {"errors", Json::array({{{"message", message},
                                         {"reason", reason},
                                         {"domain", "global"}}})}};
  if (!status.empty()) error["status"] = status;
  return ScriptedResponse::json(Json{{"error", error}}, httpStatus);
}

// ---- What was asked ---------------------------------------------------------------------------

std::vector<RecordedRequest> FakeFirebaseBackend::requests(const std::string& operation) const {
  // Returns copies in order of arrival. Requests that were dropped while offline or got a scripted
  // reply are included, since dispatch() logs before it chooses the reply; those answered 404 for
  // an unknown host or path are not.
  std::vector<RecordedRequest> matching;
  for (const auto& [name, request] : log_) {
    if (name == operation) matching.push_back(request);
  }
  return matching;
}

std::size_t FakeFirebaseBackend::requestCount(const std::string& operation) const {
  return requests(operation).size();
}

std::vector<FakeCallableRequest> FakeFirebaseBackend::calls(const std::string& function) const {
  // Reads callLog_, not log_. A function request dropped while offline or refused for its body
  // size shows up in requests() but not here.
  std::vector<FakeCallableRequest> matching;
  for (const auto& call : callLog_) {
    if (call.function == function) matching.push_back(call);
  }
  return matching;
}

// ---- Clients ----------------------------------------------------------------------------------

void FakeFirebaseBackend::configure(HttpClient& client) const { server_.configure(client); }

std::function<std::shared_ptr<HttpClient>()> FakeFirebaseBackend::httpClientFactory() const {
  return server_.httpClientFactory();
}

// ---- Serving ----------------------------------------------------------------------------------

ScriptedResponse FakeFirebaseBackend::dispatch(const RecordedRequest& request) {
  std::string operation;
  std::string functionName;
  // These flags record which host matched, so that the reply below comes from the right component
  // and a 413 takes the storage's error form.
  bool documents = false;
  bool objects = false;
  // A client that names the port in the Host header (not 443) still means the same host.
  const std::string host = request.host.substr(0, request.host.rfind(':') == std::string::npos
                                                      ? std::string::npos
                                                      : request.host.rfind(':'));
  // Outside clients that cannot reroute a host name (a Node program) address the database at
  // the loopback address; its paths are its own.
  const bool loopbackDocuments = host == "127.0.0.1" && request.path.rfind("/v1/projects/", 0) == 0;
  if (host == hosts_.firestoreHost || loopbackDocuments) {
    auto found = firestore_.operationOf(request);
    if (!found) return FakeFirestore::error(404, "NOT_FOUND", "Not found.");
    operation = *found;
    documents = true;
  } else if (host == hosts_.storageHost) {
    auto found = storage_.operationOf(request);
    if (!found) return FakeObjectStorage::error(404, "Not Found.");
    operation = *found;
    objects = true;
  } else if (request.host == hosts_.identityHost && request.path.rfind("/v1/accounts:", 0) == 0) {
    // What follows the prefix is the operation: "/v1/accounts:signUp" gives "signUp". Unknown
    // names pass too; identity() refuses them.
    operation = request.path.substr(std::string("/v1/accounts:").size());
  } else if (request.host == hosts_.secureTokenHost && request.path == "/v1/token") {
    operation = "token";
  } else if (request.host == hosts_.functionsHost && request.path.size() > 1) {
    // The path without its slash serves as both names, so "/getDiroMailbox" is scripted, delayed
    // and logged as "getDiroMailbox". A bare "/" does not get here.
    operation = functionName = request.path.substr(1);
  } else if (auto other = hostHandlers_.find(host); other != hostHandlers_.end()) {
    // Requests to these hosts are logged under the host name and return straight from this branch,
    // so scripted replies, hooks, delays and holds do not apply to them; only being offline does.
    log_.emplace_back(host, request);
    if (offline_) {
      ScriptedResponse dropped;
      dropped.dropConnection = true;
      return dropped;
    }
    return other->second(request);
  } else {
    return ScriptedResponse::text("Not found", 404);
  }
  // Logged before the offline check, so a test can count the attempts a client made while its
  // connections were dropped.
  log_.emplace_back(operation, request);

  // The first case that applies wins: offline, unread body, queued script, then the real handler.
  // A scripted reply therefore replaces the handler and its changes of state, and while offline it
  // stays queued for later.
  ScriptedResponse response;
  if (offline_) {
    response.dropConnection = true;
  } else if (request.bodyUnread) {
    // The fake holds everything in memory: it refuses such a body as a service over its size
    // limit does.
    response = objects ? FakeObjectStorage::error(413, "Payload Too Large")
                       : ScriptedResponse::text("Request body too large", 413);
  } else if (auto queued = scripted_.find(operation);
             queued != scripted_.end() && !queued->second.empty()) {
    response = std::move(queued->second.front());
    queued->second.pop_front();
    // A scripted function reply is still a call that tests may want to read back.
    if (!functionName.empty()) callLog_.push_back(callRecord(functionName, request));
  } else if (documents) {
    response = firestore_.handle(operation, request);
  } else if (objects) {
    response = storage_.handle(operation, request);
  } else if (!functionName.empty()) {
    response = callable(functionName, request);
  } else if (operation == "token") {
    response = token(request);
  } else {
    response = identity(operation, request);
  }
  // Runs once the handler has changed the state but before the client gets its reply, so a test
  // can slip in a change between two requests of one client flow. Scripted replies trigger it too.
  if (auto after = afterEach_.find(operation); after != afterEach_.end() && !offline_) {
    auto action = after->second;  // the action may replace itself
    action(request);
  }
  // The drop comes after the handling, so the work is done while the client sees a failure. A
  // commit lost this way is stored, and a client that retries it meets its own earlier write.
  if (auto lost = lostReplies_.find(operation); lost != lostReplies_.end() && lost->second > 0) {
    --lost->second;
    response.dropConnection = true;
  }
  if (auto delay = delays_.find(operation); delay != delays_.end()) response.delay = delay->second;
  // The handler has already run; only the reply waits, under the operation's name. One hold is
  // used up per reply.
  if (auto hold = holds_.find(operation); hold != holds_.end() && hold->second > 0) {
    --hold->second;
    response.holdUntil = operation;
  }
  return response;
}

// Returns nothing when the key is right, so callers go on only on an empty result. A missing or
// empty key answers 403, a wrong one 400.
std::optional<ScriptedResponse> FakeFirebaseBackend::keyRefusal(
    const RecordedRequest& request) const {
  auto query = formFields(request.query);
  auto key = query.find("key");
  if (key == query.end() || key->second.empty()) {
    return identityError("The request is missing a valid API key.", 403, "PERMISSION_DENIED");
  }
  if (key->second != hosts_.apiKey) {
    return identityError("API key not valid. Please pass a valid API key.", 400,
                         "INVALID_ARGUMENT");
  }
  return std::nullopt;
}

Json FakeFirebaseBackend::userRecord(const FakeAccount& account) const {
  Json user = {{"localId", account.uid},
               {"email", account.email},
               {"emailVerified", account.emailVerified},
               {"providerUserInfo",
                Json::array({{{"providerId", "password"},
                              {"federatedId", account.email},
                              {"email", account.email},
                              {"rawId", account.email}}})}};
  // The member is absent, not empty, for an account without a name.
  if (account.displayName) user["displayName"] = *account.displayName;
  return user;
}

// The lifetime is sent as text, not as a number: a count of 3600 becomes "3600".
Json FakeFirebaseBackend::sessionReply(const std::string& kind, const FakeAccount& account,
                                       const FakeTokens& tokens) const {
  // Sign-up and sign-in name the account and its tokens only; the rest comes from a lookup.
  return Json{{"kind", kind},
              {"localId", account.uid},
              {"email", account.email},
              {"idToken", tokens.idToken},
              {"refreshToken", tokens.refreshToken},
              {"expiresIn", std::to_string(tokenLifetime_.count())}};
}

// The key is checked before the body, so a request with a wrong key gets the key error whatever
// else is wrong. A body that is not JSON counts as one without members: signUp then answers
// MISSING_EMAIL.
ScriptedResponse FakeFirebaseBackend::identity(const std::string& operation,
                                               const RecordedRequest& request) {
  if (auto refusal = keyRefusal(request)) return *refusal;
  const Json body = bodyJson(request);
  if (operation == "signUp") {
    const std::string email = stringMember(body, "email");
    const std::string password = stringMember(body, "password");
    if (email.empty()) return identityError("MISSING_EMAIL");
    if (accountByEmail(email)) return identityError("EMAIL_EXISTS");
    // Counts bytes: five ASCII characters are refused, six accepted. This comes after the
    // EMAIL_EXISTS check, so a taken email with a short password reports the email.
    if (password.size() < 6) {
      return identityError("WEAK_PASSWORD : Password should be at least 6 characters");
    }
    // The account has to exist before accounts_[uid] is read below; otherwise the reply would
    // describe a blank entry.
    std::string uid = addAccount(email, password);
    return ScriptedResponse::json(
        sessionReply("identitytoolkit#SignupNewUserResponse", accounts_[uid], issueTokens(uid)));
  }
  if (operation == "signInWithPassword") {
    // As the emulator and a project without e-mail enumeration protection answer; a protected
    // project answers INVALID_LOGIN_CREDENTIALS to both (scriptNext).
    FakeAccount* account = accountByEmail(stringMember(body, "email"));
    if (!account) return identityError("EMAIL_NOT_FOUND");
    if (account->password != stringMember(body, "password")) {
      return identityError("INVALID_PASSWORD");
    }
    // Each sign-in issues a fresh pair, and tokens from earlier sign-ins keep working.
    Json reply = sessionReply("identitytoolkit#VerifyPasswordResponse", *account,
                              issueTokens(account->uid));
    reply["registered"] = true;
    return ScriptedResponse::json(reply);
  }
  if (operation == "lookup") {
    // The caller is identified by the token in the body, not by an Authorization header.
    auto uid = uidForIdToken(stringMember(body, "idToken"));
    if (!uid) return identityError("INVALID_ID_TOKEN");
    return ScriptedResponse::json(Json{{"kind", "identitytoolkit#GetAccountInfoResponse"},
                                       {"users", Json::array({userRecord(accounts_[*uid])})}});
  }
  if (operation == "update") {
    auto uid = uidForIdToken(stringMember(body, "idToken"));
    if (!uid) return identityError("INVALID_ID_TOKEN");
    // A reference, so the new name is stored and later lookups show it.
    FakeAccount& account = accounts_[*uid];
    // An empty or missing name leaves the stored one as it is, and the reply still succeeds with
    // the current record.
    const std::string name = stringMember(body, "displayName");
    if (!name.empty()) account.displayName = name;
    // A change of the name alone issues no new tokens, returnSecureToken or not.
    Json reply = userRecord(account);
    reply["kind"] = "identitytoolkit#SetAccountInfoResponse";
    // userRecord() puts the name at the top level only; this reply repeats it in the provider
    // entry.
    if (account.displayName) reply["providerUserInfo"][0]["displayName"] = *account.displayName;
    reply["passwordHash"] = "UkVEQUNURUQ=";
    return ScriptedResponse::json(reply);
  }
  // Reached by operations not handled above, once the key has passed.
  return identityError("OPERATION_NOT_ALLOWED", 400);
}

// Takes a form-encoded body, unlike the JSON of identity(). A missing field reads as "", so a
// request without grant_type answers INVALID_GRANT_TYPE.
ScriptedResponse FakeFirebaseBackend::token(const RecordedRequest& request) {
  if (auto refusal = keyRefusal(request)) return *refusal;
  auto form = formFields(request.body);
  if (form["grant_type"] != "refresh_token") return identityError("INVALID_GRANT_TYPE");
  auto found = refreshTokens_.find(form["refresh_token"]);
  if (found == refreshTokens_.end()) return identityError("INVALID_REFRESH_TOKEN");
  const std::string uid = found->second;
  // The refresh token is not rotated: the client gets back the one it sent and can use it again.
  // Only a new ID token is made, returned as both access_token and id_token, and older ID tokens
  // stay valid.
  const std::string refreshToken = found->first;
  const std::string idToken = "fake-id-token." + uid + "." + std::to_string(++counter_);
  idTokens_[idToken] = uid;
  const std::string lifetime = std::to_string(tokenLifetime_.count());
  return ScriptedResponse::json(Json{
      {"access_token", idToken},
      {"expires_in", lifetime},
      {"token_type", "Bearer"},
      {"refresh_token", refreshToken},
      {"id_token", idToken},
      {"user_id", uid},
      {"project_id", hosts_.projectNumber.empty() ? hosts_.projectId : hosts_.projectNumber}});
}

// Only records and never refuses; callable() decides what is acceptable. That lets dispatch() use
// it for scripted replies as well, even when the request is malformed.
FakeCallableRequest FakeFirebaseBackend::callRecord(const std::string& name,
                                                   const RecordedRequest& request) const {
  FakeCallableRequest call;
  call.function = name;
  call.raw = request;
  const Json body = bodyJson(request);
  // A missing "data" and an explicit null look the same here; callable() checks the body again to
  // tell them apart.
  call.data = body.is_object() && body.contains("data") ? body["data"] : Json();
  const std::string authorization = request.headers.get("Authorization").value_or("");
  // The prefix "Bearer " is 7 characters long, hence substr(7). An unknown token leaves uid empty
  // but is kept in bearerToken, so a test can see what was sent.
  if (authorization.rfind("Bearer ", 0) == 0) {
    call.bearerToken = authorization.substr(7);
    call.uid = uidForIdToken(call.bearerToken);
  }
  return call;
}

ScriptedResponse FakeFirebaseBackend::callable(const std::string& name,
                                               const RecordedRequest& request) {
  FakeCallableRequest call = callRecord(name, request);
  // Logged before the checks below, so refused calls and calls to unregistered functions also
  // appear in calls().
  callLog_.push_back(call);

  auto found = functions_.find(name);
  if (found == functions_.end()) {
    // Not the callable protocol's error: the host's own page.
    return ScriptedResponse::text("Function " + name + " does not exist.", 404);
  }
  if (!found->second.callableProtocol) return found->second.handler(call);
  // The callable protocol takes only a POST of a JSON object with a "data" member.
  const Json body = bodyJson(request);
  const std::string type = request.headers.get("Content-Type").value_or("");
  // The content type is compared by its start, so "application/json; charset=utf-8" passes. A null
  // "data" passes as well, since only its presence counts.
  if (request.method != "POST" || type.rfind("application/json", 0) != 0 ||
      !body.is_object() || !body.contains("data")) {
    return callableError("INVALID_ARGUMENT", "Bad Request");
  }
  // Comes after the check of the form, so a malformed call without a token answers
  // INVALID_ARGUMENT, not UNAUTHENTICATED.
  if (found->second.requiresToken && !call.uid) {
    return callableError("UNAUTHENTICATED", "Unauthenticated", 401);
  }
  return found->second.handler(call);
}

}  // namespace diro::testing
