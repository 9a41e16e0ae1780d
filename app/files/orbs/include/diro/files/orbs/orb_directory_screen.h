#pragma once

// DiroOrbDirectoryScreen: one local or SD-card folder, as orbs on the orb canvas ("Dara") or
// as a list of rows ("Directory"), where the user opens folders and files, makes folders,
// combines two orbs, moves one up a level, keeps one as a saved Orbit, searches and sends a
// copy of a file. As the File Manager page it stays at its folder and opens every folder in a
// card sheet above it; as a card it walks into folders in place and back. Every change to the
// saved Orbits, the default view and the placements goes through the store; the folder
// operations run one at a time under the busy flag, which swallows every other action.

#include <diro/files/file_orbs_store.h>
#include <diro/files/file_system.h>
#include <diro/files/orb_directory.h>
#include <diro/files/orb_directory_operations.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/files/orbs/orb_canvas.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/protection/pages/dirav_services.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/list_model.h>

#include <gtkmm/box.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::ui {
class ListView;
class Route;
}

namespace diro::files::orbs {

// What the file menu hands on to the cloud and the vault; empty ones are the app's own
// (showDiroShareFile, showDiroDiravCloudImport, diroOpenDiravLocal). Tests replace them.
struct DiroOrbFileHandoffs {
  std::function<platform::Task<void>(const Gtk::Widget& context, std::filesystem::path file)> shareFile;
  std::function<platform::Task<bool>(const Gtk::Widget& context, std::filesystem::path file, std::string home,
                                     DiroStorageCheck validateStorage)>
      importToVault;
  // Opens a plain file in the viewer; a protected one after verification. Fails when it
  // cannot be shown.
  std::function<platform::Task<void>(const Gtk::Widget& context, std::filesystem::path file)> openFile;
};

struct DiroOrbDirectoryInputs {
  std::string title;
  std::string path;
  std::string root;
  DiroOrbitLocation location = DiroOrbitLocation::local;
  DiroDirectoryLoader loadDirectory;
  std::string storeFile;
  std::shared_ptr<accounts::DiroAuthController> auth;
  std::function<void()> onOpenCenter;
  std::shared_ptr<DiroOrbSdGuard> sdGuard;
  bool asCard = false;
  bool looseOnly = false;
  // The home folder a vault import keeps its records in.
  std::string home;
  DiroOrbFileHandoffs handoffs;
  // What the Dirav steps of the default hand-offs use (the service's client, clock, location);
  // the defaults are the application's.
  protection::pages::DiroDiravServices dirav;
  // The engine's seams, for tests.
  DiroOrbFileOperationsDependencies engine;
  ui::FrameSource* frames = nullptr;
};

class DiroOrbDirectoryScreen : public Gtk::Box {
 public:
  explicit DiroOrbDirectoryScreen(DiroOrbDirectoryInputs inputs);
  ~DiroOrbDirectoryScreen() override;

  const std::string& path() const { return path_; }
  DiroFilePresentation presentation() const { return presentation_; }
  bool busy() const { return busy_; }
  const DiroFileOrbPreferences& preferences() const { return preferences_; }
  DiroOrbCanvas* canvas() const { return canvas_.get(); }

 private:
  struct Listing {
    enum class State { pending, failed, loaded } state = State::pending;
    std::string path;
    std::shared_ptr<const DiroDirectoryListing> listing;
  };

  void rebuild();
  void guardBack();
  Gtk::Widget& appBar();
  Gtk::Widget& viewRow();
  Gtk::Widget& pathRow();
  Gtk::Widget& listingArea();
  Gtk::Widget& directoryList();
  std::unique_ptr<Gtk::Widget> fileRow(const DiroDirectoryEntry& entry);
  DiroOrbCanvasInputs canvasInputs();

  void reread();
  platform::Task<void> loadPreferences();
  platform::Task<void> readListing(std::string path, int generation);
  platform::Task<bool> storageAvailable();
  void notice(const std::string& sentence);
  bool shown() const;

  platform::Task<void> back();
  platform::Task<void> savedOrbits();
  platform::Task<void> promote(std::string path);
  platform::Task<void> makeDefault();
  platform::Task<void> saveLayout(std::string orbPath, DiroOrbLayout layout, std::string directoryPath);
  platform::Task<void> openDirectory(DiroDirectoryEntry folder);
  platform::Task<void> openCard(std::string path, std::string title, bool looseOnly);
  platform::Task<void> openFile(DiroDirectoryEntry entry);
  platform::Task<void> folderActions(DiroDirectoryEntry folder);
  platform::Task<void> fileAction(DiroDirectoryEntry entry, std::string action);
  platform::Task<void> dirav();
  platform::Task<void> search();
  platform::Task<void> perform(std::function<platform::Task<DiroOrbOperationOutcome>()> action);
  platform::Task<void> newFolder();
  platform::Task<void> moveUp(std::string source);
  platform::Task<void> merge(std::string source, std::string target, std::vector<std::string> looseFiles);
  DiroOrbDirectoryOperations operations() const;
  // The store's answer to `transform`, or nothing when the update failed.
  platform::Task<std::optional<DiroFileOrbPreferences>> updateStore(DiroFileOrbStore::Transform transform) const;
  void keepPreferences(DiroFileOrbPreferences preferences);
  DiroStorageCheck storageCheck() const;
  // Runs `task` under the screen's lifetime.
  void start(platform::Task<void> task, const char* what);

  DiroOrbDirectoryInputs inputs_;
  DiroFileOrbStore store_;
  std::string path_;
  Listing listing_;
  int listingGeneration_ = 0;
  std::shared_ptr<const DiroDirectoryListing> drawnListing_;
  std::vector<DiroDirectoryEntry> entries_;
  std::optional<DiroOrbDirectoryGrouping> grouping_;
  std::vector<std::string> history_;
  DiroFilePresentation presentation_ = DiroFilePresentation::orbs;
  DiroFileOrbPreferences preferences_;
  std::shared_ptr<const DiroOrbLayouts> layouts_;
  bool preferencesLoaded_ = false;
  bool organizing_ = false;
  bool busy_ = false;
  ui::VectorListModel<DiroDirectoryEntry> rows_;
  std::map<std::string, double> listOffsets_;
  ui::ListView* list_ = nullptr;
  std::unique_ptr<DiroOrbCanvas> canvas_;
  // The body, kept by the frame that holds it as a card on a tablet.
  Gtk::Box* body_ = nullptr;
  std::unique_ptr<Gtk::Widget> frame_;
  platform::Subscription anchoring_;
  ui::Route* guardedRoute_ = nullptr;
  platform::Subscription willPop_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::files::orbs
