#pragma once

// What the Zezozor screen tests share: a window with a navigator whose first page stands for
// the games catalogue, the game opened above it with a private preference store, manual frames
// and clock and a haptics recorder, and frames run until the level ends.

#include <diro/games/zezozor/pages/zezozor_game.h>
#include <diro/games/zezozor/pages/zezozor_shell_page.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/preferences.h>
#include <diro/platform/timer.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace diro::games::test {

using namespace std::chrono_literals;

class ZezozorScreenTest : public ::testing::Test {
 protected:
  ZezozorScreenTest() : window_(width(), height()) {
    // The built asset bundle, for the display font (the pictures are not packaged here).
    if (const char* bundle = std::getenv("DIRO_BUNDLE_DIR")) {
      platform::AssetBundle::setRootForTesting(std::filesystem::path(bundle) / "data/diro_assets");
    }
    root_.pack_start(navigator_, Gtk::PACK_EXPAND_WIDGET);
    window_.show(root_);
    (void)navigator_.push(
        std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Games"), ui::RouteSettings{"games"}));
    testing::pumpFrame(navigator_);
  }
  ~ZezozorScreenTest() override {
    while (navigator_.canPop()) navigator_.pop();
    testing::pump();
    platform::AssetBundle::setRootForTesting({});
  }

  virtual int width() const { return 360; }
  virtual int height() const { return 720; }

  ZezozorGameDependencies dependencies() {
    ZezozorGameDependencies dependencies;
    dependencies.preferences = &store_;
    dependencies.frames = &frames_;
    dependencies.clock = &clock_;
    dependencies.haptics = haptics_;
    dependencies.random = [] { return 0.25; };
    return dependencies;
  }

  // Opens the game above the catalogue and shows its first frame.
  ZezozorGame& open(ZezozorClaimReward claim = {}) {
    auto game = std::make_unique<ZezozorGame>(std::move(claim), [this] { return uid_; }, dependencies());
    ZezozorGame& shown = *game;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(game), ui::RouteSettings{"zezozor"}));
    testing::pumpFrame(navigator_);
    frame();
    return shown;
  }
  ZezozorShellPage& openShellPage(std::shared_ptr<accounts::DiroAuthController> auth,
                                  ZezozorRewardsDependencies rewards = {}) {
    auto page = std::make_unique<ZezozorShellPage>(std::move(auth), dependencies(), std::move(rewards));
    ZezozorShellPage& shown = *page;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"zezozor"}));
    testing::pumpFrame(navigator_);
    frame();
    return shown;
  }
  void close() {
    navigator_.pop();
    testing::pump();
  }

  // One display frame `step` after the last, and what it set off.
  void frame(std::chrono::microseconds step = 16667us) {
    frames_.advance(step);
    testing::pump();
  }
  // Frames of 50 ms until the level ends (at most a minute of play).
  void playToTheEnd(ZezozorGame& game) {
    for (int i = 0; i < 1200 && game.state()->outcome == ZezozorOutcome::playing; ++i) frames_.advance(50ms);
    testing::pump();
  }

  std::string text(const std::string& key) { return testing::find<Gtk::Label>(window_, key).get_text(); }
  bool shown(const std::string& key) { return testing::maybeFind(window_, key) != nullptr; }

  testing::TemporaryDirectory directory_;
  platform::PreferenceStore store_{directory_ / "preferences.json"};
  ui::ManualFrameSource frames_;
  platform::ManualClock clock_;
  std::shared_ptr<ZezozorHapticRecorder> haptics_ = std::make_shared<ZezozorHapticRecorder>();
  std::optional<std::string> uid_;
  testing::TestWindow window_;
  Gtk::Box root_;
  ui::Navigator navigator_;
};

}  // namespace diro::games::test
