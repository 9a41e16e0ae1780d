/*
 * Keeps the current news edition for its listeners: it loads the saved or packaged text, then
 * fetches an edition over HTTPS and saves it if it is newer. load() ends in refresh(), and each
 * goes through a shared work object, so overlapping calls wait for one run. Results land in
 * stored_ and status_; changed() then tells the listeners and sets a timer for the next story to
 * expire. The coroutines can outlast the store, so after a wait they check a lifetime ticket
 * before they touch members, and GuardLost ends them quietly.
 */
#include <diro/maps/news_store.h>

#include <diro/platform/asset_bundle.h>
#include <diro/platform/errors.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/worker.h>

#include <glib.h>

#include <algorithm>

#ifndef DIRO_CHAT_SERVICE_ORIGIN
#define DIRO_CHAT_SERVICE_ORIGIN ""
#endif

namespace diro::maps {

using namespace std::chrono;
using platform::Json;

namespace {
constexpr platform::Milliseconds kFetchWait{20000};
// The whole fetch, on the store's clock (the transport's own bound runs per read).
constexpr platform::Milliseconds kFetchLimit{22000};
constexpr const char* kSeparator = " \u2022 ";

// The saved edition's text, else the packaged first-run edition's. It holds nothing of the
// store, which may be gone when a read given up after its time limit ends.
platform::Task<std::optional<std::string>> readStoredText(
    std::function<platform::Task<std::optional<std::string>>()> readSaved,
    std::function<platform::Task<std::string>()> readFirstRun, platform::PreferenceStore& preferences) {
  std::optional<std::string> saved;
  if (readSaved) {
    platform::Task<std::optional<std::string>> reading = readSaved();
    saved = co_await std::move(reading);
  } else {
    // The application's store, its file parsed on a worker if it was not read yet: what it
    // holds includes an edition saved a moment ago and not written to the file yet. The
    // preference store outlives the news store (and so this read, even one given up).
    platform::Task<void> reading = preferences.readOnWorker();
    co_await std::move(reading);
    saved = preferences.getString(DiroNewsStore::kSavedEditionKey);
  }
  // Presence alone decides: a saved text that later fails to parse is not replaced by the packaged
  // edition.
  if (saved) co_return saved;
  platform::Task<std::string> firstRun =
      readFirstRun ? readFirstRun() : platform::AssetBundle::read(DiroNewsStore::kFirstRunAsset);
  std::string text = co_await std::move(firstRun);
  co_return text;
}

}  // namespace

std::string DiroNewsStoreDependencies::defaultEndpoint() {
  return std::string(DIRO_CHAT_SERVICE_ORIGIN) + "/news/edition";
}

DiroNewsStore::DiroNewsStore(Dependencies dependencies) : dependencies_(std::move(dependencies)) {}

DiroNewsStore::~DiroNewsStore() { dispose(); }

platform::Clock& DiroNewsStore::clock() const {
  return dependencies_.clock ? *dependencies_.clock : platform::systemClock();
}

// Cut to microseconds, the same step that scheduleExpiry() adds as its margin.
platform::UtcTime DiroNewsStore::now() const { return time_point_cast<microseconds>(clock().now()); }

platform::PreferenceStore& DiroNewsStore::preferences() const {
  return dependencies_.preferences ? *dependencies_.preferences : platform::PreferenceStore::shared();
}

// Filters again on each call, because stories go on ageing after parse() filtered them. Once they
// have all expired the result is an edition without articles, not nullopt.
std::optional<DiroNewsEdition> DiroNewsStore::edition() const {
  if (!stored_) return std::nullopt;
  return stored_->visibleAt(now());
}

platform::Task<void> DiroNewsStore::load() {
  // A call during the load joins the run in progress. A call after it returns at once, even if
  // that load found no edition.
  if (loadStarted_ && !loading_.inFlight()) co_return;
  loadStarted_ = true;
  platform::Task<bool> shared = loading_.get([this] { return runLoad(); });
  co_await std::move(shared);
}

platform::Task<void> DiroNewsStore::refresh() {
  if (disposed_) co_return;
  // runLoad() comes through here too, so a refresh asked for while the load is refreshing does not
  // fetch twice.
  platform::Task<bool> shared = refreshWork_.get([this] { return runRefresh(); });
  co_await std::move(shared);
}

platform::Task<bool> DiroNewsStore::runLoad() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    std::optional<std::string> text;
    try {
      // A read that hangs counts as no edition; the refresh still runs.
      platform::Task<std::optional<std::string>> reading = readStoredText(
          dependencies_.readSavedEdition, dependencies_.readFirstRunEdition, preferences());
      platform::Task<std::optional<std::string>> bounded = platform::withTimeLimit(
          std::move(reading), clock(), kStorageLimit, "The saved edition could not be read in time.");
      text = co_await std::move(bounded);
    } catch (const platform::GuardLost&) {
      // Rethrown so that the handler below cannot take the loss of the store for a missing
      // edition.
      throw;
    } catch (const std::exception&) {
      text.reset();
    }
    // The store may have gone during the wait, so this comes before any use of a member, disposed_
    // included.
    ticket.check();
    if (disposed_) co_return false;
    if (text) {
      try {
        // If parse() throws, the assignment does not happen, and stored_ and status_ stay as they
        // were.
        stored_ = parse(*text);
        status_ = "Saved edition" + std::string(kSeparator) + newsDate(stored_->generatedAt);
        changed();
      } catch (const std::exception&) {
        // A saved text that is no longer valid is ignored; the refresh may bring a new one.
      }
    }
    co_await refresh();
  } catch (const platform::GuardLost&) {
  } catch (const platform::OperationCancelled&) {
  }
  co_return true;
}

platform::Task<bool> DiroNewsStore::runRefresh() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  try {
    refreshing_ = true;
    changed();
    std::optional<DiroNewsEdition> fetched;
    std::string raw;
    try {
      raw = co_await fetch(ticket.token());
      ticket.check();
      // Parsing belongs to the same try as the fetch, so an invalid reply counts as a failed one:
      // the edition in hand stays and only the status changes.
      fetched = parse(raw);
    } catch (const platform::GuardLost&) {
      throw;
    } catch (const std::exception&) {
      fetched.reset();
    }
    ticket.check();
    if (!disposed_) {
      if (fetched) {
        // An equal time counts as not newer, so fetching the same edition again does not write the
        // preference again.
        if (stored_ && fetched->generatedAt <= stored_->generatedAt) {
          status_ = "Edition" + std::string(kSeparator) + newsDate(stored_->generatedAt) +
                    kSeparator + "No newer edition";
        } else {
          // Set before the write, so a failed save costs only offline reading and edition()
          // already gives the new stories.
          stored_ = std::move(fetched);
          bool saved = false;
          try {
            // The text is saved as received, not as filtered, so the next load puts it through
            // parse() again with the time it has then.
            platform::PreferenceWrite writing = preferences().setString(kSavedEditionKey, raw);
            saved = co_await writing;
          } catch (const std::exception&) {
          }
          // The write ends on its own, also after the store that asked for it has gone.
          ticket.check();
          status_ = "Edition" + std::string(kSeparator) + newsDate(stored_->generatedAt) +
                    (saved ? "" : std::string(kSeparator) + "Could not save for offline reading");
        }
      } else if (stored_) {
        status_ = "Saved edition" + std::string(kSeparator) + newsDate(stored_->generatedAt) +
                  kSeparator + "Refresh unavailable";
      } else {
        status_ = "News is unavailable. Try again when connected.";
      }
    }
    // Failed fetches reach this as well, since their errors were caught above; otherwise
    // refreshing_ would stay set.
    refreshing_ = false;
    changed();
  } catch (const platform::GuardLost&) {
  } catch (const platform::OperationCancelled&) {
  }
  co_return true;
}

// Reads the endpoint, the client factory and the clock before its first co_await and uses none of
// them afterwards, as the store may go during the wait.
platform::Task<std::string> DiroNewsStore::fetch(platform::CancellationToken cancel) {
  const std::string& endpoint = dependencies_.endpoint;
  GUri* uri = g_uri_parse(endpoint.c_str(), G_URI_FLAGS_NONE, nullptr);
  const bool valid = uri && g_uri_get_scheme(uri) && g_ascii_strcasecmp(g_uri_get_scheme(uri), "https") == 0 &&
                     g_uri_get_host(uri) && *g_uri_get_host(uri) && !g_uri_get_userinfo(uri);
  if (uri) g_uri_unref(uri);
  if (!valid) throw StateError("Invalid news endpoint");

  // A client of its own for this fetch, dropped (with its connections) afterwards.
  platform::HttpClientOptions options;
  options.connectTimeout = kConnectionLimit;
  std::shared_ptr<platform::HttpClient> http = dependencies_.httpClientFactory
                                                   ? dependencies_.httpClientFactory(options)
                                                   : std::make_shared<platform::HttpClient>(options);
  // The owner's token and the deadline for the whole fetch both cancel this one source. It is
  // shared so that each callback keeps it alive on its own.
  auto stop = std::make_shared<platform::CancellationSource>();
  platform::CancellationRegistration stopWithOwner = cancel.onCancel([stop] { stop->cancel(); });
  platform::TimerHandle deadline = clock().startTimer(kFetchLimit, [stop] { stop->cancel(); });
  platform::HttpRequest request = platform::HttpRequest::get(endpoint);
  request.headers.set("accept", "application/json");
  // A redirect then comes back with its own status and fails the test for 200, so the body comes
  // only from the endpoint checked above.
  request.followRedirects = false;
  request.timeout = kFetchWait;
  request.cancel = stop->token();
  platform::HttpBodyStream reply = co_await http->open(std::move(request));
  if (reply.status() != 200) throw StateError("News edition unavailable");
  if (auto length = reply.headers().get("content-length")) {
    try {
      // A declared length lets an oversized reply be refused before its body is read. A value that
      // is not a number is ignored, because readAll() applies the limit anyway; one too big for
      // the integer type counts as oversized.
      if (std::stoull(*length) > kLargestEdition) throw StateError("News edition unavailable");
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
      throw StateError("News edition unavailable");
    }
  }
  std::string body;
  try {
    body = co_await reply.readAll(kLargestEdition);
  } catch (const platform::HttpError& error) {
    if (error.failure() == platform::HttpFailure::tooLarge) throw StateError("News edition too large");
    throw;
  }
  if (!g_utf8_validate(body.data(), static_cast<gssize>(body.size()), nullptr)) {
    throw FormatError("The news edition is not UTF-8.");
  }
  co_return body;
}

DiroNewsEdition DiroNewsStore::parse(const std::string& text) const {
  // Checked here too, as saved and packaged texts do not come through fetch().
  if (text.size() > kLargestEdition) throw FormatError("News edition too large");
  Json value = platform::parseJsonOrDiscarded(text);
  if (value.is_discarded() || !value.is_object()) throw FormatError("Invalid news edition");
  return DiroNewsEdition::fromJson(value).visibleAt(now());
}

platform::ListenerId DiroNewsStore::addListener(std::function<void()> listener) {
  platform::ListenerId id = ChangeNotifier::addListener(std::move(listener));
  ++listenerCount_;
  // The timer runs only while somebody listens, so the first listener has to start it.
  scheduleExpiry();
  return id;
}

void DiroNewsStore::removeListener(platform::ListenerId id) {
  ChangeNotifier::removeListener(id);
  if (listenerCount_ > 0) --listenerCount_;
  if (listenerCount_ == 0) expiry_.cancel();
}

void DiroNewsStore::dispose() {
  if (disposed_) return;
  // Set first, so that changed() and a second dispose() do nothing from here on. The destructor
  // calls dispose() again after an explicit call.
  disposed_ = true;
  expiry_.cancel();
  ChangeNotifier::dispose();
}

void DiroNewsStore::changed() {
  if (disposed_) return;
  notifyListeners();
  // Follows the notification because a listener may have left or disposed the store in it;
  // scheduleExpiry() tests for both.
  scheduleExpiry();
}

// Replaces any earlier timer with one for the oldest visible story. When it fires, changed()
// notifies the listeners and comes back here for the next story, until none is left.
void DiroNewsStore::scheduleExpiry() {
  expiry_.cancel();
  if (disposed_ || listenerCount_ == 0 || !hasListeners()) return;
  const std::optional<DiroNewsEdition> visible = edition();
  if (!visible || visible->articles.empty()) return;
  // The dates can be read without a test, since visibleAt() passes on only articles that have one.
  platform::UtcTime earliest = *visible->articles.front().publishedAt;
  for (const DiroNewsArticle& article : visible->articles) earliest = std::min(earliest, *article.publishedAt);
  // A story is still visible at exactly its lifetime, so the timer aims one microsecond later. If
  // the lifetime ends in 1.5 ms, the wait is 1.501 ms, rounded up to 2 ms; rounding down would
  // fire while the story still shows.
  const platform::UtcTime due = earliest + kNewsStoryLifetime + microseconds(1);
  const auto wait = ceil<platform::Milliseconds>(due - now());
  expiry_ = clock().startTimer(std::max(wait, platform::Milliseconds(0)), [this] { changed(); });
}

}  // namespace diro::maps
