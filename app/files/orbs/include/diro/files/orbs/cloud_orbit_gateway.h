#pragma once

// The Dara home's way to the signed-in user's Cloud Orbits. DiroTambloCloudOrbitGateway is
// bound to the user signed in when it was made, for as long as it lives: it turns Cloud Dara
// folders into saved-Orbit records (location cloud, no path), makes the two reserved folders
// ("loading_dock", then "server") once however many listings start together, creates, nests
// and merges Cloud Orbits, and opens one as the Cloud Orbit screen in a sheet, or "dirav" as
// the Dirav vault page. Every operation fails with StateError "Tamblo account changed" once
// the gateway is disposed or another user (or nobody) is signed in, before and after each of
// its waits. The home makes a new gateway for each signed-in user and disposes the old one.
//
//   auto gateway = DiroTambloCloudOrbitGateway::create(auth, home);
//   std::vector<DiroOrbitRecord> orbits = co_await gateway->listOrbits();
//   co_await gateway->openOrbit(*this, orbits.front());   // completes when the sheet closes

#include <diro/cloud/orb_cloud.h>
#include <diro/files/file_orbs_store.h>
#include <diro/files/file_system.h>
#include <diro/files/orbs/cloud_orbit_screen.h>
#include <diro/platform/http.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <gtkmm/widget.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::files::orbs {

class DiroCloudOrbitGateway {
 public:
  virtual ~DiroCloudOrbitGateway() = default;
  // The top-level Cloud Orbits, "loading_dock" first, then by name.
  virtual platform::Task<std::vector<DiroOrbitRecord>> listOrbits() = 0;
  // The new top-level Cloud Orbit.
  virtual platform::Task<DiroOrbitRecord> createOrbit(std::string name) = 0;
  // Completes when the page or sheet it opened has closed.
  virtual platform::Task<void> openOrbit(Gtk::Widget& context, DiroOrbitRecord record) = 0;
};

class DiroFlatCloudOrbitGateway {
 public:
  virtual ~DiroFlatCloudOrbitGateway() = default;
  // Every Cloud Orbit, nested ones too, in the service's order.
  virtual platform::Task<std::vector<DiroOrbitRecord>> listAllOrbits() = 0;
};

class DiroMutableCloudOrbitGateway {
 public:
  virtual ~DiroMutableCloudOrbitGateway() = default;
  virtual platform::Task<void> initiateOrbit(DiroOrbitRecord child, DiroOrbitRecord parent) = 0;
  virtual platform::Task<void> mergeOrbits(DiroOrbitRecord source, DiroOrbitRecord target) = 0;
};

class DiroDisposableCloudOrbitGateway {
 public:
  virtual ~DiroDisposableCloudOrbitGateway() = default;
  virtual void dispose() = 0;
};

// What the gateway is made with; empty members are the app's own. Tests point them at the
// loopback backend.
struct DiroCloudOrbitGatewayDependencies {
  // The gateway's own HTTP client, ended by dispose(); when empty, one from the account's
  // factory (a new plain client without an account or factory).
  std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
  // The Cloud Dara service's settings (project, bucket, clock, ids).
  cloud::DiroOrbDependencies cloud;
  // The mounted cards, handed on to the Cloud Orbit screen; discoverDiroRemovableMounts when empty.
  DiroRemovableMountFinder findMounts;
  DiroCloudOrbitServices screen;
};

class DiroTambloCloudOrbitGateway : public DiroCloudOrbitGateway,
                                    public DiroFlatCloudOrbitGateway,
                                    public DiroMutableCloudOrbitGateway,
                                    public DiroDisposableCloudOrbitGateway,
                                    public std::enable_shared_from_this<DiroTambloCloudOrbitGateway> {
 public:
  static constexpr const char* kAccountChanged = "Tamblo account changed";

  static std::shared_ptr<DiroTambloCloudOrbitGateway> create(std::shared_ptr<accounts::DiroAuthController> auth,
                                                             std::string home,
                                                             DiroCloudOrbitGatewayDependencies dependencies = {});

  platform::Task<std::vector<DiroOrbitRecord>> listOrbits() override;
  platform::Task<DiroOrbitRecord> createOrbit(std::string name) override;
  platform::Task<void> openOrbit(Gtk::Widget& context, DiroOrbitRecord record) override;
  platform::Task<std::vector<DiroOrbitRecord>> listAllOrbits() override;
  platform::Task<void> initiateOrbit(DiroOrbitRecord child, DiroOrbitRecord parent) override;
  platform::Task<void> mergeOrbits(DiroOrbitRecord source, DiroOrbitRecord target) override;
  // Nothing running is cancelled: every later step fails at its account check.
  void dispose() override;

  // The user it is bound to; empty when nobody was signed in.
  const std::string& uid() const { return uid_; }
  bool disposed() const { return disposed_; }
  const std::shared_ptr<cloud::DiroOrbCloud>& cloud() const { return cloud_; }
  // What the Cloud Orbit screens it opens read: false once the gateway is disposed or gone,
  // else whether its user is still the signed-in one.
  std::function<bool()> accountCurrent() const;

 private:
  DiroTambloCloudOrbitGateway(std::shared_ptr<accounts::DiroAuthController> auth, std::string home,
                              DiroCloudOrbitGatewayDependencies dependencies);

  bool current() const;
  void checkAccount() const;
  platform::Task<void> initialize();
  platform::Task<bool> reserveFolders();
  // `work`, whose failure becomes "Tamblo account changed" when the account changed meanwhile.
  template <class T>
  platform::Task<T> step(platform::Task<T> work);
  platform::Task<std::vector<DiroOrbitRecord>> folders(bool includeNested);

  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::string uid_;
  std::string home_;
  DiroCloudOrbitGatewayDependencies dependencies_;
  std::shared_ptr<platform::HttpClient> client_;
  std::shared_ptr<cloud::DiroOrbCloud> cloud_;
  bool initialized_ = false;
  // The one reserved-folder creation that concurrent callers share.
  platform::SharedPending<bool> initializing_;
  bool disposed_ = false;
};

// The record of a Cloud Dara folder: its id and name, location cloud, no path (a folder whose
// name is blank is named by its id).
DiroOrbitRecord diroCloudOrbitRecord(const cloud::DiroOrbFolder& folder);

}  // namespace diro::files::orbs
