#pragma once

// A seven-game page as the shell shows it: in a navigator under the theme and (unless a test
// leaves it out) the dashboard's presentation, with a manual clock, a score store and an asset
// bundle of the test's own.

#include <diro/dashboard/dash_presentation.h>
#include <diro/games/game_word_list.h>
#include <diro/games/pages/seven_game_page.h>
#include <diro/platform/asset_bundle.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <fstream>
#include <list>
#include <optional>
#include <sstream>
#include <string>

namespace diro::games::test {

inline std::string fileContent(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct PageFixtureOptions {
  int width = 360;
  int height = 720;
  bool presentation = true;
};

class SevenGamePageFixture {
 public:
  explicit SevenGamePageFixture(PageFixtureOptions options = {})
      : window_(options.width, options.height, clock_) {
    GameWordList::forgetForTesting();
    platform::AssetBundle::setRootForTesting(bundle_.path());
    theme_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, true));
    themeScope_.emplace(theme_.attachTo(root_));
    if (options.presentation) presentationScope_.emplace(presentation_.attachTo(root_));
    root_.pack_start(navigator_);
    window_.show(root_);
  }
  ~SevenGamePageFixture() {
    while (navigator_.canPop()) navigator_.pop();
    testing::pump();
    GameWordList::forgetForTesting();
    platform::AssetBundle::setRootForTesting({});
  }

  void writeWords(const std::string& text) {
    const std::filesystem::path file = bundle_ / kGameDictionaryAsset;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  // Opens a page above the ones already open; with `settle`, lets its first frame come.
  SevenGamePage& open(GameKind kind, SevenGamePage::Dependencies dependencies = {}, bool settle = true) {
    dependencies.clock = &clock_;
    if (!dependencies.progress) dependencies.progress = &store();
    auto page = std::make_unique<SevenGamePage>(kind, std::move(dependencies));
    SevenGamePage& shown = *page;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"game"}));
    if (settle) testing::pumpFrame(navigator_);
    return shown;
  }

  GameProgressStore& store() {
    if (!store_) store_.emplace(home_ / "diro/games");
    return *store_;
  }
  // Another store over the same file, as the next run of the application has.
  GameProgressStore& nextRunStore() { return laterStores_.emplace_back(home_ / "diro/games"); }
  std::string progressFile() { return fileContent(store().file()); }

  // Moves the manual clock on and lets what falls due run and draw.
  void advance(int milliseconds) {
    clock_.advance(platform::Milliseconds(milliseconds));
    testing::pump();
  }

  std::string text(const std::string& key) { return testing::find<Gtk::Label>(window_, key).get_text(); }
  bool shown(const std::string& key) { return testing::maybeFind(window_, key) != nullptr; }
  bool enabled(const std::string& key) { return testing::find(window_, key).is_sensitive(); }
  void press(const std::string& key) { testing::press(window_, key); }
  // The label of the control with `key`.
  std::string label(const std::string& key) { return testing::find<GameButton>(window_, key).label(); }

  // Lets the main loop run for a while (for what must not happen).
  void settle(int milliseconds) {
    platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(milliseconds));
  }

  void waitFor(const std::function<bool()>& condition, const char* what) {
    ASSERT_TRUE(testing::pumpUntil(condition, what));
  }

  testing::TemporaryDirectory home_{"diro-game-home"};
  // Before the pages, which may still be writing to it as they close.
  std::optional<GameProgressStore> store_;
  std::list<GameProgressStore> laterStores_;
  platform::ManualClock clock_;
  testing::TemporaryDirectory bundle_{"diro-game-bundle"};
  testing::TestWindow window_;
  ui::ThemeHost theme_;
  dashboard::DiroDashPresentation presentation_{dashboard::DiroDashPresentation::Settings{.night = true}};
  Gtk::Box root_;
  std::optional<ui::ScopeAttachment> themeScope_;
  std::optional<ui::ScopeAttachment> presentationScope_;
  ui::Navigator navigator_;
};

}  // namespace diro::games::test
