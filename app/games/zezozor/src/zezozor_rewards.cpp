/*
 * Pays the ring reward for a finished level once per user, through Firestore REST calls. claim()
 * checks account and arguments, readReceipt() looks for an earlier payment, and commit() writes
 * the receipt and the ring increase together. Both of these send through request(), which fetches
 * a token first and compares the account again after each wait. The account can change, or close()
 * can run, during such a wait, and the claim then ends in an error rather than a result for the
 * earlier account.
 */
#include <diro/games/zezozor/zezozor_rewards.h>

#include <diro/games/zezozor/zezozor_reward_replies.h>
#include <diro/platform/errors.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/time_limit.h>

#include <algorithm>
#include <regex>

namespace diro::games {
namespace {

using platform::HttpResponse;
using platform::Json;
using platform::OrderedJson;
using platform::Task;
using S = ZezozorRewardSentences;

// The id becomes one path segment in receiptPath(), so slashes are excluded, and a leading dot is
// refused, which rules out "." and "..". The length is 1 to 128 characters.
constexpr const char* kUserIdPattern = "^[A-Za-z0-9_-][A-Za-z0-9._-]{0,127}$";
constexpr const char* kEventIdPattern = "^level-([1-9][0-9]?|100)-complete$";
// Firestore's JSON carries integers as decimal text. claim() compares its argument with kRings
// while commit() writes this text, so a change of the amount has to touch both.
constexpr const char* kRingsText = "10000";

bool matchesWhole(const std::string& text, const char* pattern) {
  return std::regex_match(text, platform::diroPattern(pattern));
}

// A coroutine of its own rather than a lambda's body, so nothing it uses lives in a lambda
// that may be gone while it waits.
Task<std::string> tokenOf(std::weak_ptr<accounts::DiroAuthController> weak, std::string uid) {
  // The coroutine holds this owning pointer through the wait below, so the controller cannot be
  // destroyed before the token arrives.
  auto auth = weak.lock();
  if (!auth) throw StateError("The signed-in account changed before the request.");
  co_return co_await auth->requireIdTokenForUid(std::move(uid));
}

}  // namespace

std::string ZezozorRewardSentences::requestUnconfirmed(int status) {
  return "Zezozor reward request was not confirmed (HTTP " + std::to_string(status) + ").";
}

// Clamping keeps the id within kEventIdPattern: level 0 gives level-1-complete and level 250 gives
// level-100-complete.
std::string zezozorRewardEventId(int level) {
  return "level-" + std::to_string(std::clamp(level, 1, 100)) + "-complete";
}

// ---- Construction ----------------------------------------------------------------------------

std::shared_ptr<ZezozorRewards> ZezozorRewards::forAuth(
    const std::shared_ptr<accounts::DiroAuthController>& controller, ZezozorRewardsDependencies dependencies) {
  // Replaces whatever configuration the caller passed, so documents are addressed with the
  // settings of the controller that also supplies the tokens.
  dependencies.config = controller->configuration();
  // The controller's own clients reach its project as its sign-in does.
  if (!dependencies.makeHttpClient) dependencies.makeHttpClient = controller->httpClientFactory();
  std::weak_ptr<accounts::DiroAuthController> weak = controller;
  return create(
      [weak]() -> std::optional<std::string> {
        // A controller that is gone reads as no user: claim() returns signedOut if that is so at
        // its start, and checkAccount() throws if it happens later.
        auto auth = weak.lock();
        return auth ? auth->uid() : std::nullopt;
      },
      [weak](std::string uid) { return tokenOf(weak, std::move(uid)); },
      std::move(dependencies));
}

std::shared_ptr<ZezozorRewards> ZezozorRewards::create(UserIdSource userIdSource, TokenSource tokenSource,
                                                       ZezozorRewardsDependencies dependencies) {
  return std::make_shared<ZezozorRewards>(Private{}, std::move(userIdSource), std::move(tokenSource),
                                          std::move(dependencies));
}

// clock_ and client_ are built from dependencies_, not from the moved-from parameter, so
// dependencies_ must be declared ahead of them in the class. A clock passed in is held by pointer
// and must outlive this object.
ZezozorRewards::ZezozorRewards(Private, UserIdSource userIdSource, TokenSource tokenSource,
                               ZezozorRewardsDependencies dependencies)
    : userIdSource_(std::move(userIdSource)),
      tokenSource_(std::move(tokenSource)),
      dependencies_(std::move(dependencies)),
      clock_(dependencies_.clock ? dependencies_.clock : &platform::systemClock()),
      client_(accounts::makeHttpClient(dependencies_.makeHttpClient)) {}

ZezozorRewards::~ZezozorRewards() = default;

// Can be called repeatedly. closed_ is set before the lifetime ends, so a request that wakes up as
// a result fails in checkAccount().
void ZezozorRewards::close() {
  if (closed_) return;
  closed_ = true;
  lifetime_.end();
  // Requests in flight keep the client until they end.
  client_.reset();
}

// ---- Claim -----------------------------------------------------------------------------------

void ZezozorRewards::checkAccount(const std::string& uid) const {
  if (closed_ || userIdSource_() != std::optional<std::string>(uid)) throw StateError(S::kAccountChanged);
}

// The path depends only on user and event, so repeated claims meet at one document: u1 with
// level-7-complete gives users/u1/treasuryGameRingRewards/zezozor_level-7-complete.
std::string ZezozorRewards::receiptPath(const std::string& uid, const std::string& eventId) const {
  return "users/" + uid + "/treasuryGameRingRewards/zezozor_" + eventId;
}

Task<ZezozorRewardDisposition> ZezozorRewards::claim(std::optional<std::string> userId, std::string gameId,
                                                     std::string eventId, int rings) {
  // The claim keeps the claimer alive until it ends.
  auto self = shared_from_this();
  if (closed_) throw StateError(S::kClosed);
  const std::optional<std::string> current = userIdSource_();
  // Being signed out is an ordinary result, while a user id that differs from the current one is
  // an error, thrown by checkAccount() below.
  if (!userId || userId->empty() || !current || current->empty()) {
    co_return ZezozorRewardDisposition::signedOut;
  }
  const std::string uid = *userId;
  checkAccount(uid);
  if (!matchesWhole(uid, kUserIdPattern) || gameId != kGameId || !matchesWhole(eventId, kEventIdPattern) ||
      rings != kRings) {
    throw ArgumentError(S::kInvalid);
  }
  if (co_await readReceipt(uid, eventId)) {
    checkAccount(uid);
    co_return ZezozorRewardDisposition::alreadyAwarded;
  }
  ZezozorRewardDisposition result = co_await commit(uid, eventId);
  // If the account changes here, the reward may already be written. A later claim by that user
  // finds the receipt and returns alreadyAwarded.
  checkAccount(uid);
  co_return result;
}

Task<HttpResponse> ZezozorRewards::request(std::string uid, std::string method, std::string suffix,
                                           std::optional<OrderedJson> body) {
  checkAccount(uid);
  Task<std::string> fetch = tokenSource_(uid);
  // A failing token source says why itself (the account changed before or during the wait).
  const std::string token = co_await platform::withTimeLimit(std::move(fetch), *clock_,
                                                             dependencies_.tokenTimeout, S::kTokenTimedOut);
  checkAccount(uid);
  if (platform::diroIsBlank(token)) throw StateError(S::kSignIn);

  // The suffix brings its own separator: a slash before a document path, or the colon of
  // ":commit".
  const std::string url = dependencies_.config.documentsRoot() + suffix;
  platform::HttpRequest http = body ? platform::HttpRequest::postJson(url, *body) : platform::HttpRequest::get(url);
  http.method = method;
  http.headers.set("Authorization", "Bearer " + token);
  http.headers.set("Content-Type", "application/json");
  http.timeout = dependencies_.requestTimeout;
  http.cancel = lifetime_.token();
  // The request keeps the client even when close() lets go of it.
  std::shared_ptr<platform::HttpClient> client = client_;
  if (!client) throw StateError(S::kAccountChanged);
  HttpResponse reply;
  try {
    reply = co_await client->send(std::move(http));
  } catch (...) {
    // A change of account (or a close) is the better reason for a failed request.
    checkAccount(uid);
    // Reached only while the account is unchanged, so the caller then sees the original error.
    throw;
  }
  checkAccount(uid);
  co_return reply;
}

// True means a matching receipt and false a confirmed absence. Other answers throw, so an unclear
// reply does not lead claim() on to a commit.
Task<bool> ZezozorRewards::readReceipt(std::string uid, std::string eventId) {
  HttpResponse reply = co_await request(uid, "GET", "/" + receiptPath(uid, eventId), std::nullopt);
  if (reply.ok()) {
    const Json receipt = reply.json("The Zezozor reward receipt");
    const std::string name = dependencies_.config.documentsName() + "/" + receiptPath(uid, eventId);
    if (!zezozorReceiptMatches(receipt, name, eventId)) throw FormatError(S::kReceiptMismatch);
    checkAccount(uid);
    co_return true;
  }
  if (reply.status == 404) {
    // A 404 can have causes other than a missing document, so the body has to name NOT_FOUND as
    // well.
    if (zezozorRefusalStatus(reply.json("The Zezozor reward receipt")) != "NOT_FOUND") {
      throw FormatError(S::kAbsenceUnconfirmed);
    }
    co_return false;
  }
  throw StateError(S::requestUnconfirmed(reply.status));
}

Task<ZezozorRewardDisposition> ZezozorRewards::commit(std::string uid, std::string eventId) {
  const std::string root = dependencies_.config.documentsName();
  // Both writes succeed or neither does; the receipt may only be created, so a level pays once.
  OrderedJson receipt = {
      {"update",
       {{"name", root + "/" + receiptPath(uid, eventId)},
        {"fields",
         {{"rewardType", {{"stringValue", "treasuryGameEvent"}}},
          {"gameId", {{"stringValue", kGameId}}},
          {"eventId", {{"stringValue", eventId}}},
          {"rings", {{"integerValue", kRingsText}}}}}}},
      {"currentDocument", {{"exists", false}}},
      {"updateTransforms", OrderedJson::array({{{"fieldPath", "awardedAt"}, {"setToServerValue", "REQUEST_TIME"}}})},
  };
  // The server does the addition, so a change to ringCount made by another request is not
  // overwritten, as it could be by writing back a sum computed here.
  OrderedJson rings = {
      {"transform",
       {{"document", root + "/users/" + uid},
        {"fieldTransforms",
         OrderedJson::array({{{"fieldPath", "ringCount"}, {"increment", {{"integerValue", kRingsText}}}}})}}},
  };
  OrderedJson body = {{"writes", OrderedJson::array({receipt, rings})}};

  HttpResponse reply = co_await request(uid, "POST", ":commit", std::move(body));
  const Json answer = reply.json("The Zezozor reward commit reply");
  if (reply.ok()) {
    requireZezozorCommitConfirmed(answer);
    co_return ZezozorRewardDisposition::awarded;
  }
  const std::string status = zezozorRefusalStatus(answer);
  // These two refusals can mean that the "exists": false condition failed, so the receipt is read
  // again. Others, such as PERMISSION_DENIED, say nothing about a receipt.
  if (status != "ALREADY_EXISTS" && status != "FAILED_PRECONDITION") {
    throw StateError(S::requestUnconfirmed(reply.status));
  }
  // Another claim created the receipt first.
  if (co_await readReceipt(uid, eventId)) co_return ZezozorRewardDisposition::alreadyAwarded;
  throw StateError(S::requestUnconfirmed(reply.status));
}

}  // namespace diro::games
