#pragma once

// SimpleSuitePage: the temple suite, "Rorade Zizer". It shows the catalogue (or one category of
// it, or the FAVES view), counts every tap, and while it is the page in front reports the screen
// rectangle of each section to the gaze selection every 150 ms and runs the gaze worker; each tap
// teaches the worker where the user looked. Under the dashboard presentation the dashboard's
// temple hub shows the same content; otherwise the page draws its own list.
//
// The gaze worker belongs to the page: it is killed when the page goes, and nothing the page
// started reaches the controller afterwards.

#include "suite_sections.h"

#include <diro/dashboard/temple_hub.h>
#include <diro/devices/diro_app_store.h>
#include <diro/devices/diro_eye_tracking.h>
#include <diro/devices/diro_eye_tracking_linux.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/periodic_timer.h>
#include <diro/platform/preferences.h>
#include <diro/rings/temple_usage.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/rebuild_soon.h>

#include <gtkmm/box.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::shell {

struct SimpleSuitePageOptions {
  std::string title = "Rorade Zizer";
  std::vector<SuiteSection> sections;
  std::optional<std::string> category;
  // The home's; outlives the page.
  devices::DiroAppsController* apps = nullptr;
  // Opens a page as the home does (an installed app's session screen).
  std::function<void(std::unique_ptr<Gtk::Widget>)> openPage;
  // Takes the page away.
  std::function<void()> close;
  // The gaze selection; none: the process-wide one. Outlives the page.
  devices::DiroEyeTrackingController* eyeTracking = nullptr;
  devices::DiroEyeTrackingLinuxOptions eyeWorker;
  // The tick's clock and the use counts' store and clock; none: the system clock and the
  // shared preferences.
  platform::Clock* clock = nullptr;
  platform::PreferenceStore* preferences = nullptr;
};

class SimpleSuitePage : public Gtk::Box {
 public:
  static constexpr platform::Milliseconds kEyeTickPeriod{150};

  explicit SimpleSuitePage(SimpleSuitePageOptions options);
  ~SimpleSuitePage() override;

  // What tests read.
  bool dashboardForm() const { return hub_ != nullptr; }
  const devices::DiroEyeTrackingLinux* eyeWorker() const { return eyeWorker_.get(); }

  // The live tile widgets of each shown section by tile id, shared with the tiles, which take
  // themselves out when they go (also after the page).
  struct EyeKeys {
    std::map<std::string, std::map<std::string, Gtk::Widget*>> tiles;
  };

 protected:
  void on_hierarchy_changed(Gtk::Widget* previous) override;

 private:
  // A row of the phone form's list: a section's heading, its hint line or one of its tiles.
  struct Row {
    enum class Kind { heading, hint, tile };
    Kind kind = Kind::tile;
    std::string section;
    std::string tileId;
    std::string text;
    bool operator==(const Row&) const = default;
  };
  void build();
  void rebuild();
  std::vector<SuiteSection> shownSections(bool ignoreCategory = false);
  const std::vector<devices::DiroLinuxApp>& installedApps() const;
  void activateEntry(const std::string& sectionTitle, const SuiteEntry& entry);
  std::unique_ptr<Gtk::Widget> eyeTarget(const std::string& sectionTitle, const std::string& tileId,
                                         std::unique_ptr<Gtk::Widget> tile);
  void openApp(const devices::DiroLinuxApp& app);
  // The phone form.
  void buildPhoneForm();
  void refillRows();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> paintedTile(const std::string& sectionTitle, const SuiteEntry& entry);
  // The dashboard form.
  void buildDashboardForm();
  std::vector<dashboard::DiroDashSuiteSection> hubSections();
  // The gaze selection.
  void onLifecycle(ui::AppLifecycleState state);
  platform::Task<void> eyeTick();
  bool active() const;
  devices::DiroEyeTargets measuredTargets();
  devices::DiroEyeTrackingLinux& worker();
  void stopWorker();

  SimpleSuitePageOptions options_;
  devices::DiroEyeTrackingController& eyeTracking_;
  platform::Clock& clock_;
  rings::DiroTempleUsage usage_;
  std::shared_ptr<EyeKeys> eyeKeys_ = std::make_shared<EyeKeys>();
  std::unique_ptr<devices::DiroEyeTrackingLinux> eyeWorker_;
  bool resumed_ = true;
  bool workerRunning_ = false;
  bool tickRunning_ = false;
  bool built_ = false;

  // What the phone form shows: the sections, and one row per heading, hint and tile.
  std::vector<SuiteSection> shown_;
  std::unique_ptr<ui::VectorListModel<Row>> rows_;
  ui::ListView* list_ = nullptr;
  dashboard::DiroDashTempleHub* hub_ = nullptr;

  ui::AppLifecycle lifecycle_{*this};
  ui::RebuildSoon rebuildSoon_{[this] { rebuild(); }};
  platform::Subscription lifecycleChanges_;
  platform::Subscription appsChanges_;
  platform::Subscription usageChanges_;
  platform::PeriodicTimer tick_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::shell
