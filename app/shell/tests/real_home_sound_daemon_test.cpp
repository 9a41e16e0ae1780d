// One start of the real sound stack: the home in the root, the built diro_sound plug-in laid
// out as an installation does, a sound server of the test's own and a packaged sound theme. A
// damaged filter setting does not keep the filter or the OS sounds away: the shell starts
// without a filter, the runtime starts over the ready filter service, the root plays
// "boot_ready" through it, and the first setting applied replaces the damaged file.

#include <diro/shell/orvonix_os_pinephone_app.h>
#include <diro/shell/real_home.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/task.h>
#include <diro/testing/generated_sound_package.h>
#include <diro/testing/private_pulse_server.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>

#include "root_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace diro::shell {
namespace {

namespace fs = std::filesystem;
using diro::testing::pumpUntil;

// A file that cannot be opened yields an empty string rather than an error, so a missing settings
// file shows up as a failed comparison in the test.
std::string contents(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the task on the main loop and returns true once it has completed normally. The flag is set
// only after the await returns, so a task that throws or is still waiting after 20 seconds gives
// false. The flag is shared because the coroutine can outlive this call when the wait times out.
bool finished(platform::Task<void> task) {
  auto done = std::make_shared<bool>(false);
  // The task and flag go in as parameters, which the coroutine frame keeps. Captures would live in
  // the temporary lambda, which is gone after this statement while the coroutine may still be
  // suspended.
  platform::spawn([](platform::Task<void> wait, std::shared_ptr<bool> flag) -> platform::Task<void> {
    co_await std::move(wait);
    *flag = true;
  }(std::move(task), done));
  return diro::platform::pumpMainLoopUntil([done] { return *done; }, std::chrono::milliseconds(20000));
}

TEST(RealHomeSoundDaemonTest, ADamagedSettingStillGivesTheFilterTheOsSoundsAndTheBootSound) {
  // Declared first and so destroyed last: the server outlives every local that may still talk to
  // it.
  diro::testing::PrivatePulseServer server;
  ASSERT_TRUE(server.running()) << "no private PulseAudio server here: " << server.failure();
  // A null sink gives the server an output without any audio hardware.
  ASSERT_EQ(server.pactl({"load-module", "module-null-sink", "sink_name=alsa_output.test"}).exitCode, 0);
  ASSERT_EQ(server.pactl({"set-default-sink", "alsa_output.test"}).exitCode, 0);
  // PulseAudio clients look this variable up when they connect, so it has to be set before the
  // shell is built.
  setenv("PULSE_SERVER", server.address().c_str(), 1);

  diro::testing::TemporaryDirectory directory;
  const fs::path library = directory / "install/releases/r1/lib";
  fs::create_directories(library);
  // The link carries the plug-in's installed name inside the directory handed over below as
  // libraryDirectory.
  fs::create_symlink(DIRO_SOUND_PLUGIN, library / "diro_sound.so");
  const fs::path home = directory / "home";
  const fs::path setting = home / ".local/share/diro/sound.json";
  fs::create_directories(setting.parent_path());
  // The JSON breaks off after a key's colon, so it cannot be parsed. The temporary stream closes
  // at the end of the statement, which puts the text on disk before the shell starts.
  std::ofstream(setting) << "{\"version\":1,\"frequency\":";
  const fs::path package = directory / "sounds/v1";
  diro::testing::GeneratedSoundPackage().writeTo(package);

  auto controller = accounts::DiroAuthController::signedOut();
  platform::ManualClock clock;
  diro::testing::TestWindow window(360, 720, clock);
  platform::PreferenceStore preferences(directory / "preferences.json");
  wellbeing::DiroJournalStore journal{directory / "journal", clock};
  // Not owning: the builder below fills it in, and the root owns the home.
  RealDiroHome* home_ = nullptr;
  {
    OrvonixOsPinephoneApp::Setup setup;
    setup.session = std::make_shared<DiroAuthControllerSession>(controller);
    setup.deviceController = std::make_shared<testing_support::FakeDeviceController>();
    // The clock, preferences and journal are passed as plain pointers, so they are declared
    // outside this block and outlive the root.
    setup.clock = &clock;
    setup.preferences = &preferences;
    setup.journal = &journal;
    setup.stateHome = directory / ".local/state";
    setup.homeBuilder = [&](OrvonixOsPinephoneApp& root) {
      RealDiroHome::Setup built = RealDiroHome::Setup::from(root, controller);
      built.dependencies.clock = &clock;
      built.dependencies.libraryDirectory = library;
      built.dependencies.homeDirectory = [home] { return std::optional<std::string>(home.string()); };
      sound::DiroOsSoundRuntimeBootstrap::Setup bootstrap;
      bootstrap.locatePackage = [package] { return sound::DiroOsSoundAssetResolver::at(package); };
      bootstrap.preferencesFile = [home] { return std::optional<fs::path>(home / ".local/share/diro/os-sounds.json"); };
      built.dependencies.osSoundBootstrap = std::move(bootstrap);
      auto made = std::make_unique<RealDiroHome>(std::move(built));
      // Taken before ownership leaves with the return.
      home_ = made.get();
      return made;
    };
    auto root = std::make_unique<OrvonixOsPinephoneApp>(std::move(setup));
    window.show(*root);
    DiroHomeSoundStack& stack = home_->soundStack();

    // Awaited before the OS sounds, because their runtime starts over this filter service.
    ASSERT_TRUE(finished(stack.soundReady()));
    ASSERT_NE(stack.soundService(), nullptr) << "the damaged setting did not keep the filter away";
    EXPECT_TRUE(stack.soundServiceReady());
    ASSERT_TRUE(finished(stack.osSoundReady()));
    ASSERT_NE(stack.osSoundRuntime(), nullptr) << stack.osSoundUnavailableMessage();
    sound::DiroOsSoundEngine& engine = stack.osSoundRuntime()->engine();
    ASSERT_TRUE(pumpUntil(
        [&] {
          // Each poll takes a new snapshot, and until a first sound has succeeded there is no
          // event to compare.
          const auto last = engine.snapshot().lastSuccess;
          return last && last->event == sound::DiroOsSoundEvent::bootReady;
        },
        "the boot sound played through the filter", std::chrono::milliseconds(20000)));

    ASSERT_TRUE(finished(stack.apply(528, 2)));
    EXPECT_EQ(stack.lastSoundFilter(), (std::array<int, 2>{528, 2}));
    // The whole text is compared, so any remnant of the broken JSON would fail here.
    EXPECT_EQ(contents(setting), "{\"version\":1,\"frequency\":528,\"quality\":2}") << "the damaged file replaced";
    root.reset();
    ASSERT_TRUE(finished(stack.disposed()));
  }
  controller->dispose();
  unsetenv("PULSE_SERVER");
}

}  // namespace
}  // namespace diro::shell
