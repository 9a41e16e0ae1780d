/*
 * Runs a GTK page of files shared with or by the signed-in account, and rebinds it when that
 * account changes. Once the widget is first anchored in a window, listeners are attached and
 * accountChanged() wipes the old state, builds a client and service, and starts load(). load()
 * fills library_ from stored preferences and shares_ from the service; orbs() and
 * sharedCollections() derive the content from those two. State changes ask rebuildSoon_ for a
 * rebuild, while syncMotion() weighs every reason for the rotation to run or stand still.
 * Coroutines take tickets before they suspend and check them afterwards.
 */
#include <diro/cloud/pages/vesh_orbs_screen.h>
#include <diro/ui/widget_tree.h>

#include "shared_file_picker.h"

#include <diro/cloud/pages/share_file.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_http.h>
#include <diro/platform/preferences.h>
#include <diro/ui/anchoring.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>

#include <algorithm>

namespace diro::cloud::pages {
namespace {

constexpr const char* kLoadFailed =
    "Shared Files could not load. Check your connection and Tamblo sharing permissions.";

// The signed-in user's identity token, or empty text once the controller is gone.
platform::Task<std::string> identityToken(std::weak_ptr<accounts::DiroAuthController> weakAuth) {
  // The strong reference lives in the coroutine frame, so the controller outlasts the wait for its
  // token.
  std::shared_ptr<accounts::DiroAuthController> auth = weakAuth.lock();
  if (!auth) co_return std::string();
  platform::Task<std::string> token = auth->requireIdToken();
  std::string made = co_await std::move(token);
  co_return made;
}

std::vector<std::string> shareIdsOf(const DiroVeshOrb& orb) {
  std::vector<std::string> ids;
  for (const DiroVeshShare& share : orb) ids.push_back(share.shareId);
  return ids;
}

}  // namespace

DiroVeshOrbsScreen::DiroVeshOrbsScreen(std::shared_ptr<accounts::DiroAuthController> auth, std::string home,
                                       files::DiroRemovableMountFinder findMounts, DiroDownloadsFinder findDownloads,
                                       files::DiroDirectoryLoader loadDirectory, DiroVeshOrbsOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      auth_(std::move(auth)),
      home_(std::move(home)),
      parameters_{std::move(findMounts), std::move(findDownloads), std::move(loadDirectory)},
      options_(std::move(options)),
      frames_(options_.frames ? *options_.frames : ui::frameClockSource()),
      rotation_(*this, kRotationPeriod, [this] { turn_.setValue(rotation_.value()); }, frames_),
      lifecycle_(*this),
      collections_([](const DiroSharedFileCollection& collection) { return "shared-folder-" + collection.id; }) {
  build();
  // Binding waits for a window because accountChanged() returns at once while shown() is false.
  // The inserted_ check keeps a later anchoring from attaching the listeners again.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (!inserted_) firstInserted();
  });
  signal_map().connect([this] {
    tickersEnabled_ = true;
    syncMotion();
  });
  signal_unmap().connect([this] {
    tickersEnabled_ = false;
    syncMotion();
  });
}

DiroVeshOrbsScreen::~DiroVeshOrbsScreen() {
  // The page's parts go first: they call into the state below.
  if (gobj()) {
    ui::removeAndDestroyChildren(*this);
  }
  lifecycleListener_ = {};
  authListener_ = {};
  animationListener_ = {};
  anchoring_ = {};
  ++generation_;
  loads_.end();
  bindings_.end();
  // The service was handed this same client and a suspended load() holds the service, so dropping
  // the pointers here would not by itself end their requests.
  if (client_) client_->abortAll();
  client_.reset();
  service_.reset();
  rotation_.stop();
  // Voids the tickets held by withMotionPaused() and sendFile(), which may resume after the screen
  // is gone.
  lifetime_.end();
}

// ---- Binding ----------------------------------------------------------------------------------

bool DiroVeshOrbsScreen::shown() const {
  if (lifetime_.ended()) return false;
  // GTK returns the topmost ancestor even when no window is above the widget, so the result must
  // still be tested for being a toplevel.
  const Gtk::Widget* top = const_cast<DiroVeshOrbsScreen*>(this)->get_toplevel();
  return top && top->get_is_toplevel();
}

// The order matters: the screen pointer is followed only while the ticket holds.
bool DiroVeshOrbsScreen::stillBound(const platform::LifetimeTicket& ticket, const DiroVeshOrbsScreen* screen) {
  return ticket.holds() && screen->shown();
}

void DiroVeshOrbsScreen::firstInserted() {
  inserted_ = true;
  motionEnabled_ = true;
  // The current lifecycle, animation and mapping states are read here because the listeners report
  // only later changes. accountChanged() comes last, when everything syncMotion() looks at has
  // been set.
  lifecycleState_ = lifecycle_.state();
  lifecycleListener_ = lifecycle_.listen([this](ui::AppLifecycleState state) {
    lifecycleState_ = state;
    syncMotion();
  });
  animationsDisabled_ = ui::animationsDisabled();
  tickersEnabled_ = get_mapped();
  animationListener_ = ui::listenToAnimationsDisabled([this](bool disabled) {
    animationsDisabled_ = disabled;
    syncMotion();
  });
  listenToAuth();
  accountChanged(false);
}

void DiroVeshOrbsScreen::listenToAuth() {
  // Assigning replaces the previous subscription, so a controller that was swapped out no longer
  // reaches this screen.
  authListener_ = auth_ ? auth_->listen([this] { accountChanged(false); }) : platform::Subscription();
}

// Before the first anchoring the controller is only stored; firstInserted() then listens to it and
// binds the account.
void DiroVeshOrbsScreen::setAuth(std::shared_ptr<accounts::DiroAuthController> auth) {
  if (auth == auth_) return;
  auth_ = std::move(auth);
  if (!inserted_) return;
  listenToAuth();
  // Forced, because the new controller may report the same uid, yet the client and service must
  // still be rebuilt from it.
  accountChanged(true);
}

void DiroVeshOrbsScreen::accountChanged(bool force) {
  if (!shown()) return;
  std::optional<std::string> account;
  if (auth_ && auth_->status() == accounts::DiroAuthStatus::signedIn) account = auth_->uid();
  // Repeated notifications for a uid that already has a service change nothing. While signed out
  // there is no service, so the reset simply runs again.
  if (!force && account == accountId_ && service_) return;
  // Whatever the old account opened above the screen is its own.
  if (accountId_ && account != accountId_) closeRoutesAbove();
  reset(account);
  if (account) {
    // Must follow reset(), which starts a new binding generation; a ticket taken earlier would
    // already be void.
    const platform::LifetimeTicket ticket = bindings_.ticket();
    // None given: the account's own clients, which reach its project as its sign-in does.
    client_ = accounts::makeHttpClient(options_.makeHttpClient ? options_.makeHttpClient : auth_->httpClientFactory());
    DiroVeshServiceSetup setup;
    setup.uid = *account;
    std::weak_ptr<accounts::DiroAuthController> weakAuth = auth_;
    setup.idToken = [weakAuth] { return identityToken(weakAuth); };
    setup.client = client_;
    const std::string uid = *account;
    // The uid is copied, which ties the answer to the account this service was built for: a
    // service made for "a" answers false once the controller reports "b".
    setup.isCurrentAccount = [this, ticket, weakAuth, uid] {
      // The ticket first: while it holds, the screen is alive.
      if (!ticket.holds() || !shown()) return false;
      std::shared_ptr<accounts::DiroAuthController> auth = weakAuth.lock();
      return auth && auth->uid() == uid;
    };
    // A copy, so options_.vesh stays intact for the next account and for sendFile().
    DiroVeshDependencies dependencies = options_.vesh;
    dependencies.config = auth_->configuration();
    service_ = DiroVeshService::create(std::move(setup), std::move(dependencies));
    startLoad();
  }
  rebuildSoon_.ask();
}

void DiroVeshOrbsScreen::closeRoutesAbove() {
  ui::Route* own = ui::Route::maybeOf(*this);
  ui::Navigator* navigator = ui::Navigator::maybeOf(*this);
  // popUntil() stops only at this screen's own route, so that route has to be active on the
  // navigator for the search to end there.
  if (!own || !navigator || !own->isActive()) return;
  navigator->popUntil([own](const ui::Route& route) { return &route == own; });
}

// Clears what belongs to one account; the chosen tab and the pause count carry over to the next.
void DiroVeshOrbsScreen::reset(std::optional<std::string> account) {
  ++generation_;
  bindings_.setUserId(account.value_or(""));
  // Tickets are voided before the requests are aborted, so a load woken by the abort finds itself
  // stale and writes neither shares nor an error.
  bindings_.nextGeneration();
  loads_.nextGeneration();
  if (client_) client_->abortAll();
  client_.reset();
  service_.reset();
  accountId_ = std::move(account);
  shares_.clear();
  library_ = {};
  selection_.clear();
  hasOrbs_ = false;
  errorText_.reset();
  busy_ = false;
  loading_ = accountId_.has_value();
  syncMotion();
}

// ---- Loading ----------------------------------------------------------------------------------

void DiroVeshOrbsScreen::startLoad() {
  if (!service_) return;
  // Makes any earlier load stale before the new one takes its ticket, so only the latest may write
  // results.
  loads_.nextGeneration();
  loads_.spawn(load(), "Loading Shared Files");
}

platform::PreferenceStore& DiroVeshOrbsScreen::preferences() const {
  return options_.preferences ? *options_.preferences : platform::PreferenceStore::shared();
}

// The keys carry the uid, so accounts keep separate libraries. A missing entry decodes as empty
// JSON of the expected shape: an object for the first three, an array for the definitions.
DiroVeshLibrary DiroVeshOrbsScreen::readLibrary(platform::PreferenceStore& store, const std::string& uid) const {
  DiroVeshLibrary library;
  library.groups = decodeDiroVeshGroups(store.getString(diroVeshGroupsKey(uid)).value_or("{}"));
  library.rememberedCopies = decodeDiroVeshRememberedCopies(store.getString(diroVeshOwnedKey(uid)).value_or("{}"));
  library.folderTrees = decodeDiroVeshFolderTrees(store.getString(diroVeshFoldersKey(uid)).value_or("{}"));
  library.definitions =
      decodeDiroSharedCollectionDefinitions(store.getString(diroSharedCollectionsKey(uid)).value_or("[]"));
  return library;
}

platform::Task<void> DiroVeshOrbsScreen::load() {
  // A local reference keeps the service alive across the wait, since reset() may drop service_
  // meanwhile.
  std::shared_ptr<DiroVeshService> service = service_;
  if (!service || !accountId_) co_return;
  const platform::LifetimeTicket binding = bindings_.ticket();
  const platform::LifetimeTicket ticket = loads_.ticket();
  const std::string uid = *accountId_;
  const bool sent = sentTab_;
  // Two tickets are needed: one fails when a newer load starts, the other when the account is
  // rebound.
  auto current = [&] { return ticket.holds() && stillBound(binding, this); };
  loading_ = true;
  errorText_.reset();
  selection_.clear();
  rebuildSoon_.ask();
  try {
    DiroVeshLibrary library = readLibrary(preferences(), uid);
    if (current()) {
      // Stored before the listing is awaited, so if the listing fails the page has the fresh
      // library beside the earlier shares.
      library_ = std::move(library);
      rebuildSoon_.ask();
      platform::Task<std::vector<DiroVeshShare>> listing = sent ? service->sent() : service->incoming();
      std::vector<DiroVeshShare> shares = co_await std::move(listing);
      if (current()) {
        shares_ = std::move(shares);
        rebuildSoon_.ask();
      }
    }
  } catch (const std::exception&) {
    // Whatever was stored before the failure stays.
    if (current()) errorText_ = kLoadFailed;
  }
  // A stale load must leave loading_ alone, because the flag now belongs to whichever load or
  // reset replaced it.
  if (!current()) co_return;
  loading_ = false;
  rebuildSoon_.ask();
}

void DiroVeshOrbsScreen::notice(const std::string& sentence) {
  if (!shown()) return;
  if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) host->showSnackBar({sentence});
}

// ---- What the screen shows --------------------------------------------------------------------

std::vector<DiroVeshOrb> DiroVeshOrbsScreen::orbs() const {
  if (sentTab_) return diroSentVeshOrbs(shares_);
  return diroReceivedVeshOrbs(shares_, library_, accountId_.value_or(""));
}

std::vector<DiroSharedFileCollection> DiroVeshOrbsScreen::sharedCollections() const {
  if (sentTab_) return diroSentVeshCollections(shares_);
  return diroReceivedVeshCollections(orbs(), library_);
}

// Counts per collection, so collections with 2 and 3 unread give 5. The Sent tab reports none.
int DiroVeshOrbsScreen::unreadCount() const {
  if (sentTab_) return 0;
  int count = 0;
  for (const DiroSharedFileCollection& collection : sharedCollections()) count += collection.unreadCount();
  return count;
}

// ---- Motion -----------------------------------------------------------------------------------

void DiroVeshOrbsScreen::syncMotion() {
  // Until a lifecycle state is known, the app counts as resumed.
  const bool resumed = !lifecycleState_ || *lifecycleState_ == ui::AppLifecycleState::resumed;
  const bool turns = accountId_ && hasOrbs_ && motionEnabled_ && !busy_ && !animationsDisabled_ && tickersEnabled_ &&
                     pauseCount_ == 0 && resumed;
  // Acts only on a change, so calling this repeatedly does not restart a running turn.
  if (turns && !rotation_.isRunning()) {
    rotation_.repeat();
  } else if (!turns && rotation_.isRunning()) {
    rotation_.stop();
  }
}

void DiroVeshOrbsScreen::pauseMotion() {
  ++pauseCount_;
  syncMotion();
}

// Pauses nest: after two pauses, one resume leaves the count at 1 and the orbs still. The floor at
// zero keeps a surplus resume from cancelling a later pause.
void DiroVeshOrbsScreen::resumeMotion() {
  pauseCount_ = std::max(0, pauseCount_ - 1);
  syncMotion();
}

platform::Task<void> DiroVeshOrbsScreen::withMotionPaused(platform::Task<void> action) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  pauseMotion();
  std::exception_ptr failure;
  try {
    co_await std::move(action);
  } catch (...) {
    // Held back so that the pause is lifted first; the caller still receives the failure
    // afterwards.
    failure = std::current_exception();
  }
  // The pause ends with the action, however it ended, unless the screen went meanwhile.
  if (ticket.holds()) resumeMotion();
  if (failure) std::rethrow_exception(failure);
}

void DiroVeshOrbsScreen::setBusy(bool busy) {
  if (busy_ == busy) return;
  busy_ = busy;
  syncMotion();
  rebuildSoon_.ask();
}

// Flips only the user's wish; a pause, busy work or disabled animations still keep the orbs still.
void DiroVeshOrbsScreen::toggleSpin() {
  motionEnabled_ = !motionEnabled_;
  syncMotion();
  rebuildSoon_.ask();
}

// ---- The page's own actions -------------------------------------------------------------------

void DiroVeshOrbsScreen::switchTab(bool sent) {
  // Refusing during a load keeps shares_ from being filled with one tab's listing while the other
  // is chosen.
  if (sent == sentTab_ || loading_ || busy_) return;
  sentTab_ = sent;
  // The shares of the other tab stay under the loader until the new listing arrives.
  rebuildSoon_.ask();
  if (service_) startLoad();
}

// A partly selected orb counts as selected. With a and c selected, toggling an orb of a and b
// leaves c; toggling it again gives c, a, b.
void DiroVeshOrbsScreen::toggleSelection(const DiroVeshOrb& orb) {
  const std::vector<std::string> ids = shareIdsOf(orb);
  const bool any = std::any_of(ids.begin(), ids.end(), [&](const std::string& id) {
    return std::find(selection_.begin(), selection_.end(), id) != selection_.end();
  });
  if (any) {
    std::erase_if(selection_, [&](const std::string& id) { return std::find(ids.begin(), ids.end(), id) != ids.end(); });
  } else {
    for (const std::string& id : ids) {
      if (std::find(selection_.begin(), selection_.end(), id) == selection_.end()) selection_.push_back(id);
    }
  }
  rebuildSoon_.ask();
}

// Replaces the selection with the shares of both orbs, dragged first and without repeats: a, b
// dropped on b, c gives a, b, c. combine() gets no arguments, so the pair is left in selection_.
// The orbs are taken by value, as the coroutine may outlive the caller's.
platform::Task<void> DiroVeshOrbsScreen::combineDropped(DiroVeshOrb dragged, DiroVeshOrb target) {
  selection_.clear();
  for (const DiroVeshOrb* orb : {&dragged, &target}) {
    for (const std::string& id : shareIdsOf(*orb)) {
      if (std::find(selection_.begin(), selection_.end(), id) == selection_.end()) selection_.push_back(id);
    }
  }
  rebuildSoon_.ask();
  platform::Task<void> combining = combine();
  co_await std::move(combining);
}

platform::Task<void> DiroVeshOrbsScreen::initiateDropped(DiroVeshOrb dragged, DiroVeshOrb target) {
  platform::Task<void> initiating = initiate(std::move(dragged), std::move(target));
  co_await std::move(initiating);
}

platform::Task<void> DiroVeshOrbsScreen::sendFile() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // Remembered so that a file picked under one account is not shared under another: the uid is
  // compared again after each wait, and the ticket is tested before any member is read.
  const std::optional<std::string> uid = auth_ ? auth_->uid() : std::nullopt;
  if (!uid) co_return;
  auto picking = pickDiroSharedFile(*this, home_, parameters_.loadDirectory);
  const std::optional<std::filesystem::path> file = co_await std::move(picking);
  if (!file || !ticket.holds() || auth_->uid() != uid) co_return;
  DiroShareFileOptions sharingOptions{options_.makeHttpClient, options_.vesh, options_.cloud, options_.dirav};
  auto sharing = showDiroShareFile(*this, auth_, *file, std::nullopt, std::move(sharingOptions));
  co_await std::move(sharing);
  if (!ticket.holds() || auth_->uid() != uid) co_return;
  // The Sent tab shows the new share once it is listed.
  startLoad();
}

}  // namespace diro::cloud::pages
