/*
 * Runs the session behind a remote browser screen: it chooses and checks an address, replaces the
 * controller, and then follows both the controller and the signed-in account. open() spawns
 * runOpen(), which either sends "navigate" to a live session or closes the old controller, makes a
 * new one and awaits its opening. From then on the controller reports to changed(), the account to
 * identity(), and input leaves through send(). Work that crosses a co_await or a frame holds a
 * ticket of lifetime and asks owned() again afterwards, because the screen or the account may have
 * gone in between.
 */
#include "remote_browser_state.h"

#include <diro/platform/private_files.h>

#include <diro/accounts/mac_browser_transport.h>
#include <diro/browser/browser_address.h>
#include <diro/devices/diro_native_browser_policy.h>
#include <diro/platform/errors.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/focus.h>
#include <diro/ui/keyboard_handlers.h>
#include <diro/ui/overlay_host.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace diro::browser {

namespace {

// Input that gives up a recommended website still waiting to load. "navigate" is absent because
// runOpen() has already settled that through fromSurfer: the navigate sent for a recommended
// website must not release the website it is opening. "scroll" is absent too, so scrolling does
// not release it.
const std::set<std::string>& releasingKinds() {
  static const std::set<std::string> kinds = {"back", "forward", "reload", "stop", "tap",
                                              "key", "text", "press_start", "press_end"};
  return kinds;
}

// Kinds that send() drops unless the presented frame still accepts input. "press_end" is not one
// of them, so a press that has begun can be ended after the frame has changed.
bool aimedKind(const std::string& type) { return type == "tap" || type == "scroll" || type == "press_start"; }

// Compares by content, because the callback is read from the controller twice, one frame apart,
// and must still be the same one when it is handed over.
bool sameCallback(const accounts::DiroBrowserOAuthCallback& a, const accounts::DiroBrowserOAuthCallback& b) {
  return a.state() == b.state() && a.code() == b.code() && a.error() == b.error();
}

// The origin of an address ("https://host[:port]"), for the address bar of an OAuth session.
std::string originOf(const std::string& address) {
  // Path and query are dropped, and a port is written only when the parse yields one. An address
  // that does not parse comes back whole.
  const std::optional<BrowserAddress> parsed = BrowserAddress::parse(address);
  if (!parsed) return address;
  std::string origin = parsed->scheme + "://" + parsed->host;
  if (parsed->port) origin += ":" + std::to_string(*parsed->port);
  return origin;
}

int clampedSide(double side, int low, int high) {
  return std::clamp(static_cast<int>(std::lround(side)), low, high);
}

}  // namespace

DiroRemoteBrowserSettings DiroRemoteBrowserSettings::build() {
  return {DIRO_BROWSER_SERVICE_BASE, DIRO_BROWSER_HOME_PAGE, DIRO_BROWSER_HOST_PROGRAM};
}

// ---- construction ---------------------------------------------------------------------------

DiroRemoteBrowserPage::State::State(DiroRemoteBrowserPage& page, std::shared_ptr<accounts::DiroAuthController> auth,
                                    std::string accountScope, DiroRemoteBrowserPageOptions options)
    : page(page),
      auth(std::move(auth)),
      accountScope(std::move(accountScope)),
      options(std::move(options)),
      clock(this->options.dependencies.clock ? *this->options.dependencies.clock : platform::systemClock()),
      preferences(this->options.dependencies.preferences ? *this->options.dependencies.preferences
                                                         : platform::PreferenceStore::shared()),
      hostPreferences(preferences) {
  // The widgets are built before the page is anchored, so firstShown() can rely on them.
  build();
  lifecycle = std::make_unique<ui::AppLifecycle>(page);
  // Anchoring can be reported again when the page is moved to another window; shownOnce keeps the
  // listeners and the first opening from being set up twice.
  anchoring = ui::onAnchored(page, [this](Gtk::Window&) {
    if (!shownOnce) firstShown();
  });
}

DiroRemoteBrowserPage::State::~State() {
  // Ends first, so that waiting coroutines and frame steps find their ticket gone before the
  // members they use are taken apart.
  lifetime.end();
  lifecycleChanges = {};
  closeSurfer();
  cancelScroll();
  authChanges = {};
  // detachController() drops the subscriptions before dispose() runs, so a notification sent while
  // disposing cannot reach changed() on a half-destroyed state. A destructor cannot await, so
  // there is no close() here, unlike in closeDetached().
  if (std::unique_ptr<OstrelBrowserController> old = detachController()) old->dispose();
  frameImage.reset();
}

DiroRemoteBrowserPage::DiroRemoteBrowserPage(std::shared_ptr<accounts::DiroAuthController> auth, std::string accountScope,
                                             DiroRemoteBrowserPageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      state_(std::make_unique<State>(*this, std::move(auth), std::move(accountScope), std::move(options))) {}

// State holds a reference to this page, so it goes while the page is still a complete widget.
DiroRemoteBrowserPage::~DiroRemoteBrowserPage() { state_.reset(); }

// Borrowed: null while no session exists, and gone once the next opening or an account change
// detaches the controller. Callers should ask again rather than keep it.
OstrelBrowserController* DiroRemoteBrowserPage::controller() const { return state_->controller.get(); }
const std::optional<std::string>& DiroRemoteBrowserPage::pageError() const { return state_->pageError; }
const std::vector<std::string>& DiroRemoteBrowserPage::bookmarks() const { return state_->bookmarks; }
bool DiroRemoteBrowserPage::connecting() const { return state_->connecting; }
bool DiroRemoteBrowserPage::fullScreen() const { return state_->fullScreen; }
const std::optional<std::string>& DiroRemoteBrowserPage::surferMessage() const { return state_->surferMessage; }

// ---- derived conditions ---------------------------------------------------------------------

bool DiroRemoteBrowserPage::State::owned() const { return auth->uid() == accountScope; }

bool DiroRemoteBrowserPage::State::ready() const {
  // An error on either side makes this false. That is also how runOpen() decides to replace a
  // failed controller instead of navigating with it.
  return owned() && !pageError && !connecting && controller && controller->sessionId() &&
         !controller->oauthCallback() && !controller->errorMessage();
}

bool DiroRemoteBrowserPage::State::frameInputReady() const {
  // Judged by the frame last reported as shown, not the newest one received, so a tap is tied to
  // the picture the user was looking at.
  return controller && controller->canInteractWithFrame(presentedFrame);
}

std::string DiroRemoteBrowserPage::State::hostSetupSentence() const {
  return "Use a valid Phone Setup exported by " + options.settings.hostProgram + ".";
}

// ---- showing --------------------------------------------------------------------------------

void DiroRemoteBrowserPage::State::firstShown() {
  shownOnce = true;
  // Listening starts on first showing, not in the constructor, so a page that is built but not
  // anchored does not react to account or lifecycle changes.
  lifecycleChanges = lifecycle->listen([this](ui::AppLifecycleState state) { lifecycleChanged(state); });
  authChanges = auth->listen([this] { identity(); });
  screenKeys = ui::KeyboardHandlers::addFor(page, [this](const GdkEventKey& event) { return screenKey(event); });
  if (!oauthMode()) loadBookmarks();
  if (options.startAddress) {
    // An OAuth session shows only the origin here. chooseAddress() therefore takes the full
    // address from the options, not from this field.
    address.setText(oauthMode() ? originOf(*options.startAddress) : *options.startAddress);
    afterNextFrame([this] {
      if (owned()) open();
    });
  }
  redraw();
}

void DiroRemoteBrowserPage::State::afterNextFrame(std::function<void()> step) {
  // The step usually captures the raw state pointer, so the ticket is tested before the step is
  // touched.
  ui::addPostFrameCallback(page, [ticket = lifetime.ticket(), step = std::move(step)] {
    if (ticket.holds()) step();
  });
}

void DiroRemoteBrowserPage::State::unfocus() {
  if (ui::FocusManager* focus = ui::FocusManager::maybeOf(page)) focus->unfocus();
}

// ---- opening --------------------------------------------------------------------------------

std::string DiroRemoteBrowserPage::State::chooseAddress() const {
  // Typed text is normalized, while an OAuth start address is used exactly as given; both must
  // then pass the same public-address test. The texts thrown here reach the user, since runOpen()
  // copies them into pageError.
  std::string chosen;
  if (!oauthMode()) {
    chosen = devices::DiroNativeBrowserPolicy::normalize(address.text());
  } else if (options.startAddress) {
    chosen = *options.startAddress;
  } else {
    throw FormatError("OAuth address required.");
  }
  if (!allowsPublicBrowserUrl(chosen)) throw FormatError("Use a public HTTPS website.");
  return chosen;
}

void DiroRemoteBrowserPage::State::open(bool fromSurfer) {
  lifetime.spawn(runOpen(fromSurfer), "opening the browser page");
}

std::unique_ptr<OstrelBrowserController> DiroRemoteBrowserPage::State::detachController() {
  // Listening stops before the pointer is handed out. Afterwards controller is null, so ready() is
  // false and send() drops input until a new one is made.
  controllerChanges = {};
  frameChanges = {};
  presentedFrame.reset();
  return std::move(controller);
}

platform::Task<void> DiroRemoteBrowserPage::State::closeDetached(std::unique_ptr<OstrelBrowserController> old) {
  // The coroutine owns the old controller, which keeps it alive through the awaited close();
  // dispose() follows only when that has finished.
  if (!old) co_return;
  platform::Task<void> closing = old->close();
  co_await std::move(closing);
  old->dispose();
}

std::unique_ptr<OstrelBrowserController> DiroRemoteBrowserPage::State::makeController(
    const std::optional<accounts::DiroBrowserHostProfile>& profile) {
  OstrelBrowserController::Options made;
  made.genericBrowser = true;
  made.oauthRedirect = options.oauthRedirect;
  // Passed by address, so the clock must outlive the controller.
  made.clock = &clock;
  std::string base = options.settings.serviceBase;
  if (profile) {
    base = profile->origin();
    auto hostTransport = options.dependencies.hostTransport;
    // Copies the profile and the factory, because the controller keeps this function beyond the
    // call, when the profile that runOpen() loaded no longer exists.
    auto transportFor = [hostTransport, host = *profile]() -> std::shared_ptr<OstrelBrowserTransport> {
      if (hostTransport) return hostTransport(host);
      return std::make_shared<accounts::DiroMacBrowserTransport>(host.origin(), host.securityContext());
    };
    made.transport = transportFor();
    made.accountTransportFactory = transportFor;
  } else if (options.dependencies.cloudTransport) {
    made.transport = options.dependencies.cloudTransport();
    made.accountTransportFactory = options.dependencies.cloudTransport;
  }
  // The callbacks capture the shared account object and the scope instead of the state, so they
  // stay valid however long the controller holds them.
  auto session = auth;
  const std::string scope = accountScope;
  auto made_ = std::make_unique<OstrelBrowserController>(
      base, [session] { return session->uid(); }, scope,
      [session, scope] { return session->requireIdTokenForUid(scope); }, std::move(made));
  // The new controller gets a size before it opens. The initial 400 by 700 passes unchanged, while
  // 200 by 1700 would become 240 by 1600.
  made_->setViewport(clampedSide(viewportSize.first, 240, 1280), clampedSide(viewportSize.second, 240, 1600));
  return made_;
}

platform::Task<void> DiroRemoteBrowserPage::State::runOpen(bool fromSurfer) {
  // connecting keeps a second opening from starting while one is suspended below. Once an OAuth
  // callback has been taken up, this session opens nothing more.
  if (!owned() || connecting || oauthDelivered) co_return;
  platform::LifetimeTicket ticket = lifetime.ticket();
  if (!fromSurfer) releaseSurferNavigation();
  recommendationsShown = false;
  std::string chosen;
  try {
    chosen = chooseAddress();
  } catch (const FormatError& error) {
    pageError = error.what();
    redraw();
    co_return;
  }
  unfocus();
  // A live session is kept and only told to navigate. The code below runs when there is none, or
  // when the present one has failed.
  if (ready()) {
    send("navigate", platform::Json{{"url", chosen}});
    redraw();
    co_return;
  }
  // Set before the first await. It makes ready() false, so input is dropped until the opening has
  // finished.
  connecting = true;
  pageError.reset();
  cancelScroll();
  redraw();
  std::optional<std::string> failure;
  try {
    // The old session is closed completely before its successor is made, so the two do not run
    // side by side.
    platform::Task<void> closing = closeDetached(detachController());
    co_await std::move(closing);
    ticket.check();
    // The account may have changed during the close. Then no controller is made, and the message
    // set by identity() stays.
    if (owned()) {
      std::optional<accounts::DiroBrowserHostProfile> profile;
      try {
        profile = hostPreferences.load(accountScope);
      } catch (const FormatError&) {
        throw FormatError(hostSetupSentence());
      } catch (const platform::PrivateFileError&) {
        // A preference file that the store refuses to read (its mode, its kind) holds no pairing
        // that can be used: the session runs on the browser service, as without a pairing, instead
        // of every session of every page failing until the file is mended.
      }
      if (owned()) {
        controller = makeController(profile);
        lastResize.reset();
        // Listeners are attached before open() is awaited, since changed() must see the progress,
        // errors and callbacks reported during the opening.
        controllerChanges = controller->listen([this] { changed(); });
        frameChanges = controller->frameNotifier().listen([this] { followFrame(); });
        redraw();
        platform::Task<void> opening = controller->open("open", false, chosen);
        co_await std::move(opening);
        ticket.check();
      }
    }
  } catch (const platform::GuardLost&) {
    // Has to come before the general handler, which would otherwise turn the end of the screen
    // into a connection error.
    throw;
  } catch (const FormatError& error) {
    failure = error.what();
  } catch (...) {
    failure = kConnectionUnavailable;
  }
  // A failure may come from the screen's own going (the session it disposed): nothing is left.
  ticket.check();
  if (failure) pageError = std::move(failure);
  // Reached after success, failure and a change of account alike; left true, it would block later
  // openings.
  connecting = false;
  redraw();
}

// ---- following the session and the account --------------------------------------------------

void DiroRemoteBrowserPage::State::changed() {
  // A notification may arrive when no controller is held; there is then nothing to follow.
  if (!controller) return;
  OstrelBrowserController& current = *controller;
  const std::optional<accounts::DiroBrowserOAuthCallback> callback = current.oauthCallback();
  if (callback && !oauthDelivered && owned()) {
    // Set at first sight rather than at delivery, so further notifications in the same frame do
    // not schedule a second delivery.
    oauthDelivered = true;
    cancelScroll();
    afterNextFrame([this, delivered = *callback] {
      if (!owned() || !controller) return;
      const std::optional<accounts::DiroBrowserOAuthCallback> now = controller->oauthCallback();
      // A frame has passed, so the callback is handed over only if the controller still reports
      // the same one for the same account.
      if (now && sameCallback(*now, delivered) && options.oauthCompletion) options.oauthCompletion(delivered);
    });
  }
  if (current.errorMessage() || !frameInputReady()) cancelScroll();
  // The field follows the page's address but does not overwrite what the user is typing.
  // lastWrittenAddress changes only on a write, so an address skipped during typing is written by
  // a later notification once the focus has left.
  if (current.url() && current.url() != lastWrittenAddress && !(addressField && addressField->hasFocus())) {
    address.setText(*current.url());
    lastWrittenAddress = current.url();
  }
  observeSurferNavigation();
  const std::optional<std::string> notice = current.serverDownloadNotice();
  const std::optional<std::string>& status = current.serverDownloadStatus();
  // Each notice text is shown once in a row, and only for these four states; a change of any other
  // kind does not bring the same message back.
  if (notice && notice != lastDownloadNotice && status &&
      (*status == "receiving" || *status == "uploading" || *status == "saved" || *status == "failed")) {
    lastDownloadNotice = notice;
    afterNextFrame([this, shown = *notice] {
      // The notice may have been replaced within the frame; an outdated one is not shown.
      if (!owned() || !controller || controller->serverDownloadNotice() != shown) return;
      if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(page)) {
        host->hideCurrentSnackBar();
        host->showSnackBar({.message = shown, .duration = std::chrono::milliseconds(4000),
                            .key = "server-download-notice"});
      }
    });
  }
  redraw();
}

void DiroRemoteBrowserPage::State::identity() {
  if (owned()) {
    redraw();
    return;
  }
  // Whatever belonged to the former account goes: the recommendations, the scroll, the session,
  // typed text and bookmarks. The controller is disposed without awaiting a close.
  closeSurfer();
  cancelScroll();
  if (std::unique_ptr<OstrelBrowserController> old = detachController()) old->dispose();
  address.clear();
  typing.clear();
  bookmarks.clear();
  lastWrittenAddress.reset();
  pageKeyboardShown = false;
  pageError = kAccountChanged;
  redraw();
}

void DiroRemoteBrowserPage::State::send(const std::string& type, platform::Json fields) {
  if (!ready()) return;
  if (aimedKind(type) && !frameInputReady()) return;
  // Comes after the tests above, so input that is dropped does not release a waiting website.
  if (releasingKinds().count(type)) releaseSurferNavigation();
  // Scroll distance still queued belongs to the page as it was before this input. "press_end" only
  // finishes a press, so it leaves the scroll alone.
  if (type != "scroll" && type != "press_end") cancelScroll();
  try {
    controller->control(type, std::move(fields));
  } catch (...) {
    // The failed input is not queued or repeated. pageError now holds ready() false, so further
    // input is refused until the address is opened again.
    cancelScroll();
    pageError = kInputsNotReplayed;
    redraw();
  }
}

void DiroRemoteBrowserPage::State::framePresented(const OstrelBrowserController* from,
                                                   const OstrelBrowserFrameIdentityRef& identity) {
  // The sender is compared by address only, which discards a late report from a controller that
  // has already been replaced.
  if (!controller || from != controller.get() || !identity) return;
  const bool before = frameInputReady();
  presentedFrame = identity;
  // Frames arrive often, so a redraw is asked for only when the ability to take input changes.
  if (frameInputReady() != before) redraw();
}

void DiroRemoteBrowserPage::State::sendText() {
  if (typing.text().empty()) return;
  send("text", platform::Json{{"text", typing.text()}});
  typing.clear();
  unfocus();
}

}  // namespace diro::browser
