// The transport of the community client: the account scope, requests, the value codec,
// document reads, queries and confirmed commits.

#include <diro/accounts/online/online_service.h>
#include <diro/platform/text_helpers.h>

#include "online_waits.h"
#include "text.h"

#include <diro/accounts/online/online_failure.h>
#include <diro/accounts/online/online_values.h>
#include <diro/platform/crypto.h>

namespace diro::accounts {

using platform::Json;
using platform::Task;
using S = OnlineSentences;

// Builds the object inside a shared_ptr because scoped() calls shared_from_this(), which needs one
// to own the service.
std::shared_ptr<DiroOnlineService> DiroOnlineService::create(TokenSource tokenSource, UserSource userSource,
                                                             std::shared_ptr<platform::HttpClient> client,
                                                             DiroOnlineDependencies dependencies) {
  return std::make_shared<DiroOnlineService>(Private(), std::move(tokenSource), std::move(userSource),
                                             std::move(client), std::move(dependencies));
}

namespace {

// Takes the weak pointer by value so that it lives in the coroutine, and the locked controller
// stays alive for the whole wait. If the controller is gone the token is empty, which request()
// turns into a demand to sign in again.
Task<std::string> tokenOf(std::weak_ptr<DiroAuthController> weak) {
  auto controller = weak.lock();
  if (!controller) co_return std::string();
  co_return co_await controller->requireIdToken();
}

}  // namespace

std::shared_ptr<DiroOnlineService> DiroOnlineService::forAccount(
    const std::shared_ptr<DiroAuthController>& auth, std::shared_ptr<platform::HttpClient> client,
    DiroOnlineDependencies dependencies) {
  // Both sources hold the controller weakly, so the service does not prolong its life. Once it is
  // gone the user source reports nobody signed in: new operations fail in scoped(), and running
  // ones at their next checkAccount().
  std::weak_ptr<DiroAuthController> weak = auth;
  return create(
      // Not a coroutine itself: a token wait may outlive the service that keeps this function.
      [weak]() { return tokenOf(weak); },
      [weak]() -> std::optional<std::string> {
        auto controller = weak.lock();
        return controller ? controller->uid() : std::nullopt;
      },
      std::move(client), std::move(dependencies));
}

// A clock left unset falls back to the system clock. That choice reads the member dependencies_,
// since the parameter has been moved from, so dependencies_ must be declared before clock_.
DiroOnlineService::DiroOnlineService(Private, TokenSource tokenSource, UserSource userSource,
                                     std::shared_ptr<platform::HttpClient> client,
                                     DiroOnlineDependencies dependencies)
    : tokenSource_(std::move(tokenSource)),
      userSource_(std::move(userSource)),
      client_(client ? std::move(client) : std::make_shared<platform::HttpClient>()),
      ownsClient_(!client),
      dependencies_(std::move(dependencies)),
      clock_(dependencies_.clock ? dependencies_.clock : &platform::systemClock()) {}

DiroOnlineService::~DiroOnlineService() = default;

void DiroOnlineService::close() {
  if (closed_) return;
  // Set before the lifetime ends, so that an operation woken by the cancellation finds the service
  // closed when it calls checkAccount(). A second close() does nothing.
  closed_ = true;
  bubbleCaches_.clear();
  bubbleCacheOrder_.clear();
  bubbleLoads_.clear();
  lifetime_.end();
  // Requests in flight keep the client alive until they end.
  if (ownsClient_) client_.reset();
}

// ---- Account scope --------------------------------------------------------------------------

void DiroOnlineService::checkAccount(const std::string& uid) const {
  if (closed_ || userSource_() != std::optional<std::string>(uid)) throw OnlineFailure(S::kAccountChanged);
}

// Gate for identifiers that become part of a path. It returns the text unchanged, so it can be
// used inside the expression that builds the path.
std::string DiroOnlineService::id(const std::string& text) const {
  if (!OnlineValues::isSafeIdentifier(text)) throw OnlineFailure(S::kInvalidIdentifier);
  return text;
}

// Runs body with the uid of the signed-in account and checks that the account is the same at the
// end. The function object is a parameter held in this coroutine, which keeps the captures of a
// coroutine lambda alive while its body is suspended.
template <class T>
Task<T> DiroOnlineService::scoped(std::function<Task<T>(std::string)> body) {
  // The operation keeps the service alive until it ends.
  auto self = shared_from_this();
  if (closed_) throw OnlineFailure(S::kClosed);
  const std::optional<std::string> current = userSource_();
  if (!current || detail::trimmed(*current).empty()) throw OnlineFailure(S::kSignIn);
  const std::string uid = id(*current);
  try {
    if constexpr (std::is_void_v<T>) {
      co_await body(uid);
      checkAccount(uid);
    } else {
      T result = co_await body(uid);
      // A result that arrives after a change of account is dropped. For an operation that writes,
      // a failure at this point does not mean that nothing was stored.
      checkAccount(uid);
      co_return result;
    }
  } catch (const OnlineFailure&) {
    throw;
  } catch (...) {
    // A wait that ended because the account changed (or the service closed) says so.
    checkAccount(uid);
    throw OnlineFailure(S::kCouldNotComplete);
  }
}

// The template is defined in this source file, so the result types used by other sources must be
// instantiated here. An operation with a new result type needs a line of its own, or linking
// fails.
template Task<Json> DiroOnlineService::scoped(std::function<Task<Json>(std::string)>);
template Task<void> DiroOnlineService::scoped(std::function<Task<void>(std::string)>);
template Task<std::vector<Json>> DiroOnlineService::scoped(std::function<Task<std::vector<Json>>(std::string)>);
template Task<DiroOnlineBubbleSnapshot> DiroOnlineService::scoped(
    std::function<Task<DiroOnlineBubbleSnapshot>(std::string)>);

// ---- Requests --------------------------------------------------------------------------------

Task<std::optional<Json>> DiroOnlineService::request(std::string uid, std::string method, std::string path,
                                                     detail::OnlineRequestOptions options) {
  // Sends one request for uid and returns its JSON, or nullopt for a 404 the caller has allowed.
  // The account is checked before and after both waits, so neither a token nor a reply obtained
  // under one account is used under another.
  checkAccount(uid);
  // The wait for a token has its own limit, separate from the reply timeout set on the request
  // below.
  const std::string token =
      co_await detail::withinTimeLimit(tokenSource_(), *clock_, dependencies_.tokenTimeout);
  checkAccount(uid);
  if (detail::trimmed(token).empty()) throw OnlineFailure(S::kSignInAgain);

  // The path is appended as it is, so it must bring its own separator: "/users/abc" for a
  // document, ":commit" for a method on the root.
  const std::string url = dependencies_.config.documentsRoot() + path;
  platform::HttpRequest http =
      method == "GET" ? platform::HttpRequest::get(url) : platform::HttpRequest::postJson(url, options.data);
  http.headers.set("Authorization", "Bearer " + token);
  http.headers.set("Content-Type", "application/json");
  http.timeout = dependencies_.replyTimeout;
  // Ties the request to the service, so that close() can cancel it through lifetime_.
  http.cancel = lifetime_.token();
  // The request keeps the client even when close() lets go of it.
  std::shared_ptr<platform::HttpClient> client = client_;
  if (!client) throw OnlineFailure(S::kAccountChanged);
  platform::HttpResponse reply;
  try {
    reply = co_await client->send(std::move(http));
  } catch (const platform::OperationCancelled&) {
    checkAccount(uid);
    throw;
  }
  checkAccount(uid);
  // Must precede the general status handling, which would turn the 404 into a failure.
  if (reply.status == 404 && options.missingOkay) co_return std::nullopt;
  if (reply.ok()) co_return reply.json("The database reply");
  if (reply.status == 401 || reply.status == 403) throw OnlineAccessFailure();
  throw OnlineFailure(S::kCouldNotConfirm);
}

// Gives the name the database uses inside documents and writes, which is built from a different
// setting than the request URL.
std::string DiroOnlineService::fullName(const std::string& path) const {
  return dependencies_.config.documentsName() + "/" + path;
}

Task<Json> DiroOnlineService::document(std::string uid, std::string path, bool missingOkay,
                                       std::optional<std::string> transaction) {
  std::string target = "/" + path;
  // The transaction id is escaped because it may contain characters with a meaning of their own in
  // a query string.
  if (transaction) target += "?transaction=" + platform::diroUriStrictComponent(*transaction);
  detail::OnlineRequestOptions options{.missingOkay = missingOkay};
  std::optional<Json> reply = co_await request(uid, "GET", target, std::move(options));
  // A missing document becomes an empty object, which callers can tell from a stored one by the
  // absent _id.
  if (!reply) co_return Json::object();
  // The reply must name exactly the document asked for. A missing name reads as null here and
  // fails the text check.
  const Json* name = reply->is_object() ? &(*reply)["name"] : nullptr;
  if (!name || !name->is_string() || name->get<std::string>() != fullName(path)) {
    throw OnlineFailure(S::kRecordUnavailable);
  }
  co_return decodeDocument(*reply);
}

// Turns typed database fields into plain JSON and adds _id and _updateTime. A document without
// fields is valid and yields only those extras.
Json DiroOnlineService::decodeDocument(const Json& document) const {
  Json decoded = Json::object();
  if (auto fields = document.find("fields"); fields != document.end()) {
    if (!fields->is_object()) throw OnlineFailure(S::kRecordUnavailable);
    for (const auto& [name, value] : fields->items()) decoded[name] = OnlineValues::decode(value);
  }
  const std::string name = document.value("name", "");
  // Takes the last segment of the name, so one ending in "/users/abc" gives "abc". Both extras are
  // set after the fields, so a stored field called _id cannot replace the real identifier.
  decoded["_id"] = id(name.substr(name.rfind('/') + 1));
  if (auto updateTime = document.find("updateTime"); updateTime != document.end() && updateTime->is_string()) {
    decoded["_updateTime"] = *updateTime;
  }
  return decoded;
}

Task<std::vector<Json>> DiroOnlineService::query(std::string uid, std::string collectionId, Json extra,
                                                 std::optional<std::string> parent) {
  Json structured = {{"from", Json::array({{{"collectionId", collectionId}}})}};
  // Only these three members are copied from extra; another clause, such as a cursor, would be
  // dropped silently until it is added here.
  for (const std::string member : {std::string("where"), std::string("orderBy"), std::string("limit")}) {
    if (extra.contains(member)) structured[member] = extra[member];
  }
  const std::string path = parent ? "/" + *parent + ":runQuery" : ":runQuery";
  detail::OnlineRequestOptions options{.data = Json{{"structuredQuery", structured}}};
  std::optional<Json> reply = co_await request(uid, "POST", path, std::move(options));
  if (!reply || !reply->is_array()) throw OnlineFailure(S::kRecordsUnavailable);
  // Results must be direct children of the collection. For the parent "rooms/r1" and "messages"
  // the prefix ends in "rooms/r1/messages/", and what follows must be a single identifier. The
  // prefix is compared first, so the substr below stays in range. One entry that does not fit
  // fails the whole query.
  const std::string prefix = fullName(parent ? *parent + "/" + collectionId + "/" : collectionId + "/");
  std::vector<Json> documents;
  for (const Json& entry : *reply) {
    if (!entry.is_object()) throw OnlineFailure(S::kRecordsUnavailable);
    if (entry.contains("error")) throw OnlineFailure(S::kRecordsRefused);
    auto found = entry.find("document");
    // An entry with only a read time carries no document.
    if (found == entry.end() || found->is_null()) continue;
    const Json& document = *found;
    const Json* name = document.is_object() && document.contains("name") ? &document["name"] : nullptr;
    if (!name || !name->is_string() || name->get<std::string>().rfind(prefix, 0) != 0 ||
        !OnlineValues::isSafeIdentifier(name->get<std::string>().substr(prefix.size()))) {
      throw OnlineFailure(S::kRecordsUnverified);
    }
    documents.push_back(decodeDocument(document));
  }
  co_return documents;
}

// ---- Writes ----------------------------------------------------------------------------------

Json DiroOnlineService::serverTime(const std::string& field) {
  return Json{{"fieldPath", field}, {"setToServerValue", "REQUEST_TIME"}};
}

// Builds one write that sets the given fields and leaves the rest of the document alone, because
// the mask lists exactly those names. Fields named in timestamps stay out of the mask and are
// filled in by the server as part of the same write, so they add no extra entry to the results
// that commit() counts.
Json DiroOnlineService::update(const std::string& path, const Fields& fields,
                               std::optional<Json> precondition,
                               const std::vector<std::string>& timestamps) const {
  Json encoded = Json::object();
  Json mask = Json::array();
  for (const auto& [name, value] : fields) {
    encoded[name] = OnlineValues::encode(value);
    mask.push_back(name);
  }
  Json write = {{"update", {{"name", fullName(path)}, {"fields", encoded}}},
                {"updateMask", {{"fieldPaths", mask}}}};
  if (precondition) write["currentDocument"] = *precondition;
  if (!timestamps.empty()) {
    Json transforms = Json::array();
    for (const std::string& field : timestamps) transforms.push_back(serverTime(field));
    write["updateTransforms"] = transforms;
  }
  return write;
}

// Builds a write made only of server-side changes, such as list additions and increments. Unlike
// in update(), the precondition is required.
Json DiroOnlineService::transform(const std::string& path, Json fieldTransforms, Json currentDocument) const {
  return Json{{"transform", {{"document", fullName(path)}, {"fieldTransforms", std::move(fieldTransforms)}}},
              {"currentDocument", std::move(currentDocument)}};
}

Task<void> DiroOnlineService::commit(std::string uid, Json writes, std::optional<std::string> transaction) {
  // Counted before the array is moved into the body, since it cannot be relied on afterwards.
  const std::size_t count = writes.size();
  Json body = {{"writes", std::move(writes)}};
  if (transaction) body["transaction"] = *transaction;
  detail::OnlineRequestOptions options{.data = std::move(body)};
  std::optional<Json> reply = co_await request(uid, "POST", ":commit", std::move(options));
  // Confirmed only by a commit time and one dated result per write.
  bool confirmed = reply && reply->is_object() && OnlineValues::isTimestamp(reply->value("commitTime", Json())) &&
                   reply->contains("writeResults") && (*reply)["writeResults"].is_array() &&
                   (*reply)["writeResults"].size() == count;
  if (confirmed) {
    for (const Json& result : (*reply)["writeResults"]) {
      if (!result.is_object() || !OnlineValues::isTimestamp(result.value("updateTime", Json()))) {
        confirmed = false;
      }
    }
  }
  if (!confirmed) throw OnlineFailure(S::kWriteNotConfirmed);
}

// 20 random bytes become 40 hexadecimal characters. The id is chosen here rather than by the
// server, so the caller knows the path before the commit and can read the document back, as begin
// does.
std::string DiroOnlineService::newDocumentId() { return platform::hexEncode(platform::randomBytes(20)); }

}  // namespace diro::accounts
