/*
 * Runs one remote browser session for one account: it opens the session over the transport, hands
 * the stream to a reader, and tears everything down once, whichever of failure, account change,
 * close or disposal comes first. The account is probed again after waits, since the user may have
 * changed while a token or reply was on its way. The public class forwards to a shared Impl, which
 * coroutines hold so that closing can finish after the controller is gone. Closing cancels the
 * reader, stops the stream, deletes the session and then closes the transport fully; that order
 * lets the deletion still go out.
 */
#include "controller_impl.h"

#include <diro/browser/browser_address.h>
#include <diro/browser/browser_protocol.h>
#include <diro/browser/io_ostrel_browser_transport.h>
#include <diro/platform/errors.h>
#include <diro/platform/time_limit.h>

#include <chrono>


namespace diro::browser {

using platform::Json;
using platform::Task;

namespace {

constexpr platform::Milliseconds kTokenLimit{15000};
// Shared by the steps up to and including the session's deletion. The last transport close has
// kFinalCloseLimit of its own.
constexpr platform::Milliseconds kCleanupBudget{15000};
constexpr platform::Milliseconds kFinalCloseLimit{5000};
constexpr const char* kCleanupDeadline = "Browser cleanup deadline";

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // cannot loop forever. from must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The merchant wording of a failure, rewritten for the general browser.
std::string generalWording(std::string message) {
  // The longer phrases go first. If the bare name were replaced first, neither phrase would match
  // any more, and the user would read "Open website" instead of "Open the browser".
  replaceAll(message, "Walmart browser", "Browser");
  replaceAll(message, "Open Walmart", "Open the browser");
  replaceAll(message, "Walmart", "website");
  return message;
}

// Supplies tokens for stream renewal. The parameters are taken by value because the coroutine
// still needs them after it suspends. A missing account compares unequal to any id, so signing out
// counts as a change.
Task<std::string> boundToken(std::function<std::optional<std::string>()> probe,
                             std::string accountId,
                             OstrelBrowserController::TokenSource tokens) {
  if (probe() != accountId) throw OstrelBrowserFailure::fromCode("identity_changed");
  Task<std::string> fetching = tokens();
  std::string token = co_await std::move(fetching);
  // The account may have switched while the token was fetched; such a token is not handed out.
  if (probe() != accountId) throw OstrelBrowserFailure::fromCode("identity_changed");
  co_return token;
}

// A step of the closing, bounded by what is left of the budget.
template <class T>
Task<T> withinBudget(Task<T> step, platform::Clock& clock,
                     std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<platform::Milliseconds>(deadline - clock.steadyNow());
  if (left.count() <= 0) throw platform::TimeLimitExceeded(kCleanupDeadline);
  return platform::withTimeLimit(std::move(step), clock, left, kCleanupDeadline);
}

}  // namespace

std::string ostrelMerchantDomain() { return DIRO_BROWSER_MERCHANT_DOMAIN; }

void OstrelBrowserFrameNotifier::setValue(std::optional<DiroBrowserFramePayload> value) {
  // Compared before value_ is overwritten. Two empty values are the same; two payloads are the
  // same only if isSameObject says so. value_ is dereferenced only when both hold a payload,
  // because the first test fails otherwise.
  const bool same = value.has_value() == value_.has_value() &&
                    (!value || value->isSameObject(*value_));
  value_ = std::move(value);
  if (!same) notifyListeners();
}

// ---- Impl: binding, requests, failing, closing ------------------------------------------

bool OstrelBrowserController::Impl::bound() const { return accountProbe() == accountId; }

void OstrelBrowserController::Impl::notify() {
  if (!disposed) notifier.notifyListeners();
}

// Returns only while the session is open and the account still matches; every other path throws.
// Callers use it before and after each wait.
void OstrelBrowserController::Impl::check() {
  const std::optional<std::string> current = accountProbe();
  if (!closed && current == accountId) return;
  pressActive = false;
  invalidateCheckout();
  // The first check to notice another account while the session is open records the failure and
  // starts the closing. The failure is set before startClose, so later cleanup errors do not
  // replace it.
  if (current != accountId && !closed) {
    OstrelBrowserFailure changed = OstrelBrowserFailure::fromCode("identity_changed");
    failure = changed;
    errorMessage = general ? generalWording(changed.message()) : changed.message();
    platform::spawn(startClose(), "closing the browser session");
  }
  // A session that closed because of a failure keeps reporting that failure; a plain close reports
  // "disconnected".
  if (failure) throw *failure;
  throw OstrelBrowserFailure::fromCode("disconnected");
}

// Fetches a token within kTokenLimit and verifies the binding on both sides of the wait. Errors
// leave in sanitized form.
Task<std::string> OstrelBrowserController::Impl::credential(bool forCleanup) {
  std::shared_ptr<Impl> self = shared_from_this();
  try {
    // During cleanup the session is already closed, so check would always throw; there only the
    // account has to match.
    auto binding = [self, forCleanup] {
      if (!forCleanup) {
        self->check();
      } else if (!self->bound()) {
        throw OstrelBrowserFailure::fromCode("identity_changed");
      }
    };
    binding();
    Task<std::string> fetching = self->tokenSource();
    Task<std::string> bounded = platform::withTimeLimit(std::move(fetching), *self->clock,
                                                        kTokenLimit, "Browser token");
    std::string token = co_await std::move(bounded);
    binding();
    co_return token;
  } catch (...) {
    throw OstrelBrowserFailure::sanitize(std::current_exception());
  }
}

std::string OstrelBrowserController::Impl::uri(std::string_view path) const {
  return ostrelBrowserEndpoint(serviceBase, path);
}

// Checks the session before the token, before sending and after the reply, so a reply that arrives
// after closing or an account change is thrown away. On failure the checkout state is invalidated
// as well.
Task<Json> OstrelBrowserController::Impl::request(std::string method, std::string path,
                                                  std::optional<platform::OrderedJson> body) {
  std::shared_ptr<Impl> self = shared_from_this();
  try {
    self->check();
    Task<std::string> fetching = self->credential(false);
    const std::string token = co_await std::move(fetching);
    self->check();
    std::shared_ptr<OstrelBrowserTransport> transport = self->transport;
    Task<Json> asking = transport->request(std::move(method), self->uri(path), token, std::move(body));
    Json reply = co_await std::move(asking);
    self->check();
    co_return reply;
  } catch (...) {
    self->invalidateCheckout();
    throw OstrelBrowserFailure::sanitize(std::current_exception());
  }
}

void OstrelBrowserController::Impl::setFrame(std::optional<DiroBrowserFramePayload> bytes) {
  // The identity goes even after disposal, while the notifier is left alone from then on.
  if (!bytes) shownIdentity.reset();
  if (disposed) return;
  frameNotifier.setValue(std::move(bytes));
}

void OstrelBrowserController::Impl::fail(std::optional<OstrelBrowserFailure> given) {
  // A session that is closing keeps its first outcome, and one that has its OAuth callback counts
  // as finished, so a later stream error does not turn it into a failure.
  if (closed || oauthCallback) return;
  if (general) setFrame(std::nullopt);
  loading = false;
  urlSyntax.clear();
  discardScrollTail();
  forgetViewportChange();
  // Set before the closing starts, so that recordCloseError finds a failure present and leaves it
  // in place.
  failure = given ? *given : OstrelBrowserFailure::fromCode("unknown");
  errorMessage = general ? generalWording(failure->message()) : failure->message();
  pendingHeader.reset();
  pendingIdentity.reset();
  platform::spawn(startClose(), "closing the failed browser session");
  notify();
}

// The first call starts the closing and later calls wait for the same result. Cleanup errors are
// recorded on Impl and not thrown to the waiting callers.
Task<void> OstrelBrowserController::Impl::startClose() {
  if (!closeResult) {
    // Filled before the sequence is created, so a second call made while runClose is working joins
    // it instead of starting another.
    closeResult.emplace();
    platform::Completer<void> result = *closeResult;
    std::shared_ptr<Impl> self = shared_from_this();
    // The lambda captures nothing on purpose: its coroutine frame owns copies of the parameters,
    // whereas captures would be gone once the lambda object is destroyed.
    auto sequence = [](std::shared_ptr<Impl> self, platform::Completer<void> result) -> Task<void> {
      // Every step records its own error; whatever escapes is recorded the same way.
      try {
        Task<void> closing = self->runClose();
        co_await std::move(closing);
      } catch (...) {
        self->recordCloseError(std::current_exception());
      }
      // Runs after success and failure alike; without it, callers waiting on closeResult would
      // never resume.
      result.tryComplete();
    };
    Task<void> running = sequence(self, result);
    platform::spawn(std::move(running), "the browser session's closing");
  }
  platform::Completer<void> result = *closeResult;
  co_await result;
}

void OstrelBrowserController::Impl::recordCloseError(std::exception_ptr error) {
  if (oauthCallback) return;
  // The first failure wins, so an error during cleanup does not hide the reason the session ended.
  if (!failure) failure = OstrelBrowserFailure::sanitize(error);
  if (!errorMessage) errorMessage = failure->message();
}

Task<void> OstrelBrowserController::Impl::runClose() {
  std::shared_ptr<Impl> self = shared_from_this();
  const std::optional<std::string> id = self->sessionId;
  self->invalidateCheckout();
  // From here on check throws, so requests that are still waiting fail when they resume. The
  // visible state is cleared and announced before any network step, so listeners need not wait for
  // the cleanup.
  self->closed = true;
  self->serverDownloadsEnabled = false;
  if (self->serverDownloadStatus == "ready") {
    self->serverDownloadStatus = "unavailable";
    self->serverDownloadNotice = "Server downloads are unavailable because this browser session ended.";
  } else if (self->serverDownloadStatus == "receiving" || self->serverDownloadStatus == "uploading") {
    self->serverDownloadNotice =
        "Server download stopped when this browser session ended. Check Cloud Dara / Server.";
  }
  self->forgetViewportChange();
  self->pressActive = false;
  self->setFrame(std::nullopt);
  self->loading = false;
  self->urlSyntax.clear();
  self->discardScrollTail();
  self->pendingHeader.reset();
  self->pendingIdentity.reset();
  self->notify();

  platform::Clock& clock = *self->clock;
  const auto deadline = clock.steadyNow() + kCleanupBudget;
  std::shared_ptr<OstrelBrowserTransport> transport = self->transport;
  // a. Stop reading the stream.
  if (self->listening) self->listening->cancel();
  // b. Keep only the session's deletion possible.
  try {
    // Passing true keeps HTTP usable; a full close at this point would abort the client, and the
    // DELETE below could not be sent.
    Task<void> preserving = withinBudget(transport->close(true), clock, deadline);
    co_await std::move(preserving);
  } catch (...) {
    self->recordCloseError(std::current_exception());
  }
  // c. Delete the session at the service, for the bound account only.
  if (id && self->bound()) {
    try {
      Task<std::string> fetching = withinBudget(self->credential(true), clock, deadline);
      const std::string token = co_await std::move(fetching);
      if (self->bound()) {
        Task<Json> deleting = withinBudget(
            transport->request("DELETE", self->uri("sessions/" + *id), token), clock, deadline);
        co_await std::move(deleting);
      }
    } catch (...) {
      self->recordCloseError(std::current_exception());
    }
  }
  // Tried whatever happened above, even with the shared budget used up. By default
  // IoOstrelBrowserTransport also aborts requests that are still running here.
  try {
    Task<void> closing = platform::withTimeLimit(transport->close(), clock, kFinalCloseLimit,
                                                 kCleanupDeadline);
    co_await std::move(closing);
  } catch (...) {
    self->recordCloseError(std::current_exception());
  }
  self->notify();
}

// ---- OstrelBrowserController ------------------------------------------------------------

OstrelBrowserController::OstrelBrowserController(std::string serviceBase,
                                                 AccountProbe accountProbe, std::string accountId,
                                                 TokenSource tokenSource, Options options)
    : impl_(std::make_shared<Impl>()) {
  Impl& impl = *impl_;
  impl.serviceBase = checkBrowserServiceBase(serviceBase);
  impl.general = options.genericBrowser;
  if (options.oauthRedirect) {
    // open relies on this rule: an OAuth session is always a general one, so it asks for
    // capabilities once and not twice.
    if (!impl.general) throw ArgumentError("OAuth requires the general browser.");
    options.oauthRedirect->validate();
  }
  impl.oauthRedirect = std::move(options.oauthRedirect);
  impl.accountProbe = std::move(accountProbe);
  impl.accountId = std::move(accountId);
  impl.tokenSource = std::move(tokenSource);
  impl.clock = options.clock ? options.clock : &platform::systemClock();
  impl.merchantDomain = ostrelMerchantDomain();
  impl.urlOrigin = impl.general ? "Connecting…" : "Connecting to Walmart…";
  if (options.transport) {
    impl.transport = std::move(options.transport);
  } else {
    IoOstrelBrowserTransport::Options io;
    // Copies the three values out of impl instead of capturing it, so the transport does not hold
    // its owner alive. They must be stored in impl before this line.
    io.tokenForRenewal = [probe = impl.accountProbe, id = impl.accountId, tokens = impl.tokenSource] {
      return boundToken(probe, id, tokens);
    };
    io.clock = impl.clock;
    impl.transport = std::make_shared<IoOstrelBrowserTransport>(std::move(io));
  }
  impl.accountTransportFactory =
      options.accountTransportFactory
          ? std::move(options.accountTransportFactory)
          : TransportFactory([] { return std::make_shared<IoOstrelBrowserTransport>(); });
}

OstrelBrowserController::~OstrelBrowserController() { dispose(); }

platform::ListenerId OstrelBrowserController::addListener(std::function<void()> listener) {
  return impl_->notifier.addListener(std::move(listener));
}
void OstrelBrowserController::removeListener(platform::ListenerId id) {
  impl_->notifier.removeListener(id);
}
platform::Subscription OstrelBrowserController::listen(std::function<void()> listener) {
  return impl_->notifier.listen(std::move(listener));
}

Task<void> OstrelBrowserController::open(std::string action, bool remember,
                                         std::optional<std::string> query) {
  std::shared_ptr<Impl> self = impl_;
  // A general session needs an address and refuses one that allowsPublicBrowserUrl rejects, before
  // anything is sent.
  if (self->general && (!query || !allowsPublicBrowserUrl(*query))) {
    throw FormatError("Public HTTPS address required.");
  }
  self->invalidateCheckout();
  if (self->oauthRedirect) {
    if (remember) throw FormatError("OAuth sessions are transient.");
    Task<Json> asking = self->request("GET", "capabilities");
    const Json capabilities = co_await std::move(asking);
    if (!acceptsOstrelCapabilities(capabilities, true)) {
      throw OstrelBrowserFailure::fromCode("browser_unavailable");
    }
  }
  // A general session without OAuth skips the capabilities request altogether. The merchant
  // session needs it and takes its cart flag from it; a missing flag or a value other than true
  // counts as false.
  if (self->general) {
    self->cartPreparationAvailable = false;
  } else {
    Task<Json> asking = self->request("GET", "capabilities");
    const Json capabilities = co_await std::move(asking);
    if (!acceptsOstrelCapabilities(capabilities, false)) {
      throw OstrelBrowserFailure::fromCode("browser_unavailable");
    }
    self->cartPreparationAvailable = capabilities.contains("cartPreparationAvailable") &&
                                     capabilities.at("cartPreparationAvailable") == true;
  }

  platform::OrderedJson viewport = platform::OrderedJson::object();
  viewport["width"] = self->viewportWidth;
  viewport["height"] = self->viewportHeight;
  platform::OrderedJson body = platform::OrderedJson::object();
  body["merchant"] = self->general ? "browser" : "walmart";
  body["action"] = self->general ? std::string("open") : action;
  // A missing query is sent as an explicit null, so the key is present either way.
  body["query"] = query ? platform::OrderedJson(*query) : platform::OrderedJson(nullptr);
  body["viewport"] = viewport;
  body["remember"] = remember;
  if (self->oauthRedirect) body["oauthRedirect"] = self->oauthRedirect->toJson();
  Task<Json> posting = self->request("POST", "sessions", std::move(body));
  const Json reply = co_await std::move(posting);

  // An id that passed its check is kept before the rest of the reply is read: a session the
  // service opened is deleted on closing even when its reply is refused.
  const std::string id = readOstrelSessionId(reply);
  self->sessionId = id;
  const OstrelSessionTerms terms =
      readOstrelSessionTerms(reply, self->general, self->oauthRedirect.has_value());
  self->serverDownloadsEnabled = terms.serverDownloads;
  if (terms.serverDownloads) {
    self->serverDownloadStatus = "ready";
    self->serverDownloadNotice = "Downloads go to Cloud Dara / Server · up to " +
                                 std::to_string(terms.serverDownloadLimit / 1048576) +
                                 " MiB per file.";
  } else if (self->general && !self->oauthRedirect) {
    self->serverDownloadStatus = "unavailable";
    self->serverDownloadNotice = "Server downloads are unavailable on this browser service.";
  }
  self->extendedKeyboard = terms.extendedKeyboard;
  self->scrollAnchor = terms.scrollAnchor;
  // Creates a separate epoch object for this session and clears what was remembered about frames
  // and location, before the stream can deliver anything.
  self->sessionEpoch = std::make_shared<OstrelBrowserSessionEpoch>();
  self->shownIdentity.reset();
  self->pendingIdentity.reset();
  self->lastLocation.reset();
  self->locationChanges = 0;

  // Fetches a second token for the stream, since creating the session may have taken a while. The
  // session can also have closed in the meantime, hence the check before connecting.
  Task<std::string> fetching = self->credential(false);
  const std::string token = co_await std::move(fetching);
  self->check();
  std::shared_ptr<OstrelBrowserTransport> transport = self->transport;
  Task<std::shared_ptr<OstrelBrowserMessageStream>> connecting =
      transport->connect(ostrelBrowserStreamAddress(self->serviceBase, id), token);
  std::shared_ptr<OstrelBrowserMessageStream> stream = co_await std::move(connecting);
  // The error is carried out of the handler because C++ does not allow co_await inside a catch
  // block. The transport is closed first, then the original error is rethrown.
  std::exception_ptr refused;
  try {
    self->check();
  } catch (...) {
    refused = std::current_exception();
  }
  if (refused) {
    Task<void> closing = transport->close();
    co_await std::move(closing);
    std::rethrow_exception(refused);
  }
  // The cancellation source must exist before the reader starts, as runClose cancels through it.
  self->listening.emplace();
  platform::spawn(Impl::listen(self, stream, self->listening->token()),
                  "reading the browser session's stream");
}

void OstrelBrowserController::control(const std::string& kind, Json fields) {
  impl_->control(kind, std::move(fields));
}

void OstrelBrowserController::startPress(int x, int y) {
  control("press_start", Json{{"x", x}, {"y", y}});
}

void OstrelBrowserController::endPress() {
  // Without an active press nothing is sent. Closing and a failed check clear the flag, so a
  // finger lifted afterwards stays silent.
  if (impl_->pressActive) control("press_end");
}

void OstrelBrowserController::cancelPendingScroll() { impl_->cancelPendingScroll(); }

// Can be called repeatedly; each call waits for the same closing.
Task<void> OstrelBrowserController::close() { return impl_->startClose(); }

void OstrelBrowserController::dispose() {
  Impl& impl = *impl_;
  if (impl.disposed) return;
  // The frame is cleared while disposed is still false, since setFrame would otherwise return
  // before telling the notifier. Once disposed is set, the closing that continues in the
  // background no longer touches either notifier.
  impl.setFrame(std::nullopt);
  impl.disposed = true;
  platform::spawn(impl.startClose(), "closing the disposed browser session");
  impl.frameNotifier.dispose();
  impl.notifier.dispose();
}

OstrelBrowserFrameNotifier& OstrelBrowserController::frameNotifier() { return impl_->frameNotifier; }
const std::optional<DiroBrowserFramePayload>& OstrelBrowserController::frame() const {
  return impl_->frameNotifier.value();
}
OstrelBrowserFrameIdentityRef OstrelBrowserController::shownIdentity() const {
  return impl_->shownIdentity;
}
const std::optional<std::string>& OstrelBrowserController::sessionId() const {
  return impl_->sessionId;
}
bool OstrelBrowserController::isClosed() const { return impl_->closed; }
bool OstrelBrowserController::isDisposed() const { return impl_->disposed; }
bool OstrelBrowserController::isGeneralBrowser() const { return impl_->general; }
bool OstrelBrowserController::boundAccountSignedIn() const { return impl_->bound(); }
int OstrelBrowserController::viewportWidth() const { return impl_->viewportWidth; }
int OstrelBrowserController::viewportHeight() const { return impl_->viewportHeight; }
// Only stores the size; open sends it with the session request.
void OstrelBrowserController::setViewport(int width, int height) {
  impl_->viewportWidth = width;
  impl_->viewportHeight = height;
}
const std::string& OstrelBrowserController::urlOrigin() const { return impl_->urlOrigin; }
const std::optional<std::string>& OstrelBrowserController::title() const { return impl_->title; }
const std::optional<std::string>& OstrelBrowserController::url() const { return impl_->url; }
bool OstrelBrowserController::loading() const { return impl_->loading; }
const std::optional<std::string>& OstrelBrowserController::errorMessage() const {
  return impl_->errorMessage;
}
const std::optional<OstrelBrowserFailure>& OstrelBrowserController::failure() const {
  return impl_->failure;
}
const std::optional<std::string>& OstrelBrowserController::serverDownloadStatus() const {
  return impl_->serverDownloadStatus;
}
bool OstrelBrowserController::cartPreparationAvailable() const {
  return impl_->cartPreparationAvailable;
}
std::int64_t OstrelBrowserController::lastControlSeq() const { return impl_->lastControlSeq; }
bool OstrelBrowserController::viewportChangePending() const {
  return impl_->pendingViewport.has_value();
}

// The stored checkpoint is not enough: after closing or an account change the answer is false
// without the value being reset. The support and availability getters below follow the same rule.
bool OstrelBrowserController::requiresHumanVerification() const {
  return !impl_->closed && impl_->bound() && impl_->humanCheckpoint == "captcha";
}
bool OstrelBrowserController::supportsScrollAnchor() const {
  return impl_->general && impl_->scrollAnchor && !impl_->closed && impl_->bound();
}
bool OstrelBrowserController::supportsExtendedKeyboard() const {
  return impl_->general && impl_->extendedKeyboard && !impl_->closed && impl_->bound();
}
bool OstrelBrowserController::serverDownloadsAvailable() const {
  return impl_->general && impl_->serverDownloadsEnabled && !impl_->closed && impl_->bound();
}
std::optional<accounts::DiroBrowserOAuthCallback> OstrelBrowserController::oauthCallback() const {
  // Another account must not see the result of this one. The value stays stored and is returned
  // again if the bound account comes back.
  if (!impl_->bound()) return std::nullopt;
  return impl_->oauthCallback;
}
std::optional<std::string> OstrelBrowserController::serverDownloadNotice() const {
  if (!impl_->bound()) return std::nullopt;
  return impl_->serverDownloadNotice;
}
bool OstrelBrowserController::navigationFrameReady() const { return impl_->navigationFrameReady(); }
bool OstrelBrowserController::canInteractWithFrame(
    const OstrelBrowserFrameIdentityRef& identity) const {
  return impl_->canInteractWithFrame(identity);
}

OstrelBrowserViewportTransform OstrelBrowserController::viewportTransform(int frameWidth,
                                                                          int frameHeight,
                                                                          double areaWidth,
                                                                          double areaHeight) {
  // The screen maps every pointer event, so the one geometry in use is kept.
  thread_local std::optional<OstrelBrowserViewportTransform> cached;
  // One entry per thread, keyed by all four sizes. Turning a 400 by 800 area into 800 by 400
  // misses and replaces the entry, while repeated points over an unchanged area reuse it.
  if (cached && cached->areaWidth == areaWidth && cached->areaHeight == areaHeight &&
      cached->frameWidth == frameWidth && cached->frameHeight == frameHeight) {
    return *cached;
  }
  cached = OstrelBrowserViewportTransform::fromGeometry(frameWidth, frameHeight, areaWidth, areaHeight);
  return *cached;
}

std::optional<std::pair<int, int>> OstrelBrowserController::mapPoint(int frameWidth,
                                                                     int frameHeight, double x,
                                                                     double y, double areaWidth,
                                                                     double areaHeight) {
  return viewportTransform(frameWidth, frameHeight, areaWidth, areaHeight).mapPoint(x, y);
}

}  // namespace diro::browser
