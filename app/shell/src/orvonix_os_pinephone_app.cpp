#include <diro/shell/orvonix_os_pinephone_app.h>

#include <diro/devices/linux_device_controller.h>
#include <diro/devices/sleep_clock.h>
#include <diro/shell/bounded_navigation_observer.h>
#include <diro/shell/placeholder_home.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keyboard_handlers.h>
#include <diro/ui/keys.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/scroll_behavior.h>
#include <diro_engine/method_channel.h>

#include <gdk/gdkkeysyms.h>
#include <glib.h>
#include <gtkmm/button.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace diro::shell {
namespace {

constexpr const char* kMediaKeysChannel = "diro/media_keys";

bool nonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

std::shared_ptr<devices::DiroDeviceController> defaultDeviceController() {
  if (nonEmptyEnvironment("XDG_SESSION_ID") && nonEmptyEnvironment("WAYLAND_DISPLAY")) {
    return std::make_shared<devices::DiroLinuxDeviceController>();
  }
  return std::make_shared<devices::DiroUnavailableDeviceController>();
}

// A percent-encoded URI component, as a file name of its own.
std::string uriComponent(const std::string& text) {
  gchar* escaped = g_uri_escape_string(text.c_str(), "!*'()", FALSE);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

// Sets a flag of the root for its lifetime, clearing it on every way out (unless the root has
// gone meanwhile).
class FlagHold {
 public:
  FlagHold(bool& flag, platform::LifetimeTicket ticket) : flag_(flag), ticket_(std::move(ticket)) {
    flag_ = true;
  }
  ~FlagHold() {
    if (ticket_.holds()) flag_ = false;
  }
  FlagHold(const FlagHold&) = delete;
  FlagHold& operator=(const FlagHold&) = delete;

 private:
  bool& flag_;
  platform::LifetimeTicket ticket_;
};

}  // namespace

OrvonixOsPinephoneApp::OrvonixOsPinephoneApp(Setup setup)
    : setup_(std::move(setup)),
      clock_(setup_.clock ? *setup_.clock : platform::systemClock()),
      preferences_(setup_.preferences ? *setup_.preferences : platform::PreferenceStore::shared()),
      journal_(setup_.journal ? *setup_.journal : wellbeing::DiroJournalStore::shared()),
      presentation_(dashboard::DiroDashPresentation::Settings{}),
      wendrilHost_(ui::DiroScrollBehavior::platformReducesMotion(),
                   setup_.appearance && setup_.appearance->value() == page_services::DiroAppearance::awake),
      overlayHost_(clock_) {
  if (!setup_.session) throw ArgumentError("The root view needs a session controller.");
  if (!setup_.caffeinate) setup_.caffeinate = std::make_shared<DiroUnavailableCaffeinateController>();
  if (!setup_.textSize) setup_.textSize = std::make_shared<page_services::DiroTextSizeController>(1.0, std::filesystem::path());
  if (!setup_.appearance) setup_.appearance = std::make_shared<page_services::DiroAppearanceController>();
  ui::setKey(*this, "orvonix-os-root");
  set_visible_window(false);
  get_style_context()->add_class("diro-dash-root");
  start();
}

void OrvonixOsPinephoneApp::start() {
  // 2. The temple-cube preference is read after this step; the generation is taken now, so
  // that a set made before the store answers wins over the stored value.
  const int cubeGeneration = templeCubeGeneration_;
  ui::scheduleMicrotask([this, ticket = lifetime_.ticket(), cubeGeneration] {
    if (ticket.holds()) {
      platform::spawn(restoreDashTempleCube(cubeGeneration), "Temple cube restore");
    }
  });
  // 3-4.
  osSoundObserver_ = std::make_shared<sound::DiroOsSoundDizododavObserver>(
      [this](sound::DiroOsSoundEvent event) { emit(event); });
  profile_ = PinephonePerformanceProfile::chill();
  textSize_ = setup_.textSize;
  appearance_ = setup_.appearance;
  session_ = setup_.session;
  sessionReaction_ = std::make_unique<DiroSessionReactionTracker>(session_->status(), session_->uid());

  // 5. The daily activity reporter.
  std::weak_ptr<DiroShellSession> weakSession = session_;
  dailyActivity_ = std::make_unique<rings::DiroDailyActivityReporter>(
      [weakSession](std::string function, platform::Json data) -> platform::Task<platform::Json> {
        auto session = weakSession.lock();
        std::optional<std::string> uid = session ? session->uid() : std::nullopt;
        if (!session || !uid || uid->empty()) throw StateError("Sign in to confirm rewards.");
        platform::Json reply = co_await session->callAuthenticatedForUid(*uid, std::move(function), std::move(data));
        co_return reply;
      },
      [this] { return session_->uid(); },
      [this] { return session_->status() == DiroAuthStatus::signedIn; },
      [this](const std::string& key) { return usageFile(key); });
  dailyActivity_->observeAuthentication();

  // 6. Touches on native surfaces count as activity.
  nativeAppsSubscription_ = devices::DiroMethodChannelNativeAppsBridge::instance().states().subscribe(
      [this](const devices::DiroNativeAppsState& state) {
        if (state.kind == "activity" && (state.value == "input" || state.value == "drag")) {
          dailyActivity_->observePointer(state.value == "drag", true);
        }
      });

  // 7-9.
  startingProvision_ = std::make_unique<rings::DiroStartingProvision>(
      [weakSession](std::string function, platform::Json data) -> platform::Task<platform::Json> {
        auto session = weakSession.lock();
        if (!session) throw StateError("Sign in to confirm rewards.");
        platform::Json reply = co_await session->callAuthenticated(std::move(function), std::move(data));
        co_return reply;
      },
      [this] { return session_->uid(); });
  sessionSubscription_ = session_->changes().listen([this] { handleRewardAuthentication(); });
  correction::DiroWendrilAdaptiveTextEngine::shared().bindOwner(session_->uid());
  correction::DiroWendrilPresence::shared().bindOwner(session_->uid());
  startingProvision_->observeAuthentication();

  // 10-11.
  caffeinate_ = setup_.caffeinate;
  deviceController_ = setup_.deviceController ? setup_.deviceController : defaultDeviceController();

  // The frame: presentation, night shortcuts, appearance, then the builder above every route.
  presentation_.update(presentationSettings());
  presentationScope_ = presentation_.attachTo(*this);
  nightShortcuts_ = std::make_unique<dashboard::DiroDashNightShortcuts>(*this, [this](bool night) {
    night_ = night;
    rebuild();
  });
  appearanceScope_ = page_services::DiroAppearanceScope::attach(*this, *appearance_);
  themeHost_ = std::make_unique<ui::ThemeHost>(clock_);
  themeHost_->makeApplicationTheme();
  themeScope_ = themeHost_->attachTo(*this);

  soundGlowRoot_ = std::make_unique<sound::DiroSoundGlowRoot>(soundGlow_);
  textSizeScopeBox_.set_visible_window(false);
  textSizeScopeBox_.set_name("diro-text-size-scope");
  textSizeScope_ = page_services::DiroTextSizeScope::attach(textSizeScopeBox_, *textSize_);
  textSizeProvider_ = Gtk::CssProvider::create();
  textSizeScopeBox_.get_style_context()->add_provider(textSizeProvider_, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  textSizeSubscription_ = textSize_->listen([this] { applyTextSize(); });

  // The application: the root navigator with the tab host as its only home route.
  ui::Navigator::Observers rootObservers{
      std::make_shared<correction::DiroWendrilVuduvavionObserver>(correction::DiroWendrilPresence::shared()),
      osSoundObserver_, std::make_shared<DiroBoundedVuduvavionObserver>(10)};
  rootNavigator_ = std::make_unique<ui::Navigator>(std::move(rootObservers));
  DiroRingPressTabHost::Configuration hostConfiguration;
  hostConfiguration.homeBuilder = setup_.homeBuilder
                                      ? setup_.homeBuilder
                                      : std::function<std::unique_ptr<Gtk::Widget>()>(
                                            [] { return std::make_unique<DiroPlaceholderHome>(); });
  hostConfiguration.session = &session_->changes();
  hostConfiguration.currentUid = [this] { return session_->uid(); };
  hostConfiguration.observerFactory = [this] {
    return ui::Navigator::Observers{
        std::make_shared<correction::DiroWendrilVuduvavionObserver>(correction::DiroWendrilPresence::shared()),
        std::make_shared<sound::DiroOsSoundDizododavObserver>(
            [this](sound::DiroOsSoundEvent event) { emit(event); })};
  };
  hostConfiguration.clock = &clock_;
  auto host = std::make_unique<DiroRingPressTabHost>(std::move(hostConfiguration));
  tabHost_ = host.get();
  rootNavigator_->push(std::make_shared<ui::PageRoute>(std::move(host), ui::RouteSettings{"/", {}}));

  // Live surface, volume overlay and sleep clock, inside the overlay layer and the input
  // listener, inside text size, theme, sound glow and correction.
  ui::setKey(liveSurface_, "diro-live-surface");
  liveSurface_.add(*rootNavigator_);
  stack_.add(liveSurface_);
  stack_.add_overlay(volumeCard_);
  stack_.set_overlay_pass_through(volumeCard_, true);
  volumeOverlaySubscription_ = volumeOverlay_.listen([this] { volumeCard_.show(volumeOverlay_.value()); });
  ui::setKey(usageInput_, "diro-usage-input");
  usageInput_.set_visible_window(false);
  usageInput_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::POINTER_MOTION_MASK | Gdk::SCROLL_MASK | Gdk::TOUCH_MASK);
  usageInputSubscription_ =
      ui::listenToPointers(usageInput_, [this](const ui::PointerEvent& event) { observeInput(event); });
  usageInput_.add(stack_);
  overlayHost_.add(usageInput_);
  textSizeScopeBox_.add(overlayHost_);
  soundGlowRoot_->add(textSizeScopeBox_);
  wendrilHost_.add(*soundGlowRoot_);
  add(wendrilHost_);
  show_all();
  volumeCard_.show(std::nullopt);
  applyTheme();
  applyTextSize();
  installMediaKeys();
  installWindowHooks();
  started_ = true;
}

OrvonixOsPinephoneApp::~OrvonixOsPinephoneApp() {
  // Whatever the tear-down below sets off finds the root gone.
  lifetime_.end();
  lifecycleSubscription_.cancel();
  journal_.lock();
  keySubscription_.cancel();
  usageInputSubscription_.cancel();
  if (setup_.messenger) engine::MethodChannel(*setup_.messenger, kMediaKeysChannel).setMethodCallHandler({});
  volumeOverlayTimer_.cancel();
  nativeAppsSubscription_.cancel();
  if (dailyActivity_) dailyActivity_->dispose();
  sessionSubscription_.cancel();
  textSizeSubscription_.cancel();
  if (caffeinate_) platform::spawn(caffeinate_->close(), "Keep-awake close");
  themeScope_.detach();
  themeHost_.reset();  // takes its style sheet off the screen
  // The navigator (and the tab host with its pages) goes before the services it refers to.
  if (rootNavigator_ && rootNavigator_->get_parent()) liveSurface_.remove();
  rootNavigator_.reset();
  volumeOverlaySubscription_.cancel();
  volumeOverlay_.dispose();
  soundGlow_.dispose();
}

dashboard::DiroDashPresentation::Settings OrvonixOsPinephoneApp::presentationSettings() {
  dashboard::DiroDashPresentation::Settings settings;
  settings.visualStyle = visualStyle_;
  settings.onVisualStyleChanged = [this](dashboard::DiroDashVisualStyle style) {
    visualStyle_ = style;
    rebuild();
  };
  settings.night = night_;
  settings.onNightChanged = [this](bool night) {
    night_ = night;
    rebuild();
  };
  settings.templeCubeEnabled = templeCube_;
  settings.onTempleCubeChanged = [this](bool enabled) { setDashTempleCube(enabled); };
  return settings;
}

void OrvonixOsPinephoneApp::rebuild() {
  if (!started_) return;
  presentation_.update(presentationSettings());
  applyTheme();
  liveSurface_.set_visible(!sleepClock_);
  if (sleepClock_ && !sleepClockOverlay_) {
    auto overlay = std::make_unique<Gtk::EventBox>();
    ui::setKey(*overlay, "sleep-clock-overlay");
    auto* layers = Gtk::make_managed<Gtk::Overlay>();
    layers->add(*Gtk::make_managed<devices::DiroSleepClock>(clock_));
    auto* power = Gtk::make_managed<Gtk::Button>();
    power->set_image_from_icon_name("system-shutdown-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    power->set_tooltip_text("Phone power");
    ui::setKey(*power, "sleep-clock-power-menu");
    power->set_halign(Gtk::ALIGN_END);
    power->set_valign(Gtk::ALIGN_START);
    power->set_margin_top(12);
    power->set_margin_end(12);
    // The press sound follows the whole power-menu step, and only when it played nothing itself.
    power->signal_clicked().connect(sound::DiroOsSoundControls::pressAwaiting(*this, [this]() -> platform::Task<void> {
      if (!mounted() || powerMenuOpen_) co_return;
      co_await powerMenuFlow();
    }));
    layers->add_overlay(*power);
    overlay->add(*layers);
    // A long press anywhere on the clock opens the power menu.
    sleepClockLongPress_ = Gtk::GestureLongPress::create(*overlay);
    sleepClockLongPress_->signal_pressed().connect([this](double, double) { showPowerMenu(); });
    stack_.add_overlay(*overlay);
    overlay->show_all();
    sleepClockOverlay_ = std::move(overlay);
  } else if (!sleepClock_ && sleepClockOverlay_) {
    sleepClockLongPress_.reset();
    static_cast<Gtk::Container&>(stack_).remove(*sleepClockOverlay_);
    ui::destroyLater(std::move(sleepClockOverlay_));
  }
}

void OrvonixOsPinephoneApp::applyTheme() {
  // The application theme changes with a 200 ms animation; the first one is simply put in place.
  if (!themeHost_) return;
  ui::ThemeData theme = dashboard::DiroDashPresentation::themeFor(visualStyle_, night_);
  if (themeInstalled_ && theme == themeHost_->theme()) return;
  themeHost_->setTheme(std::move(theme), themeInstalled_ ? std::chrono::milliseconds(200) : std::chrono::milliseconds(0));
  themeInstalled_ = true;
}

void OrvonixOsPinephoneApp::applyTextSize() {
  char percent[32];
  std::snprintf(percent, sizeof percent, "%.0f%%", textSize_->value() * 100.0);
  textSizeProvider_->load_from_data(std::string("#diro-text-size-scope { font-size: ") + percent + "; }");
}

std::optional<std::filesystem::path> OrvonixOsPinephoneApp::usageFile(const std::string& key) const {
  std::optional<std::filesystem::path> home = setup_.home;
  if (!home) {
    const char* fromEnvironment = std::getenv("HOME");
    if (!fromEnvironment || !*fromEnvironment) return std::nullopt;
    home = fromEnvironment;
  }
  return *home / ".local/state/diro/rewards-usage" / (uriComponent(key) + ".json");
}

// ---------------------------------------------------------------------------------------------
// Sounds, identity and lifecycle.

void OrvonixOsPinephoneApp::emit(sound::DiroOsSoundEvent event) {
  if (osSoundRuntime_.runtime) osSoundRuntime_.runtime->engine().emit(event);
}

void OrvonixOsPinephoneApp::emitShutdownOnce() {
  if (shutdownEmitted_) return;
  shutdownEmitted_ = true;
  emit(sound::DiroOsSoundEvent::systemShutdown);
}

void OrvonixOsPinephoneApp::handleOsSoundRuntimeChanged(sound::DiroOsSoundRuntimeStartResult result) {
  if (!mounted() || result.sameAs(osSoundRuntime_)) return;
  osSoundRuntime_ = std::move(result);
  osSoundScope_.detach();
  if (osSoundRuntime_.runtime) {
    osSoundScope_ = sound::DiroOsSoundScope::attach(liveSurface_, osSoundRuntime_.runtime->engine());
    if (!bootReadyEmitted_) {
      bootReadyEmitted_ = true;
      osSoundRuntime_.runtime->engine().emit(sound::DiroOsSoundEvent::bootReady);
    }
  }
  rebuild();
}

void OrvonixOsPinephoneApp::setSoundGlow(std::shared_ptr<sound::DiroSoundGlowController> glow) {
  if (mounted()) soundGlow_.setValue(std::move(glow));
}

void OrvonixOsPinephoneApp::setChillMode(bool chill) {
  profile_ = chill ? PinephonePerformanceProfile::chill() : PinephonePerformanceProfile::full();
  rebuild();
}

void OrvonixOsPinephoneApp::handleRewardAuthentication() {
  const std::optional<std::string> uid = session_->uid();
  correction::DiroWendrilAdaptiveTextEngine::shared().bindOwner(uid);
  correction::DiroWendrilPresence::shared().bindOwner(uid);
  DiroSessionReaction reaction = sessionReaction_->next(session_->status(), uid);
  if (reaction.sound) emit(*reaction.sound);
  if (reaction.lockJournal) journal_.lock();
  startingProvision_->observeAuthentication();
  dailyActivity_->observeAuthentication();
}

void OrvonixOsPinephoneApp::didChangeAppLifecycleState(DiroAppLifecycleState state) {
  dailyActivity_->setEnabled(state == DiroAppLifecycleState::resumed, state == DiroAppLifecycleState::inactive);
  switch (state) {
    case DiroAppLifecycleState::detached:
      emitShutdownOnce();
      break;
    case DiroAppLifecycleState::resumed:
      journal_.refreshUnlockState();
      if (sleeping_) {
        sleeping_ = false;
        emit(sound::DiroOsSoundEvent::systemWake);
      }
      break;
    case DiroAppLifecycleState::paused:
    case DiroAppLifecycleState::hidden:
      if (!sleeping_) {
        sleeping_ = true;
        emit(sound::DiroOsSoundEvent::systemSleep);
      }
      break;
    case DiroAppLifecycleState::inactive:
      break;
  }
}

void OrvonixOsPinephoneApp::observeInput(const ui::PointerEvent& event) {
  switch (event.kind) {
    case ui::PointerKind::down:
    case ui::PointerKind::scroll:
    case ui::PointerKind::panZoom:
      dailyActivity_->observePointer(false, false);
      break;
    case ui::PointerKind::move:
      dailyActivity_->observePointer(true, false);
      break;
    default:
      break;
  }
}

void OrvonixOsPinephoneApp::installWindowHooks() {
  // Both follow the root into whichever window it is shown in.
  keySubscription_ = ui::KeyboardHandlers::addFor(
      *this, [this](const GdkEventKey& event) { return handleHardwareKey(event.keyval, true); });
  lifecycleSubscription_ =
      lifecycle_.listen([this](ui::AppLifecycleState state) { didChangeAppLifecycleState(state); });
}

// ---------------------------------------------------------------------------------------------
// Keys.

bool OrvonixOsPinephoneApp::handleHardwareKey(unsigned keyval, bool press) {
  if (!press) return false;
  switch (keyval) {
    case GDK_KEY_AudioRaiseVolume:
      queueHardwareVolume(5);
      return true;
    case GDK_KEY_AudioLowerVolume:
      queueHardwareVolume(-5);
      return true;
    case GDK_KEY_PowerOff:
    case GDK_KEY_PowerDown:
    case GDK_KEY_Sleep:
    case GDK_KEY_Suspend:
      toggleSleepClock();
      return true;
    default:
      break;
  }
  if (keyBusy_) return false;
  if (keyval == GDK_KEY_AudioMute) {
    platform::spawn(runHardwareMute(), "Mute key");
    return true;
  }
  if (!sleepClock_) dailyActivity_->observePointer(true, false);
  return false;
}

void OrvonixOsPinephoneApp::installMediaKeys() {
  if (!setup_.messenger) return;
  engine::MethodChannel(*setup_.messenger, kMediaKeysChannel)
      .setMethodCallHandler([this, ticket = lifetime_.ticket()](const engine::MethodCall& call,
                                                                std::unique_ptr<engine::MethodResult> result) {
        result->success();
        if (!ticket.holds()) return;
        if (call.method == "volume") {
          if (call.arguments.isInteger()) {
            const std::int64_t delta = call.arguments.integer();
            if (delta == 5 || delta == -5) queueHardwareVolume(static_cast<int>(delta));
          }
        } else if (call.method == "power") {
          toggleSleepClock();
        } else if (call.method == "powerLongPress") {
          showPowerMenu();
        }
      });
}

void OrvonixOsPinephoneApp::toggleSleepClock() {
  sleepClock_ = !sleepClock_;
  rebuild();
}

void OrvonixOsPinephoneApp::queueHardwareVolume(int delta) {
  auto step = [this, ticket = lifetime_.ticket(), delta]() -> platform::Task<void> {
    if (!ticket.holds()) co_return;
    try {
      co_await runHardwareVolume(delta);
    } catch (const std::exception& error) {
      // A failing step never stops the ones behind it.
      g_message("Volume step failed: %s", error.what());
    }
  };
  platform::spawn(volumeChain_.run(step), "Volume step");
}

platform::Task<std::optional<int>> OrvonixOsPinephoneApp::readHardwareVolume() {
  std::optional<int> level = co_await deviceController_->readVolume();
  co_return level;
}

platform::Task<void> OrvonixOsPinephoneApp::runHardwareVolume(int delta) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto device = deviceController_;
  FlagHold busy(keyBusy_, ticket);
  std::optional<int> current = co_await readHardwareVolume();
  if (!current || !ticket.holds()) co_return;
  const int target = std::clamp(*current + delta, 0, 100);
  devices::DiroDeviceOperation operation = co_await device->setVolume(target);
  if (!operation.ok) co_return;
  std::optional<int> level = operation.value;
  if (!level) {
    if (!ticket.holds()) co_return;
    level = co_await readHardwareVolume();
  }
  if (!ticket.holds() || !level) co_return;
  volumeOverlay_.setValue(std::clamp(*level, 0, 100));
  volumeOverlayTimer_ = clock_.startTimer(kVolumeOverlayDuration, [this, ticket] {
    if (ticket.holds()) volumeOverlay_.setValue(std::nullopt);
  });
}

platform::Task<void> OrvonixOsPinephoneApp::runHardwareMute() {
  auto device = deviceController_;
  FlagHold busy(keyBusy_, lifetime_.ticket());
  devices::DiroDeviceSnapshot snapshot = co_await device->read();
  if (!snapshot.muted) co_return;
  devices::DiroDeviceOperation ignored = co_await device->setMuted(!*snapshot.muted);
  (void)ignored;
}

// ---------------------------------------------------------------------------------------------
// Power menu.

void OrvonixOsPinephoneApp::showPowerMenu() {
  if (!mounted() || powerMenuOpen_) return;
  platform::spawn(powerMenuFlow(), "Power menu");
}

platform::Task<void> OrvonixOsPinephoneApp::powerMenuFlow() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto stillMounted = [&ticket] { return ticket.holds(); };
  if (powerMenuOpen_) co_return;
  FlagHold open(powerMenuOpen_, ticket);
  if (sleepClock_) {
    sleepClock_ = false;
    rebuild();
    ui::NextFrame frame(*this);
    co_await frame;
    if (!stillMounted()) co_return;
  }
  if (!rootNavigator_) co_return;
  ui::BottomSheetOptions options;
  options.key = "power-menu";
  options.showDragHandle = true;
  options.isScrollControlled = true;
  options.useRootNavigator = true;
  ui::RouteResult sheet = ui::showModalBottomSheet(*rootNavigator_, buildPowerMenu(), std::move(options));
  std::optional<PowerAction> chosen = co_await sheet.as<PowerAction>();
  if (!chosen || !stillMounted()) co_return;
  if (*chosen != PowerAction::sleep) {
    bool confirmed = co_await confirmPowerAction(*chosen);
    if (!confirmed || !stillMounted()) co_return;
  }
  co_await runPowerAction(*chosen);
}

platform::Task<bool> OrvonixOsPinephoneApp::confirmPowerAction(PowerAction action) {
  emit(sound::DiroOsSoundEvent::destructiveConfirmation);
  ui::DialogOptions options;
  options.key = "power-confirmation";
  ui::RouteResult dialog = ui::showAlertDialog(*rootNavigator_, powerConfirmation(action), std::move(options));
  std::optional<bool> answer = co_await dialog.as<bool>();
  co_return answer.value_or(false);
}

platform::Task<void> OrvonixOsPinephoneApp::runPowerAction(PowerAction action) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  auto device = deviceController_;
  devices::DiroDeviceOperation operation;
  switch (action) {
    case PowerAction::sleep:
      operation = co_await device->sleep();
      break;
    case PowerAction::restart:
      operation = co_await device->restart();
      break;
    case PowerAction::powerOff:
      operation = co_await device->powerOff();
      break;
  }
  if (!ticket.holds()) co_return;
  if (!operation.ok) {
    overlayHost_.showSnackBar(ui::SnackBar{operation.message, std::chrono::seconds(4), "power-failure"});
    co_return;
  }
  if (action != PowerAction::sleep) emitShutdownOnce();
}

// ---------------------------------------------------------------------------------------------
// The temple cube preference.

platform::Task<void> OrvonixOsPinephoneApp::restoreDashTempleCube(int generation) {
  try {
    std::optional<bool> stored = preferences_.getBool(kTempleCubeKey);
    if (!mounted() || generation != templeCubeGeneration_) co_return;
    templeCube_ = stored.value_or(false);
    rebuild();
  } catch (const std::exception&) {
    // A failed restore leaves the cube off.
  }
  co_return;
}

void OrvonixOsPinephoneApp::setDashTempleCube(bool enabled) {
  ++templeCubeGeneration_;
  templeCube_ = enabled;
  rebuild();
  auto save = [this, ticket = lifetime_.ticket(), enabled]() -> platform::Task<void> {
    try {
      preferences_.setBool(kTempleCubeKey, enabled);
      if (preferences_.getBool(kTempleCubeKey) != enabled) throw StateError("Cube preference was not saved.");
    } catch (const std::exception&) {
      if (ticket.holds()) {
        overlayHost_.showSnackBar(ui::SnackBar{"Cube setting could not be saved. Try again.",
                                               std::chrono::seconds(4), "temple-cube-failure"});
      }
    }
    co_return;
  };
  platform::spawn(templeCubeSaves_.run(save), "Temple cube save");
}

}  // namespace diro::shell
