#pragma once

// OrvonixOsPinephoneApp: the root view, alive for the whole run. It owns the services that
// outlive every page (device controller, daily activity reporter, starting provision, the
// presentation state), puts the shared scopes above every page, makes the workspace tab host
// the only home route, and handles what belongs to the phone rather than to a page: hardware
// and media keys, the volume overlay, the sleep clock, the power menu, lifecycle sounds and
// the reactions to a change of signed-in user. Each of those is a collaborator of its own;
// the root wires them together.

#include <diro/correction/wendril_host.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_night_shortcuts.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/devices/device_controller.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/platform/preferences.h>
#include <diro/platform/timer.h>
#include <diro/platform/value_notifier.h>
#include <diro/shell/activity_rewards.h>
#include <diro/shell/application_theme.h>
#include <diro/shell/caffeinate.h>
#include <diro/shell/hardware_volume.h>
#include <diro/shell/pinephone_platform.h>
#include <diro/shell/power_menu_flow.h>
#include <diro/shell/ring_press_tab_host.h>
#include <diro/shell/session_reaction.h>
#include <diro/shell/shell_session.h>
#include <diro/shell/sleep_clock_overlay.h>
#include <diro/shell/system_sounds.h>
#include <diro/shell/temple_cube_preference.h>
#include <diro/shell/text_size_box.h>
#include <diro/shell/volume_overlay.h>
#include <diro/sound/os_sound_runtime.h>
#include <diro/sound/os_sound_navigator_observer.h>
#include <diro/sound/sound_glow.h>
#include <diro/ui/app_lifecycle.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/pointer_events.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/tinted_icon.h>
#include <diro/wellbeing/journal_store.h>
#include <diro_engine/binary_messenger.h>

#include <gtkmm/eventbox.h>
#include <gtkmm/overlay.h>

#include <filesystem>
#include <memory>
#include <optional>

namespace diro::shell {

using DiroAppLifecycleState = ui::AppLifecycleState;

class OrvonixOsPinephoneApp : public Gtk::EventBox {
 public:
  static constexpr platform::Milliseconds kVolumeOverlayDuration = DiroHardwareVolume::kOverlayDuration;
  static constexpr const char* kTempleCubeKey = DiroTempleCubePreference::kKey;

  struct Setup {
    PinephonePlatformInfo platform = PinephonePlatformInfo::current();
    bool native = true;
    std::shared_ptr<DiroShellSession> session;
    PinephonePerformanceProfile profile = PinephonePerformanceProfile::chill();
    std::shared_ptr<DiroCaffeinateController> caffeinate;
    std::shared_ptr<page_services::DiroTextSizeController> textSize;
    std::shared_ptr<page_services::DiroAppearanceController> appearance;

    // What the run takes from its surroundings; each has the production default.
    // The application's side of the engine messenger ("diro/media_keys"); none: no media keys.
    std::optional<engine::MessengerEndpoint> messenger;
    // None: the Linux controller inside a Wayland session, else the unavailable one.
    std::shared_ptr<devices::DiroDeviceController> deviceController;
    platform::Clock* clock = nullptr;
    platform::PreferenceStore* preferences = nullptr;
    wellbeing::DiroJournalStore* journal = nullptr;
    // The home view, built with the root it sits in; none: the placeholder home.
    std::function<std::unique_ptr<Gtk::Widget>(OrvonixOsPinephoneApp& root)> homeBuilder;
    // Where the rewards' usage files go (diro/rewards-usage below it); none: $HOME/.local/state.
    std::optional<std::filesystem::path> stateHome;
  };

  explicit OrvonixOsPinephoneApp(Setup setup);
  ~OrvonixOsPinephoneApp() override;

  // The hardware keys (key press and repeat; release is never handled). Returns whether the
  // key was handled.
  bool handleHardwareKey(unsigned keyval, bool press = true);
  // The lifecycle of the application (the window's reports reach it through ui::AppLifecycle).
  void didChangeAppLifecycleState(DiroAppLifecycleState state);
  // The home reports the OS sound runtime it started.
  void handleOsSoundRuntimeChanged(sound::DiroOsSoundRuntimeStartResult result);
  // The home hands over its sound glow.
  void setSoundGlow(std::shared_ptr<sound::DiroSoundGlowController> glow);
  void setChillMode(bool chill);

  void queueHardwareVolume(int delta) { volume_->queueStep(delta); }
  void showPowerMenu();
  void toggleSleepClock();
  void setDashTempleCube(bool enabled) { templeCube_->set(enabled); }

  // What the home and tests read.
  const PinephonePlatformInfo& platformInfo() const { return setup_.platform; }
  bool chillMode() const { return profile_.chillMode(); }
  DiroCaffeinateController& caffeinateController() { return *caffeinate_; }
  page_services::DiroTextSizeController& textSizeController() { return *textSize_; }
  page_services::DiroAppearanceController& appearanceController() { return *appearance_; }
  DiroShellSession& session() { return *session_; }
  std::shared_ptr<DiroShellSession> sharedSession() const { return session_; }
  bool sleepClockShown() const { return sleepClock_; }
  bool templeCube() const { return templeCube_->enabled(); }
  bool powerMenuOpen() const { return powerMenu_->open(); }
  bool keyOperationBusy() const { return volume_->busy(); }
  const std::optional<int>& volumeOverlayValue() const { return volume_->shownLevel().value(); }
  const PinephonePerformanceProfile& profile() const { return profile_; }
  ui::Navigator& rootNavigator() { return *rootNavigator_; }
  DiroRingPressTabHost& tabHost() { return *tabHost_; }
  ui::OverlayHost& overlayHost() { return overlayHost_; }
  devices::DiroDeviceController& deviceController() { return *deviceController_; }
  rings::DiroDailyActivityReporter& dailyActivity() { return rewards_->dailyActivity(); }
  // The journal the chats file conversations in; none when it cannot be placed.
  wellbeing::DiroJournalStore* journal() { return journal_; }
  rings::DiroStartingProvision& startingProvision() { return rewards_->startingProvision(); }
  dashboard::DiroDashPresentation& presentation() { return presentation_; }

 private:
  // The icons of the first screen load once its first frame is on screen.
  std::unique_ptr<ui::TintedIconHold> iconHold_ = std::make_unique<ui::TintedIconHold>();
  sigc::connection iconHoldMap_;
  ui::ScheduledStep iconHoldRelease_;

  void start();
  void buildFrame();
  void rebuild();
  void showSleepClock(bool shown);
  platform::Task<void> leaveSleepClock();
  void sessionChanged();
  void observeInput(const ui::PointerEvent& event);
  void installMediaKeys();
  void installWindowHooks();
  dashboard::DiroDashPresentation::Settings presentationSettings();
  void showTheme();
  bool mounted() const { return !lifetime_.ended(); }

  Setup setup_;
  platform::Clock& clock_;
  platform::PreferenceStore& preferences_;
  // None when the journal cannot be placed (no absolute HOME): the root starts without it.
  wellbeing::DiroJournalStore* journal_;

  // Presentation state.
  dashboard::DiroDashVisualStyle visualStyle_ = dashboard::DiroDashVisualStyle::royalLinen;
  bool night_ = false;
  std::unique_ptr<DiroTempleCubePreference> templeCube_;
  // The dashboard theme of the current style and night: one object until either changes.
  std::shared_ptr<const ui::ThemeData> dashTheme_;
  std::pair<dashboard::DiroDashVisualStyle, bool> dashThemeOf_{};

  PinephonePerformanceProfile profile_;
  std::shared_ptr<DiroCaffeinateController> caffeinate_;
  std::shared_ptr<devices::DiroDeviceController> deviceController_;
  std::shared_ptr<DiroShellSession> session_;
  std::unique_ptr<DiroActivityRewards> rewards_;
  std::unique_ptr<DiroHardwareVolume> volume_;
  std::unique_ptr<DiroPowerMenuFlow> powerMenu_;
  bool sleepClock_ = false;

  std::shared_ptr<page_services::DiroTextSizeController> textSize_;
  std::shared_ptr<page_services::DiroAppearanceController> appearance_;
  sound::DiroSoundGlowValue soundGlow_{nullptr};

  DiroSystemSounds sounds_;
  std::unique_ptr<DiroSessionReactionTracker> sessionReaction_;
  platform::Subscription sessionSubscription_;
  platform::Subscription volumeOverlaySubscription_;

  // The widgets, outermost first.
  dashboard::DiroDashPresentation presentation_;
  ui::ScopeAttachment presentationScope_;
  std::unique_ptr<dashboard::DiroDashNightShortcuts> nightShortcuts_;
  ui::ScopeAttachment appearanceScope_;
  std::unique_ptr<DiroApplicationTheme> theme_;
  correction::DiroWendrilHost wendrilHost_;
  std::unique_ptr<sound::DiroSoundGlowRoot> soundGlowRoot_;
  std::unique_ptr<DiroTextSizeBox> textSizeBox_;
  ui::OverlayHost overlayHost_;
  Gtk::EventBox usageInput_;
  Gtk::Overlay stack_;
  dashboard::DiroDashBackdrop liveSurface_;
  ui::ScopeAttachment osSoundScope_;
  std::unique_ptr<ui::Navigator> rootNavigator_;
  DiroRingPressTabHost* tabHost_ = nullptr;
  DiroVolumeOverlay volumeCard_;
  std::unique_ptr<DiroSleepClockOverlay> sleepClockOverlay_;
  ui::AppLifecycle lifecycle_{*this};
  platform::Subscription lifecycleSubscription_;
  platform::Subscription keySubscription_;
  platform::Subscription usageInputSubscription_;
  bool started_ = false;
  // Ends first in the destructor: work that outlives the root finds it gone.
  platform::Lifetime lifetime_;
};

}  // namespace diro::shell
