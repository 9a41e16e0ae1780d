/*
 * Builds the page a user starts from: it reads the stored preferences and the mounted cards, draws
 * five cards, and opens the page a card leads to. Longer work runs as coroutines under one of two
 * lifetimes: loads_ for the page's own loading, where a new generation overtakes the old one, and
 * lifetime_ for the rest. After a wait a coroutine checks its ticket before it writes to the page.
 * Cloud work also keeps the gateway it began with and compares it with gateway_, because the
 * account can change meanwhile.
 */
#include <diro/files/orbs/file_orbs_screen.h>

#include "orb_page_parts.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/cloud/pages/share_file.h>
#include <diro/cloud/pages/vesh_orbs_screen.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/files/orbit_home.h>
#include <diro/files/orbs/cloud_file_picker.h>
#include <diro/files/orbs/orbit_gateway_card.h>
#include <diro/files/orbs/orbit_shelf_screen.h>
#include <diro/files/user_directories.h>
#include <diro/platform/text_editing.h>
#include <diro/protection/pages/dirav_vault_page.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/dialog.h>
#include <diro/ui/drag_unfocus.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::files::orbs {
namespace {

// open() and addOrbit() both show this when no guard could be captured for the card.
constexpr const char* kSdUnavailable = "This SD card is unavailable or changed. Reopen it after mounting.";
constexpr const char* kAccountChanged = DiroTambloCloudOrbitGateway::kAccountChanged;

// The name field of "Name this Orbit"; Create answers the trimmed text, and nothing while it
// is blank.
class OrbitNameForm : public Gtk::Box {
 public:
  OrbitNameForm() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {
    pack_start(field_, Gtk::PACK_SHRINK);
    show_all_children();
  }
  // Enter in the field and the dialog's Create button both end here. A blank name leaves the
  // dialog open, so "   " does nothing, while " Trips " closes the route with "Trips".
  void create() {
    const std::string name = diroTrimmedName(controller_.text());
    if (name.empty()) return;
    // The route is closed with a std::string, the type askName() asks the result for; the two must
    // stay the same.
    if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(name);
  }

 private:
  // Declared before field_, whose initialiser takes it, and so also destroyed after it.
  platform::TextEditingController controller_;
  ui::TextField field_{controller_,
                       {.key = "orbits-name",
                        .label = "Orbit name",
                        .hint = "Orbit name",
                        .onSubmitted = [this](const std::string&) { create(); },
                        .autofocus = true,
                        .unfocusOnTapOutside = true}};
};

}  // namespace

// The parameter is moved into inputs_ first, so the later initialisers read inputs_.home rather
// than the emptied argument. store_ in turn is built from home_, so these three must keep this
// order.
DiroFileOrbsScreen::DiroFileOrbsScreen(DiroFileOrbsInputs inputs)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      inputs_(std::move(inputs)),
      home_(inputs_.home.empty() ? diroOrbsHomeDirectory() : inputs_.home),
      store_(diroFileOrbsPath(home_)) {
  // The default is put into inputs_ itself because openVesh() hands the same function on to the
  // page it opens.
  if (!inputs_.findMounts) inputs_.findMounts = discoverDiroRemovableMounts;
  get_style_context()->add_class("diro-scaffold");
  ui::setKey(*this, "orbits-home-screen");
  Gtk::Button& shared = dashboard::diroIconButton("system-users-symbolic", "Shared Files", "orbits-shared-action");
  shared.signal_clicked().connect(
      sound::DiroOsSoundControls::press(shared, [this] { lifetime_.spawn(openVesh(), "Opening Shared Files"); }));
  packOrbPageBar(*this, "Dara", {&shared});
  body_ = &packOrbPageBody(*this, 1240);
  show_all_children();
  // The listener comes before the first gateway. A later notice for the same user is then dropped
  // by authChanged(), because syncOwnedCloudGateway() has noted the uid.
  listenToAuth();
  syncOwnedCloudGateway();
  // The page usually sits in no window yet, and rebuild() draws nothing until it does.
  loads_.spawn(load(), "Opening the Dara home");
  // Draws whatever state load() has reached by the time the page gets a window: the emblem, the
  // failure or the cards.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) { rebuild(); });
}

DiroFileOrbsScreen::~DiroFileOrbsScreen() {
  // The subscription goes first, so that no account change can make a new gateway while the page
  // is being taken down. Ending the two lifetimes then makes the tickets still held by waiting
  // coroutines fail.
  authListener_ = {};
  disposeOwnedGateway();
  loads_.end();
  lifetime_.end();
}

void DiroFileOrbsScreen::listenToAuth() {
  authListener_ = inputs_.auth ? inputs_.auth->listen([this] { authChanged(); }) : platform::Subscription();
}

void DiroFileOrbsScreen::disposeOwnedGateway() {
  // Coroutines may hold their own reference to this gateway, so the object can outlive the reset
  // below. They notice the change by comparing their copy with gateway_.
  if (gateway_ && ownsGateway_) gateway_->dispose();
  gateway_.reset();
  ownsGateway_ = false;
}

// One gateway per signed-in user: made when a user signs in, disposed when another one (or
// nobody) does.
void DiroFileOrbsScreen::syncOwnedCloudGateway() {
  // No controller and nobody signed in both read as an empty uid, and are treated alike from here
  // on.
  const std::string uid = inputs_.auth ? inputs_.auth->uid().value_or("") : "";
  // Nothing changes when the same user still has a gateway, or when there was no user and still is
  // none. Going from "a" to "b" passes this line, and so does "a" without a gateway.
  if (uid == gatewayUid_ && (gateway_ || uid.empty())) return;
  disposeOwnedGateway();
  if (!uid.empty()) {
    gateway_ = DiroTambloCloudOrbitGateway::create(inputs_.auth, home_, inputs_.cloud);
    ownsGateway_ = true;
  }
  gatewayUid_ = uid;
  // The list and the error came from the former gateway, and the cards and shelves would otherwise
  // show them to the next account.
  cloudOrbits_.clear();
  lastCloudError_.reset();
}

void DiroFileOrbsScreen::authChanged() {
  if (!shown()) return;
  const std::string uid = inputs_.auth ? inputs_.auth->uid().value_or("") : "";
  // A notice that leaves the user as before must not close the pages that are open.
  if (uid == gatewayUid_) return;
  // The old account's pages are closed while its gateway is still in place; after that the gateway
  // is replaced and the home is read anew.
  closePagesAbove();
  syncOwnedCloudGateway();
  restartLoad();
}

// Every page and sheet the home opened belongs to the account that opened it.
void DiroFileOrbsScreen::closePagesAbove() {
  ui::Route* own = ui::Route::maybeOf(*this);
  ui::Navigator* navigator = ui::Navigator::maybeOf(*this);
  // popUntil() below stops at nothing but this page's own route, so that route has to be in the
  // navigator before the popping starts.
  if (!own || !navigator || !own->isActive()) return;
  navigator->popUntil([own](const ui::Route& route) { return &route == own; });
}

void DiroFileOrbsScreen::restartLoad() {
  // The generation is advanced before load() takes its ticket. The new load then belongs to the
  // new generation, and one still waiting fails its next check instead of overwriting the newer
  // result.
  loads_.nextGeneration();
  loads_.spawn(load(), "Opening the Dara home again");
}

void DiroFileOrbsScreen::setAuth(std::shared_ptr<accounts::DiroAuthController> auth) {
  // The old controller is unsubscribed before it is replaced, so its notices can't be answered
  // with the new one's uid.
  authListener_ = {};
  disposeOwnedGateway();
  gatewayUid_.clear();
  inputs_.auth = std::move(auth);
  listenToAuth();
  syncOwnedCloudGateway();
  restartLoad();
}

bool DiroFileOrbsScreen::shown() const {
  // get_toplevel() answers the topmost ancestor even when that is no window, which is why
  // get_is_toplevel() is asked too. The lifetime is tested first.
  return !lifetime_.ended() && get_toplevel() && get_toplevel()->get_is_toplevel();
}

void DiroFileOrbsScreen::notice(const std::string& sentence) {
  // Coroutines report after waits, when the page may have left its window; the sentence is then
  // dropped.
  if (!shown()) return;
  if (ui::OverlayHost* host = ui::OverlayHost::maybeOf(*this)) host->showSnackBar({sentence});
}

// Draws the loading emblem, waits for preferences and mounts, then draws the cards or the failure
// sentence. It runs under loads_, so restartLoad() can overtake it.
platform::Task<void> DiroFileOrbsScreen::load() {
  platform::LifetimeTicket ticket = loads_.ticket();
  loading_ = Loading::pending;
  rebuild();
  bool failed = false;
  try {
    platform::Task<DiroFileOrbPreferences> reading = store_.load();
    platform::Task<std::vector<std::string>> finding = inputs_.findMounts();
    DiroFileOrbPreferences read = co_await std::move(reading);
    std::vector<std::string> found = co_await std::move(finding);
    ticket.check();
    // The members are written only after both reads have succeeded. If either fails, preferences_
    // and mounts_ keep their former values and still belong together.
    preferences_ = std::move(read);
    mounts_ = std::move(found);
  } catch (const platform::GuardLost&) {
    // Passed on ahead of the general handler, so that an overtaken load simply ends and does not
    // mark the page as failed.
    throw;
  } catch (const std::exception&) {
    failed = true;
  }
  // A failed read arrives here without having passed the check above, and the failure of an old
  // load must not touch the state of a newer one.
  ticket.check();
  loading_ = failed ? Loading::failed : Loading::done;
  rebuild();
}

// Refreshes cloudOrbits_ from the gateway. A failed listing does not leave as an exception: it is
// kept in lastCloudError_, which the Cloud Service card and loadCloudShelf() look at.
platform::Task<void> DiroFileOrbsScreen::loadCloud() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // This copy keeps the gateway alive through the wait and is what gateway_ is compared with
  // afterwards.
  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = gateway_;
  if (!gateway) {
    cloudOrbits_.clear();
    co_return;
  }
  // Tells an empty account from a failed listing: the first gives an empty vector, the second
  // leaves the optional unset.
  std::optional<std::vector<DiroOrbitRecord>> listed;
  std::string failure;
  try {
    platform::Task<std::vector<DiroOrbitRecord>> listing = gateway->listOrbits();
    listed = co_await std::move(listing);
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception& error) {
    failure = error.what();
  }
  ticket.check();
  // What the gateway of another account found is not this account's.
  if (gateway_ != gateway) co_return;
  if (listed) {
    cloudOrbits_ = std::move(*listed);
    lastCloudError_.reset();
  } else {
    cloudOrbits_.clear();
    lastCloudError_ = failure;
  }
  rebuild();
}

// Run after a page or sheet has closed. A failed read leaves by exception before preferences_ is
// touched, and mounts_ stays as load() found it.
platform::Task<void> DiroFileOrbsScreen::reloadPreferences() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<DiroFileOrbPreferences> reading = store_.load();
  DiroFileOrbPreferences read = co_await std::move(reading);
  ticket.check();
  preferences_ = std::move(read);
  rebuild();
}

void DiroFileOrbsScreen::rebuild() {
  if (!get_toplevel() || !get_toplevel()->get_is_toplevel()) return;
  // The old content goes at the next turn: a press inside it can be what rebuilds.
  for (Gtk::Widget* child : body_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  if (loading_ == Loading::pending) {
    body_->pack_start(orbLoadingEmblem(88), Gtk::PACK_EXPAND_WIDGET);
  } else if (loading_ == Loading::failed) {
    auto* failure = Gtk::make_managed<Gtk::Label>("Orbits could not be opened.");
    failure->get_style_context()->add_class("diro-body-large");
    ui::setKey(*failure, "orbits-home-failed");
    body_->pack_start(*failure, Gtk::PACK_EXPAND_WIDGET);
  } else {
    auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
    scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    ui::setKey(*scroller, "orbits-home");
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
    column->set_border_width(16);
    auto* heading = Gtk::make_managed<Gtk::Label>("Choose your Orbit home");
    heading->get_style_context()->add_class("diro-headline-small");
    heading->set_xalign(0);
    heading->get_accessible()->set_role(Atk::ROLE_HEADING);
    column->pack_start(*heading, Gtk::PACK_SHRINK);
    struct Gateway {
      const char* title;
      // A string of its own, because the SD card's subtitle is worked out from the number of
      // mounts at each rebuild.
      std::string subtitle;
      const char* icon;
      std::function<void()> tap;
      const char* key;
    };
    // The order here is the order on the page. The taps spawn on lifetime_, not on the card, so an
    // opening goes on when a rebuild replaces the card that was pressed.
    const std::vector<Gateway> gateways = {
        {"File Manager", "Home files and saved folder Orbits", "folder-symbolic",
         [this] { lifetime_.spawn(openMainFileManager(), "Opening the File Manager"); }, "orbits-home-files"},
        {"Cloud Service", lastCloudError_ ? "Cloud is temporarily unavailable" : "Your Firebase Dara",
         "weather-overcast-symbolic",
         [this] { lifetime_.spawn(openShelf(DiroOrbitLocation::cloud), "Opening the cloud shelf"); },
         "orbits-home-cloud"},
        {"SD File Manager", diroSdGatewaySubtitle(mounts_.size()), "media-flash-symbolic",
         [this] { lifetime_.spawn(openShelf(DiroOrbitLocation::sd), "Opening the SD shelf"); }, "orbits-home-sd"},
        {"Shared Files", "Files you send and receive", "system-users-symbolic",
         [this] { lifetime_.spawn(openVesh(), "Opening Shared Files"); },
         "orbits-home-shared"},
        {"Dirav", "Your protected cloud files", "changes-prevent-symbolic",
         [this] { lifetime_.spawn(openDirav(), "Opening the Dirav vault"); },
         "orbits-home-dirav"},
    };
    for (const Gateway& gateway : gateways) {
      column->pack_start(*Gtk::make_managed<DiroOrbitGatewayCard>(DiroOrbitGatewayCardOptions{
                             gateway.title, gateway.subtitle, gateway.icon, 0xFF1565C0, gateway.tap, gateway.key}),
                         Gtk::PACK_SHRINK);
    }
    scroller->add(*column);
    // A finger dragging the list takes the keyboard away.
    dragUnfocus_ = ui::unfocusOnDrag(*scroller);
    body_->pack_start(*scroller, Gtk::PACK_EXPAND_WIDGET);
  }
  body_->show_all();
}

// Fills in what the File Manager page and the Orbit sheet have in common. The caller still has to
// set title, path, root and location.
DiroOrbDirectoryInputs DiroFileOrbsScreen::viewInputs() {
  DiroOrbDirectoryInputs view;
  view.loadDirectory = loadDiroDirectory;
  // The same file that store_ reads, so reading store_ again after the page closes picks up what
  // was written there.
  view.storeFile = store_.file();
  view.auth = inputs_.auth;
  view.onOpenCenter = [this] { lifetime_.spawn(openVesh(), "Opening Shared Files"); };
  view.home = home_;
  view.frames = inputs_.frames;
  return view;
}

platform::Task<void> DiroFileOrbsScreen::openMainFileManager() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  DiroOrbDirectoryInputs view = viewInputs();
  view.title = "File Manager";
  view.path = home_;
  view.root = home_;
  view.location = DiroOrbitLocation::local;
  auto page = std::make_unique<DiroOrbDirectoryScreen>(std::move(view));
  ui::RouteResult closed =
      ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"orbs-files"}));
  // The coroutine rests here for as long as the page is open. The ticket is checked next because
  // the home itself may have gone in that time.
  co_await closed;
  ticket.check();
  platform::Task<void> reloading = reloadPreferences();
  co_await std::move(reloading);
}

namespace {

using ShelfCheck = std::function<void()>;

platform::Task<void> openOnCloudShelf(ShelfCheck stillCurrent, std::shared_ptr<DiroTambloCloudOrbitGateway> gateway,
                                      Gtk::Widget* context, DiroOrbitRecord record) {
  // Throws when the shelf's account is no longer the current one. It also comes before context is
  // used, which points at the home page and is good only while that page lives.
  stillCurrent();
  // The shelf sets this action even without an account. The check above then passes, since both
  // gateways are null, and there is nothing to open.
  if (!gateway) co_return;
  platform::Task<void> opening = gateway->openOrbit(*context, std::move(record));
  co_await std::move(opening);
}

platform::Task<std::vector<DiroOrbitRecord>> listAllOnCloudShelf(ShelfCheck stillCurrent,
                                                                 std::shared_ptr<DiroTambloCloudOrbitGateway> gateway) {
  stillCurrent();
  platform::Task<std::vector<DiroOrbitRecord>> listing = gateway->listAllOrbits();
  std::vector<DiroOrbitRecord> all = co_await std::move(listing);
  // Checked a second time, so that a list which arrives after an account change is not handed to
  // the shelf.
  stillCurrent();
  co_return all;
}

platform::Task<void> combineOnCloudShelf(ShelfCheck stillCurrent, std::shared_ptr<DiroTambloCloudOrbitGateway> gateway,
                                         DiroOrbitRecord source, DiroOrbitRecord target, bool merge) {
  stillCurrent();
  // True merges the two Orbits, false initiates one from the other. Both go to the gateway the
  // shelf was opened with.
  platform::Task<void> combining = merge ? gateway->mergeOrbits(std::move(source), std::move(target))
                                         : gateway->initiateOrbit(std::move(source), std::move(target));
  co_await std::move(combining);
}

}  // namespace

platform::Task<void> DiroFileOrbsScreen::addOnCloudShelf(std::function<void()> stillCurrent) {
  // addOrbit() takes gateway_ afresh, and this check makes sure that it is still the shelf's
  // gateway.
  stillCurrent();
  platform::Task<void> adding = addOrbit(DiroOrbitLocation::cloud);
  co_await std::move(adding);
}

platform::Task<std::vector<DiroOrbitRecord>> DiroFileOrbsScreen::loadCloudShelf(std::function<void()> stillCurrent) {
  stillCurrent();
  platform::Task<void> listing = loadCloud();
  co_await std::move(listing);
  // loadCloud() returns quietly when the gateway was replaced during its wait, so the change has
  // to be looked for here.
  stillCurrent();
  // loadCloud() keeps a failure to itself. Without this throw the shelf would take the emptied
  // list for an account without Orbits.
  if (lastCloudError_) throw StateError("Cloud unavailable");
  co_return cloudOrbits_;
}

platform::Task<std::vector<DiroOrbitRecord>> DiroFileOrbsScreen::loadLocalShelf(DiroOrbitLocation location) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  platform::Task<DiroFileOrbPreferences> reading = store_.load();
  DiroFileOrbPreferences read = co_await std::move(reading);
  ticket.check();
  preferences_ = std::move(read);
  // The preferences are fresh, but the mounts are those the home last found, so a card mounted
  // since then is not counted.
  co_return location == DiroOrbitLocation::sd ? diroSdOrbits(preferences_, mounts_) : diroLocalOrbits(preferences_);
}

platform::Task<void> DiroFileOrbsScreen::openShelf(DiroOrbitLocation location) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // The cloud shelf works for the gateway of now: once another one replaced it, every action
  // of the shelf fails instead of reaching the new account.
  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = gateway_;
  // Throws unless the page still lives, is shown and has the same gateway. The ticket must be
  // asked first: the other two tests read the page, and the short circuit skips them once it is
  // gone.
  auto stillCurrent = [this, ticket, gateway] {
    if (!ticket.holds() || !shown() || gateway_ != gateway) throw StateError(kAccountChanged);
  };
  DiroOrbitShelfInputs shelf;
  shelf.frames = inputs_.frames;
  if (location == DiroOrbitLocation::sd) {
    shelf.title = "SD File Manager Orbits";
    shelf.emptyMessage = "Insert or mount an SD card to see SD Orbits.";
    shelf.orbits = diroSdOrbits(preferences_, mounts_);
  } else if (location == DiroOrbitLocation::cloud) {
    shelf.title = "Cloud Orbits";
    shelf.emptyMessage =
        gateway ? "Your Cloud Orbits will appear here." : "Connect your account to see Cloud Orbits.";
    // What the last listing found. The home's own load() does not list the cloud, so this is empty
    // until a shelf has loaded once.
    shelf.orbits = cloudOrbits_;
  } else {
    shelf.title = "File Manager Orbits";
    shelf.emptyMessage = "Your File Manager Orbits will appear here.";
    shelf.orbits = diroLocalOrbits(preferences_);
  }
  if (location == DiroOrbitLocation::cloud) {
    // Each action is a coroutine of its own with what it needs copied into it, so it never
    // reads the shelf's callbacks after a wait (the shelf may be gone by then).
    Gtk::Widget* context = this;
    shelf.onOpen = [stillCurrent, gateway, context](DiroOrbitRecord record) {
      return openOnCloudShelf(stillCurrent, gateway, context, std::move(record));
    };
    shelf.onAdd = [this, stillCurrent] { return addOnCloudShelf(stillCurrent); };
    shelf.onLoad = [this, stillCurrent] { return loadCloudShelf(stillCurrent); };
    // Left unset without an account, because the functions behind these three actions use the
    // gateway without testing it for null.
    if (gateway) {
      shelf.onLoadAll = [stillCurrent, gateway] { return listAllOnCloudShelf(stillCurrent, gateway); };
      shelf.onMerge = [stillCurrent, gateway](DiroOrbitRecord source, DiroOrbitRecord target) {
        return combineOnCloudShelf(stillCurrent, gateway, std::move(source), std::move(target), true);
      };
      shelf.onInitiate = [stillCurrent, gateway](DiroOrbitRecord source, DiroOrbitRecord target) {
        return combineOnCloudShelf(stillCurrent, gateway, std::move(source), std::move(target), false);
      };
    }
  } else {
    // The local and SD shelves depend on no account, so their actions go to the page's own methods
    // without the stillCurrent check.
    shelf.onOpen = [this](DiroOrbitRecord record) { return open(std::move(record)); };
    shelf.onAdd = [this, location] { return addOrbit(location); };
    shelf.onLoad = [this, location] { return loadLocalShelf(location); };
  }
  shelf.onOpenCenter = [this] { lifetime_.spawn(openVesh(), "Opening Shared Files"); };
  auto page = std::make_unique<DiroOrbitShelfScreen>(std::move(shelf));
  ui::RouteResult closed =
      ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"orbits-shelf"}));
  co_await closed;
  ticket.check();
  platform::Task<void> reloading = reloadPreferences();
  co_await std::move(reloading);
}

// Opens a folder Orbit in a sheet over the shelf. A cloud record goes to the gateway instead and
// returns early, as it changes no stored preferences.
platform::Task<void> DiroFileOrbsScreen::open(DiroOrbitRecord record) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (record.location() == DiroOrbitLocation::cloud) {
    std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = gateway_;
    if (!gateway) co_return;
    platform::Task<void> opening = gateway->openOrbit(*this, std::move(record));
    co_await std::move(opening);
    co_return;
  }
  if (!shown()) co_return;
  DiroOrbDirectoryInputs view = viewInputs();
  view.root = home_;
  if (record.location() == DiroOrbitLocation::sd) {
    platform::Task<std::shared_ptr<DiroOrbSdGuard>> capturing = captureOrbSdGuard(record.path(), inputs_.sdDependencies);
    std::shared_ptr<DiroOrbSdGuard> guard = co_await std::move(capturing);
    ticket.check();
    if (!guard) {
      notice(kSdUnavailable);
      co_return;
    }
    // On a card the root is its mount, not the home folder. A record at /media/card/Trip on the
    // mount /media/card gets the path of Trip and the root /media/card.
    view.root = guard->mount();
    view.sdGuard = guard;
  }
  view.title = record.name();
  view.path = record.path();
  view.location = record.location();
  view.asCard = true;
  auto card = std::make_unique<DiroOrbDirectoryScreen>(std::move(view));
  // Nine tenths of the window's height, cut to whole pixels: 805 gives 724. The -1 leaves the
  // width to the sheet.
  card->set_size_request(-1, static_cast<int>(get_toplevel()->get_allocated_height() * 0.9));
  ui::BottomSheetOptions options{.key = "orbits-card-sheet", .isScrollControlled = true};
  ui::RouteResult closed = ui::showModalBottomSheet(*this, std::move(card), options);
  co_await closed;
  ticket.check();
  platform::Task<void> reloading = reloadPreferences();
  co_await std::move(reloading);
}

platform::Task<std::optional<std::string>> DiroFileOrbsScreen::askName() {
  auto form = std::make_unique<OrbitNameForm>();
  // Taken before the form is moved into the dialog. The Create button that uses it belongs to the
  // same dialog as the form.
  OrbitNameForm* shownForm = form.get();
  ui::AlertDialog dialog;
  dialog.title = "Name this Orbit";
  dialog.content = std::move(form);
  dialog.scrollable = true;
  dialog.actions.push_back({.label = "Cancel", .key = "orbits-cancel-create"});
  dialog.actions.push_back({.label = "Create", .key = "orbits-confirm-create", .filled = true,
                            .onPressed = [shownForm](Gtk::Button&) { shownForm->create(); }});
  ui::DialogOptions options{.key = "orbits-name-dialog"};
  ui::RouteResult closed = ui::showAlertDialog(*this, std::move(dialog), options);
  // Empty when the dialog closed without a name, as Cancel does.
  std::optional<std::string> name = co_await closed.as<std::string>();
  co_return name;
}

platform::Task<void> DiroFileOrbsScreen::addOrbit(DiroOrbitLocation location) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // What would make the new Orbit impossible is tested before the dialog, so that nobody types a
  // name for nothing.
  if (location == DiroOrbitLocation::sd && mounts_.empty()) {
    notice("Insert or mount an SD card before creating an SD Orbit.");
    co_return;
  }
  // Remembered from before the dialog, which can stay open while another account signs in; it is
  // compared again after the name is known.
  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = gateway_;
  if (location == DiroOrbitLocation::cloud && !gateway) {
    notice("Cloud Orbits are unavailable until your account is connected.");
    co_return;
  }
  std::shared_ptr<DiroOrbSdGuard> guard;
  if (location == DiroOrbitLocation::sd) {
    // No choice is offered: the first card in sorted order.
    platform::Task<std::shared_ptr<DiroOrbSdGuard>> capturing = captureOrbSdGuard(mounts_.front(), inputs_.sdDependencies);
    guard = co_await std::move(capturing);
    ticket.check();
    if (!guard) {
      notice(kSdUnavailable);
      co_return;
    }
  }
  if (!shown()) co_return;
  platform::Task<std::optional<std::string>> asking = askName();
  std::optional<std::string> name = co_await std::move(asking);
  ticket.check();
  // Cancelling is no failure, so it ends without a notice.
  if (!name || !shown()) co_return;
  if (location == DiroOrbitLocation::cloud) {
    if (!gateway_ || gateway_ != gateway) {
      notice("Your account changed. Choose the Cloud Orbit again.");
      co_return;
    }
    bool made = false;
    try {
      platform::Task<DiroOrbitRecord> creating = gateway->createOrbit(*name);
      co_await std::move(creating);
      ticket.check();
      platform::Task<void> listing = loadCloud();
      co_await std::move(listing);
      // Reached once the Orbit exists and the listing has been tried. loadCloud() keeps a listing
      // failure to itself, so an Orbit that was made is not reported as failed because the list
      // could not be read.
      made = true;
    } catch (const platform::GuardLost&) {
      throw;
    } catch (const std::exception&) {
    }
    ticket.check();
    if (!made) notice("This Orbit could not be created.");
    rebuild();
    co_return;
  }
  const std::string parent = guard ? guard->mount() : home_;
  bool created = false;
  try {
    // For a card the guard's check goes along into the creation, as the card may change while the
    // dialog is open. A local Orbit gets an empty check.
    DiroStorageCheck check = guard ? guard->validator() : DiroStorageCheck();
    platform::Task<DiroFileOrbPreferences> creating =
        diroCreateFolderOrbit(store_, location, parent, *name, std::move(check));
    DiroFileOrbPreferences kept = co_await std::move(creating);
    ticket.check();
    // The creation answers the preferences with the new Orbit in them, so the file is not read
    // again here.
    preferences_ = std::move(kept);
    created = true;
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
  }
  ticket.check();
  if (!created) notice("This Orbit could not be created.");
  rebuild();
}

platform::Task<void> DiroFileOrbsScreen::openVesh() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  if (!inputs_.auth || !inputs_.auth->uid()) {
    notice("Sign in to see your Shared Files.");
    co_return;
  }
  // A copy, so that the fallback frame source and the move below leave inputs_ as it was for the
  // next opening.
  cloud::pages::DiroVeshOrbsOptions options = inputs_.vesh;
  if (!options.frames) options.frames = inputs_.frames;
  auto page = std::make_unique<cloud::pages::DiroVeshOrbsScreen>(inputs_.auth, home_, inputs_.findMounts,
                                                                 loadDiroDownloads, loadDiroDirectory, std::move(options));
  ui::RouteResult closed =
      ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"orbits-vesh"}));
  // Nothing is read again when it closes.
  co_await closed;
}

platform::Task<void> DiroFileOrbsScreen::openDirav() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  // Asks for the signedIn status itself; openVesh() is content with a uid.
  if (!inputs_.auth || inputs_.auth->status() != accounts::DiroAuthStatus::signedIn) {
    notice("Sign in to open your Dirav cloud orbit.");
    co_return;
  }
  const std::string home = home_;
  // Captures the home path by value, so the picker does not depend on this page.
  protection::pages::DiroDiravPickFile pickFile = [home](Gtk::Widget& from) { return pickDiroCloudFile(from, home); };
  protection::pages::DiroDiravVaultPageOptions options;
  options.services = inputs_.cloud.screen.dirav;
  options.share = [](const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                     cloud::DiroOrbFile file) {
    return cloud::pages::showDiroShareFile(context, std::move(auth), std::nullopt, std::move(file));
  };
  auto page = std::make_unique<protection::pages::DiroDiravVaultPage>(inputs_.auth, home_, std::move(pickFile),
                                                                      std::move(options));
  ui::RouteResult closed =
      ui::Navigator::of(*this).push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"orbits-dirav"}));
  co_await closed;
}

}  // namespace diro::files::orbs
