/*
 * Posts a discovery request, with context selected for the signed-in user, to the backend and
 * turns the reply into checked experiences. discover starts run, which selects the context,
 * fetches a token and builds the body; exchange sends it and streams the reply, and readReply
 * checks the result. The account may change during a wait, so ownership is tested again after the
 * context, the token and the parts of the reply arrive. Requests in flight are listed in pending_,
 * through which close cancels them.
 */
#include <diro/vuruza/vuruza_client.h>

#include "vuruza_json.h"
#include "vuruza_text.h"

#include <diro/accounts/ostrel_transport.h>
#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>
#include <diro/vuruza/vuruza_errors.h>

#include <algorithm>
#include <set>

namespace diro::vuruza {
namespace {

using platform::OrderedJson;
using platform::Task;

// Text limits count UTF-16 units, the limits on interests, reflections and previous texts count
// entries, and kMaxRequestBytes counts bytes of the encoded body.
constexpr int kMaxIssue = 4000;
constexpr int kMaxQuery = 4000;
constexpr int kMaxArea = 300;
constexpr std::size_t kMaxInterests = 256;
constexpr int kMaxInterest = 120;
constexpr std::size_t kMaxReflections = 20;
constexpr int kMaxReflection = 2000;
constexpr std::size_t kMaxPrevious = 1000;
constexpr int kMaxPreviousText = 4096;
constexpr std::size_t kMaxRequestBytes = 1048576;
constexpr std::size_t kReadChunk = 64 * 1024;

const char* const kInvalidResponse = "Invalid Vuruza response.";

// Differs from size(), which counts UTF-8 bytes: "é" has two bytes but one unit, an emoji outside
// the basic plane four bytes and two units.
int units(const std::string& text) { return platform::utf16Length(text); }

void validate(const VuruzaDiscoveryRequest& request) {
  const VuruzaPreferences& preferences = request.preferences;
  // Only "switch" needs an issue, because only there it enters the query and the body. Its length
  // is limited in the other modes too.
  const bool valid =
      (request.mode == "discover" || request.mode == "switch" || request.mode == "ultra") &&
      (request.issueKind == "event" || request.issueKind == "ongoing") &&
      units(request.issue) <= kMaxIssue &&
      (request.mode != "switch" || !detail::isBlank(request.issue)) &&
      !detail::isBlank(preferences.area()) && units(preferences.area()) <= kMaxArea &&
      preferences.interests().size() <= kMaxInterests &&
      std::all_of(preferences.interests().begin(), preferences.interests().end(),
                  [](const std::string& interest) { return units(interest) <= kMaxInterest; });
  if (!valid) throw FormatError("Choose a valid area, interests and experience request.");
}

std::string contextQuery(const VuruzaDiscoveryRequest& request) {
  const VuruzaPreferences& preferences = request.preferences;
  std::string interests;
  for (const std::string& interest : preferences.interests()) {
    if (!interests.empty()) interests += ", ";
    interests += interest;
  }
  std::string query;
  // Ultra takes the area as the place of departure and leaves the radius out; the other modes
  // search around the area.
  if (request.mode == "ultra") {
    query = "Choose a destination anywhere in the world for a meaningful trip departing from " +
            preferences.area() + ". Interests: " + interests + ".";
  } else {
    query = "Find meaningful memorable experiences within " +
            std::to_string(preferences.radiusKm()) + " km of " + preferences.area() +
            ". Interests: " + interests + ". " + (request.mode == "switch" ? request.issue : "");
  }
  // The cut takes away the end of the query, so its opening with the area is kept when the
  // interests are long.
  return detail::firstUtf16Units(query, kMaxQuery);
}

std::vector<std::string> boundedReflections(const std::vector<std::string>& reflections) {
  std::vector<std::string> kept;
  for (const std::string& reflection : reflections) {
    // Counts kept entries, so blank reflections do not use up a place. Long ones are shortened,
    // not refused.
    if (kept.size() == kMaxReflections) break;
    if (!detail::isBlank(reflection)) kept.push_back(detail::firstUtf16Units(reflection, kMaxReflection));
  }
  return kept;
}

// Latest first, each text once, at most 1000, then only texts of 1 to 4096 units.
std::vector<std::string> boundedPrevious(const std::vector<std::string>& previous) {
  std::vector<std::string> latestFirst;
  std::set<std::string> seen;
  // Walks from the end, so a repeated text keeps its latest place: a, b, a gives a, b.
  for (auto it = previous.rbegin(); it != previous.rend() && latestFirst.size() < kMaxPrevious; ++it) {
    if (seen.insert(*it).second) latestFirst.push_back(*it);
  }
  // Overlong texts are dropped, not cut, so each text sent is one the caller gave in full. Dropped
  // ones are not replaced by older texts, as the limit was applied before.
  std::erase_if(latestFirst, [](const std::string& text) {
    const int length = units(text);
    return length < 1 || length > kMaxPreviousText;
  });
  return latestFirst;
}

// An empty array counts as no corpus, and run then stops before it asks for a token.
bool hasPersonalCorpus(const OrderedJson& context) {
  const OrderedJson* corpus = detail::member(context, "personal_ul");
  return corpus != nullptr && corpus->is_array() && !corpus->empty();
}

std::vector<VuruzaExperience> readReply(const std::string& body, const std::string& requestId,
                                        const VuruzaDiscoveryRequest& request,
                                        std::chrono::system_clock::time_point now) {
  if (!detail::isUtf8(body)) throw FormatError(kInvalidResponse);
  // Text that is not JSON yields a discarded value. It is not an object, so member returns null
  // and the reply fails with the same sentence as other invalid ones.
  OrderedJson reply = platform::parseOrderedJsonOrDiscarded(body);
  const OrderedJson* protocol = detail::member(reply, "protocol");
  const OrderedJson* id = detail::member(reply, "requestId");
  const OrderedJson* experiences = detail::member(reply, "experiences");
  const bool ultra = request.mode == "ultra";
  // The echoed request id ties the reply to this request. An empty list of experiences is accepted
  // and gives an empty result.
  if (protocol == nullptr || *protocol != kVuruzaProtocol || id == nullptr || *id != requestId ||
      experiences == nullptr || !experiences->is_array() ||
      experiences->size() > (ultra ? 1u : 8u)) {
    throw FormatError(kInvalidResponse);
  }
  const std::optional<double>& limit = request.preferences.maxSpend();
  std::vector<VuruzaExperience> result;
  std::set<std::string> ids;
  for (const OrderedJson& element : *experiences) {
    if (!element.is_object()) throw FormatError("Invalid Vuruza experience.");
    VuruzaExperience experience = VuruzaExperience::fromJson(element);
    const std::size_t steps = experience.steps().size();
    // Stricter than VuruzaExperience itself, which accepts an experience without steps; here the
    // plain modes need exactly one.
    if (ultra ? (steps < 2 || steps > 24) : steps != 1) {
      throw FormatError("Invalid Vuruza itinerary.");
    }
    if (ultra) validateVuruzaUltraTrip(experience, now);
    // With a limit set, a missing total is refused because it cannot be shown to fit. For a limit
    // of 200, a total of 200 passes and 200.01 throws.
    if (limit && (!experience.estimatedTotal() || *experience.estimatedTotal() > *limit)) {
      throw FormatError("The complete Vuruza trip exceeds the spending limit.");
    }
    // The first experience with an id wins and later ones are dropped silently, though they too
    // had to pass the checks above.
    if (ids.insert(experience.id()).second) result.push_back(std::move(experience));
  }
  return result;
}

}  // namespace

// The client must be owned by a shared_ptr, since discover calls shared_from_this, which throws
// otherwise.
std::shared_ptr<VuruzaClient> VuruzaClient::create(VuruzaContextSelector selectContext,
                                                   VuruzaUidReader currentUid, std::string owner,
                                                   VuruzaTokenSource idToken,
                                                   VuruzaClientDependencies dependencies) {
  return std::make_shared<VuruzaClient>(Private(), std::move(selectContext), std::move(currentUid),
                                        std::move(owner), std::move(idToken),
                                        std::move(dependencies));
}

VuruzaClient::VuruzaClient(Private, VuruzaContextSelector selectContext,
                           VuruzaUidReader currentUid, std::string owner,
                           VuruzaTokenSource idToken, VuruzaClientDependencies dependencies)
    : selectContext_(std::move(selectContext)),
      currentUid_(std::move(currentUid)),
      owner_(std::move(owner)),
      idToken_(std::move(idToken)),
      dependencies_(std::move(dependencies)) {
  // The default origin may be empty as well; run tests for that before it sends.
  if (dependencies_.origin.empty()) dependencies_.origin = accounts::ostrelBackendOrigin();
  http_ = dependencies_.makeHttpClient ? dependencies_.makeHttpClient()
                                       : std::make_shared<platform::HttpClient>();
}

VuruzaClient::~VuruzaClient() { close(); }

// Reads the uid afresh on each call, so a sign-out or a change of account shows at the next check.
// A missing reader counts as not owned.
bool VuruzaClient::owned() const {
  if (closed_ || owner_.empty()) return false;
  std::optional<std::string> uid = currentUid_ ? currentUid_() : std::nullopt;
  return uid && *uid == owner_;
}

// A closed client fails here with the same sentence as a changed account.
void VuruzaClient::check() const {
  if (!owned()) throw StateError(kVuruzaAccountChanged);
}

platform::Clock& VuruzaClient::clock() const {
  return dependencies_.clock != nullptr ? *dependencies_.clock : platform::systemClock();
}

void VuruzaClient::close() {
  closed_ = true;
  // The list is taken out before the loop, because a cancelled run erases its entry from pending_,
  // which would disturb an iteration over the member itself.
  std::vector<std::shared_ptr<platform::CancellationSource>> pending = std::move(pending_);
  pending_.clear();
  for (auto& source : pending) {
    if (!source->isCancelled()) source->cancel();
  }
  // Drops only the client's reference; a running exchange holds its own.
  http_.reset();
}

Task<std::vector<VuruzaExperience>> VuruzaClient::discover(VuruzaDiscoveryRequest request) {
  return run(shared_from_this(), std::move(request));
}

// self lives in the coroutine's frame, so the client exists until the run ends, even if the caller
// lets go of it.
Task<std::vector<VuruzaExperience>> VuruzaClient::run(std::shared_ptr<VuruzaClient> self,
                                                     VuruzaDiscoveryRequest request) {
  self->check();
  // The mode decides the travel flag in both directions, whatever the caller had set.
  request.preferences = request.preferences.copyWith(request.mode == "ultra");
  validate(request);

  Task<OrderedJson> selecting = self->selectContext_(contextQuery(request));
  OrderedJson context = co_await std::move(selecting);
  self->check();
  if (!hasPersonalCorpus(context)) throw StateError("Your UL corpus is unavailable for Vuruza.");

  Task<std::string> asking = self->idToken_();
  const std::string given = co_await std::move(asking);
  const std::string token = detail::trimmed(given);
  // Tested before the empty token, so a change of account is reported as such and not as a missing
  // sign-in.
  self->check();
  if (token.empty()) throw StateError("Sign in to use Vuruza.");

  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          self->clock().now().time_since_epoch())
                          .count();
  // The counter keeps ids apart within one microsecond: at 5000000 with sequence_ 2 the id is
  // "5000000-2", and the next ends in 3.
  const std::string requestId = std::to_string(micros) + "-" + std::to_string(self->sequence_++);

  OrderedJson body = OrderedJson::object();
  body["protocol"] = kVuruzaProtocol;
  body["requestId"] = requestId;
  body["context"] = std::move(context);
  body["preferences"] = request.preferences.toJson();
  body["mode"] = request.mode;
  body["issue"] = request.mode == "switch" ? request.issue : std::string();
  body["issueKind"] = request.issueKind;
  body["reflections"] = boundedReflections(request.reflections);
  body["previous"] = boundedPrevious(request.previous);
  std::string encoded = detail::compact(body);
  // Measured on the finished JSON, escapes and context included; exactly 1048576 bytes still pass.
  if (encoded.size() > kMaxRequestBytes) {
    throw FormatError("Vuruza context is too large for this request.");
  }
  if (self->dependencies_.origin.empty()) {
    throw StateError("Vuruza discovery is not available on the backend yet.");
  }

  auto abort = std::make_shared<platform::CancellationSource>();
  // Listed before the request starts, so that close can reach it from the beginning.
  self->pending_.push_back(abort);
  platform::HttpRequest post;
  post.method = "POST";
  post.url = self->dependencies_.origin + kVuruzaPath;
  post.contentType = "application/json";
  post.headers.set("X-Firebase-Auth", token);
  post.body = std::move(encoded);
  // The token travels in a header, so a redirect is not followed to another place; it ends as a
  // failed discovery, its status not being 200.
  post.followRedirects = false;
  post.timeout = kVuruzaDiscoveryTimeLimit;
  post.maxBodyBytes = kVuruzaReplyLimit;
  post.cancel = abort->token();
  // Timer and close cancel through the same source; this flag tells afterwards which of the two it
  // was. It is shared because the callback needs it independently of this frame.
  auto timedOut = std::make_shared<bool>(false);
  platform::TimerHandle limit =
      self->clock().startTimer(kVuruzaDiscoveryTimeLimit, [abort, timedOut] {
        *timedOut = true;
        abort->cancel();
      });

  std::vector<VuruzaExperience> experiences;
  std::exception_ptr failure;
  try {
    Task<std::vector<VuruzaExperience>> exchanging =
        exchange(self, self->http_, std::move(post), requestId, request);
    experiences = co_await std::move(exchanging);
  } catch (...) {
    // Kept for later so that the timer and the pending_ entry are cleared by the same lines on
    // success and on failure.
    failure = std::current_exception();
  }
  limit.cancel();
  std::erase(self->pending_, abort);
  if (!failure) co_return experiences;
  if (*timedOut) throw TimeoutError("Vuruza discovery timed out.");
  try {
    std::rethrow_exception(failure);
  } catch (const platform::HttpError& error) {
    // The HTTP client has the same time limit and may notice it first; both ways end in the same
    // TimeoutError.
    if (error.failure() == platform::HttpFailure::timedOut) {
      throw TimeoutError("Vuruza discovery timed out.");
    }
    throw;
  } catch (const platform::OperationCancelled&) {
    // Aborted by close(): say so in the client's own words.
    self->check();
    throw;
  }
}

// http is a reference of its own, so close may reset http_ while the stream is still being read.
Task<std::vector<VuruzaExperience>> VuruzaClient::exchange(
    std::shared_ptr<VuruzaClient> self, std::shared_ptr<platform::HttpClient> http,
    platform::HttpRequest request, std::string requestId, VuruzaDiscoveryRequest discovery) {
  self->check();
  Task<platform::HttpBodyStream> opening = http->open(std::move(request));
  platform::HttpBodyStream stream = co_await std::move(opening);
  self->check();
  if (stream.status() != 200) {
    if (stream.status() == 404 || stream.status() == 503) {
      throw StateError("Vuruza discovery is not available on the backend yet.");
    }
    throw StateError("Vuruza could not complete discovery. Try again.");
  }
  std::string body;
  while (true) {
    Task<std::optional<std::string>> reading = stream.readChunk(kReadChunk);
    std::optional<std::string> chunk = co_await std::move(reading);
    if (!chunk) break;
    // Tested for each chunk, so a long reply stops soon after the account changes.
    if (!self->owned()) throw StateError(kVuruzaAccountChanged);
    // Compared before appending, so body does not grow beyond the limit.
    if (body.size() + chunk->size() > kVuruzaReplyLimit) {
      throw FormatError("Vuruza response is too large.");
    }
    body += *chunk;
  }
  self->check();
  co_return readReply(body, requestId, discovery, self->clock().now());
}

}  // namespace diro::vuruza
