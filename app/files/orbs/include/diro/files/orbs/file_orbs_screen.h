#pragma once

// DiroFileOrbsScreen ("Dara"): the entry of the Dara file manager with its gateways: the File
// Manager (the orb directory view at home), the Cloud Service shelf, the SD File Manager shelf,
// Shared Files and Dirav. It owns the saved-Orbits store of its home, reads the mounted cards
// when it starts, and makes new Orbits (a folder and its record). The Cloud Orbit gateway, Shared
// Files and the Dirav vault come with their own pages; until then the cloud shelf is the signed-out
// one and the last two only say when the user must sign in.

#include <diro/files/file_orbs_store.h>
#include <diro/files/file_system.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/files/orbs/orb_directory_screen.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>

#include <gtkmm/box.h>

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
  ui::FrameSource* frames = nullptr;
};

class DiroFileOrbsScreen : public Gtk::Box {
 public:
  explicit DiroFileOrbsScreen(DiroFileOrbsInputs inputs);
  ~DiroFileOrbsScreen() override;

  const std::string& home() const { return home_; }
  const std::vector<std::string>& mounts() const { return mounts_; }

 private:
  enum class Loading { pending, failed, done };

  void rebuild();
  void notice(const std::string& sentence);
  bool shown() const;
  DiroOrbDirectoryInputs viewInputs();
  platform::Task<void> load();
  platform::Task<void> reloadPreferences();
  platform::Task<void> openMainFileManager();
  platform::Task<void> openShelf(DiroOrbitLocation location);
  platform::Task<void> open(DiroOrbitRecord record);
  platform::Task<void> addOrbit(DiroOrbitLocation location);
  platform::Task<std::optional<std::string>> askName();
  void openVesh();
  void openDirav();

  DiroFileOrbsInputs inputs_;
  std::string home_;
  DiroFileOrbStore store_;
  Loading loading_ = Loading::pending;
  DiroFileOrbPreferences preferences_;
  std::vector<std::string> mounts_;
  Gtk::Box* body_ = nullptr;
  platform::Subscription anchoring_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::files::orbs
