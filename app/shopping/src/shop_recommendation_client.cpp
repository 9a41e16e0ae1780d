/*
 * Posts a shopping request to the recommendations endpoint and turns the JSON answer into a
 * checked reply. recommend() hands over to run(), which validates the request, fixes the account
 * and starts a deadline timer; exchange() then gathers token, local context and passages side by
 * side, builds the body, posts it and reads the answer chunk by chunk. One Call object is shared
 * by run(), exchange() and the timer, and its check() is repeated around the waits, so that a
 * timeout, a close() or a change of account ends the work.
 */
#include <diro/shopping/shop_recommendation_client.h>

#include "shop_json.h"
#include "shop_text.h"

#include <diro/accounts/ostrel_transport.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/shopping/shop_errors.h>
#include <diro/shopping/shop_privacy_guard.h>

#include <glib.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <set>

namespace diro::shopping {
namespace {

using platform::Task;

const char* const kInvalidRequest = "Invalid Ostrel Shop recommendation request.";
const char* const kIdentityUnavailable = "Ostrel Shop identity is unavailable.";
constexpr std::size_t kMaxKeywords = 20;
constexpr int kMaxKeyword = 80;
constexpr std::size_t kReadChunk = 64 * 1024;

// The recommendations URL of an allowed origin: https, or http on the loopback address only,
// without user information; ArgumentError otherwise.
std::string recommendationsUrl(const std::string& origin) {
  // Leaves by throwing, so the code after a refuse() call can rely on a non-null pointer.
  const auto refuse = [] { throw ArgumentError("Ostrel Shop requires an HTTPS endpoint."); };
  GError* error = nullptr;
  GUri* uri = g_uri_parse(origin.c_str(), G_URI_FLAGS_NONE, &error);
  if (uri == nullptr) {
    g_clear_error(&error);
    refuse();
  }
  std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  // URI schemes are case-insensitive, so the comparison below is made in lower case. The unsigned
  // char parameter matters: std::tolower is undefined for negative values.
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // GLib returns an IPv6 host without its brackets, which is why "::1" is compared bare. The name
  // localhost is refused over http, since only the two literals pass.
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  const bool allowed = g_uri_get_userinfo(uri) == nullptr && !host.empty() &&
                       (scheme == "https" ||
                        (scheme == "http" && (host == "127.0.0.1" || host == "::1")));
  gchar* resolved =
      allowed ? g_uri_resolve_relative(origin.c_str(), kOstrelShopRecommendationsPath,
                                       G_URI_FLAGS_NONE, nullptr)
              : nullptr;
  // Scheme and host are copies by now, so the parsed URI can be released before refuse() may
  // throw; the other order would leak it.
  g_uri_unref(uri);
  if (resolved == nullptr) refuse();
  std::string url = resolved;
  g_free(resolved);
  return url;
}

// The three things a request is prepared with, fetched at once.
struct Preparation {
  // Each slot is written by its own prepare() task and read by exchange() only after all three
  // have ended without a failure.
  std::optional<std::string> token;
  std::optional<OrderedJson> context;
  std::optional<OstrelShopCodexEvidence> evidence;
  std::exception_ptr firstFailure;
  // Must equal the number of prepare() tasks that exchange() spawns. Set higher, the wait would
  // last until the deadline; set lower, a slot could still be empty when it is read.
  int running = 3;
  platform::Completer<void> finished;

  // A failure does not end the wait early: it is noted, later ones are dropped, and the count
  // still has to go 3, 2, 1, 0. The deadline may complete the same completer, hence tryComplete.
  void done(std::exception_ptr failure) {
    if (failure && !firstFailure) firstFailure = failure;
    if (--running == 0) finished.tryComplete();
  }
};

// Runs one source and stores its value in the member that slot points to. Whatever is thrown, also
// by start() itself, is passed to done(), so the count drops on either path. The shared pointer
// keeps the Preparation alive for a source that ends after exchange() has left.
template <class T>
Task<void> prepare(std::function<Task<T>()> start, std::shared_ptr<Preparation> preparation,
                   std::optional<T> Preparation::*slot) {
  std::exception_ptr failure;
  try {
    Task<T> work = start();
    T value = co_await std::move(work);
    (*preparation).*slot = std::move(value);
  } catch (...) {
    failure = std::current_exception();
  }
  preparation->done(failure);
}

// Trimmed keywords; FormatError for a blank or overlong one or two equal but for case.
std::vector<std::string> checkedKeywords(const std::vector<std::string>& keywords) {
  std::vector<std::string> trimmed;
  std::set<std::string> seen;
  for (const std::string& keyword : keywords) {
    std::string kept = detail::trimmed(keyword);
    // The UTF-8 test has to come before g_utf8_strdown, which expects valid UTF-8. Length is taken
    // after trimming, so 80 units with spaces around them pass.
    if (kept.empty() || !detail::isUtf8(kept) || detail::units(kept) > kMaxKeyword) {
      throw FormatError("Invalid Ostrel Shop keywords.");
    }
    gchar* lower = g_utf8_strdown(kept.c_str(), static_cast<gssize>(kept.size()));
    const std::string folded = lower;
    g_free(lower);
    // "Tent" and " tent " both fold to "tent", so the second insert reports a duplicate. The
    // folded form serves only this test; the returned keyword keeps its case.
    if (!seen.insert(folded).second) {
      throw FormatError("Invalid Ostrel Shop keywords.");
    }
    trimmed.push_back(std::move(kept));
  }
  return trimmed;
}

// Gives the same error for a closed client, a blocked brief and a malformed request. Keywords are
// only counted here, their content is left to checkedKeywords(). Candidates must be empty because
// exchange() sends an empty array in their place.
void checkRequest(const OstrelShopRecommendationRequest& request, bool closed) {
  OstrelShopPrivacyResult privacy;
  try {
    privacy = OstrelShopPrivacyGuard::check(request.brief);
  } catch (const ArgumentError&) {
    // check() throws ArgumentError for an overlong brief; it is turned into the FormatError used
    // for the other refusals.
    throw FormatError(kInvalidRequest);
  }
  const bool valid = !closed && privacy.allowed && !detail::isBlank(request.brief) &&
                     detail::units(request.brief) <= OstrelShopPrivacyGuard::kInputLimit &&
                     !request.keywords.empty() && request.keywords.size() <= kMaxKeywords &&
                     request.catalogCandidates.empty() &&
                     (!request.guidance || request.mode == OstrelShopRecommendationMode::request);
  if (!valid) throw FormatError(kInvalidRequest);
}

}  // namespace

// What one call of recommend() keeps: when it started, whose it is, and how it is stopped.
struct DiroOstrelShopRecommendationClient::Call {
  std::chrono::steady_clock::time_point started;
  // The account id read when the call began; check() compares it with the current one.
  std::string owner;
  // Set by the timer before it cancels abort, so code woken by the cancellation already finds the
  // timeout in check().
  bool cancelled = false;
  platform::CancellationSource abort;

  // The activity check run before and after every wait.
  void check(const DiroOstrelShopRecommendationClient& client) const {
    // The clock is compared as well as the flag, which catches a deadline that has passed before
    // its timer callback has run. Time is tested first, so a call that is both late and closed
    // reports the timeout.
    if (cancelled || client.clock().steadyNow() - started >= kOstrelShopRequestDeadline) {
      throw TimeoutError(kOstrelShopTimedOut);
    }
    if (client.closed_ || client.accountId_() != owner) {
      throw StateError(kOstrelShopIdentityChanged);
    }
  }
};

// The client has to be owned by a shared_ptr, because recommend() calls shared_from_this(), which
// throws without an owner.
std::shared_ptr<DiroOstrelShopRecommendationClient> DiroOstrelShopRecommendationClient::create(
    OstrelShopPassageSelector selectPassages, OstrelShopIdTokenProvider idToken,
    OstrelShopAccountIdProvider accountId, OstrelShopLocalCorpusSelector selectLocalContext,
    DiroOstrelShopRecommendationDependencies dependencies) {
  return std::make_shared<DiroOstrelShopRecommendationClient>(
      Private(), std::move(selectPassages), std::move(idToken), std::move(accountId),
      std::move(selectLocalContext), std::move(dependencies));
}

// Throws ArgumentError for a refused origin, so no client exists with an unchecked URL. The clock
// is held as a plain pointer: one supplied by the caller must outlive the client.
DiroOstrelShopRecommendationClient::DiroOstrelShopRecommendationClient(
    Private, OstrelShopPassageSelector selectPassages, OstrelShopIdTokenProvider idToken,
    OstrelShopAccountIdProvider accountId, OstrelShopLocalCorpusSelector selectLocalContext,
    DiroOstrelShopRecommendationDependencies dependencies)
    : selectPassages_(std::move(selectPassages)),
      idToken_(std::move(idToken)),
      accountId_(std::move(accountId)),
      selectLocalContext_(std::move(selectLocalContext)),
      url_(recommendationsUrl(dependencies.origin.empty() ? accounts::ostrelBackendOrigin()
                                                          : dependencies.origin)),
      clock_(dependencies.clock != nullptr ? dependencies.clock : &platform::systemClock()) {
  platform::HttpClientOptions options;
  options.connectTimeout = std::chrono::seconds(20);
  http_ = dependencies.makeHttpClient ? dependencies.makeHttpClient(options)
                                      : std::make_shared<platform::HttpClient>(options);
}

// Each running call holds a shared pointer to the client, so this does not run while a
// recommendation is under way.
DiroOstrelShopRecommendationClient::~DiroOstrelShopRecommendationClient() { close(); }

platform::Clock& DiroOstrelShopRecommendationClient::clock() const { return *clock_; }

// The flag is set before the abort, so that a call woken by it finds closed_ in Call::check() and
// reports the identity error. Calls still preparing notice it at their next check. A second
// close() does nothing.
void DiroOstrelShopRecommendationClient::close() {
  if (closed_) return;
  closed_ = true;
  http_->abortAll();
}

Task<OstrelShopRecommendationReply> DiroOstrelShopRecommendationClient::recommend(
    OstrelShopRecommendationRequest request) {
  return run(shared_from_this(), std::move(request));
}

// Takes self by value so that the coroutine frame keeps the client alive. The start time is read
// before validation, which therefore counts towards the deadline. Errors thrown before the timer
// starts leave nothing to clean up.
Task<OstrelShopRecommendationReply> DiroOstrelShopRecommendationClient::run(
    std::shared_ptr<DiroOstrelShopRecommendationClient> self, OstrelShopRecommendationRequest request) {
  auto call = std::make_shared<Call>();
  call->started = self->clock().steadyNow();
  checkRequest(request, self->closed_);
  std::vector<std::string> keywords = checkedKeywords(request.keywords);
  call->owner = self->accountId_();
  if (call->owner.empty()) throw StateError(kIdentityUnavailable);

  const auto spent = self->clock().steadyNow() - call->started;
  // If validation took 5 ms, the timer gets the deadline less 5 ms; the clamp keeps the delay from
  // going negative.
  const auto left = std::max(platform::Milliseconds(0),
                             kOstrelShopRequestDeadline -
                                 std::chrono::duration_cast<platform::Milliseconds>(spent));
  platform::TimerHandle deadline = self->clock().startTimer(left, [call] {
    call->cancelled = true;
    call->abort.cancel();
  });

  // The outcome is stored instead of leaving at once, so that success and failure both pass
  // through the timer and abort cleanup below.
  std::exception_ptr failure;
  std::optional<OstrelShopRecommendationReply> reply;
  try {
    Task<OstrelShopRecommendationReply> exchanging =
        exchange(self, call, std::move(request), std::move(keywords));
    reply = co_await std::move(exchanging);
  } catch (...) {
    failure = std::current_exception();
  }
  deadline.cancel();
  // Whatever is still in flight is of no use now.
  call->abort.cancel();
  if (reply) co_return std::move(*reply);
  try {
    // No reply means that failure is set. It is rethrown to be sorted by type; types not caught
    // here reach the caller unchanged.
    std::rethrow_exception(failure);
  } catch (const platform::OperationCancelled&) {
    // Stopped by the deadline or by close(): say which.
    call->check(*self);
    throw;
  } catch (const platform::HttpError& error) {
    // The call's own state is asked first: a passed deadline, a close() or a changed account takes
    // precedence over the HTTP error it may have caused.
    call->check(*self);
    if (error.failure() == platform::HttpFailure::timedOut) throw TimeoutError(kOstrelShopTimedOut);
    throw;
  }
}

Task<OstrelShopRecommendationReply> DiroOstrelShopRecommendationClient::exchange(
    std::shared_ptr<DiroOstrelShopRecommendationClient> self, std::shared_ptr<Call> call,
    OstrelShopRecommendationRequest request, std::vector<std::string> keywords) {
  call->check(*self);
  auto preparation = std::make_shared<Preparation>();
  std::function<Task<std::string>()> fetchToken = self->idToken_;
  // The context source gets the brief as it was given, while the body below carries it trimmed.
  // The copy leaves request intact for that.
  std::function<Task<OrderedJson>()> fetchContext = [self, brief = request.brief] {
    return self->selectLocalContext_(brief);
  };
  std::function<Task<OstrelShopCodexEvidence>()> fetchPassages = [self, keywords] {
    return self->selectPassages_(keywords);
  };
  // The three tasks are spawned, not awaited one after another, so the wait is about as long as
  // the slowest source and exchange() can leave while one is still running.
  platform::spawn(prepare(std::move(fetchToken), preparation, &Preparation::token),
                  "Ostrel Shop identity token");
  platform::spawn(prepare(std::move(fetchContext), preparation, &Preparation::context),
                  "Ostrel Shop local context");
  platform::spawn(prepare(std::move(fetchPassages), preparation, &Preparation::evidence),
                  "Ostrel Shop passages");
  // The deadline ends this wait too.
  platform::CancellationRegistration onDeadline =
      call->abort.token().onCancel([preparation] { preparation->finished.tryComplete(); });
  co_await preparation->finished;
  // Unregistered once the wait is over, since run() cancels abort at the end of each exchange.
  onDeadline.reset();
  // With running above 0 the deadline ended the wait. If the token failed and the context is still
  // loading, running is 1, the failure is passed over and check() throws the timeout.
  if (preparation->running == 0 && preparation->firstFailure) {
    std::rethrow_exception(preparation->firstFailure);
  }
  call->check(*self);

  // The slots can be dereferenced here: the wait ends either with all three reported or by the
  // deadline, and the checks above throw for a failure or a timeout.
  const std::string token = detail::trimmed(*preparation->token);
  if (token.empty()) throw StateError(kIdentityUnavailable);

  const OstrelShopCodexEvidence& evidence = *preparation->evidence;
  OrderedJson passages = OrderedJson::array();
  for (const accounts::OstrelConquerorPassage& passage : evidence.passages()) {
    passages.push_back(passage.toJson());
  }
  OrderedJson ul = OrderedJson::object();
  ul["owner"] = "firebase:" + call->owner;
  ul["context"] = std::move(*preparation->context);
  // Wall-clock microseconds in decimal, so 2.5 seconds after the epoch gives "2500000". The reply
  // must repeat this string.
  const std::string requestId =
      std::to_string(std::chrono::duration_cast<std::chrono::microseconds>(
                         self->clock().now().time_since_epoch())
                         .count());
  OrderedJson body = OrderedJson::object();
  // OstrelShopRecommendationReply::fromJson() makes the same choice from guidance and refuses the
  // other protocol, so the two places must change together.
  body["protocol"] =
      request.guidance ? "ostrel.shop.recommendations.v2" : "ostrel.shop.recommendations.v1";
  if (request.guidance) body["guidance"] = request.guidance->toJson();
  body["requestId"] = requestId;
  body["mode"] = nameOf(request.mode);
  body["brief"] = detail::trimmed(request.brief);
  body["keywords"] = keywords;
  body["corpusRevision"] = evidence.corpusRevision();
  body["ul"] = std::move(ul);
  body["passages"] = std::move(passages);
  body["catalogCandidates"] = OrderedJson::array();
  std::string encoded = detail::compact(body);
  // The limit applies to the bytes of the encoded JSON, not to units of text.
  if (encoded.size() > kOstrelShopRequestLimit) throw FormatError("Ostrel Shop request is too large.");

  call->check(*self);
  platform::HttpRequest post;
  post.method = "POST";
  post.url = self->url_;
  post.contentType = "application/json; charset=utf-8";
  post.headers.set("accept", "application/json");
  post.headers.set("X-Firebase-Auth", token);
  post.body = std::move(encoded);
  // Without redirects the token header and the body go to url_ alone; a 3xx answer ends in the
  // status error below.
  post.followRedirects = false;
  post.timeout = kOstrelShopRequestDeadline;
  post.cancel = call->abort.token();
  std::shared_ptr<platform::HttpClient> http = self->http_;
  Task<platform::HttpBodyStream> opening = http->open(std::move(post));
  platform::HttpBodyStream stream = co_await std::move(opening);
  call->check(*self);
  if (stream.status() != 200) {
    throw HttpStatusError(stream.status(), "Ostrel Shop recommendations are unavailable.");
  }
  std::string bytes;
  while (true) {
    Task<std::optional<std::string>> reading = stream.readChunk(kReadChunk);
    std::optional<std::string> chunk = co_await std::move(reading);
    call->check(*self);
    if (!chunk) break;
    // Tested before appending, so bytes does not grow past the limit: with 10 bytes of room left,
    // a chunk of 10 is taken and one of 11 refused.
    if (bytes.size() + chunk->size() > kOstrelShopReplyLimit) {
      throw FormatError("Ostrel Shop response is too large.");
    }
    bytes += *chunk;
  }
  call->check(*self);
  // Bytes that are not UTF-8 become a discarded value, just like broken JSON, so a single object
  // test refuses both.
  const OrderedJson decoded = detail::isUtf8(bytes)
                                  ? platform::parseOrderedJsonOrDiscarded(bytes)
                                  : OrderedJson(OrderedJson::value_t::discarded);
  if (!decoded.is_object()) throw FormatError("Invalid Ostrel Shop response.");
  OstrelShopRecommendationReply reply =
      OstrelShopRecommendationReply::fromJson(decoded, requestId, request.guidance);
  // Parsing takes time too; a reply is not handed over once the deadline has passed or the account
  // has changed.
  call->check(*self);
  co_return reply;
}

}  // namespace diro::shopping
