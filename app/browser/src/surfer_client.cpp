/*
 * Asks a backend for website suggestions, based on the person's context and the websites already
 * in the history. discover() queries the context, fetches a token, builds the JSON body by hand
 * and passes the request to State::exchange(), which reads and validates the reply under a time
 * limit. Both coroutines hold State through a shared pointer, so they can finish after the
 * SurferClient object is gone. The account is checked again after waits, since the owner may
 * change or close() may run while a coroutine is suspended. close() marks the state closed and
 * cancels the requests still registered in triggers.
 */
#include <diro/browser/surfer_client.h>

#include <diro/accounts/ostrel_transport.h>
#include <diro/browser/browser_address.h>
#include <diro/browser/browser_protocol.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/time_limit.h>

#include <glib.h>

#include <array>
#include <chrono>
#include <set>

namespace diro::browser {

using platform::Json;
using platform::OrderedJson;
using platform::Task;

namespace {

constexpr const char* kSessionEnded = "Dodure account changed or session ended.";
constexpr const char* kInvalidReply = "Invalid Dodure discovery response.";

}  // namespace

// Maps an exception to a short fixed name for the log lines, so no message text is written there.
// Handlers are tried from top to bottom, so a type derived from another listed type has to stay
// above it. The pointer must not be null, because rethrowing a null exception_ptr is undefined.
std::string surferFailureKind(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const SurferHistoryCapacityFailure&) {
    return "SurferHistoryCapacityFailure";
  } catch (const SurferTimeoutError&) {
    return "TimeoutException";
  } catch (const StateError&) {
    return "StateError";
  } catch (const FormatError&) {
    return "FormatException";
  } catch (const ArgumentError&) {
    return "ArgumentError";
  } catch (const platform::HttpError&) {
    return "HttpException";
  } catch (const platform::OperationCancelled&) {
    return "Cancelled";
  } catch (...) {
    return "Error";
  }
}

namespace {

std::string trimmed(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \t\r\n\f\v");
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(" \t\r\n\f\v") - start + 1);
}

}  // namespace

struct SurferClient::State {
  ContextQuery contextQuery;
  AccountProbe accountProbe;
  std::string owner;
  TokenSource tokenSource;
  std::string base;
  std::shared_ptr<platform::HttpClient> client;
  platform::Clock* clock = nullptr;
  std::function<void(const std::string&)> log;
  bool closed = false;
  // Keeps request ids apart when two requests start within the same microsecond.
  std::uint64_t requestCounter = 0;
  std::set<std::shared_ptr<platform::CancellationSource>> triggers;

  // An empty owner fails even when the probe also returns an empty string, so two empty values do
  // not count as a match.
  void check() const {
    if (closed || owner.empty() || accountProbe() != owner) throw StateError(kSessionEnded);
  }

  // self is taken by value so that the coroutine frame owns a reference to the state across
  // suspensions.
  static Task<std::vector<SurferSiteRef>> exchange(std::shared_ptr<State> self,
                                                   platform::HttpRequest request,
                                                   std::string requestId) {
    std::optional<platform::HttpBodyStream> reply;
    {
      Task<platform::HttpBodyStream> opening = self->client->open(std::move(request));
      reply.emplace(co_await std::move(opening));
    }
    // Dropping the reply before its body was read releases the connection.
    self->check();
    const int status = reply->status();
    // A status outside 100 to 599 is logged as 0: 700 gives status=0, while 404 is logged
    // unchanged.
    self->log("DIRO_SURFER discovery_http status=" +
              std::to_string(status < 100 || status > 599 ? 0 : status));
    if (status == 413) throw SurferHistoryCapacityFailure();
    if (status == 404 || status == 503) {
      throw StateError("Dodure discovery is not available on the backend yet.");
    }
    if (status != 200) throw StateError("Dodure could not complete discovery. Try again.");
    std::string body;
    while (true) {
      Task<std::optional<std::string>> reading = reply->readChunk();
      std::optional<std::string> chunk = co_await std::move(reading);
      if (!chunk) break;
      self->check();
      // The sum is tested before appending, so body never grows past the limit; a reply of exactly
      // kSurferReplyLimit bytes still passes.
      if (body.size() + chunk->size() > kSurferReplyLimit) {
        throw FormatError("Dodure response is too large.");
      }
      body += *chunk;
    }
    self->check();
    // With an explicit length GLib rejects embedded zero bytes as well as malformed sequences,
    // before the JSON parser sees the text.
    if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)) {
      throw FormatError(kInvalidReply);
    }
    const Json decoded = platform::parseJsonOrDiscarded(body);
    // The reply must echo this request's id, so an answer to another request is refused. Each
    // contains() stands before the at() on the same key. An empty sites array passes, and so do 25
    // sites, but 26 do not.
    if (!decoded.is_object() || !decoded.contains("protocol") ||
        decoded.at("protocol") != "ostrel.surfer.v1" || !decoded.contains("requestId") ||
        decoded.at("requestId") != requestId || !decoded.contains("sites") ||
        !decoded.at("sites").is_array() || decoded.at("sites").size() > 25 ||
        !decoded.contains("corpusWords")) {
      throw FormatError(kInvalidReply);
    }
    const std::optional<std::int64_t> words = wholeNumber(decoded.at("corpusWords"));
    if (!words || *words < 1 || *words > 5000) throw FormatError(kInvalidReply);
    // The elements are all checked for being objects before the first one is converted.
    for (const Json& site : decoded.at("sites")) {
      if (!site.is_object()) throw FormatError(kInvalidReply);
    }
    std::vector<SurferSiteRef> sites;
    for (const Json& site : decoded.at("sites")) sites.push_back(SurferSite::fromJson(site));
    co_return sites;
  }
};

SurferClient::SurferClient(ContextQuery contextQuery, AccountProbe accountProbe, std::string owner,
                           TokenSource tokenSource, SurferClientDependencies dependencies)
    : state_(std::make_shared<State>()) {
  State& state = *state_;
  state.base = dependencies.base.empty() ? accounts::ostrelBackendOrigin() : dependencies.base;
  // Validation runs before the client is created. A constructor that throws does not run the
  // destructor, so close() is not called on a state whose client is still null.
  const std::optional<BrowserAddress> base = BrowserAddress::parse(state.base);
  if (!base || base->scheme != "https" || base->host.empty() || base->userInfo) {
    throw ArgumentError("Dodure requires an HTTPS backend.");
  }
  state.contextQuery = std::move(contextQuery);
  state.accountProbe = std::move(accountProbe);
  state.owner = std::move(owner);
  state.tokenSource = std::move(tokenSource);
  state.client = dependencies.makeHttpClient ? dependencies.makeHttpClient()
                                             : std::make_shared<platform::HttpClient>();
  state.clock = dependencies.clock ? dependencies.clock : &platform::systemClock();
  state.log = dependencies.log ? std::move(dependencies.log)
                               : [](const std::string& line) { g_message("%s", line.c_str()); };
}

SurferClient::~SurferClient() { close(); }

// The topic moves on after every 25 history entries and starts over at 125: 0 to 24 entries give
// the first topic, 60 gives 60 / 25 = 2 and so the third, and 130 gives 5 % 5 = 0, the first
// again.
std::string SurferClient::question(std::size_t entries) {
  static const std::array<const char*, 5> topics{
      "goals personal financial success business opportunities",
      "learning skills courses specialist research",
      "joy happiness meaning creativity",
      "Zozaziian life God faith community",
      "networking meeting people events relationships"};
  return std::string("Discover useful websites for ") + topics[(entries / 25) % 5] + ".";
}

void SurferClient::close() {
  State& state = *state_;
  state.closed = true;
  // Cancelling may resume a discovery that erases its own trigger, so the loop walks a local set
  // which such an erase cannot touch. A moved-from set has unspecified contents, hence the
  // clear().
  auto triggers = std::move(state.triggers);
  state.triggers.clear();
  for (const auto& trigger : triggers) {
    if (!trigger->isCancelled()) trigger->cancel();
  }
  state.client->abortAll();
}

Task<std::vector<SurferSiteRef>> SurferClient::discover(std::vector<SurferEntryRef> entries) {
  std::shared_ptr<State> self = state_;
  self->log("DIRO_SURFER discovery_start");
  try {
    self->check();
    self->log("DIRO_SURFER context_start");
    Json context;
    try {
      Task<Json> asking = self->contextQuery(question(entries.size()));
      context = co_await std::move(asking);
      self->check();
      if (!context.is_object() || !context.contains("personal_ul") ||
          !context.at("personal_ul").is_array() || context.at("personal_ul").empty()) {
        throw StateError("Your UL corpus is unavailable for Dodure.");
      }
      std::int64_t words = 0;
      if (context.contains("personal_ul_word_count")) {
        // The count serves the log line alone; a missing value gives 0 and 9000 becomes 5000.
        words = std::clamp<std::int64_t>(
            wholeNumber(context.at("personal_ul_word_count")).value_or(0), 0, 5000);
      }
      self->log("DIRO_SURFER context_ready words=" + std::to_string(words));
    } catch (...) {
      self->log("DIRO_SURFER context_failure type=" + surferFailureKind(std::current_exception()));
      throw;
    }

    Task<std::string> fetching = self->tokenSource();
    const std::string token = trimmed(co_await std::move(fetching));
    self->check();
    if (token.empty()) throw StateError("Sign in to use Dodure.");

    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            self->clock->now().time_since_epoch())
                            .count();
    const std::string requestId = std::to_string(micros) + "-" + std::to_string(self->requestCounter++);
    // The history twice, by address newest first and by hash in history order; built as a
    // plain document (an ordered one grows quadratically with its members).
    Json previous = Json::array();
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
      previous.push_back(Json{{"url", (*entry)->site()->url()}, {"used", !(*entry)->unused()}});
    }
    Json history = Json::array();
    for (const SurferEntryRef& entry : entries) {
      history.push_back(Json{{"hash", entry->site()->urlHash()}, {"used", !entry->unused()}});
    }
    const std::string body = "{\"protocol\":\"ostrel.surfer.v1\",\"requestId\":" +
                             Json(requestId).dump() + ",\"context\":" + context.dump() +
                             ",\"previous\":" + previous.dump() + ",\"history\":" + history.dump() +
                             "}";
    // Tested before the request is sent, and reported with the same type as a 413 reply.
    if (body.size() > kSurferRequestLimit) throw SurferHistoryCapacityFailure();

    // Trailing slashes are dropped so that the path appended below does not produce a double
    // slash.
    std::string base = self->base;
    while (!base.empty() && base.back() == '/') base.pop_back();
    auto trigger = std::make_shared<platform::CancellationSource>();
    platform::HttpRequest request;
    request.method = "POST";
    request.url = base + "/api/v1/ostrel/surfer";
    request.headers.set("X-Firebase-Auth", token);
    request.contentType = "application/json";
    request.body = body;
    request.followRedirects = false;
    request.timeout = kSurferDiscoveryLimit;
    request.maxBodyBytes = kSurferReplyLimit;
    request.cancel = trigger->token();
    // Nothing suspends between this check and the insert, so a close() during the earlier waits is
    // caught here and a later one finds the trigger in the set.
    self->check();
    self->triggers.insert(trigger);
    std::vector<SurferSiteRef> sites;
    // The failure is kept until the trigger has been erased, so success, timeout and cancellation
    // all pass through the same cleanup.
    std::exception_ptr failure;
    try {
      Task<std::vector<SurferSiteRef>> exchanging = State::exchange(self, std::move(request), requestId);
      Task<std::vector<SurferSiteRef>> bounded =
          platform::withTimeLimit(std::move(exchanging), *self->clock, kSurferDiscoveryLimit,
                                  "Dodure discovery timed out.");
      sites = co_await std::move(bounded);
    } catch (const platform::TimeLimitExceeded&) {
      trigger->cancel();
      failure = std::make_exception_ptr(SurferTimeoutError(kSurferDiscoveryLimit));
    } catch (const platform::OperationCancelled&) {
      // Aborted by close(): the discovery ended with the session.
      failure = std::make_exception_ptr(StateError(kSessionEnded));
    } catch (...) {
      failure = std::current_exception();
    }
    self->triggers.erase(trigger);
    if (failure) std::rethrow_exception(failure);
    self->log("DIRO_SURFER discovery_ready sites=" + std::to_string(sites.size()));
    co_return sites;
  } catch (...) {
    self->log("DIRO_SURFER discovery_failure type=" + surferFailureKind(std::current_exception()));
    throw;
  }
}

}  // namespace diro::browser
