#pragma once

// A window for the desktop pages as the shell shows them: a navigator under the sound engine's
// scope (its route sounds heard by the OS sound observer and recorded), with an appearance
// scope (the refined presentation) and a text scale when asked, and the page pushed over a
// first page.

#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/os_sound_navigator_observer.h>
#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>

#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <vector>

namespace diro::desktop::testing {

using namespace diro::testing;

struct DesktopLook {
  bool refined = false;
  double textScale = 1.0;
  int width = 360;
  int height = 720;
  // The presentation the root installs, when one.
  const PresentationCase* presentation = nullptr;
};

class DesktopPageHarness {
 public:
  explicit DesktopPageHarness(DesktopLook look = {})
      : window_(look.width, look.height),
        appearance_(page_services::DiroAppearance::dream),
        textSize_(look.textScale, "/nonexistent/text-size"),
        navigator_({std::make_shared<sound::DiroOsSoundDizododavObserver>(
            [this](sound::DiroOsSoundEvent event) { routeSounds.push_back(event); })}) {
    sounds.clock.advanceOnEveryReading();
    scopes_.push_back(sound::DiroOsSoundScope::attach(root_, *sounds.engine));
    if (look.refined) scopes_.push_back(page_services::DiroAppearanceScope::attach(root_, appearance_));
    scopes_.push_back(page_services::DiroTextSizeScope::attach(root_, textSize_));
    if (look.presentation) presented_.emplace(root_, *look.presentation);
    root_.pack_start(navigator_);
    window_.show(root_);
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("below"), ui::RouteSettings{"below"}));
    pumpFrame(root_);
  }
  ~DesktopPageHarness() {
    while (navigator_.canPop()) navigator_.pop();
    pump();
  }

  // Pushes `page` and waits until it is on screen.
  template <class Page>
  Page& open(std::unique_ptr<Page> page) {
    Page& shown = *page;
    route = std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"page"});
    (void)navigator_.push(route);
    pumpUntil([&] { return shown.get_mapped(); }, "the page is shown");
    pumpFrame(root_);
    pump();
    return shown;
  }
  // Lets the page's rebuild run and the frame be drawn.
  void settle() {
    pump();
    pumpFrame(root_);
    pump();
  }

  // The tools' status line, or "" when none is shown.
  std::string statusLine() {
    Gtk::Widget* label = maybeFind(root_, "native-desktop-tool-status-text");
    return label ? static_cast<Gtk::Label*>(label)->get_text() : "";
  }
  void tapAndSettle(const std::string& key) {
    press(root_, key);
    settle();
  }

  TestWindow& window() { return window_; }
  ui::Navigator& navigator() { return navigator_; }
  // The appearance a refined look puts above the page.
  page_services::DiroAppearanceController& appearance() { return appearance_; }
  Gtk::Widget& root() { return root_; }

  OsSoundEngineHarness sounds;
  std::vector<sound::DiroOsSoundEvent> routeSounds;
  std::shared_ptr<ui::PageRoute> route;

 private:
  TestWindow window_;
  Gtk::Box root_{Gtk::ORIENTATION_VERTICAL};
  page_services::DiroAppearanceController appearance_;
  page_services::DiroTextSizeController textSize_;
  std::vector<ui::ScopeAttachment> scopes_;
  std::optional<Presented> presented_;
  ui::Navigator navigator_;
};

}  // namespace diro::desktop::testing
