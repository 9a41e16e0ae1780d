/*
 * Builds the real phone root in a small test window over a fake session, a fake device controller
 * and a recording sound engine, then drives it as the phone would. Input arrives as hardware keys,
 * as calls on the media-key channel, as session changes, as lifecycle states or as presses on
 * keyed widgets. The effects are read back from the widgets on screen, the requests the fake
 * device recorded, the sound events played and the counters of the daily activity reporter. Timed
 * effects move with a manual clock, while asynchronous steps need the main loop, so tests advance
 * the first and pump the second. A last test checks the session adapters without building a root.
 */
#include <diro/shell/orvonix_os_pinephone_app.h>

#include <diro/dashboard/dash_theme_data.h>
#include <diro/dashboard/ui_lift.h>
#include <diro/devices/diro_native_apps_bridge.h>
#include <diro/ui/theme_host.h>

#include "root_test_support.h"

#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/testing/preference_written.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/scoped_environment.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro_engine/method_channel.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <cstdlib>
#include <fstream>

namespace diro::shell {
namespace {

using namespace testing_support;
using diro::testing::maybeFind;
using diro::testing::pumpUntil;
using sound::DiroOsSoundEvent;

// The fixture owns everything the root works on, but not a finished root: each test calls build()
// itself, so that it can first prepare the device, the session or the stored preferences that the
// root will meet when it starts.
class RootTest : public ::testing::Test {
 protected:
  RootTest() : window(360, 720, clock), preferences(directory.path() / "preferences.json") {}

  // `beforeShown` runs on the new root before the main loop turns once.
  void build(std::function<void(OrvonixOsPinephoneApp::Setup&)> adjust = {}, bool withSound = true,
             std::function<void(OrvonixOsPinephoneApp&)> beforeShown = {}) {
    // The root gets plain pointers to the clock, the preferences and the journal, so those members
    // must live as long as it does. It shares ownership of the session and the device, which lets
    // a test keep changing them from outside after the root has started.
    OrvonixOsPinephoneApp::Setup setup;
    setup.session = session;
    setup.deviceController = device;
    setup.clock = &clock;
    setup.preferences = &preferences;
    setup.journal = &journal;
    setup.messenger = engine::MessengerEndpoint(messenger, engine::MessengerSide::application);
    setup.stateHome = directory.path() / ".local/state";
    // The adjustments run after the defaults are filled in, so a test can replace or clear any one
    // of them, for instance set the journal to null or reset the state home, and leave the rest as
    // they are.
    if (adjust) adjust(setup);
    root = std::make_unique<OrvonixOsPinephoneApp>(std::move(setup));
    if (beforeShown) beforeShown(*root);
    window.show(*root);
    // The runtime is made even when the root is not told about it. A test that builds without
    // sound can then hand over this same runtime later and see what the root does with a late
    // arrival.
    runtime = std::make_shared<sound::DiroOsSoundRuntime>(engine->harness.engine);
    if (withSound) root->handleOsSoundRuntimeChanged({runtime, "started"});
  }

  void mediaKey(const std::string& method, engine::EncodableValue argument = {}) {
    // The root holds the application end of this messenger, so a call from the native end travels
    // the path of a real media key. The pump afterwards lets the root handle it before the test
    // looks at the result.
    engine::MethodChannel(engine::MessengerEndpoint(messenger, engine::MessengerSide::native), "diro/media_keys")
        .invokeMethod(method, argument);
    diro::testing::pump();
  }

  bool shown(const std::string& key) { return maybeFind(window, key) != nullptr; }

  // The texts of the labels shown inside the widget with `key`, in the order GTK lists them.
  std::vector<std::string> textsIn(const std::string& key) {
    std::vector<std::string> texts;
    Gtk::Widget* top = maybeFind(window, key);
    // A missing widget gives an empty list instead of a failure, so a comparison with the expected
    // texts also fails when the dialog never opened.
    if (!top) return texts;
    std::function<void(Gtk::Widget&)> visit = [&](Gtk::Widget& widget) {
      // Labels that are not mapped are skipped, so a dialog that has just opened needs a frame
      // before its texts are read here.
      if (auto* label = dynamic_cast<Gtk::Label*>(&widget); label && label->get_mapped()) {
        texts.push_back(label->get_text());
      }
      if (auto* container = dynamic_cast<Gtk::Container*>(&widget)) {
        for (Gtk::Widget* child : container->get_children()) visit(*child);
      }
    };
    visit(*top);
    return texts;
  }

  // The order of these members matters. The window and the journal are constructed with the clock,
  // and the preferences and the journal take their paths from the directory, so both come first.
  // Members are destroyed in reverse, so the root, declared last, goes while the window, stores
  // and fakes it points to still exist.
  platform::ManualClock clock;
  diro::testing::TemporaryDirectory directory;
  diro::testing::TestWindow window;
  platform::PreferenceStore preferences;
  engine::BinaryMessenger messenger;
  wellbeing::DiroJournalStore journal{directory.path() / "journal", clock};
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  std::shared_ptr<FakeDeviceController> device = std::make_shared<FakeDeviceController>();
  std::shared_ptr<RecordingSoundEngine> engine = std::make_shared<RecordingSoundEngine>();
  std::shared_ptr<sound::DiroOsSoundRuntime> runtime;
  std::unique_ptr<OrvonixOsPinephoneApp> root;
};

TEST_F(RootTest, PagesSeeTheLiftedDashboardThemeOneObjectPerStyleAndNight) {
  build();
  Gtk::Widget& page = *root;
  // The address is kept, not a copy, because the test is about identity: the same style and night
  // must give back the very same theme object, and a new night must give another one.
  const ui::ThemeData* first = &ui::Theme::of(page);
  ASSERT_TRUE(first->checkbox.fill) << "the lifted theme";
  const ui::ThemeData source =
      dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false);
  // The barrier colour is derived during the lift: it is the scrim of the unlifted Royal Linen day
  // theme at 0.62 opacity, which is why the source theme is built separately for the comparison.
  EXPECT_EQ(first->dialog.barrierColor, ui::withOpacity(*source.colorScheme.scrim, 0.62));
  EXPECT_EQ(first->extension<dashboard::DiroDashThemeData>()->night, false);

  // A rebuild without a new style or night keeps the very theme object.
  root->presentation().onNightChanged()(false);
  EXPECT_EQ(&ui::Theme::of(page), first);
  root->presentation().onNightChanged()(true);
  const ui::ThemeData& night = ui::Theme::of(page);
  EXPECT_NE(&night, first);
  EXPECT_TRUE(night.checkbox.fill);
  EXPECT_EQ(night.extension<dashboard::DiroDashThemeData>()->night, true);
}

TEST_F(RootTest, TheLayersOverTheHomeOnlyPaintAndEveryClickReachesIt) {
  // The correction's shine covers the whole root, the volume card the top of the screen.
  int clicks = 0;
  build([&clicks](OrvonixOsPinephoneApp::Setup& setup) {
    setup.homeBuilder = [&clicks](OrvonixOsPinephoneApp&) {
      auto button = std::make_unique<Gtk::Button>("Open");
      ui::setKey(*button, "home-open");
      // The button fills the top 200 pixels of the home, which puts it under the place where the
      // volume card appears. A click aimed at the card can then be counted by the button if the
      // card lets it through.
      button->set_size_request(-1, 200);
      button->set_valign(Gtk::ALIGN_START);
      button->signal_clicked().connect([&clicks] { ++clicks; });
      return std::unique_ptr<Gtk::Widget>(std::move(button));
    };
  });
  diro::testing::press(window, "home-open");
  EXPECT_EQ(clicks, 1);
  device->volume = 40;
  diro::testing::pressKey(window, GDK_KEY_AudioRaiseVolume);
  ASSERT_TRUE(pumpUntil([&] { return shown("global-volume-overlay"); }, "the volume card shows"));
  Gtk::Widget& card = diro::testing::find(window, "global-volume-overlay");
  diro::testing::clickAt(window, diro::testing::pointOnScreen(card));
  EXPECT_EQ(clicks, 2) << "the click on the card went to the home beneath it";
}

TEST_F(RootTest, VolumeKeysAskForClampedLevelsAndShowTheOverlayForTwoSeconds) {
  build();
  EXPECT_EQ(engine->count(DiroOsSoundEvent::bootReady), 1);
  // A step is 5, so 98 would become 103; the request sent to the device is the clamped 100, and
  // the label and the bar show that same level.
  device->volume = 98;
  EXPECT_TRUE(root->handleHardwareKey(GDK_KEY_AudioRaiseVolume));
  ASSERT_TRUE(pumpUntil([&] { return root->volumeOverlayValue() == 100; }, "the overlay shows 100"));
  EXPECT_EQ(device->volumeRequests, std::vector<int>{100});
  EXPECT_EQ(diro::testing::find<Gtk::Label>(window, "global-volume-label").get_text(), "Volume 100%");
  EXPECT_DOUBLE_EQ(diro::testing::find<Gtk::ProgressBar>(window, "global-volume-bar").get_fraction(), 1.0);
  // The overlay lasts 2000 milliseconds: at 1999 it is still up, and the one millisecond more
  // removes both the value and the card, without a turn of the main loop in between.
  clock.advance(std::chrono::milliseconds(1999));
  EXPECT_TRUE(shown("global-volume-overlay"));
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(root->volumeOverlayValue().has_value());
  EXPECT_FALSE(shown("global-volume-overlay"));

  // The lower end is clamped too: 3 minus 5 would be -2, and the device is asked for 0.
  device->volume = 3;
  mediaKey("volume", -5);
  ASSERT_TRUE(pumpUntil([&] { return device->volumeRequests.size() == 2; }, "the second step ran"));
  EXPECT_EQ(device->volumeRequests.back(), 0);
  ASSERT_TRUE(pumpUntil([&] { return shown("global-volume-overlay"); }, "the overlay shows 0"));
  EXPECT_EQ(diro::testing::find<Gtk::Label>(window, "global-volume-label").get_text(), "Volume 0%");

  // Steps run in order, one after another; a media-key step of another size is ignored.
  mediaKey("volume", 3);
  // The level is 0 here. The media-key step of 3 adds no request, the two presses ask for 5 and
  // then 10, and the call with false adds none. Asking for 10 and not for 5 twice shows that the
  // second step read the level only after the first had set it.
  root->handleHardwareKey(GDK_KEY_AudioRaiseVolume);
  root->handleHardwareKey(GDK_KEY_AudioRaiseVolume);
  root->handleHardwareKey(GDK_KEY_AudioRaiseVolume, false);
  ASSERT_TRUE(pumpUntil([&] { return device->volumeRequests.size() == 4 && !root->keyOperationBusy(); },
                        "both steps ran"));
  EXPECT_EQ(device->volumeRequests, (std::vector<int>{100, 0, 5, 10}));
}

TEST_F(RootTest, AVolumeStepThatFailsLeavesTheOverlayAndTheChainGoesOn) {
  using Outcome = FakeDeviceController::VolumeOutcome;
  // Each case makes one step fail at a different point. Without a reading the step has no level to
  // add to and asks for nothing; in the other two it does ask, and the device refuses or throws.
  struct Case {
    const char* what;
    int missingReadings;
    std::vector<Outcome> outcomes;
    std::size_t requests;  // volume changes the failing step asks for
  };
  const Case cases[] = {
      {"no volume reading", 1, {}, 0},
      {"a refused change", 0, {Outcome::refused}, 1},
      {"a change that throws", 0, {Outcome::throws}, 1},
  };
  build();
  for (const Case& c : cases) {
    device->volume = 50;
    device->volumeRequests.clear();
    // This step succeeds and puts 55 on the overlay, a known level that the failing step must
    // leave alone. It also accounts for the first entry in the list of requests.
    root->queueHardwareVolume(5);
    ASSERT_TRUE(pumpUntil([&] { return root->volumeOverlayValue() == 55 && !root->keyOperationBusy(); },
                          "the overlay shows 55"))
        << c.what;

    device->missingReadings = c.missingReadings;
    device->volumeOutcomes = c.outcomes;
    // The gate holds a volume change open on the device, so the test can look at the overlay
    // between the failing step and the next one. When the reading is missing, the failing step
    // never gets as far as the gate, and it is the next step that waits on it.
    device->volumeGate.emplace();
    root->queueHardwareVolume(5);
    // The next step is queued behind the failing one.
    root->queueHardwareVolume(-5);
    if (c.requests > 0) {
      ASSERT_TRUE(pumpUntil([&] { return device->volumeRequests.size() == 2; }, "the failing step asks")) << c.what;
      // The next step waits on a gate of its own.
      ui::RouteResult failing = *device->volumeGate;
      // The new gate must be in place before the old one completes. Otherwise the next step could
      // find a gate that is already open and change the overlay before the check for 55 below.
      device->volumeGate.emplace();
      failing.complete();
    }
    // The total is one request from the setup step, those of the failing step and one from the
    // next step: 2 without a reading, 3 when the change is refused or throws.
    ASSERT_TRUE(pumpUntil([&] { return device->volumeRequests.size() == 2 + c.requests; }, "the next step asks"))
        << c.what;
    EXPECT_EQ(root->volumeOverlayValue(), 55) << c.what;
    device->volumeGate->complete();
    device->volumeGate.reset();
    ASSERT_TRUE(pumpUntil([&] { return !root->keyOperationBusy(); }, "both steps ran")) << c.what;
    // The failed step left the device at 55, so the next one asks for 55 minus 5, which is 50. Had
    // the failed step counted, the level would have been 60 and the request 55.
    EXPECT_EQ(device->volumeRequests.back(), 50) << c.what;
    ASSERT_TRUE(pumpUntil([&] { return root->volumeOverlayValue() == 50; }, "the next step shows its level"))
        << c.what;
  }
  clock.advance(OrvonixOsPinephoneApp::kVolumeOverlayDuration);
  EXPECT_FALSE(root->volumeOverlayValue().has_value());
}

TEST_F(RootTest, OtherKeysAndNativeSurfacesCountAsActivity) {
  session->set(DiroAuthStatus::signedIn, std::string("user-a"));
  build();
  root->didChangeAppLifecycleState(DiroAppLifecycleState::resumed);
  rings::DiroDailyActivityReporter& reporter = root->dailyActivity();

  // The result says whether the root took the key. An ordinary letter is counted as activity yet
  // not taken, so it can still go on to the widget that has the focus.
  EXPECT_FALSE(root->handleHardwareKey(GDK_KEY_a));
  EXPECT_EQ(reporter.continuousInteractions(), 1);
  EXPECT_FALSE(root->handleHardwareKey(GDK_KEY_a, false));
  EXPECT_EQ(reporter.continuousInteractions(), 1);
  // The power key is taken and brings up the sleep clock. While the clock is up a letter adds
  // nothing to the count, and the sleep key takes the clock away again.
  EXPECT_TRUE(root->handleHardwareKey(GDK_KEY_PowerOff));
  EXPECT_TRUE(root->sleepClockShown());
  EXPECT_FALSE(root->handleHardwareKey(GDK_KEY_a));
  EXPECT_EQ(reporter.continuousInteractions(), 1);
  EXPECT_TRUE(root->handleHardwareKey(GDK_KEY_Sleep));
  EXPECT_FALSE(root->sleepClockShown());

  // Touches anywhere count, without being taken: down as activity, moves as continuous.
  const int touchesBefore = reporter.interactions();
  const int movesBefore = reporter.continuousInteractions();
  diro::testing::swipe(diro::testing::find<Gtk::Widget>(window, "diro-placeholder-home"), 77, {120, 40}, {200, 40},
                       1000, 200);
  diro::testing::pump();
  // These are lower bounds, since one swipe can deliver several moves and each of them may add to
  // the counts.
  EXPECT_GE(reporter.interactions() - touchesBefore, 2);
  EXPECT_GE(reporter.continuousInteractions() - movesBefore, 1);

  struct Case {
    const char* kind;
    const char* value;
    int interactions;
    int continuous;
    int nativeSurface;
  };
  // The columns are the growth of each counter. Input adds to the interactions and the native
  // surface count, and a drag adds to the continuous count as well. An activity value such as
  // scroll adds nothing, and neither does a state event, even with the value input.
  const Case cases[] = {
      {"activity", "input", 1, 0, 1},
      {"activity", "drag", 1, 1, 1},
      {"activity", "scroll", 0, 0, 0},
      {"state", "input", 0, 0, 0},
  };
  // The bridge is one instance for the whole process and the counters keep what the swipe added,
  // so each case compares against readings taken just before its event.
  auto& states = devices::DiroMethodChannelNativeAppsBridge::instance().states();
  for (const Case& c : cases) {
    const int interactions = reporter.interactions();
    const int continuous = reporter.continuousInteractions();
    const int nativeSurface = reporter.nativeSurfaceInteractions();
    states.emit(devices::DiroNativeAppsState{c.kind, c.value, ""});
    EXPECT_EQ(reporter.interactions() - interactions, c.interactions) << c.kind << " " << c.value;
    EXPECT_EQ(reporter.continuousInteractions() - continuous, c.continuous) << c.kind << " " << c.value;
    EXPECT_EQ(reporter.nativeSurfaceInteractions() - nativeSurface, c.nativeSurface) << c.kind << " " << c.value;
  }
}

TEST_F(RootTest, TheRewardsCallerNeedsASignedInUserAndUsageFilesAreEncoded) {
  build();
  rings::DiroDailyActivityReporter& reporter = root->dailyActivity();
  try {
    platform::runUntilComplete(reporter.call("confirmDailyActivity", platform::Json::object()));
    ADD_FAILURE() << "the call went through without a user";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Sign in to confirm rewards.");
  }
  // The name is percent-encoded, the slash as %2F and the space as %20. An unencoded slash would
  // split the name and put the file in a subdirectory.
  EXPECT_EQ(reporter.usageFileOf("2026-12-17/user a"),
            directory.path() / ".local/state/diro/rewards-usage" / "2026-12-17%2Fuser%20a.json");
}

TEST_F(RootTest, WithoutAGivenPlaceUsageFilesLieBelowHomeAndWithoutHomeThereAreNone) {
  // The old values are copied into strings at once, because a later setenv or unsetenv may
  // invalidate the pointer that getenv returned.
  const char* savedHome = std::getenv("HOME");
  const std::optional<std::string> home = savedHome ? std::optional<std::string>(savedHome) : std::nullopt;
  const char* savedState = std::getenv("XDG_STATE_HOME");
  const std::optional<std::string> state = savedState ? std::optional<std::string>(savedState) : std::nullopt;
  ::setenv("HOME", directory.path().c_str(), 1);
  ::setenv("XDG_STATE_HOME", (directory.path() / "elsewhere").c_str(), 1);
  build([](OrvonixOsPinephoneApp::Setup& setup) { setup.stateHome.reset(); });
  rings::DiroDailyActivityReporter& reporter = root->dailyActivity();
  EXPECT_EQ(reporter.usageFileOf("user a"),
            directory.path() / ".local/state/diro/rewards-usage" / "user%20a.json")
      << "the XDG state home is not where other programs look";
  ::setenv("HOME", "", 1);
  // The root was built while HOME was still set, so the empty answer shows that HOME is read on
  // each call and not remembered from the start. An empty HOME counts as none.
  EXPECT_EQ(reporter.usageFileOf("user a"), std::nullopt);
  ::unsetenv("HOME");
  EXPECT_EQ(reporter.usageFileOf("user a"), std::nullopt) << "not the password database's home";
  // HOME needs no other branch, since it is already unset at this point; XDG_STATE_HOME still
  // holds the test's value and must be either restored or removed.
  if (home) ::setenv("HOME", home->c_str(), 1);
  if (state) {
    ::setenv("XDG_STATE_HOME", state->c_str(), 1);
  } else {
    ::unsetenv("XDG_STATE_HOME");
  }
}

TEST_F(RootTest, WithoutASoundRuntimeRootSoundsAreDroppedAndBootReadyPlaysOnce) {
  build({}, /*withSound=*/false);
  root->didChangeAppLifecycleState(DiroAppLifecycleState::paused);
  root->didChangeAppLifecycleState(DiroAppLifecycleState::resumed);
  // Sounds that come due without a runtime are dropped, not saved up: once the runtime arrives,
  // the list holds the boot sound alone and neither the sleep nor the wake from before.
  EXPECT_TRUE(engine->events().empty());

  root->handleOsSoundRuntimeChanged({runtime, "started"});
  EXPECT_EQ(engine->events(), std::vector<DiroOsSoundEvent>{DiroOsSoundEvent::bootReady});
  root->handleOsSoundRuntimeChanged({runtime, "started"});
  root->handleOsSoundRuntimeChanged({runtime, "restarted"});
  // A null runtime takes the sound away again, so the pause that follows plays nothing. When the
  // runtime returns, the boot sound stays at one, but the next wake is heard.
  root->handleOsSoundRuntimeChanged({nullptr, "stopped"});
  root->didChangeAppLifecycleState(DiroAppLifecycleState::paused);
  EXPECT_EQ(engine->events(), std::vector<DiroOsSoundEvent>{DiroOsSoundEvent::bootReady});
  root->handleOsSoundRuntimeChanged({runtime, "started"});
  root->didChangeAppLifecycleState(DiroAppLifecycleState::resumed);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::bootReady), 1);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemWake), 1);
}

TEST_F(RootTest, MuteIsRefusedWhileAVolumeStepRuns) {
  build();
  device->volumeGate.emplace();
  root->handleHardwareKey(GDK_KEY_AudioRaiseVolume);
  ASSERT_TRUE(pumpUntil([&] { return device->volumeRequests.size() == 1; }, "the step waits on the device"));
  EXPECT_TRUE(root->keyOperationBusy());
  // The mute key is not taken while the step is waiting on the gate, and it is not queued for
  // later either: the device is still unmuted, and the test has to press again after the step has
  // ended.
  EXPECT_FALSE(root->handleHardwareKey(GDK_KEY_AudioMute));
  EXPECT_EQ(device->muted, false);
  device->volumeGate->complete();
  ASSERT_TRUE(pumpUntil([&] { return !root->keyOperationBusy(); }, "the step ended"));
  EXPECT_TRUE(root->handleHardwareKey(GDK_KEY_AudioMute));
  ASSERT_TRUE(pumpUntil([&] { return device->muted == true; }, "the mute is applied"));
  EXPECT_FALSE(root->handleHardwareKey(GDK_KEY_a));
}

TEST_F(RootTest, AStepThatOutlivesTheRootChangesNothing) {
  build();
  device->volumeGate.emplace();
  root->handleHardwareKey(GDK_KEY_AudioRaiseVolume);
  ASSERT_TRUE(pumpUntil([&] { return device->volumeRequests.size() == 1; }, "the step waits on the device"));
  root->showPowerMenu();
  ASSERT_TRUE(pumpUntil([&] { return shown("power-menu"); }, "the menu opens"));
  // The root goes while a volume step is suspended on the device and the power menu is open. The
  // device belongs to the fixture and stays, so completing the gate resumes the step after its
  // root is gone, and the step must not touch it.
  root.reset();
  device->volumeGate->complete();
  diro::testing::pump();
  EXPECT_FALSE(journal.isUnlocked());
}

TEST_F(RootTest, PowerMenuRunsSleepAtOnceAndAsksBeforePowerOff) {
  build();
  // The power key shows the sleep clock; a long press hides it and opens the menu.
  mediaKey("power");
  EXPECT_TRUE(shown("sleep-clock-overlay"));
  EXPECT_FALSE(shown("diro-live-surface"));
  mediaKey("powerLongPress");
  ASSERT_TRUE(pumpUntil([&] { return shown("power-menu"); }, "the power menu opens"));
  EXPECT_FALSE(root->sleepClockShown());
  EXPECT_TRUE(shown("diro-live-surface"));
  // A second long press while the menu is open must not stack another menu, so the widgets with
  // its key are counted instead of just looked up.
  mediaKey("powerLongPress");
  EXPECT_EQ(ui::findAllByKey(window.window(), "power-menu").size(), 1u);

  diro::testing::press(window, "power-menu-sleep");
  ASSERT_TRUE(pumpUntil([&] { return device->powerRequests.size() == 1; }, "sleep runs"));
  EXPECT_EQ(device->powerRequests.front(), "sleep");
  EXPECT_EQ(engine->count(DiroOsSoundEvent::destructiveConfirmation), 0);
  EXPECT_FALSE(shown("power-confirmation"));
  ASSERT_TRUE(pumpUntil([&] { return !root->powerMenuOpen(); }, "the menu closes"));

  // Power Off asks first; cancelling runs nothing.
  root->showPowerMenu();
  ASSERT_TRUE(pumpUntil([&] { return shown("power-menu-power-off"); }, "the menu opens again"));
  diro::testing::press(window, "power-menu-power-off");
  ASSERT_TRUE(pumpUntil([&] { return shown("power-confirmation"); }, "the confirmation shows"));
  EXPECT_EQ(engine->count(DiroOsSoundEvent::destructiveConfirmation), 1);
  diro::testing::pumpFrame(window.window());
  EXPECT_EQ(textsIn("power-confirmation"),
            (std::vector<std::string>{"Power off this phone?", "DIRO will close safely before the phone powers off.",
                                      "Cancel", "Power Off"}));
  diro::testing::press(window, "power-confirm-cancel");
  ASSERT_TRUE(pumpUntil([&] { return !root->powerMenuOpen(); }, "the flow ends"));
  EXPECT_EQ(device->powerRequests.size(), 1u);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemShutdown), 0);

  // A confirmed restart runs and plays the shutdown sound once, even when detached later.
  root->showPowerMenu();
  ASSERT_TRUE(pumpUntil([&] { return shown("power-menu-restart"); }, "the menu opens a third time"));
  diro::testing::press(window, "power-menu-restart");
  ASSERT_TRUE(pumpUntil([&] { return shown("power-confirm-accept"); }, "the restart confirmation shows"));
  diro::testing::pumpFrame(window.window());
  EXPECT_EQ(textsIn("power-confirmation"),
            (std::vector<std::string>{"Restart this phone?", "DIRO will close safely and the phone will start again.",
                                      "Cancel", "Restart"}));
  diro::testing::press(window, "power-confirm-accept");
  ASSERT_TRUE(pumpUntil([&] { return device->powerRequests.size() == 2; }, "restart runs"));
  EXPECT_EQ(device->powerRequests.back(), "restart");
  ASSERT_TRUE(pumpUntil([&] { return engine->count(DiroOsSoundEvent::systemShutdown) == 1; }, "shutdown sound"));
  root->didChangeAppLifecycleState(DiroAppLifecycleState::detached);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemShutdown), 1);
}

TEST_F(RootTest, TheSleepClockPowerButtonOpensTheMenuAsASilentSheet) {
  build();
  mediaKey("power");
  ASSERT_TRUE(shown("sleep-clock-power-menu"));
  diro::testing::press(window, "sleep-clock-power-menu");
  ASSERT_TRUE(pumpUntil([&] { return shown("power-menu"); }, "the power menu opens"));
  EXPECT_FALSE(root->sleepClockShown());
  // The press sound waits for the whole power-menu step.
  EXPECT_EQ(engine->count(DiroOsSoundEvent::primaryPress), 0);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::routeOpened), 0) << "a sheet is not a page: it opens silently";
  diro::testing::press(window, "power-menu-cancel");
  ASSERT_TRUE(pumpUntil([&] { return !root->powerMenuOpen(); }, "the menu closes"));
  diro::testing::pump();
  // The sleep clock, and its button with it, left the screen when the menu opened: a control
  // that is gone by the end of its action makes no press sound.
  EXPECT_EQ(engine->count(DiroOsSoundEvent::primaryPress), 0);
  EXPECT_TRUE(device->powerRequests.empty());
}

TEST_F(RootTest, AFailedPowerActionShowsTheControllersSentence) {
  // Sleep is used here because it runs without a confirmation, so a single press in the menu is
  // enough to reach the failing controller.
  device->failPower = true;
  build();
  root->showPowerMenu();
  ASSERT_TRUE(pumpUntil([&] { return shown("power-menu-sleep"); }, "the menu opens"));
  diro::testing::press(window, "power-menu-sleep");
  ASSERT_TRUE(pumpUntil([&] { return shown("power-failure"); }, "the failure shows"));
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemShutdown), 0);
}

TEST_F(RootTest, LifecycleSoundsPlayOncePerSleepAndWake) {
  build();
  root->didChangeAppLifecycleState(DiroAppLifecycleState::paused);
  // Being paused and then hidden is one sleep, and the second resumed below finds the phone
  // already awake, so each sound plays once for the pair.
  root->didChangeAppLifecycleState(DiroAppLifecycleState::hidden);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemSleep), 1);
  root->didChangeAppLifecycleState(DiroAppLifecycleState::resumed);
  root->didChangeAppLifecycleState(DiroAppLifecycleState::resumed);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemWake), 1);
}

TEST_F(RootTest, ATokenRefreshKeepsTheJournalOpenAndSilent) {
  // The session starts out restoring without a user, so the first signed-in state is a restored
  // session: it plays the unlock sound, not the one for a successful sign-in.
  session->set(DiroAuthStatus::restoring, std::nullopt);
  build();
  session->set(DiroAuthStatus::signedIn, std::string("user-a"));
  EXPECT_EQ(engine->count(DiroOsSoundEvent::sessionUnlocked), 1);
  ASSERT_EQ(diro::testing::failureOf(journal.setup("1234")), "");

  // A refresh passes through restoring with the user id still set. Because the user stays the same
  // on both sides, the journal stays unlocked and the unlock sound is not repeated. Signing out
  // clears the id, which locks the journal and plays the lock sound.
  session->set(DiroAuthStatus::restoring, std::string("user-a"));
  session->set(DiroAuthStatus::signedIn, std::string("user-a"));
  EXPECT_TRUE(journal.isUnlocked());
  EXPECT_EQ(engine->count(DiroOsSoundEvent::sessionUnlocked), 1);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::authenticationSucceeded), 0);

  session->set(DiroAuthStatus::signedOut, std::nullopt);
  EXPECT_FALSE(journal.isUnlocked());
  EXPECT_EQ(engine->count(DiroOsSoundEvent::sessionLocked), 1);
}

TEST_F(RootTest, WithoutAnAbsoluteHomeTheRootStartsWithoutAJournal) {
  diro::testing::ScopedEnvironment home("HOME", "relative/home");
  // With no journal given and a relative HOME, the root has no place for one of its own. The
  // sign-out, the wake and the destruction below then run through the root with no journal there.
  build([](OrvonixOsPinephoneApp::Setup& setup) { setup.journal = nullptr; });
  session->set(DiroAuthStatus::signedOut, std::nullopt);
  root->didChangeAppLifecycleState(DiroAppLifecycleState::resumed);
  EXPECT_TRUE(root->get_visible());
  root.reset();
}

TEST_F(RootTest, TempleCubeSetBeforeTheStoreAnswersIsKept) {
  // The stored value is the opposite of the one set below, so a restore that overwrote the user's
  // choice would show as false.
  preferences.setBool(OrvonixOsPinephoneApp::kTempleCubeKey, false);
  build();
  root->setDashTempleCube(true);
  diro::testing::pump();
  EXPECT_TRUE(root->templeCube());
  EXPECT_TRUE(root->presentation().templeCubeEnabled());
  EXPECT_EQ(preferences.getBool(OrvonixOsPinephoneApp::kTempleCubeKey), true);
}

TEST_F(RootTest, TempleCubeSetBeforeTheStoreAnswersWinsEvenWhenItsWriteFails) {
  // The store has read "on"; then its file can no longer be replaced, so the write of "off"
  // fails and the store still holds "on" when the restore reads it.
  const std::filesystem::path file = directory.path() / "preferences.json";
  ASSERT_TRUE(diro::testing::written(preferences.setBool(OrvonixOsPinephoneApp::kTempleCubeKey, true)));
  std::filesystem::remove(file);
  std::filesystem::create_directory(file);
  // The change is made before the main loop has turned, so it comes ahead of the restore, which
  // will still read on from the store. The choice must hold although its write fails.
  build({}, true, [](OrvonixOsPinephoneApp& fresh) { fresh.setDashTempleCube(false); });
  ASSERT_TRUE(pumpUntil([&] { return shown("temple-cube-failure"); }, "the failure shows"));
  diro::testing::pump();
  EXPECT_EQ(preferences.getBool(OrvonixOsPinephoneApp::kTempleCubeKey), true);
  EXPECT_FALSE(root->templeCube());
  EXPECT_FALSE(root->presentation().templeCubeEnabled());
}

TEST_F(RootTest, AFailedTempleCubeRestoreLeavesTheCubeOff) {
  // A preference file that others may read is refused.
  const std::filesystem::path file = directory.path() / "shared-preferences.json";
  // The file asks for the cube to be on, so finding it off shows that the content was not used.
  std::ofstream(file) << R"({"diro.dash.templeCubeEnabled": true})";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                         std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  platform::PreferenceStore refused(file);
  build([&](OrvonixOsPinephoneApp::Setup& setup) { setup.preferences = &refused; });
  diro::testing::pump();
  diro::testing::pumpFrame(window);
  EXPECT_FALSE(root->templeCube());
}

TEST_F(RootTest, AFailedTempleCubeWriteSaysSoAndKeepsTheSetting) {
  // An ordinary file stands where the store needs a directory, so the preferences can never be
  // written below it.
  std::ofstream(directory.path() / "not-a-directory") << "x";
  platform::PreferenceStore broken(directory.path() / "not-a-directory" / "preferences.json");
  build([&](OrvonixOsPinephoneApp::Setup& setup) { setup.preferences = &broken; });
  root->setDashTempleCube(true);
  ASSERT_TRUE(pumpUntil([&] { return shown("temple-cube-failure"); }, "the failure shows"));
  EXPECT_TRUE(root->templeCube());
  clock.advance(std::chrono::seconds(4));
  EXPECT_FALSE(shown("temple-cube-failure"));
}

TEST_F(RootTest, TempleCubeIsRestoredFromThePreferences) {
  preferences.setBool(OrvonixOsPinephoneApp::kTempleCubeKey, true);
  build();
  ASSERT_TRUE(pumpUntil([&] { return root->templeCube(); }, "the cube setting is restored"));
}

TEST_F(RootTest, ShowsThePlaceholderHomeInsideTheShellAndOpensADestinationAsATab) {
  build();
  ASSERT_TRUE(shown("diro-placeholder-home"));
  // The home and a page in each presentation the root offers.
  auto inEachPresentation = [&](const std::string& shot) {
    // Style and night are changed through the root's own presentation callbacks, on the running
    // root, so the same widgets are restyled in place for each screenshot.
    for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
      SCOPED_TRACE(look.name);
      root->presentation().onVisualStyleChanged()(look.style);
      root->presentation().onNightChanged()(look.night);
      diro::testing::pump();
      diro::testing::pumpFrame(window);
      EXPECT_TRUE(std::filesystem::exists(diro::testing::saveScreenshot(window.window(), look.screenshotName(shot))));
    }
  };
  inEachPresentation("shell-root");
  diro::testing::press(dynamic_cast<Gtk::Button&>(diro::testing::findRow(window, "destination-utility/calculator")));
  ASSERT_TRUE(pumpUntil([&] { return shown("diro-placeholder-page"); }, "the placeholder page opens"));
  // The home counts as the first tab and the calculator page is the second.
  EXPECT_EQ(root->tabHost().tabCount(), 2u);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::routeOpened), 1);
  inEachPresentation("shell-root-page");
  diro::testing::press(window, "dash-route-home");
  EXPECT_TRUE(shown("diro-placeholder-home"));
}

// A chat pane of the home takes the token of the user who owns its message from the root's
// session, which gives it only for the user signed in there; the controller's session does the
// same through the controller.
TEST(ShellSessionTest, AChatPaneTakesItsOwnersTokenFromTheShellSession) {
  auto session = std::make_shared<FakeSession>();
  session->set(DiroAuthStatus::signedIn, "u1");
  DiroChatPaneState::Account account = chatPaneAccountOf(session);
  EXPECT_EQ(account.uid(), "u1");
  EXPECT_EQ(account.status(), DiroAuthStatus::signedIn);
  EXPECT_EQ(platform::runUntilComplete(account.requireIdTokenForUid("u1")), "token-u1");
  int changes = 0;
  platform::Subscription watching = account.changes->listen([&changes] { ++changes; });
  session->set(DiroAuthStatus::signedIn, "u2");
  EXPECT_EQ(changes, 1);
  EXPECT_THROW(platform::runUntilComplete(account.requireIdTokenForUid("u1")), StateError);
  // Both requests name u1, the second one after u2 had signed in. The pane passes on the owner it
  // was asked for and leaves the refusal to the session, so a message of u1 is never sent with the
  // token of u2.
  EXPECT_EQ(session->tokensAsked, (std::vector<std::string>{"u1", "u1"}));

  DiroAuthControllerSession real(accounts::DiroAuthController::signedOut());
  try {
    platform::runUntilComplete(real.requireIdTokenForUid("u1"));
    ADD_FAILURE() << "a token for a user who is not signed in";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "The signed-in account changed before the request.");
  }
}

}  // namespace
}  // namespace diro::shell
