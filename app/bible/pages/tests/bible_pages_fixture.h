#pragma once

// What the Bible screen tests share: a window with a navigator in the Blue Linen theme, the
// packaged second Bible text (or a damaged one) in a bundle of the test's own.

#include <diro/bible/bible_repository.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/platform/asset_bundle.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/box.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace diro::bible::test {

// The bundle the build writes the packaged text into.
inline std::filesystem::path packagedBundle() {
  return std::filesystem::path(DIRO_BIBLEDOC_ASSET).parent_path().parent_path().parent_path();
}

// A bundle of the test's own holding `text` as the second Bible text.
class TextBundle {
 public:
  explicit TextBundle(const std::string& text) {
    std::filesystem::create_directories(directory_.path() / "assets/bible");
    std::ofstream(directory_.path() / "assets/bible/bibledoc.json", std::ios::trunc) << text;
    platform::AssetBundle::setRootForTesting(directory_.path());
  }
  ~TextBundle() { platform::AssetBundle::setRootForTesting({}); }

 private:
  testing::TemporaryDirectory directory_;
};

class PackagedBundle {
 public:
  PackagedBundle() { platform::AssetBundle::setRootForTesting(packagedBundle()); }
  ~PackagedBundle() { platform::AssetBundle::setRootForTesting({}); }
};

class PageWindow {
 public:
  // `withPalette` false: the Blue Linen theme without its dashboard extension, so that no
  // community palette is found (a page shown outside the dashboard).
  explicit PageWindow(int width = 360, int height = 720, bool withPalette = true) : window_(width, height) {
    ui::ThemeData theme = dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false);
    if (!withPalette) theme.extensions.clear();
    host_.setTheme(std::move(theme));
    themeScope_ = host_.attachTo(root_);
    root_.pack_start(navigator_);
    window_.show(root_);
  }
  // The pages above the first go as the user leaves them, before the window does, so that none
  // outlives the test's objects it reads.
  ~PageWindow() {
    while (navigator_.canPop()) navigator_.pop();
    testing::pump();
  }

  template <class Page>
  Page& open(std::unique_ptr<Page> page, const char* name = "page") {
    Page& shown = *page;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{name}));
    testing::pumpFrame(navigator_);
    return shown;
  }

  bool shows(const std::string& key) { return testing::maybeFind(window_, key) != nullptr; }
  std::string text(const std::string& key) {
    return testing::find<Gtk::Label>(window_, key, ui::Reach::shown).get_text();
  }

  testing::TestWindow& window() { return window_; }
  ui::Navigator& navigator() { return navigator_; }
  Gtk::Box& root() { return root_; }

 private:
  testing::TestWindow window_;
  ui::ThemeHost host_;
  Gtk::Box root_;
  ui::ScopeAttachment themeScope_;
  ui::Navigator navigator_;
};

}  // namespace diro::bible::test
