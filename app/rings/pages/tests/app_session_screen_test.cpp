// The screen of a launched installed app, over the apps controller and its service, whose runs
// the test scripts: a listing, and a run that ends when the test says.

#include <diro/platform/completer.h>
#include <diro/platform/main_loop.h>
#include <diro/rings/pages/app_session_screen.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace diro::rings::pages {
namespace {

using devices::DiroLinuxApp;
using devices::DiroLinuxAppsProcessResult;
using platform::Task;
using testing::find;
using testing::maybeFind;
using testing::pumpUntil;

// Runs the session screen over a working controller and service, with only the process runner
// replaced by a coroutine. A listing is answered at once; another command records its last
// argument and then waits on the completer kept for that app, so the test chooses when a run ends
// and with which exit status. Screens are pushed over a plain "Apps" page, and the tests read them
// back by widget key and text. Work moves only while the main loop is pumped, so results of a run
// are awaited with pumpUntil().
const DiroLinuxApp kEditor{"org.example.Editor", "Editor", ""};
const DiroLinuxApp kPlayer{"org.example.Player", "Player", ""};

class AppSessionTest : public ::testing::Test {
 protected:
  AppSessionTest() {
    devices::DiroLinuxAppsDependencies dependencies;
    dependencies.runProcess = [this](std::vector<std::string> arguments) -> Task<DiroLinuxAppsProcessResult> {
      if (arguments.at(0) == "list") {
        co_return DiroLinuxAppsProcessResult{0, "org.example.Editor\tEditor\taarch64\norg.example.Player\tPlayer\taarch64\n", ""};
      }
      runs_.push_back(arguments.back());
      // The copy shares its state with the entry in the map, which is how exits_[id].complete()
      // reaches a run already waiting here. at() throws for an id without an entry, so both apps
      // are given one in the constructor.
      platform::Completer<int> exit = exits_.at(arguments.back());
      const int status = co_await exit;
      co_return DiroLinuxAppsProcessResult{status, "", ""};
    };
    controller_ = std::make_unique<devices::DiroAppsController>(
        std::make_shared<devices::DiroLinuxAppsService>(std::move(dependencies)));
    exits_[kEditor.id] = {};
    exits_[kPlayer.id] = {};
    root_.pack_start(navigator_);
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Apps"), ui::RouteSettings{"apps"}));
  }
  ~AppSessionTest() override {
    // Runs still waiting are ended first, since the runner writes to runs_ and reads exits_, both
    // destroyed before the controller. tryComplete() is used because a test may have completed its
    // run already. The controller is disposed only once it no longer reports a launch, or after
    // five seconds.
    for (auto& [id, exit] : exits_) exit.tryComplete(0);
    platform::pumpMainLoopUntil([&] { return !controller_->launching(); }, std::chrono::seconds(5));
    controller_->dispose();
    platform::drainMainLoop();
  }

  void open(const DiroLinuxApp& app) {
    // A test may open several screens in turn; the window is filled only by the first.
    if (!root_.get_parent()) window_.show(root_);
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroAppSessionScreen>(*controller_, app),
                                                          ui::RouteSettings{"app-session"}));
    testing::pumpFrame(navigator_);
  }
  std::string message() { return find<Gtk::Label>(window_, "app-session-message").get_text(); }

  // Declared before navigator_ and so destroyed after it: the screens on the navigator were given
  // a reference to this controller.
  std::unique_ptr<devices::DiroAppsController> controller_;
  std::map<std::string, platform::Completer<int>> exits_;
  std::vector<std::string> runs_;
  testing::TestWindow window_;
  Gtk::Box root_;
  ui::Navigator navigator_;
};

TEST_F(AppSessionTest, TheScreenFollowsTheRunToItsEnd) {
  open(kEditor);
  ASSERT_TRUE(pumpUntil([&] { return runs_.size() == 1; }, "the run"));
  EXPECT_EQ(runs_[0], kEditor.id);
  EXPECT_EQ(message(), "Opening Editor. Close the app to return to Orvonix OS.");
  EXPECT_TRUE(maybeFind(window_, "app-session-loading"));
  EXPECT_TRUE(testing::showsText(window_, "Editor")) << "the bar is titled with the app";
  // Exit status 0 leads to the "App closed" text, while the 1 given to Player further down leads
  // to "Could not open".
  exits_[kEditor.id].complete(0);
  ASSERT_TRUE(pumpUntil([&] { return message() == "App closed. Return to Apps."; }, "the closed app"));
  EXPECT_FALSE(maybeFind(window_, "app-session-loading"));

  // A second screen for an app that fails to start says so.
  navigator_.pop();
  exits_[kPlayer.id] = {};
  open(kPlayer);
  ASSERT_TRUE(pumpUntil([&] { return runs_.size() == 2; }, "the second run"));
  exits_[kPlayer.id].complete(1);
  ASSERT_TRUE(pumpUntil([&] { return message() == "Could not open Player."; }, "the failure"));
}

TEST_F(AppSessionTest, WhileTheControllerIsBusyTheScreenStartsNothing) {
  // Launched on the controller directly, so it is already busy when the Player screen opens.
  platform::spawn(controller_->launch(kEditor), "Opening the editor");
  ASSERT_TRUE(pumpUntil([&] { return runs_.size() == 1; }, "the first run"));
  open(kPlayer);
  testing::pump();
  EXPECT_EQ(runs_, (std::vector<std::string>{kEditor.id})) << "no second run";
  // The text names Editor although the screen was opened for Player: it tells of the run in
  // progress.
  EXPECT_EQ(message(), "Opening Editor. Close the app to return to Orvonix OS.");
  EXPECT_TRUE(maybeFind(window_, "app-session-loading"));
}

TEST_F(AppSessionTest, BackToAppsLeavesTheAppRunning) {
  open(kEditor);
  ASSERT_TRUE(pumpUntil([&] { return runs_.size() == 1; }, "the run"));
  testing::press(window_, "app-session-back");
  ASSERT_TRUE(pumpUntil([&] { return testing::showsText(window_, "Apps"); }, "the apps page"));
  EXPECT_EQ(maybeFind(window_, "app-session", ui::Reach::all), nullptr) << "the screen is gone";
  EXPECT_TRUE(controller_->launching()) << "the app still runs";
  // The completer is still open, so leaving the screen did not end the run; the test ends it
  // itself.
  EXPECT_FALSE(exits_[kEditor.id].isCompleted());
  exits_[kEditor.id].complete(0);
  ASSERT_TRUE(pumpUntil([&] { return !controller_->launching(); }, "the app ends by itself"));
}

TEST_F(AppSessionTest, TheTabletFormShowsTheAppOnACard) {
  // A window, presentation and navigator of its own replace the fixture's, which this test never
  // shows. They are locals and go before the fixture's destructor runs, so the run is ended and
  // the screen popped within the test.
  testing::TestWindow wide(1440, 900);
  Gtk::Box root;
  testing::Presented presented(root, testing::allPresentations().front());
  ui::Navigator navigator;
  root.pack_start(navigator);
  wide.show(root);
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<DiroAppSessionScreen>(*controller_, kEditor),
                                                       ui::RouteSettings{"app-session"}));
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(wide, "app-session-card") != nullptr; }, "the card"));
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(wide, "app-session-title") != nullptr; }, "the title"));
  EXPECT_TRUE(maybeFind(wide, "app-session-icon"));
  Gtk::Widget& card = find<Gtk::Widget>(wide, "app-session-card");
  EXPECT_LE(card.get_allocated_width(), DiroAppSessionScreen::kTabletMaxWidth);
  EXPECT_LE(card.get_allocated_height(), DiroAppSessionScreen::kTabletMaxHeight);
  testing::saveScreenshot(wide.window(), "app-session-1440x900");
  exits_[kEditor.id].complete(0);
  ASSERT_TRUE(pumpUntil([&] { return !controller_->launching(); }, "the app ends"));
  navigator.pop();
}

}  // namespace
}  // namespace diro::rings::pages
