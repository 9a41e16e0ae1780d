/*
 * Runs the temple suite page and the gaze selection behind it. The constructor hooks up use
 * counts, app changes, lifecycle and a periodic tick, while the widgets are built only once the
 * page sits in a real window. Changes to apps or counts ask for a later rebuild(), which refreshes
 * whichever form was built. Tiles register themselves in the shared EyeKeys map; the tick measures
 * them, passes section rectangles to the controller and keeps the worker going while the page is
 * active. A tap reads the same map to teach the worker. Asynchronous work goes through lifetime_,
 * which the destructor ends before it takes anything apart.
 */
#include "simple_suite_page.h"

#include <diro/dashboard/dash_presentation.h>
#include <diro/ui/widget_tree.h>
#include <diro/devices/pages/diro_eye_glow.h>
#include <diro/rings/pages/app_session_screen.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/window.h>

namespace diro::shell {

namespace {

// A tile as the gaze selection sees it: the glow target around it, listed under its section and
// tile id for as long as it lives.
class SuiteEyeTarget : public devices::DiroEyeGlowTarget {
 public:
  // Holds the key map weakly, because GTK may destroy a tile after the page and its map are gone.
  SuiteEyeTarget(devices::DiroEyeTrackingController& controller, std::string section, std::string tileId,
                 Gtk::Widget& tile, const std::shared_ptr<SimpleSuitePage::EyeKeys>& keys)
      : DiroEyeGlowTarget(controller, section, tile), keys_(keys), section_(std::move(section)), tileId_(std::move(tileId)) {
    // A newer tile with the same section and id takes over the slot here, even while the older one
    // still exists.
    keys->tiles[section_][tileId_] = this;
  }
  ~SuiteEyeTarget() override {
    const std::shared_ptr<SimpleSuitePage::EyeKeys> keys = keys_.lock();
    if (!keys) return;
    auto& tiles = keys->tiles[section_];
    // The pointer comparison matters when a rebuild has already registered a replacement under
    // this id: the old tile must not remove the new tile's entry.
    if (auto found = tiles.find(tileId_); found != tiles.end() && found->second == this) tiles.erase(found);
  }

 private:
  std::weak_ptr<SimpleSuitePage::EyeKeys> keys_;
  std::string section_;
  std::string tileId_;
};

// The middle of `widget` and the size of the window it is in, or none while it is not on screen.
struct OnScreen {
  // x and y are the widget's top-left corner in window coordinates; callers that need the middle
  // add half the size themselves.
  double x = 0, y = 0, width = 0, height = 0, screenWidth = 0, screenHeight = 0;
};
std::optional<OnScreen> onScreen(Gtk::Widget& widget) {
  Gtk::Widget* top = widget.get_toplevel();
  // get_toplevel() returns the topmost ancestor even when that is no window, so get_is_toplevel()
  // has to confirm it before its size is used as the screen size.
  if (!widget.get_mapped() || !top || !top->get_is_toplevel()) return std::nullopt;
  int x = 0;
  int y = 0;
  if (!widget.translate_coordinates(*top, 0, 0, x, y)) return std::nullopt;
  return OnScreen{double(x), double(y), double(widget.get_allocated_width()), double(widget.get_allocated_height()),
                  double(top->get_allocated_width()), double(top->get_allocated_height())};
}

}  // namespace

// The initialisers read options_, not the parameter, which has been moved from by then. The
// preference store is looked up through a callback that captures the pointer by value.
SimpleSuitePage::SimpleSuitePage(SimpleSuitePageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      options_(std::move(options)),
      eyeTracking_(options_.eyeTracking ? *options_.eyeTracking : devices::DiroEyeTrackingController::shared()),
      clock_(options_.clock ? *options_.clock : platform::systemClock()),
      usage_(rings::DiroTempleUsage::Dependencies{
          .store = [preferences = options_.preferences]() -> platform::PreferenceStore& {
            return preferences ? *preferences : platform::PreferenceStore::shared();
          },
          .clock = &clock_}) {
  ui::setKey(*this, "temple-suite");
  if (options_.apps) appsChanges_ = options_.apps->listen([this] { rebuildSoon_.ask(); });
  usageChanges_ = usage_.listen([this] { rebuildSoon_.ask(); });
  lifecycleChanges_ = lifecycle_.listen([this](ui::AppLifecycleState state) { onLifecycle(state); });
  lifetime_.spawn(usage_.load(), "Loading the suite's use counts");
  lifetime_.spawn(eyeTracking_.load(), "Loading the gaze preference");
  tick_.start(clock_, kEyeTickPeriod, [this](std::int64_t) { lifetime_.spawn(eyeTick(), "The suite's gaze tick"); });
}

SimpleSuitePage::~SimpleSuitePage() {
  // Nothing the page started reaches it, the worker or the controller from here on.
  lifetime_.end();
  // The forms go before the members they read (the list its rows, the tiles the gaze keys).
  ui::removeAndDestroyChildren(*this);
  // Both pointers are non-owning and their widgets have just been destroyed, so clearing them
  // makes a late rebuild() do nothing.
  hub_ = nullptr;
  list_ = nullptr;
  tick_.cancel();
  lifecycleChanges_ = {};
  eyeWorker_.reset();
  usage_.dispose();
}

void SimpleSuitePage::on_hierarchy_changed(Gtk::Widget* previous) {
  Gtk::Box::on_hierarchy_changed(previous);
  Gtk::Widget* top = get_toplevel();
  // built_ keeps the form from being built a second time when the page is moved to another parent.
  if (!built_ && top && top->get_is_toplevel()) build();
}

// The form follows the presentation above the page when it first comes into a window.
void SimpleSuitePage::build() {
  built_ = true;
  if (dashboard::DiroDashPresentation::maybeOf(*this)) {
    buildDashboardForm();
  } else {
    buildPhoneForm();
  }
  show_all();
}

// Before build() has run neither pointer is set, so an early change from the apps or the counts
// has no effect here; build() picks up the current state itself.
void SimpleSuitePage::rebuild() {
  if (hub_) {
    hub_->setSections(hubSections(), usage_.favesEnabled());
  } else if (list_) {
    refillRows();
  }
}

const std::vector<devices::DiroLinuxApp>& SimpleSuitePage::installedApps() const {
  // A static empty list lets the method return a reference even when there is no apps controller.
  static const std::vector<devices::DiroLinuxApp> none;
  return options_.apps ? options_.apps->nativeApps() : none;
}

// The openApp callback captures the page and is copied into each app entry's onOpen, so these
// entries may only be opened while the page lives.
std::vector<SuiteSection> SimpleSuitePage::shownSections(bool ignoreCategory) {
  return displaySuiteSections(
      SuiteShowing{.sections = &options_.sections,
                   .apps = &installedApps(),
                   .openApp = [this](const devices::DiroLinuxApp& app) { openApp(app); },
                   .usage = &usage_,
                   .category = options_.category},
      ignoreCategory);
}

void SimpleSuitePage::openApp(const devices::DiroLinuxApp& app) {
  if (options_.openPage && options_.apps) {
    options_.openPage(std::make_unique<rings::pages::DiroAppSessionScreen>(*options_.apps, app));
  }
}

// A tap: counted (never waited for), taught to the gaze worker at the tile's middle, the gaze
// paused, then the entry's own action.
void SimpleSuitePage::activateEntry(const std::string& sectionTitle, const SuiteEntry& entry) {
  // In the FAVES view the containing title is "Faves", but the entry carries its own sectionTitle,
  // so the use is counted under the section it came from. The gaze map below is still searched by
  // the title on screen.
  const std::string counted = entry.countedSection(sectionTitle);
  lifetime_.spawn(usage_.record(counted, entry.countedName()), "Counting a suite tap");
  const auto& tiles = eyeKeys_->tiles[sectionTitle];
  if (auto found = tiles.find(entry.tileId(sectionTitle)); found != tiles.end()) {
    if (const std::optional<OnScreen> box = onScreen(*found->second); box) {
      // The point is a fraction of the window: a tile at x 100, 200 wide, in a window 800 wide
      // gives (100 + 100) / 800 = 0.25.
      const devices::DiroEyePoint point{(box->x + box->width / 2) / box->screenWidth,
                                        (box->y + box->height / 2) / box->screenHeight};
      lifetime_.spawn(worker().learnFromTap(sectionTitle, point), "Teaching the gaze worker");
    }
  }
  // The gaze is paused before onOpen runs, so the opened page starts without it. stopWorker() also
  // clears workerRunning_, which lets a later tick start the worker again once the page is active.
  eyeTracking_.suspend();
  stopWorker();
  if (entry.onOpen) entry.onOpen();
}

std::unique_ptr<Gtk::Widget> SimpleSuitePage::eyeTarget(const std::string& sectionTitle, const std::string& tileId,
                                                        std::unique_ptr<Gtk::Widget> tile) {
  // Gtk::manage hands the tile to the glow target that wraps it, so the caller owns just the
  // returned target.
  Gtk::Widget& child = *Gtk::manage(tile.release());
  return std::make_unique<SuiteEyeTarget>(eyeTracking_, sectionTitle, tileId, child, eyeKeys_);
}

// ---- The gaze selection

devices::DiroEyeTrackingLinux& SimpleSuitePage::worker() {
  // The worker is created on first need, by a tick or by a tap. The options are copied, so filling
  // in the page's clock leaves options_ unchanged.
  if (!eyeWorker_) {
    devices::DiroEyeTrackingLinuxOptions options = options_.eyeWorker;
    if (!options.clock) options.clock = &clock_;
    eyeWorker_ = std::make_unique<devices::DiroEyeTrackingLinux>(eyeTracking_, std::move(options));
  }
  return *eyeWorker_;
}

void SimpleSuitePage::stopWorker() {
  // The flag drops at once although the stop itself is asynchronous and not waited for.
  workerRunning_ = false;
  if (eyeWorker_) lifetime_.spawn(eyeWorker_->stop(), "Stopping the gaze worker");
}

void SimpleSuitePage::onLifecycle(ui::AppLifecycleState state) {
  resumed_ = state == ui::AppLifecycleState::resumed;
  // Cleared on resuming too, so the next active tick calls start() again instead of assuming that
  // the worker is still running.
  workerRunning_ = false;
  if (resumed_) return;
  eyeTracking_.suspend();
  stopWorker();
}

bool SimpleSuitePage::active() const {
  if (!resumed_ || !get_mapped()) return false;
  const ui::Route* route = ui::Route::maybeOf(*this);
  // A page that is not inside a route counts as the one in front.
  return !route || route->isCurrent();
}

devices::DiroEyeTargets SimpleSuitePage::measuredTargets() {
  std::vector<SuiteTileBox> boxes;
  // With no tile on screen these stay 0, and suiteSectionTargets() then returns no targets.
  double screenWidth = 0;
  double screenHeight = 0;
  for (const auto& [section, tiles] : eyeKeys_->tiles) {
    for (const auto& [tileId, widget] : tiles) {
      const std::optional<OnScreen> box = onScreen(*widget);
      if (!box) continue;
      screenWidth = box->screenWidth;
      screenHeight = box->screenHeight;
      boxes.push_back({section, box->x, box->y, box->width, box->height});
    }
  }
  return suiteSectionTargets(boxes, screenWidth, screenHeight);
}

platform::Task<void> SimpleSuitePage::eyeTick() {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // A start or stop can take longer than one 150 ms period; tickRunning_ makes the ticks in
  // between return without overlapping it.
  if (!get_mapped() || tickRunning_) co_return;
  tickRunning_ = true;
  try {
    if (!eyeTracking_.enabled() || !active()) {
      workerRunning_ = false;
      if (eyeWorker_) {
        platform::Task<void> stopping = eyeWorker_->stop();
        co_await std::move(stopping);
        // The page may have gone during the await, so the ticket is checked before any member is
        // touched again.
        ticket.check();
      }
      tickRunning_ = false;
      co_return;
    }
    // Targets are refreshed on each active tick, since scrolling or resizing moves the tiles,
    // whereas the worker is started only when the flag is down.
    eyeTracking_.updateTargets(measuredTargets());
    eyeTracking_.expire();
    if (!workerRunning_) {
      // Set before the await, so that a tap or lifecycle change arriving during the start can
      // clear it without being overwritten afterwards.
      workerRunning_ = true;
      platform::Task<void> starting = worker().start();
      co_await std::move(starting);
      ticket.check();
    }
    tickRunning_ = false;
  } catch (...) {
    // A failing tick lets the next one run; a page that went is left alone.
    if (ticket.holds()) tickRunning_ = false;
    throw;
  }
}

}  // namespace diro::shell
