#pragma once

// DiroCloudOrbitScreen: one Cloud Orbit of the signed-in user, its child Cloud Orbits and its
// files. The user walks down into children and back up (Escape and the system back go up
// first; at the top they close the sheet), opens a file in the viewer through a private
// "diro-cloud-orb-" directory that is removed afterwards, saves a copy to Downloads or to a
// chosen SD card, sends a copy, locks or unlocks files with Dirav, adds a phone file and
// deletes the Cloud Orbit. Reads are numbered: only the newest one shows its result, so an
// older read that ends late never replaces what a newer one shows. Once the account is no
// longer current (another user signed in, or the gateway disposed) the screen shows only
// "Tamblo account changed.". Open, save, upload and delete run one at a time under the busy
// state, which covers the body.
//
// The gateway opens it in a sheet that carries its own overlay host, so its messages show
// inside the sheet:
//
//   auto screen = std::make_unique<DiroCloudOrbitScreen>(DiroCloudOrbitInputs{record, cloud, current, auth, home});

#include <diro/cloud/orb_cloud.h>
#include <diro/files/file_orbs_store.h>
#include <diro/files/file_system.h>
#include <diro/files/orb_sd_guard.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/task.h>
#include <diro/protection/dirav_target.h>
#include <diro/protection/pages/dirav_services.h>
#include <diro/protection/pages/dirav_setup_dialog.h>
#include <diro/ui/list_model.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {
class DiroAuthController;
}

namespace diro::ui {
class Route;
}

namespace diro::files::orbs {

using DiroAuth = std::shared_ptr<accounts::DiroAuthController>;

// What the screen hands on to the cloud, the vault and the viewer; empty members are the app's
// own (showDiroShareFile, diroOpenDiravLocal, diroDiravCloudBytes, showDiroDiravFileChooser, the
// cloud file picker as a page). Tests replace them.
struct DiroCloudOrbitHandoffs {
  std::function<platform::Task<void>(const Gtk::Widget& context, DiroAuth auth, cloud::DiroOrbFile file)> shareFile;
  // Shows a local file; completes when the viewer has closed, fails when it cannot be shown.
  std::function<platform::Task<void>(const Gtk::Widget& context, DiroAuth auth, std::filesystem::path file)> openFile;
  // The plain bytes of a protected cloud file; nothing when it is not protected.
  std::function<platform::Task<std::optional<platform::Bytes>>(const Gtk::Widget& context, DiroAuth auth,
                                                               protection::DiroDiravTarget target)>
      protectedBytes;
  std::function<platform::Task<std::optional<protection::DiroDiravTarget>>(
      const Gtk::Widget& context, DiroAuth auth, std::vector<protection::pages::DiroDiravChoice> choices)>
      chooseDirav;
  // A phone file chosen from `start`, or nothing.
  std::function<platform::Task<std::optional<std::filesystem::path>>(Gtk::Widget& context, std::string start)> pickFile;
};

// What the Cloud Orbit screen (and the gateway that opens it) are made with, for tests.
struct DiroCloudOrbitServices {
  DiroCloudOrbitHandoffs handoffs;
  // For the default handoffs and the vault page.
  protection::pages::DiroDiravServices dirav;
  // How the SD guards read the mount table.
  DiroOrbSdGuardDependencies sdDependencies;
  // Where the Downloads folder of a home is; loadDiroDownloads when empty.
  std::function<platform::Task<std::string>(std::string home)> findDownloads;
  // The folder of the private "diro-cloud-orb-" directories; the system's temporary folder
  // when none.
  std::optional<std::filesystem::path> temporaryRoot;
};

struct DiroCloudOrbitInputs {
  DiroOrbitRecord orbit;
  std::shared_ptr<cloud::DiroOrbCloud> cloud;
  // True while the gateway lives and its user is the signed-in one.
  std::function<bool()> accountCurrent;
  DiroAuth auth;
  // Where the file picker starts and where Downloads is found.
  std::string home;
  // The mounted cards for "Save to SD Card"; discoverDiroRemovableMounts when empty.
  DiroRemovableMountFinder findMounts;
  DiroCloudOrbitServices services;
};

class DiroCloudOrbitScreen : public Gtk::Box {
 public:
  explicit DiroCloudOrbitScreen(DiroCloudOrbitInputs inputs);
  ~DiroCloudOrbitScreen() override;

  const DiroOrbitRecord& orbit() const { return orbit_; }
  // How many Cloud Orbits lie above the one shown.
  std::size_t depth() const { return parents_.size(); }
  bool busy() const { return busy_; }
  bool loading() const { return loading_; }

  // The contents of one Cloud Orbit, as the service gives them.
  struct Contents {
    std::vector<cloud::DiroOrbFile> files;
    std::vector<cloud::DiroOrbFolder> folders;
  };
  // One row of the list: a child Cloud Orbit or a file.
  struct Row {
    std::optional<cloud::DiroOrbFolder> folder;
    std::optional<cloud::DiroOrbFile> file;
    bool operator==(const Row&) const = default;
  };

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  enum class Read { running, failed, done };

  bool current() const;
  bool shown() const;
  void notice(const std::string& sentence);
  void setBusy(bool busy);
  void rebuild();
  void guardBack();
  void accountChanged();
  Gtk::Widget& accountChangedPage();
  Gtk::Widget& card();
  Gtk::Widget& appBar();
  Gtk::Widget& body();
  Gtk::Widget& list();
  std::unique_ptr<Gtk::Widget> row(const Row& row);
  void closeSheet();

  void loadContents();
  platform::Task<void> readContents();
  void refresh(bool afterWrite = false);
  void openChild(const cloud::DiroOrbFolder& folder);
  void up();
  // A file's bytes and how many there are to be.
  struct Download {
    std::shared_ptr<cloud::DiroByteStream> stream;
    std::int64_t sizeBytes = 0;
  };
  platform::Task<Download> streamOf(cloud::DiroOrbFile file);
  platform::Task<void> open(cloud::DiroOrbFile file);
  platform::Task<void> save(cloud::DiroOrbFile file, bool toSd);
  platform::Task<void> saveTo(cloud::DiroOrbFile file, bool toSd, std::string& savedName);
  platform::Task<void> upload();
  platform::Task<void> chooseDirav();
  platform::Task<void> deleteOrbit();
  platform::Task<void> fileActions(cloud::DiroOrbFile file);
  void start(platform::Task<void> task, const char* what);

  DiroCloudOrbitInputs inputs_;
  DiroOrbitRecord orbit_;
  std::vector<DiroOrbitRecord> parents_;
  std::optional<Contents> last_;
  Read read_ = Read::running;
  bool busy_ = false;
  bool loading_ = true;
  bool showingAccountChanged_ = false;
  ui::VectorListModel<Row> rows_;
  // The width the top bar was built for.
  double builtWidth_ = 0;
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
  Gtk::Box* content_ = nullptr;
  ui::Route* guardedRoute_ = nullptr;
  platform::Subscription willPop_;
  platform::Subscription keys_;
  platform::Subscription accountListener_;
  platform::Subscription anchoring_;
  // The reads: a new read (or an account change) moves it to its next generation.
  platform::Lifetime reads_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::files::orbs
