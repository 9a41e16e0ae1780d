#include <diro/shell/orvonix_os_pinephone_app.h>

#include "root_test_support.h"

#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro_engine/method_channel.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include <fstream>

namespace diro::shell {
namespace {

using namespace testing_support;
using diro::testing::maybeFind;
using diro::testing::pumpUntil;
using sound::DiroOsSoundEvent;

class RootTest : public ::testing::Test {
 protected:
  RootTest() : window(360, 720, clock), preferences(directory.path() / "preferences.json") {}

  void build(std::function<void(OrvonixOsPinephoneApp::Setup&)> adjust = {}) {
    OrvonixOsPinephoneApp::Setup setup;
    setup.session = session;
    setup.deviceController = device;
    setup.clock = &clock;
    setup.preferences = &preferences;
    setup.journal = &journal;
    setup.messenger = engine::MessengerEndpoint(messenger, engine::MessengerSide::application);
    setup.home = directory.path();
    if (adjust) adjust(setup);
    root = std::make_unique<OrvonixOsPinephoneApp>(std::move(setup));
    window.show(*root);
    runtime = std::make_shared<sound::DiroOsSoundRuntime>(engine);
    root->handleOsSoundRuntimeChanged({runtime, "started"});
  }

  void mediaKey(const std::string& method, engine::EncodableValue argument = {}) {
    engine::MethodChannel(engine::MessengerEndpoint(messenger, engine::MessengerSide::native), "diro/media_keys")
        .invokeMethod(method, argument);
    diro::testing::pump();
  }

  bool shown(const std::string& key) { return maybeFind(window, key) != nullptr; }

  platform::ManualClock clock;
  diro::testing::TemporaryDirectory directory;
  diro::testing::TestWindow window;
  platform::PreferenceStore preferences;
  engine::BinaryMessenger messenger;
  wellbeing::DiroJournalStore journal{clock};
  std::shared_ptr<FakeSession> session = std::make_shared<FakeSession>();
  std::shared_ptr<FakeDeviceController> device = std::make_shared<FakeDeviceController>();
  std::shared_ptr<RecordingSoundEngine> engine = std::make_shared<RecordingSoundEngine>();
  std::shared_ptr<sound::DiroOsSoundRuntime> runtime;
  std::unique_ptr<OrvonixOsPinephoneApp> root;
};

TEST_F(RootTest, VolumeKeysAskForClampedLevelsAndShowTheOverlayForTwoSeconds) {
  build();
  EXPECT_EQ(engine->count(DiroOsSoundEvent::bootReady), 1);
  device->volume = 98;
  EXPECT_TRUE(root->handleHardwareKey(GDK_KEY_AudioRaiseVolume));
  ASSERT_TRUE(pumpUntil([&] { return root->volumeOverlayValue() == 100; }, "the overlay shows 100"));
  EXPECT_EQ(device->volumeRequests, std::vector<int>{100});
  EXPECT_EQ(diro::testing::find<Gtk::Label>(window, "global-volume-label").get_text(), "Volume 100%");
  EXPECT_DOUBLE_EQ(diro::testing::find<Gtk::ProgressBar>(window, "global-volume-bar").get_fraction(), 1.0);
  clock.advance(std::chrono::milliseconds(1999));
  EXPECT_TRUE(shown("global-volume-overlay"));
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_FALSE(root->volumeOverlayValue().has_value());
  EXPECT_FALSE(shown("global-volume-overlay"));

  device->volume = 3;
  mediaKey("volume", -5);
  ASSERT_TRUE(pumpUntil([&] { return device->volumeRequests.size() == 2; }, "the second step ran"));
  EXPECT_EQ(device->volumeRequests.back(), 0);
  ASSERT_TRUE(pumpUntil([&] { return shown("global-volume-overlay"); }, "the overlay shows 0"));
  EXPECT_EQ(diro::testing::find<Gtk::Label>(window, "global-volume-label").get_text(), "Volume 0%");

  // Steps run in order, one after another; a media-key step of another size is ignored.
  mediaKey("volume", 3);
  root->handleHardwareKey(GDK_KEY_AudioRaiseVolume);
  root->handleHardwareKey(GDK_KEY_AudioRaiseVolume);
  root->handleHardwareKey(GDK_KEY_AudioRaiseVolume, false);
  ASSERT_TRUE(pumpUntil([&] { return device->volumeRequests.size() == 4 && !root->keyOperationBusy(); },
                        "both steps ran"));
  EXPECT_EQ(device->volumeRequests, (std::vector<int>{100, 0, 5, 10}));
}

TEST_F(RootTest, MuteIsRefusedWhileAVolumeStepRuns) {
  build();
  device->volumeGate.emplace();
  root->handleHardwareKey(GDK_KEY_AudioRaiseVolume);
  ASSERT_TRUE(pumpUntil([&] { return device->volumeRequests.size() == 1; }, "the step waits on the device"));
  EXPECT_TRUE(root->keyOperationBusy());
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
  root.reset();
  device->volumeGate->complete();
  diro::testing::pump();
  EXPECT_TRUE(journal.isLocked());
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
  diro::testing::press(window, "power-confirm-cancel");
  ASSERT_TRUE(pumpUntil([&] { return !root->powerMenuOpen(); }, "the flow ends"));
  EXPECT_EQ(device->powerRequests.size(), 1u);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemShutdown), 0);

  // A confirmed restart runs and plays the shutdown sound once, even when detached later.
  root->showPowerMenu();
  ASSERT_TRUE(pumpUntil([&] { return shown("power-menu-restart"); }, "the menu opens a third time"));
  diro::testing::press(window, "power-menu-restart");
  ASSERT_TRUE(pumpUntil([&] { return shown("power-confirm-accept"); }, "the restart confirmation shows"));
  diro::testing::press(window, "power-confirm-accept");
  ASSERT_TRUE(pumpUntil([&] { return device->powerRequests.size() == 2; }, "restart runs"));
  EXPECT_EQ(device->powerRequests.back(), "restart");
  ASSERT_TRUE(pumpUntil([&] { return engine->count(DiroOsSoundEvent::systemShutdown) == 1; }, "shutdown sound"));
  root->didChangeAppLifecycleState(DiroAppLifecycleState::detached);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemShutdown), 1);
}

TEST_F(RootTest, AFailedPowerActionShowsTheControllersSentence) {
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
  root->didChangeAppLifecycleState(DiroAppLifecycleState::hidden);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemSleep), 1);
  root->didChangeAppLifecycleState(DiroAppLifecycleState::resumed);
  root->didChangeAppLifecycleState(DiroAppLifecycleState::resumed);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::systemWake), 1);
}

TEST_F(RootTest, ATokenRefreshKeepsTheJournalOpenAndSilent) {
  session->set(DiroAuthStatus::restoring, std::nullopt);
  build();
  session->set(DiroAuthStatus::signedIn, std::string("user-a"));
  EXPECT_EQ(engine->count(DiroOsSoundEvent::sessionUnlocked), 1);
  journal.holdUnlocked(clock.now() + std::chrono::hours(1));

  session->set(DiroAuthStatus::restoring, std::string("user-a"));
  session->set(DiroAuthStatus::signedIn, std::string("user-a"));
  EXPECT_FALSE(journal.isLocked());
  EXPECT_EQ(engine->count(DiroOsSoundEvent::sessionUnlocked), 1);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::authenticationSucceeded), 0);

  session->set(DiroAuthStatus::signedOut, std::nullopt);
  EXPECT_TRUE(journal.isLocked());
  EXPECT_EQ(engine->count(DiroOsSoundEvent::sessionLocked), 1);
}

TEST_F(RootTest, TempleCubeSetBeforeTheStoreAnswersIsKept) {
  preferences.setBool(OrvonixOsPinephoneApp::kTempleCubeKey, false);
  build();
  root->setDashTempleCube(true);
  diro::testing::pump();
  EXPECT_TRUE(root->templeCube());
  EXPECT_TRUE(root->presentation().templeCube());
  EXPECT_EQ(preferences.getBool(OrvonixOsPinephoneApp::kTempleCubeKey), true);
}

TEST_F(RootTest, AFailedTempleCubeWriteSaysSoAndKeepsTheSetting) {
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
  diro::testing::pumpFrame(window);
  std::filesystem::path shot = diro::testing::saveScreenshot(window.window(), "shell-root");
  EXPECT_TRUE(std::filesystem::exists(shot));
  diro::testing::press(window, "destination-utility/calculator");
  ASSERT_TRUE(pumpUntil([&] { return shown("diro-placeholder-page"); }, "the placeholder page opens"));
  EXPECT_EQ(root->tabHost().tabCount(), 2u);
  EXPECT_EQ(engine->count(DiroOsSoundEvent::routeOpened), 1);
  diro::testing::pumpFrame(window);
  diro::testing::saveScreenshot(window.window(), "shell-root-page");
  diro::testing::press(window, "route-frame-home");
  EXPECT_TRUE(shown("diro-placeholder-home"));
}

}  // namespace
}  // namespace diro::shell
