/*
 * Turns cloud folders into Orbit records and carries out the list, create, nest, merge and open
 * actions for the one account that was signed in when the gateway was made. Calls that reach the
 * cloud run through step(), and checkAccount() is repeated after the waits, so a result fetched
 * for one account is not handed on under another. Listing and creating first go through
 * initialize(), which reserves the account's base folders once. The coroutines hold a shared
 * reference to the gateway while they wait, which is why it is made through create() and owned by
 * shared_ptr.
 */
#include <diro/files/orbs/cloud_orbit_gateway.h>

#include "cloud_orbit_sheet.h"

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_http.h>
#include <diro/cloud/orb_records.h>
#include <diro/cloud/pages/share_file.h>
#include <diro/files/orbs/cloud_file_picker.h>
#include <diro/files/orb_directory.h>
#include <diro/protection/pages/dirav_vault_page.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <type_traits>

namespace diro::files::orbs {
namespace {

// openOrbit() compares record ids with this one and opens the vault page instead of the ordinary
// Orbit screen.
constexpr const char* kDiravOrbitId = "dirav";

bool bothCloud(const DiroOrbitRecord& a, const DiroOrbitRecord& b) {
  return a.location() == DiroOrbitLocation::cloud && b.location() == DiroOrbitLocation::cloud;
}

}  // namespace

// The trimmed name is used only for the test: a name of nothing but blanks is replaced by the id,
// while " Trips " is kept with its blanks. The path stays empty, since a Cloud Orbit has none on
// disk.
DiroOrbitRecord diroCloudOrbitRecord(const cloud::DiroOrbFolder& folder) {
  const std::string name = diroTrimmedName(folder.name).empty() ? folder.id : folder.name;
  return DiroOrbitRecord(folder.id, name, DiroOrbitLocation::cloud, "");
}

std::shared_ptr<DiroTambloCloudOrbitGateway> DiroTambloCloudOrbitGateway::create(
    std::shared_ptr<accounts::DiroAuthController> auth, std::string home,
    DiroCloudOrbitGatewayDependencies dependencies) {
  return std::shared_ptr<DiroTambloCloudOrbitGateway>(
      new DiroTambloCloudOrbitGateway(std::move(auth), std::move(home), std::move(dependencies)));
}

// uid_ is read once, here, and is what current() compares with later. Without auth_ it is empty
// and cloud_ is not set; the public actions call checkAccount(), directly or through initialize(),
// before they touch cloud_, so they throw first.
DiroTambloCloudOrbitGateway::DiroTambloCloudOrbitGateway(std::shared_ptr<accounts::DiroAuthController> auth,
                                                         std::string home,
                                                         DiroCloudOrbitGatewayDependencies dependencies)
    : auth_(std::move(auth)),
      uid_(auth_ ? auth_->uid().value_or("") : ""),
      home_(std::move(home)),
      dependencies_(std::move(dependencies)) {
  if (!dependencies_.findMounts) dependencies_.findMounts = discoverDiroRemovableMounts;
  // None given: the account's own clients, which reach its project as its sign-in does.
  accounts::HttpClientFactory factory = dependencies_.makeHttpClient;
  if (!factory && auth_) factory = auth_->httpClientFactory();
  client_ = accounts::makeHttpClient(factory);
  if (auth_) cloud_ = cloud::DiroOrbCloud::forAccount(auth_, client_, dependencies_.cloud);
}

// Worked out afresh at each call. An empty uid_ does not count as an account, so a gateway made
// while signed out is never current, even though the controller may later report a user.
bool DiroTambloCloudOrbitGateway::current() const {
  return !disposed_ && !uid_.empty() && auth_ && auth_->uid() == uid_;
}

void DiroTambloCloudOrbitGateway::checkAccount() const {
  if (!current()) throw StateError(kAccountChanged);
}

// Holds the gateway weakly, so a screen that keeps this function does not keep the gateway alive;
// once it is gone the answer is false.
std::function<bool()> DiroTambloCloudOrbitGateway::accountCurrent() const {
  std::weak_ptr<const DiroTambloCloudOrbitGateway> weak = weak_from_this();
  return [weak] {
    std::shared_ptr<const DiroTambloCloudOrbitGateway> gateway = weak.lock();
    return gateway && gateway->current();
  };
}

void DiroTambloCloudOrbitGateway::dispose() {
  if (disposed_) return;
  // Set before the requests are aborted, so a call that fails because of the abort already finds
  // current() false and step() reports the account change instead of the network error.
  disposed_ = true;
  client_->abortAll();
}

// Awaits one piece of cloud work and decides which error the caller sees. If the account no longer
// matches, checkAccount() throws from inside the handler and replaces the service's error;
// otherwise the original goes on. Success is not checked here, so callers call checkAccount()
// themselves after the wait.
template <class T>
platform::Task<T> DiroTambloCloudOrbitGateway::step(platform::Task<T> work) {
  std::shared_ptr<DiroTambloCloudOrbitGateway> self = shared_from_this();
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(work);
    } else {
      co_return co_await std::move(work);
    }
  } catch (...) {
    // Whatever the service said, a change of account is what the user must hear of.
    checkAccount();
    throw;
  }
}

// The two reservations run one after the other, with an account check between them so that the
// second is not started for a user who has left.
platform::Task<bool> DiroTambloCloudOrbitGateway::reserveFolders() {
  std::shared_ptr<DiroTambloCloudOrbitGateway> self = shared_from_this();
  platform::Task<void> dock = step(cloud_->ensureLoadingDock());
  co_await std::move(dock);
  checkAccount();
  platform::Task<void> server = step(cloud_->ensureServer());
  co_await std::move(server);
  co_return true;
}

platform::Task<void> DiroTambloCloudOrbitGateway::initialize() {
  std::shared_ptr<DiroTambloCloudOrbitGateway> self = shared_from_this();
  checkAccount();
  // After one success this returns at once, so the calls in front of each listing cost no further
  // requests.
  if (initialized_) co_return;
  // Callers that come while it runs wait on the same creation; one that failed is not kept,
  // so the next caller starts again.
  platform::Task<bool> reserving = initializing_.get([self] { return self->reserveFolders(); });
  co_await std::move(reserving);
  checkAccount();
  // Set only after the second account check; a reservation that finished under a changed account
  // leaves the gateway uninitialized.
  initialized_ = true;
}

platform::Task<std::vector<DiroOrbitRecord>> DiroTambloCloudOrbitGateway::folders(bool includeNested) {
  std::shared_ptr<DiroTambloCloudOrbitGateway> self = shared_from_this();
  platform::Task<void> initializing = initialize();
  co_await std::move(initializing);
  // Whether nested folders are included is the sole difference between listOrbits() and
  // listAllOrbits().
  platform::Task<std::vector<cloud::DiroOrbFolder>> listing = step(cloud_->visibleFolders(includeNested));
  std::vector<cloud::DiroOrbFolder> found = co_await std::move(listing);
  checkAccount();
  std::vector<DiroOrbitRecord> records;
  records.reserve(found.size());
  for (const cloud::DiroOrbFolder& folder : found) records.push_back(diroCloudOrbitRecord(folder));
  co_return records;
}

platform::Task<std::vector<DiroOrbitRecord>> DiroTambloCloudOrbitGateway::listOrbits() { return folders(false); }

platform::Task<std::vector<DiroOrbitRecord>> DiroTambloCloudOrbitGateway::listAllOrbits() { return folders(true); }

platform::Task<DiroOrbitRecord> DiroTambloCloudOrbitGateway::createOrbit(std::string name) {
  std::shared_ptr<DiroTambloCloudOrbitGateway> self = shared_from_this();
  checkAccount();
  platform::Task<void> initializing = initialize();
  co_await std::move(initializing);
  platform::Task<std::string> creating = step(cloud_->createSphere(name));
  std::string id = co_await std::move(creating);
  checkAccount();
  // The record is built from the id the service returned and the trimmed name, without reading the
  // folder back: " Trips " yields a record named "Trips".
  co_return DiroOrbitRecord(id, diroTrimmedName(name), DiroOrbitLocation::cloud, "");
}

platform::Task<void> DiroTambloCloudOrbitGateway::initiateOrbit(DiroOrbitRecord child, DiroOrbitRecord parent) {
  std::shared_ptr<DiroTambloCloudOrbitGateway> self = shared_from_this();
  checkAccount();
  // Local and SD records have no sphere in the cloud, so a pair with one of them is refused before
  // any request is made.
  if (!bothCloud(child, parent)) throw FormatError("Choose two Cloud Orbits");
  platform::Task<void> moving = step(cloud_->initiateSphere(child.id(), parent.id()));
  co_await std::move(moving);
  checkAccount();
}

platform::Task<void> DiroTambloCloudOrbitGateway::mergeOrbits(DiroOrbitRecord source, DiroOrbitRecord target) {
  std::shared_ptr<DiroTambloCloudOrbitGateway> self = shared_from_this();
  checkAccount();
  if (!bothCloud(source, target)) throw FormatError("Choose two Cloud Orbits");
  platform::Task<void> merging = step(cloud_->mergeSpheres(source.id(), target.id()));
  co_await std::move(merging);
  checkAccount();
}

platform::Task<void> DiroTambloCloudOrbitGateway::openOrbit(Gtk::Widget& context, DiroOrbitRecord record) {
  std::shared_ptr<DiroTambloCloudOrbitGateway> self = shared_from_this();
  checkAccount();
  // The id is checked before the branch below, so both the vault and the ordinary screen are
  // reached only by a cloud record whose id has the accepted form.
  if (record.location() != DiroOrbitLocation::cloud || !cloud::diroIsOrbId(record.id())) {
    throw FormatError("Invalid Cloud Orbit");
  }
  if (record.id() == kDiravOrbitId) {
    // Copied out of the member so that the picker function does not depend on the gateway's
    // lifetime.
    const std::string home = home_;
    protection::pages::DiroDiravPickFile pickFile = [home](Gtk::Widget& from) { return pickDiroCloudFile(from, home); };
    protection::pages::DiroDiravVaultPageOptions options;
    options.services = dependencies_.screen.dirav;
    options.share = [](const Gtk::Widget& context, std::shared_ptr<accounts::DiroAuthController> auth,
                       cloud::DiroOrbFile file) {
      return cloud::pages::showDiroShareFile(context, std::move(auth), std::nullopt, std::move(file));
    };
    auto vault = std::make_unique<protection::pages::DiroDiravVaultPage>(auth_, home_, std::move(pickFile),
                                                                         std::move(options));
    ui::RouteResult closed = ui::Navigator::of(context).push(
        std::make_shared<ui::PageRoute>(std::move(vault), ui::RouteSettings{"cloud-orbit-dirav"}));
    // Waiting for the page to close makes the task finish when the view does, which is what a
    // shelf that reloads after opening an Orbit relies on.
    co_await closed;
    co_return;
  }
  // The screen shares cloud_ and gets accountCurrent() as its test, so disposing the gateway or
  // changing the account also makes the open screen count as no longer current.
  DiroCloudOrbitInputs inputs{.orbit = std::move(record),
                              .cloud = cloud_,
                              .accountCurrent = accountCurrent(),
                              .auth = auth_,
                              .home = home_,
                              .findMounts = dependencies_.findMounts,
                              .services = dependencies_.screen};
  ui::RouteResult closed =
      showCloudOrbitSheet(context, std::make_unique<DiroCloudOrbitScreen>(std::move(inputs)));
  co_await closed;
}

}  // namespace diro::files::orbs
