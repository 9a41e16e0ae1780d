#pragma once

// A window for the input programs' pages as the home shows them: a navigator (for the pages'
// dialogs and sheets) under the OS sound engine's scope, with the appearance scope when asked
// (awake or dream, the refined presentation) and a dashboard presentation when asked, the page
// pushed over a first page; and the notebook in a home of the test's own.

#include <diro/boost/productivity_notebook.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/navigator.h>

#include <gtkmm/label.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::boost::testing {

using namespace diro::testing;

struct PageLook {
  int width = 360;
  int height = 720;
  // The presentation the root installs, when one.
  const PresentationCase* presentation = nullptr;
  // An appearance scope above the page (the refined presentation), awake or dream.
  std::optional<page_services::DiroAppearance> appearance;
};

// A look a page's screenshots are taken in, with the screenshot name's ending.
struct ScreenshotLook {
  std::string name;
  PageLook look;
};

// Every look the input programs follow: the presentations on a phone ("-360x720") and a tablet
// ("-1440x900"), and a phone's awake and dream colours without a presentation.
inline std::vector<ScreenshotLook> screenshotLooks() {
  std::vector<ScreenshotLook> looks;
  for (const PresentationCase& presentation : allPresentations()) {
    looks.push_back({presentation.screenshotName("-360x720"), {.presentation = &presentation}});
    looks.push_back(
        {presentation.screenshotName("-1440x900"), {.width = 1440, .height = 900, .presentation = &presentation}});
  }
  looks.push_back({"-awake-360x720", {.appearance = page_services::DiroAppearance::awake}});
  looks.push_back({"-dream-360x720", {}});
  return looks;
}

// $HOME pointed at a fresh folder for as long as it lives, and the notebook file in it.
class TemporaryHome {
 public:
  TemporaryHome() {
    if (const char* home = std::getenv("HOME")) saved_ = home;
    ::setenv("HOME", home_.path().c_str(), 1);
  }
  ~TemporaryHome() {
    if (saved_) ::setenv("HOME", saved_->c_str(), 1);
  }
  std::filesystem::path notebookFile() const { return home_.path() / ".local/share/diro/productivity_notes.json"; }

 private:
  TemporaryDirectory home_{"boost-pages-home"};
  std::optional<std::string> saved_;
};

class BoostPageHarness {
 public:
  explicit BoostPageHarness(PageLook look = {})
      : window_(look.width, look.height), appearance_(look.appearance.value_or(page_services::DiroAppearance::dream)) {
    sounds.clock.advanceOnEveryReading();
    scopes_.push_back(sound::DiroOsSoundScope::attach(root_, *sounds.engine));
    if (look.appearance) scopes_.push_back(page_services::DiroAppearanceScope::attach(root_, appearance_));
    if (look.presentation) presented_.emplace(root_, *look.presentation);
    root_.pack_start(navigator_);
    window_.show(root_);
    (void)navigator_.push(
        std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("below"), ui::RouteSettings{"below"}));
    pumpFrame(root_);
  }
  ~BoostPageHarness() {
    while (navigator_.canPop()) navigator_.pop();
    pump();
  }

  // Pushes `page` and waits until it is on screen with its rows built.
  template <class Page>
  Page& open(std::unique_ptr<Page> page) {
    Page& shown = *page;
    route = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"page"});
    (void)navigator_.push(route);
    pumpUntil([&] { return shown.get_mapped(); }, "the page is shown");
    settle();
    return shown;
  }
  // Lets the page's rebuilds run and the frame be drawn.
  void settle() {
    pump();
    pumpFrame(root_);
    pump();
  }
  // Presses, types and reads anywhere in the window: the page, and the dialogs and sheets
  // over it.
  void tapAndSettle(const std::string& key) {
    press(screen(), key);
    settle();
  }
  void type(const std::string& fieldKey, const std::string& text) {
    typeInto(find(screen(), fieldKey), text);
    settle();
  }
  // The text of the label keyed `key`, or "" when none is shown.
  std::string labelText(const std::string& key) {
    auto* label = dynamic_cast<Gtk::Label*>(maybeFind(screen(), key));
    return label ? std::string(label->get_text()) : std::string();
  }
  Gtk::Widget& screen() { return window_.window(); }

  TestWindow& window() { return window_; }
  ui::Navigator& navigator() { return navigator_; }
  // The appearance above the page when the look gave one.
  page_services::DiroAppearanceController& appearance() { return appearance_; }
  Gtk::Widget& root() { return root_; }

  OsSoundEngineHarness sounds;
  std::shared_ptr<ui::PageRoute> route;

 private:
  TestWindow window_;
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  page_services::DiroAppearanceController appearance_;
  std::vector<ui::ScopeAttachment> scopes_;
  std::optional<Presented> presented_;
  ui::Navigator navigator_;
};

}  // namespace diro::boost::testing
