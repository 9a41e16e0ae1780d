#pragma once

// A personal program's page as the home opens it: pushed over a first page in the input
// programs' test window (a navigator under the OS sound engine's scope, with a presentation or
// an appearance when asked), with a back action that pops the page and a home action that
// returns to the first page, both counted.

#include "boost_pages_fixture.h"

#include <diro/ui/navigator.h>

#include <gtkmm/label.h>

#include <functional>
#include <memory>
#include <string>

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

}  // namespace diro::programs::testing
