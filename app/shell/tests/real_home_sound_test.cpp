// The home's sound stack as the home starts and releases it: without the plug-in, with a
// plug-in but no sound server, and released while the filter's start still runs.

#include <diro/shell/real_home.h>

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::shell {
namespace {

namespace fs = std::filesystem;
using diro::testing::pumpUntil;

// pactl on a phone where no sound server answers: every run fails, and each is recorded; the
// first may be held until the test lets it go.
struct NoSoundServer {
  sound::CallAudioRunner runner() {
    return [this](fs::path tool, std::vector<std::string> arguments, sound::CallAudioRunOptions) {
      return run(this, tool.filename().string(), std::move(arguments));
    };
  }
  static platform::Task<sound::CallAudioProcessResult> run(NoSoundServer* self, std::string tool,
                                                           std::vector<std::string> arguments) {
    self->runs.push_back(tool + " " + (arguments.empty() ? "" : arguments.front()));
    if (self->hold && self->runs.size() == 1) co_await *self->hold;
    co_return sound::CallAudioProcessResult{1, "", "Connection failure: Connection refused"};
  }
  std::vector<std::string> runs;
  std::optional<platform::Completer<void>> hold;
};

class RealHomeSoundTest : public ::testing::Test {
 protected:
  RealHomeSoundTest() {
    fs::create_directories(library.path());
    account.controller = accounts::DiroAuthController::signedOut();
  }

  void build(bool withPlugin) {
    if (withPlugin) std::ofstream(library.path() / "diro_sound.so").flush();
    RealDiroHome::Setup setup;
    setup.session = account.controller;
    setup.dependencies.clock = &clock;
    setup.dependencies.libraryDirectory = library.path();
    setup.dependencies.homeDirectory = [this] { return std::optional<std::string>(home.path().string()); };
    setup.dependencies.soundService.run = pactl.runner();
    setup.dependencies.soundGlowInput = [](std::string) -> platform::Task<std::shared_ptr<sound::DiroSoundGlowInput>> {
      throw StateError("no monitor in this test");
    };
    setup.onOsSoundRuntime = [this](sound::DiroOsSoundRuntimeStartResult result) { started.push_back(result); };
    setup.onSoundGlow = [this](std::shared_ptr<sound::DiroSoundGlowController> glow) { handedGlow = glow; };
    auto built = std::make_unique<RealDiroHome>(std::move(setup));
    homeView = built.get();
    stack = homeView->soundStack().shared_from_this();
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(built), ui::RouteSettings{"home", {}}));
    window.show(navigator);
  }
  // The home goes (its route is replaced by another page).
  void closeHome() {
    navigator.replace(navigator.currentRoute(),
                      std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Box>(), ui::RouteSettings{"other", {}}));
    diro::testing::pump();
  }
  bool done(platform::Task<void> task) {
    auto finished = std::make_shared<bool>(false);
    platform::spawn([](platform::Task<void> wait, std::shared_ptr<bool> flag) -> platform::Task<void> {
      co_await std::move(wait);
      *flag = true;
    }(std::move(task), finished));
    return pumpUntil([finished] { return *finished; }, "the sound stack's step");
  }

  struct Account {
    std::shared_ptr<accounts::DiroAuthController> controller;
    ~Account() { controller->dispose(); }
  } account;
  platform::ManualClock clock;
  diro::testing::TemporaryDirectory home;
  diro::testing::TemporaryDirectory library{"diro-lib"};
  NoSoundServer pactl;
  std::vector<sound::DiroOsSoundRuntimeStartResult> started;
  std::shared_ptr<sound::DiroSoundGlowController> handedGlow;
  diro::testing::TestWindow window{360, 720, clock};
  ui::Navigator navigator;
  RealDiroHome* homeView = nullptr;
  std::shared_ptr<DiroHomeSoundStack> stack;
};

TEST_F(RealHomeSoundTest, WithoutThePluginThereIsNoFilterNoOsSoundsAndTheGlowStillStarts) {
  build(false);
  ASSERT_TRUE(done(stack->soundReady()));
  EXPECT_EQ(stack->soundService(), nullptr);
  ASSERT_TRUE(done(stack->osSoundReady()));
  ASSERT_EQ(started.size(), 1u) << "the root hears of the start once";
  EXPECT_EQ(started[0].runtime, nullptr);
  EXPECT_EQ(started[0].reason, "sound_service_unavailable");
  EXPECT_EQ(stack->osSoundUnavailableMessage(), "System Sounds are unavailable (sound_service_unavailable).");
  EXPECT_TRUE(pactl.runs.empty()) << "nothing asked of a sound server";
  ASSERT_TRUE(done(stack->soundGlowReady()));
  ASSERT_TRUE(pumpUntil([&] { return handedGlow != nullptr; }, "the glow handed to the root"));
  EXPECT_EQ(handedGlow, stack->soundGlow());
  try {
    platform::runUntilComplete(stack->apply(528, 2));
    ADD_FAILURE() << "a filter was applied";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Sound filters are unavailable right now");
  }
}

// An empty plug-in file takes the plug-in's way; with no sound server the filter's start fails,
// the service is let go, and the shell runs silent.
TEST_F(RealHomeSoundTest, WithThePluginButNoSoundServerTheFilterIsLetGoAndTheShellRunsSilent) {
  build(true);
  ASSERT_TRUE(done(stack->soundReady()));
  EXPECT_FALSE(pactl.runs.empty()) << "the filter asked the sound server";
  EXPECT_EQ(stack->soundService(), nullptr);
  EXPECT_FALSE(stack->soundServiceReady());
  ASSERT_TRUE(done(stack->osSoundReady()));
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].reason, "sound_service_unavailable");
  EXPECT_EQ(platform::runUntilComplete(stack->readyOsSoundRuntime()), nullptr);
}

// Closing the home while the filter's start waits for the sound server: the filter is released
// when the start resumes, and no OS sound runtime is kept or reported.
TEST_F(RealHomeSoundTest, ClosingTheHomeDuringTheFilterStartReleasesItAndKeepsNoRuntime) {
  pactl.hold.emplace();
  build(true);
  ASSERT_TRUE(pumpUntil([&] { return pactl.runs.size() == 1u; }, "the filter's first question"));
  closeHome();
  ASSERT_TRUE(pumpUntil([&] { return stack->disposing(); }, "the home letting its sound stack go"));
  pactl.hold->complete();
  ASSERT_TRUE(done(stack->disposed())) << "the release waits for the filter's queue";
  ASSERT_TRUE(done(stack->soundReady()));
  ASSERT_TRUE(done(stack->osSoundReady()));
  EXPECT_FALSE(stack->soundServiceReady());
  EXPECT_EQ(stack->osSoundRuntime(), nullptr);
  EXPECT_TRUE(started.empty()) << "nothing reported after the home went";
  EXPECT_EQ(handedGlow, stack->soundGlow()) << "handed over when the stack started, after the first frame";
}

}  // namespace
}  // namespace diro::shell
