#pragma once

// A loopback fake of the hosted backend: the identity service (accounts:signUp,
// accounts:signInWithPassword, accounts:lookup, accounts:update), the secure-token service
// (/v1/token), the callable functions endpoint, the document database (FakeFirestore) and the
// object storage (FakeObjectStorage), all
// over HTTPS on 127.0.0.1 under their production host names. Accounts, tokens and documents
// live in memory; every reply can be scripted.
//
//   FakeFirebaseBackend backend(hosts);
//   backend.function("listDiroStore", [](const FakeCallableRequest& call) {
//     return FakeFirebaseBackend::result({{"items", Json::array()}});
//   });
//   backend.scriptNext("token", ScriptedResponse::json({...}, 503));   // one reply
//   backend.setOffline(true);                                           // drop every connection
//   auto client = backend.httpClientFactory()();                        // reaches the fake only
//
// Request bodies are read up to kBodyLimit bytes. A request that declares more is answered
// 413 right after its headers, without its body, and logged with its headers (its
// Content-Length) and `bodyUnread` set: an upload of gigabytes reaches the fake and is refused.

#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/testing/fake_firestore.h>
#include <diro/testing/fake_object_storage.h>
#include <diro/testing/loopback_https_server.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::testing {

struct FakeFirebaseHosts {
  std::string identityHost = "identitytoolkit.googleapis.com";
  std::string secureTokenHost = "securetoken.googleapis.com";
  std::string functionsHost;
  std::string firestoreHost = "firestore.googleapis.com";
  std::string storageHost = "firebasestorage.googleapis.com";
  std::string storageBucket = "orvonix-os.appspot.com";
  // Requests to the identity and token services must carry this key.
  std::string apiKey;
  // Named as "project_id" in token refresh replies (the project number when set).
  std::string projectId;
  std::string projectNumber;
  // Further host names the same server answers; serveHost() gives each its handler.
  std::vector<std::string> otherHosts;
};

struct FakeAccount {
  std::string uid;
  std::string email;
  std::string password;
  std::optional<std::string> displayName;
  bool emailVerified = false;
};

struct FakeTokens {
  std::string idToken;
  std::string refreshToken;
};

// One call of a backend function as the fake saw it.
struct FakeCallableRequest {
  std::string function;
  // The account of a valid bearer identity token, else nothing.
  std::optional<std::string> uid;
  std::string bearerToken;
  // The request's "data" member (null when absent or the body is not JSON).
  Json data;
  RecordedRequest raw;
};

using FakeCallableHandler = std::function<ScriptedResponse(const FakeCallableRequest&)>;

class FakeFirebaseBackend {
 public:
  static constexpr std::uint64_t kBodyLimit = 64u << 20;

  explicit FakeFirebaseBackend(FakeFirebaseHosts hosts);
  FakeFirebaseBackend(const FakeFirebaseBackend&) = delete;
  FakeFirebaseBackend& operator=(const FakeFirebaseBackend&) = delete;

  // ---- Accounts and tokens ----
  // Adds an account and returns its uid.
  std::string addAccount(std::string email, std::string password,
                         std::optional<std::string> displayName = std::nullopt);
  FakeAccount* account(const std::string& uid);
  FakeAccount* accountByEmail(const std::string& email);
  // New tokens for the account, as a sign-in would issue them.
  FakeTokens issueTokens(const std::string& uid);
  // Every identity or refresh token of the account stops working.
  void revokeTokens(const std::string& uid);
  std::optional<std::string> uidForIdToken(const std::string& idToken) const;
  // The expiresIn / expires_in of issued tokens (default 3600 s).
  void setTokenLifetime(std::chrono::seconds lifetime) { tokenLifetime_ = lifetime; }

  // ---- Scripting ----
  // Operations: "signUp", "signInWithPassword", "lookup", "update", "token", a function
  // name, or one of the document database's (FakeFirestore::kGet and the like). The next request of that operation gets `response` instead of the fake's own reply;
  // several scripted replies are used in order.
  void scriptNext(const std::string& operation, ScriptedResponse response);
  // Every reply of the operation waits this long first.
  void setDelay(const std::string& operation, std::chrono::milliseconds delay);
  // The next reply of the operation waits until release(operation); a test orders concurrent
  // requests this way without waiting on the clock. Calls add up (two: the next two replies).
  void holdNext(const std::string& operation);
  // Sends the held replies of the operation; returns how many there were.
  std::size_t release(const std::string& operation) { return server_.release(operation); }
  std::size_t heldCount(const std::string& operation) const { return server_.heldCount(operation); }
  // The next request of the operation is served as usual (its change is made), but the
  // connection is then closed instead of answering: a reply lost on the way. Calls add up.
  void loseNextReply(const std::string& operation) { ++lostReplies_[operation]; }
  // Runs `action` after each request of the operation has been served (and before its reply
  // goes out); a test plays another writer this way. An empty action removes it.
  void afterEach(const std::string& operation, std::function<void(const RecordedRequest&)> action);
  // While offline every connection is dropped without an answer.
  void setOffline(bool offline) { offline_ = offline; }

  // ---- Backend functions ----
  // A function that requires a valid identity token (401 UNAUTHENTICATED otherwise).
  void function(const std::string& name, FakeCallableHandler handler);
  // A function that answers without a token.
  void publicFunction(const std::string& name, FakeCallableHandler handler);
  // A plain HTTP endpoint beside the functions (any method, no callable protocol): the handler
  // sees the call with its bearer account, if any, and its reply goes out as it is.
  void requestFunction(const std::string& name, FakeCallableHandler handler);
  // {"result": value}
  static ScriptedResponse result(const Json& value);
  // {"error": {"status", "message"[, "details"]}} with `httpStatus`, by default the HTTP status
  // the callable protocol gives that status ("NOT_FOUND" 404, "RESOURCE_EXHAUSTED" 429...).
  static ScriptedResponse callableError(const std::string& status, const std::string& message,
                                        std::optional<int> httpStatus = std::nullopt,
                                        std::optional<Json> details = std::nullopt);
  static int callableHttpStatus(const std::string& status);
  // An identity-service refusal: {"error": {"code", "message", "errors"[, "status"]}}.
  static ScriptedResponse identityError(const std::string& message, int httpStatus = 400,
                                        const std::string& status = {});

  // ---- Other services on the same server ----
  // Answers every request to `host` (one of FakeFirebaseHosts::otherHosts) with `handler`,
  // so fakes of services beside the backend (a public library's static files) share its
  // certificate and clients. Offline drops them too; requests(host) lists them.
  void serveHost(const std::string& host, RouteHandler handler);

  // ---- Document database ----
  // Answers the firestoreHost with the identity tokens issued here.
  FakeFirestore& firestore() { return firestore_; }
  // Answers the storageHost for the bucket storageBucket.
  FakeObjectStorage& storage() { return storage_; }

  // ---- What was asked ----
  std::vector<RecordedRequest> requests(const std::string& operation) const;
  std::size_t requestCount(const std::string& operation) const;
  std::vector<FakeCallableRequest> calls(const std::string& function) const;

  // ---- Clients ----
  // Makes `client` trust the fake and reach its host names (and nothing else).
  void configure(diro::platform::HttpClient& client) const;
  // Makes such clients; they stay usable (and unanswered) after the fake is gone.
  std::function<std::shared_ptr<diro::platform::HttpClient>()> httpClientFactory() const;

  const FakeFirebaseHosts& hosts() const { return hosts_; }
  LoopbackHttpsServer& server() { return server_; }

 private:
  struct Function {
    FakeCallableHandler handler;
    bool requiresToken = true;
    bool callableProtocol = true;
  };

  ScriptedResponse dispatch(const RecordedRequest& request);
  ScriptedResponse identity(const std::string& operation, const RecordedRequest& request);
  ScriptedResponse token(const RecordedRequest& request);
  ScriptedResponse callable(const std::string& name, const RecordedRequest& request);
  // The call as tests read it back, scripted or answered by a handler.
  FakeCallableRequest callRecord(const std::string& name, const RecordedRequest& request) const;
  Json sessionReply(const std::string& kind, const FakeAccount& account,
                    const FakeTokens& tokens) const;
  Json userRecord(const FakeAccount& account) const;
  // The refusal of a request without the project's API key.
  std::optional<ScriptedResponse> keyRefusal(const RecordedRequest& request) const;

  FakeFirebaseHosts hosts_;
  LoopbackHttpsServer server_;
  FakeFirestore firestore_;
  FakeObjectStorage storage_;
  std::map<std::string, FakeAccount> accounts_;
  std::map<std::string, std::string> idTokens_;       // token -> uid
  std::map<std::string, std::string> refreshTokens_;  // token -> uid
  std::map<std::string, std::deque<ScriptedResponse>> scripted_;
  std::map<std::string, std::chrono::milliseconds> delays_;
  std::map<std::string, int> holds_;
  std::map<std::string, int> lostReplies_;
  std::map<std::string, std::function<void(const RecordedRequest&)>> afterEach_;
  std::map<std::string, Function> functions_;
  std::map<std::string, RouteHandler> hostHandlers_;
  std::vector<std::pair<std::string, RecordedRequest>> log_;
  std::vector<FakeCallableRequest> callLog_;
  std::chrono::seconds tokenLifetime_{3600};
  bool offline_ = false;
  std::size_t counter_ = 0;
};

}  // namespace diro::testing
