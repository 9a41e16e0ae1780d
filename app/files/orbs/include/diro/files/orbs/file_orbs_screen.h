#pragma once

// DiroFileOrbsScreen ("Dara"): the entry of the Dara file manager with its gateways: the File
// Manager (the orb directory view at home), the Cloud Service shelf, the SD File Manager shelf,
// Shared Files and Dirav. It owns the saved-Orbits store of its home, reads the mounted cards
// when it starts (and again after an account change), and makes new Orbits: a folder and its
// record, or a Cloud Orbit. It owns one Cloud Orbit gateway for the signed-in user: when another
// user (or nobody) signs in, every page above the home closes, the old gateway is disposed and
// the home loads again, so no result of the old account reaches the new one.

#include <diro/files/file_orbs_store.h>
#include <diro/files/file_system.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/cloud/pages/vesh_orbs_screen.h>
#include <diro/files/orbs/cloud_orbit_gateway.h>
#include <diro/files/orbs/orb_directory_screen.h>
#include <diro/files/orbs/orbit_shelf_screen.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::files::orbs {

struct DiroFileOrbsInputs {
  std::shared_ptr<accounts::DiroAuthController> auth;
  // The mounted cards; discoverDiroRemovableMounts when empty.
  DiroRemovableMountFinder findMounts;
  // How SD guards read the mount table, for tests.
  DiroOrbSdGuardDependencies sdDependencies;
  // The home of every local path; HOME, or the fixed fallback, when empty.
  std::string home;
  // What each user's Cloud Orbit gateway is made with.
  DiroCloudOrbitGatewayDependencies cloud;
  // What the Shared Files screen is made with (its frames: `frames` when it names none).
  cloud::pages::DiroVeshOrbsOptions vesh;
  ui::FrameSource* frames = nullptr;
};

class DiroFileOrbsScreen : public Gtk::Box {
 public:
  explicit DiroFileOrbsScreen(DiroFileOrbsInputs inputs);
  ~DiroFileOrbsScreen() override;

  const std::string& home() const { return home_; }
  const std::vector<std::string>& mounts() const { return mounts_; }
  // The gateway of the signed-in user; null when nobody is signed in.
  const std::shared_ptr<DiroTambloCloudOrbitGateway>& gateway() const { return gateway_; }
  const std::vector<DiroOrbitRecord>& cloudOrbits() const { return cloudOrbits_; }

  // Another account controller for the same screen: the gateway of the old one goes and the
  // home loads again.
  void setAuth(std::shared_ptr<accounts::DiroAuthController> auth);

 private:
  enum class Loading { pending, failed, done };

  void rebuild();
  void notice(const std::string& sentence);
  bool shown() const;
  DiroOrbDirectoryInputs viewInputs();
  void listenToAuth();
  void syncOwnedCloudGateway();
  void disposeOwnedGateway();
  void authChanged();
  void closePagesAbove();
  void restartLoad();
  platform::Task<void> load();
  platform::Task<void> loadCloud();
  platform::Task<void> reloadPreferences();
  platform::Task<void> openMainFileManager();
  platform::Task<void> openShelf(DiroOrbitLocation location);
  platform::Task<void> addOnCloudShelf(std::function<void()> stillCurrent);
  platform::Task<std::vector<DiroOrbitRecord>> loadCloudShelf(std::function<void()> stillCurrent);
  platform::Task<std::vector<DiroOrbitRecord>> loadLocalShelf(DiroOrbitLocation location);
  platform::Task<void> open(DiroOrbitRecord record);
  platform::Task<void> addOrbit(DiroOrbitLocation location);
  platform::Task<std::optional<std::string>> askName();
  platform::Task<void> openVesh();
  platform::Task<void> openDirav();

  DiroFileOrbsInputs inputs_;
  std::string home_;
  DiroFileOrbStore store_;
  Loading loading_ = Loading::pending;
  DiroFileOrbPreferences preferences_;
  std::vector<std::string> mounts_;
  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway_;
  bool ownsGateway_ = false;
  // The user the gateway was made for ("" for nobody).
  std::string gatewayUid_;
  std::vector<DiroOrbitRecord> cloudOrbits_;
  std::optional<std::string> lastCloudError_;
  Gtk::Box* body_ = nullptr;
  platform::Subscription authListener_;
  platform::Subscription dragUnfocus_;
  platform::Subscription anchoring_;
  // The first load and its restarts: a restart ends the older load's ticket.
  platform::Lifetime loads_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::files::orbs
