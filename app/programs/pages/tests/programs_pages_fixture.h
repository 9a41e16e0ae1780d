#pragma once

// A personal program's page as the home opens it: pushed over a first page in the input
// programs' test window (a navigator under the OS sound engine's scope, with a presentation or
// an appearance when asked), with a back action that pops the page and a home action that
// returns to the first page, both counted.

#include "boost_pages_fixture.h"

#include <diro/sound/os_sound_event.h>
#include <diro/ui/keys.h>
#include <diro/ui/navigator.h>

#include <gtkmm/label.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace diro::programs::testing {

using namespace diro::testing;
using boost::testing::BoostPageHarness;
using boost::testing::PageLook;

class ProgramScreen {
 public:
  explicit ProgramScreen(PageLook look = {}) : harness(look) {}

  // The back and home actions the home hands a program builder.
  std::function<void()> back() {
    return [this] {
      ++backs;
      harness.navigator().pop();
    };
  }
  std::function<void()> home() {
    return [this] {
      ++homes;
      harness.navigator().popUntil([](const ui::Route& route) { return route.isFirst(); });
    };
  }

  template <class Page>
  Page& open(std::unique_ptr<Page> page) {
    return harness.open(std::move(page));
  }

  // The system back gesture: the navigator is asked to pop the page, as the tab host does.
  void systemBack() {
    harness.navigator().maybePop();
    harness.settle();
  }
  bool pageShown() const { return harness.route && harness.route->isCurrent(); }

  void settle() { harness.settle(); }
  void tap(const std::string& key) { harness.tapAndSettle(key); }
  void type(const std::string& key, const std::string& text) { harness.type(key, text); }
  // The text of the label keyed `key`, or "" when none is shown.
  std::string text(const std::string& key) { return harness.labelText(key); }
  bool shows(const std::string& text) { return showsText(harness.screen(), text); }
  bool hasKey(const std::string& key) { return maybeFind(harness.screen(), key) != nullptr; }
  Gtk::Widget& screen() { return harness.screen(); }

  BoostPageHarness harness;
  int backs = 0;
  int homes = 0;
};

// Every page opened by its program builder's two actions.
template <class Page>
class PageScreen : public ProgramScreen {
 public:
  explicit PageScreen(PageLook look = {}) : ProgramScreen(look) { open(std::make_unique<Page>(back(), home())); }

  int pressSounds() { return harness.sounds.count(sound::DiroOsSoundEvent::primaryPress); }
  std::string title(const std::string& program) { return text(program + "-frame-title"); }
  int count(const std::string& key) { return static_cast<int>(ui::findAllByKey(screen(), key).size()); }
};

// Nothing a page does reaches the disk: the test's home stays empty.
class NothingStored {
 public:
  ~NothingStored() {
    EXPECT_TRUE(std::filesystem::is_empty(std::getenv("HOME"))) << "a page wrote under the home folder";
  }

 private:
  boost::testing::TemporaryHome home_;
};

// The list keyed `key` turned back to its top with the wheel. In the tablet frame a faint trace
// of the rows scrolled under the header still shows through it, which the readable-text check
// counts as text nobody can read; a tablet screenshot is taken from the top.
inline void scrollListToTop(Gtk::Widget& root, const std::string& key) {
  diro::testing::scroll(find(root, key), -200);
  pumpFrame(root);
}

// The looks a page is shown in for its screenshots, each with the name's ending: both
// appearances, the first and last presentations on a phone, and the tablet width.
inline std::vector<std::pair<std::string, PageLook>> programLooks() {
  const PresentationCase& linen = allPresentations().front();
  const PresentationCase& glassNight = allPresentations().back();
  return {
      {"-dream-360x720", {.appearance = page_services::DiroAppearance::dream}},
      {"-awake-360x720", {.appearance = page_services::DiroAppearance::awake}},
      {"-360x720", {.presentation = &linen}},
      {"-glass-night-360x720", {.presentation = &glassNight}},
      {"-1440x900", {.width = 1440, .height = 900, .presentation = &linen}},
  };
}

}  // namespace diro::programs::testing
