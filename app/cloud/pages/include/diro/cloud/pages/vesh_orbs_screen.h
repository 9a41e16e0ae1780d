#pragma once

// DiroVeshOrbsScreen ("Shared Files"): the files other users sent to the signed-in user (the
// Received tab) and the copies the user sent (the Sent tab), as orbs on an orbit (the Dara
// view) or as a list of collections (the Files view). A received file stays while the user
// keeps a permanent copy of it, even after its sender's share is gone.
//
// The screen is bound to the signed-in account: every change of the account controller binds
// it again, and a change to another user (or to nobody) first closes every sheet, dialog and
// page above it. Each binding makes a new shared-file service with an HTTP client of its own and
// raises the generation, so nothing a load or a save of the old binding finds is ever stored.
// What the screen keeps per user beyond the shares (groups, folder trees, remembered copies and
// collection definitions) lives in the preference store (vesh_library.h).
//
// The orbit turns once in 28 s while the user is signed in, there are orbs, the user has not
// stopped it, no operation runs, no pause is held, the platform allows animations, the screen is
// shown and the application is in the foreground.
//
//   auto page = std::make_unique<DiroVeshOrbsScreen>(auth, home, discoverDiroRemovableMounts,
//                                                    loadDiroDownloads, loadDiroDirectory);

#include <diro/cloud/orb_cloud.h>
#include <diro/cloud/pages/vesh_orbit_canvas.h>
#include <diro/cloud/shared_file_collections.h>
#include <diro/cloud/vesh_library.h>
#include <diro/cloud/vesh_service.h>
#include <diro/files/file_system.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/platform/value_notifier.h>
#include <diro/protection/pages/dirav_services.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>
#include <diro/ui/repeating_motion.h>

#include <gtkmm/box.h>
#include <gtkmm/button.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::platform {
class PreferenceStore;
}

namespace diro::dashboard {
class DiroDashResponsiveChrome;
}

namespace diro::ui {
class ListView;
}

namespace diro::cloud::pages {

// Where Downloads is for a home (loadDiroDownloads).
using DiroDownloadsFinder = std::function<platform::Task<std::string>(std::string home)>;

// What the screen is made with beyond its parameters; empty members are the app's own. Tests
// point them at the loopback backend, a store of their own and manual frames.
struct DiroVeshOrbsOptions {
  // The HTTP client of each binding; when empty, one from the account controller's factory.
  std::function<std::shared_ptr<platform::HttpClient>()> makeHttpClient;
  // The shared-file service's clock and ids; its project is the account controller's.
  DiroVeshDependencies vesh;
  // The store of the four records; the application's when null.
  platform::PreferenceStore* preferences = nullptr;
  ui::FrameSource* frames = nullptr;
  // The own Cloud Dara of saved copies (its project is the account controller's).
  DiroOrbDependencies cloud;
  // The Dirav dialogs, the viewer and the chooser; their tool runner ("/bin/chmod") and
  // temporary directory also make the screen's private view and import directories.
  protection::pages::DiroDiravServices dirav;
  // How the card guards read the mount table; the screen's mount finder when it has none.
  files::DiroOrbSdGuardDependencies sd;
};

class DiroVeshOrbsScreen : public Gtk::Box {
 public:
  static constexpr std::chrono::milliseconds kRotationPeriod{28000};

  DiroVeshOrbsScreen(std::shared_ptr<accounts::DiroAuthController> auth, std::string home,
                     files::DiroRemovableMountFinder findMounts, DiroDownloadsFinder findDownloads,
                     files::DiroDirectoryLoader loadDirectory, DiroVeshOrbsOptions options = {});
  ~DiroVeshOrbsScreen() override;

  // Another account controller for the same screen: the listener moves and the screen binds
  // again, even to the same user.
  void setAuth(std::shared_ptr<accounts::DiroAuthController> auth);

  // ---- What the screen holds now ----
  const std::string& home() const { return home_; }
  const std::optional<std::string>& accountId() const { return accountId_; }
  // Raised at every binding and when the screen goes.
  std::uint64_t generation() const { return generation_; }
  bool loading() const { return loading_; }
  bool busy() const { return busy_; }
  bool sentTab() const { return sentTab_; }
  bool filesView() const { return filesView_; }
  const std::optional<std::string>& errorText() const { return errorText_; }
  const std::vector<DiroVeshShare>& shares() const { return shares_; }
  const DiroVeshLibrary& library() const { return library_; }
  // The share ids selected for combining, in the order they were selected.
  const std::vector<std::string>& selection() const { return selection_; }
  // The orbs of the current tab in display order, and the collections of the Files view.
  std::vector<DiroVeshOrb> orbs() const;
  std::vector<DiroSharedFileCollection> sharedCollections() const;
  // The shares of the Received tab that were never opened.
  int unreadCount() const;
  bool rotating() const { return rotation_.isRunning(); }
  double rotationValue() const { return rotation_.value(); }
  DiroVeshOrbitCanvas* canvas() const { return canvas_.get(); }

  // ---- What the opening, saving and grouping steps use ----
  // Busy disables every control that starts an action and stops the orbit.
  void setBusy(bool busy);
  // Keeps the orbit still while `action` runs (a sheet over the screen, an open file).
  platform::Task<void> withMotionPaused(platform::Task<void> action);
  // Saves the groups and (by default the current) folder trees of the bound user; on success
  // they become the screen's and the selection is emptied. A failure shows a notice.
  platform::Task<void> saveGroups(DiroVeshGroups groups, std::optional<platform::OrderedJson> folders = std::nullopt);
  // Whether the definitions were saved (and became the screen's).
  platform::Task<bool> saveCollectionDefinitions(std::vector<DiroSharedCollectionDefinition> definitions);
  // Remembers the copy of `share` kept at `local`, in the own cloud (`cloud`) or by protecting
  // it (`dirav`); `validateDestination` runs first and its failure is passed on.
  platform::Task<void> rememberCopy(DiroVeshShare share, std::optional<std::filesystem::path> local,
                                    std::optional<DiroOrbFile> cloud, bool dirav = false,
                                    files::DiroStorageCheck validateDestination = {});
  // Shows the orb sheet of one level of an orb: the top level when `folderTree` is none (its
  // tree is the stored one of the orb's group), else a folder whose back action is `onBack`.
  platform::Task<void> openOrbLevel(DiroVeshOrb shares, std::optional<std::vector<platform::OrderedJson>> folderTree,
                                    std::function<void()> onBack);
  // Open (save false) or Save copy (save true) of a received share.
  platform::Task<void> download(DiroVeshShare share, bool save);
  // Writes the plain bytes of `share` into `directory` under a fresh name: from the Dirav
  // service, the remembered local or cloud copy, or the sender's copy (never for a lost copy).
  platform::Task<std::filesystem::path> copyTo(DiroVeshShare share, std::filesystem::path directory,
                                               files::DiroStorageCheck validateDestination);
  // The remembered copy of the share in the bound user's own Cloud Dara.
  std::optional<DiroOrbFile> ownedCloudFile(const DiroVeshShare& share) const;
  // Saves the user's own copies of `shares` after asking where; true when every one was saved
  // and remembered.
  platform::Task<bool> importShares(std::vector<DiroVeshShare> shares, bool combine, bool initiate,
                                    std::vector<platform::OrderedJson> folderTree);
  // Asks for a collection's name; the trimmed name, or nothing.
  platform::Task<std::optional<std::string>> promptCollectionName(std::string initialName);
  platform::Task<void> renameCollection(DiroSharedFileCollection collection);
  platform::Task<void> unmergeCollection(DiroSharedFileCollection collection);

 private:
  struct Parameters {
    files::DiroRemovableMountFinder findMounts;
    DiroDownloadsFinder findDownloads;
    files::DiroDirectoryLoader loadDirectory;
  };

  // Binding and loading.
  bool shown() const;
  // Whether `screen` still shows the binding `ticket` was taken for. The ticket is asked first
  // and the screen only while it holds: a save that ends after the screen closed resumes with a
  // `this` that is gone, which no member call may touch.
  static bool stillBound(const platform::LifetimeTicket& ticket, const DiroVeshOrbsScreen* screen);
  void firstInserted();
  void listenToAuth();
  void accountChanged(bool force);
  void closeRoutesAbove();
  void reset(std::optional<std::string> account);
  void startLoad();
  platform::Task<void> load();
  DiroVeshLibrary readLibrary(platform::PreferenceStore& store, const std::string& uid) const;
  platform::PreferenceStore& preferences() const;
  void notice(const std::string& sentence);

  // Motion.
  void syncMotion();
  void pauseMotion();
  void resumeMotion();

  // The actions of the page.
  void switchTab(bool sent);
  void toggleSelection(const DiroVeshOrb& orb);
  void toggleSpin();
  platform::Task<void> combineDropped(DiroVeshOrb dragged, DiroVeshOrb target);
  platform::Task<void> initiateDropped(DiroVeshOrb dragged, DiroVeshOrb target);
  // Opening an orb and its folders, and the sheet's actions (vesh_orbs_screen_opening.cpp).
  void openOrb(const DiroVeshOrb& orb);
  platform::Task<void> separate(DiroVeshOrb shares);
  platform::Task<void> protectWithDirav(DiroVeshOrb shares);
  std::shared_ptr<DiroOrbCloud> ownCloud(std::function<bool()> isCurrent) const;
  // Sending a file; combining and initiating, which save copies first (vesh_orbs_screen_import.cpp).
  platform::Task<void> sendFile();
  platform::Task<void> combine();
  platform::Task<void> initiate(DiroVeshOrb dragged, DiroVeshOrb target);

  // Building (vesh_orbs_screen_layout.cpp).
  void build();
  void rebuild();
  bool tablet() const;
  void refreshAppBar();
  void fillHeader(const std::vector<DiroVeshOrb>& orbs);
  void fillStatus(bool hasOrbs);
  void fillMain(const std::vector<DiroVeshOrb>& orbs);
  Gtk::Widget& emptyState(const std::vector<std::string>& lines, const char* icon);
  Gtk::Widget& loader(double size);
  void showCanvas(const std::vector<DiroVeshOrb>& orbs);
  void showDirectory();
  std::unique_ptr<Gtk::Widget> collectionCard(const DiroSharedFileCollection& collection);
  void placeMain(Gtk::Widget& widget);

  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::string home_;
  Parameters parameters_;
  DiroVeshOrbsOptions options_;
  ui::FrameSource& frames_;

  // Bound account.
  std::shared_ptr<platform::HttpClient> client_;
  std::shared_ptr<DiroVeshService> service_;
  std::optional<std::string> accountId_;
  std::uint64_t generation_ = 0;
  bool inserted_ = false;

  // Page state.
  bool loading_ = true;
  bool sentTab_ = false;
  bool busy_ = false;
  bool filesView_ = false;
  std::optional<std::string> errorText_;
  std::vector<DiroVeshShare> shares_;
  DiroVeshLibrary library_;
  bool motionEnabled_ = true;
  bool hasOrbs_ = false;
  bool animationsDisabled_ = false;
  bool tickersEnabled_ = true;
  int pauseCount_ = 0;
  std::optional<ui::AppLifecycleState> lifecycleState_;
  std::vector<std::string> selection_;

  // The orbit's turn, and its value as the canvas follows it.
  platform::ValueNotifier<double> turn_{0};
  ui::RepeatingMotion rotation_;
  ui::AppLifecycle lifecycle_;

  // The page's parts.
  Gtk::Button* send_ = nullptr;
  Gtk::Button* refresh_ = nullptr;
  // The body's three parts, in the responsive chrome.
  Gtk::Box* header_ = nullptr;
  Gtk::Box* status_ = nullptr;
  Gtk::Box* main_ = nullptr;
  dashboard::DiroDashResponsiveChrome* chrome_ = nullptr;
  std::unique_ptr<DiroVeshOrbitCanvas> canvas_;
  std::string canvasIdentity_;
  ui::VectorListModel<DiroSharedFileCollection> collections_;
  std::unique_ptr<ui::ListView> directory_;
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};

  platform::Subscription authListener_;
  platform::Subscription lifecycleListener_;
  platform::Subscription animationListener_;
  platform::Subscription anchoring_;
  // The loads: a new one ends the tickets of the one before.
  platform::Lifetime loads_;
  // The account bindings: a new binding, or the screen's end, ends every ticket of the last.
  platform::Lifetime bindings_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::cloud::pages
