/*
 * Builds the root widget of the shell and connects session, lifecycle, key, pointer and media-key
 * events to the services that react to them. The constructor fills in defaults, then start()
 * creates the services, nests the frame around the root navigator, and installs the input hooks
 * last. State that affects the look, such as style, night and the sleep clock, lives in fields; a
 * change sets the field and calls rebuild(), which pushes it to the presentation, the theme and
 * the overlay. The destructor ends lifetime_ first, so that late callbacks holding a ticket do
 * nothing, and removes the pages before the services they use.
 */
#include <diro/shell/orvonix_os_pinephone_app.h>

#include <diro/correction/wendril_adaptive_engine.h>
#include <diro/correction/wendril_vuduvavion_observer.h>
#include <diro/dashboard/ui_lift.h>
#include <diro/devices/diro_linux_device_controller.h>
#include <diro/shell/bounded_navigation_observer.h>
#include <diro/shell/placeholder_home.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/ui/input_pass_through.h>
#include <diro/ui/keyboard_handlers.h>
#include <diro/ui/keys.h>
#include <diro/ui/scheduling.h>
#include <diro/ui/scroll_behavior.h>
#include <diro_engine/method_channel.h>

#include <gdk/gdkkeysyms.h>
#include <gtkmm/window.h>

#include <cstdlib>

namespace diro::shell {
namespace {

// Used both to install the handler and to clear it in the destructor; the two must name the same
// channel.
constexpr const char* kMediaKeysChannel = "diro/media_keys";

// A variable that is set but empty counts as missing.
bool nonEmptyEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The real controller needs both a login session and a Wayland display; with either missing, the
// unavailable one stands in. A controller given in the setup bypasses this choice.
std::shared_ptr<devices::DiroDeviceController> defaultDeviceController() {
  if (nonEmptyEnvironment("XDG_SESSION_ID") && nonEmptyEnvironment("WAYLAND_DISPLAY")) {
    return std::make_shared<devices::DiroLinuxDeviceController>();
  }
  return std::make_shared<devices::DiroUnavailableDeviceController>();
}

}  // namespace

// The initialisers read setup_, since the parameter has been moved from. The appearance may still
// be null at that point, because its default is filled in only in the body, hence the null test
// for wendrilHost_. journal_ may stay empty, and its users test it first.
OrvonixOsPinephoneApp::OrvonixOsPinephoneApp(Setup setup)
    : setup_(std::move(setup)),
      clock_(setup_.clock ? *setup_.clock : platform::systemClock()),
      preferences_(setup_.preferences ? *setup_.preferences : platform::PreferenceStore::shared()),
      journal_(setup_.journal ? setup_.journal : wellbeing::DiroJournalStore::maybeShared()),
      presentation_(dashboard::DiroDashPresentation::Settings{}),
      wendrilHost_(ui::DiroScrollBehavior::platformReducesMotion(),
                   setup_.appearance && setup_.appearance->value() == page_services::DiroAppearance::awake),
      overlayHost_(clock_) {
  // The session is the one service without a fallback. Throwing here, before start(), means that
  // nothing has been subscribed yet.
  if (!setup_.session) throw ArgumentError("The root view needs a session controller.");
  if (!setup_.caffeinate) setup_.caffeinate = std::make_shared<DiroUnavailableCaffeinateController>();
  if (!setup_.textSize) setup_.textSize = std::make_shared<page_services::DiroTextSizeController>(1.0, std::filesystem::path());
  if (!setup_.appearance) setup_.appearance = std::make_shared<page_services::DiroAppearanceController>();
  ui::setKey(*this, "orvonix-os-root");
  set_visible_window(false);
  get_style_context()->add_class("diro-dash-root");
  // Only the first map counts: the handler disconnects itself, and iconHold_ is released in an
  // idle callback after a frame has followed.
  iconHoldMap_ = signal_map().connect([this] {
    iconHoldMap_.disconnect();
    iconHoldRelease_ = ui::addIdleAfterFrameCallback(*this, [this] { iconHold_.reset(); });
  });
  start();
}

// The services, in the order they depend on each other, then the frame around every page.
void OrvonixOsPinephoneApp::start() {
  // The stored temple-cube setting is read after this step.
  templeCube_ = std::make_unique<DiroTempleCubePreference>(
      preferences_, [this] { rebuild(); },
      [this] {
        // A failed save is reported through the overlay host, so the user learns that the choice
        // did not stick.
        overlayHost_.showSnackBar(ui::SnackBar{"Cube setting could not be saved. Try again.",
                                               std::chrono::seconds(4), "temple-cube-failure"});
      });
  profile_ = PinephonePerformanceProfile::chill();
  textSize_ = setup_.textSize;
  appearance_ = setup_.appearance;
  session_ = setup_.session;
  // Seeded with the present status and user before changes are listened to, so the first change
  // has a state to be compared with.
  sessionReaction_ = std::make_unique<DiroSessionReactionTracker>(session_->status(), session_->uid());

  rewards_ = std::make_unique<DiroActivityRewards>(session_, setup_.stateHome);
  sessionSubscription_ = session_->changes().listen([this] { sessionChanged(); });
  // The present owner is bound here directly; sessionChanged() repeats this for later changes.
  correction::DiroWendrilAdaptiveTextEngine::shared().bindOwner(session_->uid());
  correction::DiroWendrilPresence::shared().bindOwner(session_->uid());
  rewards_->startingProvision().observeAuthentication();

  caffeinate_ = setup_.caffeinate;
  deviceController_ = setup_.deviceController ? setup_.deviceController : defaultDeviceController();
  // Needs deviceController_, which must therefore be chosen first.
  volume_ = std::make_unique<DiroHardwareVolume>(deviceController_, clock_);
  DiroPowerMenuFlow::Setup power;
  // Passed as a callback because rootNavigator_ does not exist until buildFrame(), and is null
  // again after the tear-down.
  power.navigator = [this] { return rootNavigator_.get(); };
  power.overlayHost = &overlayHost_;
  power.device = deviceController_;
  power.emit = [this](sound::DiroOsSoundEvent event) { sounds_.emit(event); };
  // Lets the menu wait until the sleep clock has left the screen.
  power.beforeOpening = [this] { return leaveSleepClock(); };
  power.shuttingDown = [this] { sounds_.shutdownOnce(); };
  powerMenu_ = std::make_unique<DiroPowerMenuFlow>(std::move(power));

  // Comes after the services, because building the frame reads the cube preference, text size,
  // appearance, session and volume.
  buildFrame();
  installMediaKeys();
  installWindowHooks();
  // Until this is set rebuild() returns at once, so a callback that fires during start() cannot
  // touch a half-built frame.
  started_ = true;
}

// Outermost first: presentation, night shortcuts, appearance, then above every route the text
// correction host, the sound glow, the text size, the overlay layer and the input listener
// around the live surface with the volume card (and, while shown, the sleep clock).
void OrvonixOsPinephoneApp::buildFrame() {
  // The settings go in before the presentation is attached, so it never appears on the root with
  // its defaults.
  presentation_.update(presentationSettings());
  presentationScope_ = presentation_.attachTo(*this);
  nightShortcuts_ = std::make_unique<dashboard::DiroDashNightShortcuts>(*this, [this](bool night) {
    night_ = night;
    rebuild();
  });
  appearanceScope_ = page_services::DiroAppearanceScope::attach(*this, *appearance_);
  theme_ = std::make_unique<DiroApplicationTheme>(clock_, *this);
  soundGlowRoot_ = std::make_unique<sound::DiroSoundGlowRoot>(soundGlow_);
  textSizeBox_ = std::make_unique<DiroTextSizeBox>(*textSize_);

  // The application: the root navigator with the tab host as its only home route.
  ui::Navigator::Observers rootObservers{
      std::make_shared<correction::DiroWendrilVuduvavionObserver>(correction::DiroWendrilPresence::shared()),
      std::make_shared<sound::DiroOsSoundDizododavObserver>(
          [this](sound::DiroOsSoundEvent event) { sounds_.emit(event); }),
      std::make_shared<DiroBoundedVuduvavionObserver>(10)};
  rootNavigator_ = std::make_unique<ui::Navigator>(std::move(rootObservers));
  DiroRingPressTabHost::Configuration hostConfiguration;
  // The home is built when the tab host asks for it, not here; without a builder the placeholder
  // is used.
  hostConfiguration.homeBuilder = [this]() -> std::unique_ptr<Gtk::Widget> {
    if (setup_.homeBuilder) return setup_.homeBuilder(*this);
    return std::make_unique<DiroPlaceholderHome>();
  };
  hostConfiguration.session = &session_->changes();
  hostConfiguration.currentUid = [this] { return session_->uid(); };
  // Each call makes new observers instead of sharing the root navigator's objects, though their
  // sounds reach the same sounds_. The bounded observer belongs to the root navigator alone.
  hostConfiguration.observerFactory = [this] {
    return ui::Navigator::Observers{
        std::make_shared<correction::DiroWendrilVuduvavionObserver>(correction::DiroWendrilPresence::shared()),
        std::make_shared<sound::DiroOsSoundDizododavObserver>(
            [this](sound::DiroOsSoundEvent event) { sounds_.emit(event); })};
  };
  hostConfiguration.clock = &clock_;
  auto host = std::make_unique<DiroRingPressTabHost>(std::move(hostConfiguration));
  // Taken before ownership moves into the route; the pointer is valid only as long as
  // rootNavigator_ keeps that route.
  tabHost_ = host.get();
  rootNavigator_->push(std::make_shared<ui::PageRoute>(std::move(host), ui::RouteSettings{"/", {}}));

  ui::setKey(liveSurface_, "diro-live-surface");
  liveSurface_.add(*rootNavigator_);
  stack_.add(liveSurface_);
  stack_.add_overlay(volumeCard_);
  // The card only shows the level: what lies beneath it stays usable while it is up.
  ui::letPointersThrough(volumeCard_);
  volumeOverlaySubscription_ = volume_->shownLevel().listen([this] { volumeCard_.show(volume_->shownLevel().value()); });
  ui::setKey(usageInput_, "diro-usage-input");
  // Without a visible window the box paints nothing yet still receives events, and the mask below
  // asks for the kinds that observeInput() needs.
  usageInput_.set_visible_window(false);
  usageInput_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::POINTER_MOTION_MASK | Gdk::SCROLL_MASK | Gdk::TOUCH_MASK);
  usageInputSubscription_ =
      ui::listenToPointers(usageInput_, [this](const ui::PointerEvent& event) { observeInput(event); });
  // The nesting is done from the inside out, each layer being added to the next one: input box,
  // overlay host, text size, glow, text correction, root.
  usageInput_.add(stack_);
  overlayHost_.add(usageInput_);
  textSizeBox_->add(overlayHost_);
  soundGlowRoot_->add(*textSizeBox_);
  wendrilHost_.add(*soundGlowRoot_);
  add(wendrilHost_);
  show_all();
  // show_all() has just revealed the volume card too; passing no level puts it back to its resting
  // state.
  volumeCard_.show(std::nullopt);
  // Called directly, because rebuild() still does nothing at this stage.
  showTheme();
}

OrvonixOsPinephoneApp::~OrvonixOsPinephoneApp() {
  // Whatever the tear-down below sets off finds the root gone.
  lifetime_.end();
  // These hooks and the ones cancelled below capture the root, so they have to go before its
  // members do.
  iconHoldMap_.disconnect();
  iconHoldRelease_.cancel();
  lifecycleSubscription_.cancel();
  // Leaving the shell locks the journal, just as a sign-out can.
  if (journal_) journal_->lock();
  keySubscription_.cancel();
  usageInputSubscription_.cancel();
  // An empty handler replaces the one that captured this root, as the messenger may outlive it.
  if (setup_.messenger) engine::MethodChannel(*setup_.messenger, kMediaKeysChannel).setMethodCallHandler({});
  rewards_->dispose();
  sessionSubscription_.cancel();
  // Spawned outside lifetime_, which has already ended, because the close still has to run; it is
  // not waited for.
  if (caffeinate_) platform::spawn(caffeinate_->close(), "Keep-awake close");
  theme_.reset();  // takes its style sheet off the screen
  // The navigator (and the tab host with its pages) goes before the services it refers to.
  if (rootNavigator_ && rootNavigator_->get_parent()) liveSurface_.remove();
  // By now the navigator has been taken out of liveSurface_, so no container refers to it when it
  // is destroyed. tabHost_ dangles from here on.
  rootNavigator_.reset();
  volumeOverlaySubscription_.cancel();
  soundGlow_.dispose();
}

// The callbacks do not alter the presentation themselves: they store the new value and rebuild(),
// which calls this method again, so the fields remain the one source. templeCube_ must exist
// before the first call.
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
  settings.templeCubeEnabled = templeCube_->enabled();
  settings.onTempleCubeChanged = [this](bool enabled) { setDashTempleCube(enabled); };
  return settings;
}

// Everything below the root sees the lifted dashboard theme.
void OrvonixOsPinephoneApp::showTheme() {
  const std::pair wanted{visualStyle_, night_};
  // The base theme is made anew only when style or night differs from the cached pair. A rebuild
  // for another reason, such as the sleep clock, reuses the same ThemeData.
  if (!dashTheme_ || dashThemeOf_ != wanted) {
    dashTheme_ = std::make_shared<const ui::ThemeData>(dashboard::DiroDashPresentation::themeFor(visualStyle_, night_));
    dashThemeOf_ = wanted;
  }
  theme_->show(dashboard::DiroUiLift100::apply(dashTheme_));
}

// May be called as often as needed: it pushes the current fields again, and showSleepClock()
// neither adds nor removes an overlay that already matches the flag.
void OrvonixOsPinephoneApp::rebuild() {
  if (!started_) return;
  presentation_.update(presentationSettings());
  showTheme();
  showSleepClock(sleepClock_);
}

// ---------------------------------------------------------------------------------------------
// The sleep clock.

void OrvonixOsPinephoneApp::showSleepClock(bool shown) {
  // The live surface is kept while the clock covers it.
  liveSurface_.set_visible(!shown);
  // The pointer itself records whether the overlay is up, so repeated calls with the same value do
  // not stack a second one.
  if (shown && !sleepClockOverlay_) {
    sleepClockOverlay_ = std::make_unique<DiroSleepClockOverlay>(
        clock_,
        [this]() -> platform::Task<void> {
          // Guards against a root that is gone and against opening the menu twice.
          if (!mounted() || powerMenu_->open()) co_return;
          co_await powerMenu_->run();
        },
        [this] { showPowerMenu(); });
    stack_.add_overlay(*sleepClockOverlay_);
    sleepClockOverlay_->show_all();
  } else if (!shown && sleepClockOverlay_) {
    static_cast<Gtk::Container&>(stack_).remove(*sleepClockOverlay_);
    // Destruction is put off because the request may come from the overlay's own callback, by way
    // of the power menu's beforeOpening step, and that callback is then still running.
    ui::destroyLater(std::move(sleepClockOverlay_));
  }
}

void OrvonixOsPinephoneApp::toggleSleepClock() {
  sleepClock_ = !sleepClock_;
  rebuild();
}

// The power menu takes the screen from the sleep clock, once the frame without it is shown.
platform::Task<void> OrvonixOsPinephoneApp::leaveSleepClock() {
  if (!sleepClock_) co_return;
  sleepClock_ = false;
  rebuild();
  ui::NextFrame frame(*this);
  co_await frame;
}

void OrvonixOsPinephoneApp::showPowerMenu() {
  if (mounted()) powerMenu_->show();
}

// ---------------------------------------------------------------------------------------------
// Sounds, identity and lifecycle.

void OrvonixOsPinephoneApp::handleOsSoundRuntimeChanged(sound::DiroOsSoundRuntimeStartResult result) {
  if (!mounted()) return;
  // A result that is turned down leaves the current scope attached. Otherwise the old scope is
  // detached before the new one is attached, and a runtime without an engine leaves the pages with
  // no scope.
  if (!sounds_.useRuntime(std::move(result))) return;
  // The pages play through the runtime's engine.
  osSoundScope_.detach();
  if (sound::DiroOsSoundEngine* engine = sounds_.engine()) {
    osSoundScope_ = sound::DiroOsSoundScope::attach(liveSurface_, *engine);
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

// A change of the session: text correction follows the owner, the session's sound plays, the
// journal locks when the user left, and the rewards move to the new account.
void OrvonixOsPinephoneApp::sessionChanged() {
  const std::optional<std::string> uid = session_->uid();
  // The owner is rebound before any reaction is worked out, so text correction already follows the
  // new user when the sound plays. With nobody signed in, uid is empty.
  correction::DiroWendrilAdaptiveTextEngine::shared().bindOwner(uid);
  correction::DiroWendrilPresence::shared().bindOwner(uid);
  DiroSessionReaction reaction = sessionReaction_->next(session_->status(), uid);
  if (reaction.sound) sounds_.emit(*reaction.sound);
  // Sound and lock are decided separately: a change may bring either, both or neither.
  if (reaction.lockJournal && journal_) journal_->lock();
  rewards_->observeAuthentication();
}

void OrvonixOsPinephoneApp::didChangeAppLifecycleState(DiroAppLifecycleState state) {
  // Resumed and inactive are passed as separate flags; in any other state both are false.
  rewards_->dailyActivity().setEnabled(state == DiroAppLifecycleState::resumed,
                                       state == DiroAppLifecycleState::inactive);
  // The unlock state is looked at again on each return to the front, as it may have gone stale in
  // the meantime.
  if (state == DiroAppLifecycleState::resumed && journal_) journal_->refreshUnlockState();
  sounds_.lifecycleChanged(state);
}

void OrvonixOsPinephoneApp::observeInput(const ui::PointerEvent& event) {
  switch (event.kind) {
    case ui::PointerKind::down:
    case ui::PointerKind::scroll:
    case ui::PointerKind::panZoom:
      // Presses, scrolls and pans pass false as the first argument, movement passes true, and
      // kinds not listed report nothing.
      rewards_->dailyActivity().observePointer(false, false);
      break;
    case ui::PointerKind::move:
      rewards_->dailyActivity().observePointer(true, false);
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
  // Returning true consumes the key, while false lets it travel on to the pages.
  if (!press) return false;
  switch (keyval) {
    // Handled before the busy test below, so that quick presses queue up: three presses ask for
    // three steps of 5 even while the first is still running.
    case GDK_KEY_AudioRaiseVolume:
      volume_->queueStep(5);
      return true;
    case GDK_KEY_AudioLowerVolume:
      volume_->queueStep(-5);
      return true;
    // All four keys toggle the sleep clock, so a second press brings the pages back.
    case GDK_KEY_PowerOff:
    case GDK_KEY_PowerDown:
    case GDK_KEY_Sleep:
    case GDK_KEY_Suspend:
      toggleSleepClock();
      return true;
    default:
      break;
  }
  // While a volume or mute step runs, other keys go to the pages.
  if (volume_->busy()) return false;
  // Reached only when no step is running; a mute key pressed during one is not consumed here.
  if (keyval == GDK_KEY_AudioMute) {
    volume_->toggleMute();
    return true;
  }
  // Any other key is activity, unless the sleep clock covers the screen.
  if (!sleepClock_) rewards_->dailyActivity().observePointer(true, false);
  return false;
}

void OrvonixOsPinephoneApp::installMediaKeys() {
  // Without a messenger there is no channel, and volume and power come from the key events alone.
  if (!setup_.messenger) return;
  engine::MethodChannel(*setup_.messenger, kMediaKeysChannel)
      .setMethodCallHandler([this, ticket = lifetime_.ticket()](const engine::MethodCall& call,
                                                                std::unique_ptr<engine::MethodResult> result) {
        // Answered first and in every case, so the caller gets its reply even for an unknown
        // method or after the root has gone.
        result->success();
        // The ticket is the lambda's own copy, so it can be tested before anything is read through
        // the captured root.
        if (!ticket.holds()) return;
        if (call.method == "volume") {
          if (call.arguments.isInteger()) {
            const std::int64_t delta = call.arguments.integer();
            // Only single steps are accepted: 5 or -5 is queued, while 10 is ignored. The test
            // also keeps the cast to int from losing anything.
            if (delta == 5 || delta == -5) volume_->queueStep(static_cast<int>(delta));
          }
        } else if (call.method == "power") {
          toggleSleepClock();
        } else if (call.method == "powerLongPress") {
          showPowerMenu();
        }
      });
}

}  // namespace diro::shell
