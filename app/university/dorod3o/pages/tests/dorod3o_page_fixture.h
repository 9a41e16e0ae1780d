#pragma once

// The Science Center in a test window, as the home opens it: a signed-in account, the loopback
// Dorod 3O Brain, a manual clock for the reveal and the engine's deadlines, and a navigator
// that opens every page pushed from the Science Center as a tab of its own (as the tab host
// does), so two Dorod 3O pages can be open at once.

#include "../../tests/dorod3o_fixture.h"

#include <diro/testing/list_rows.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/university/dorod3o/diro_science_center_page.h>
#include <diro/university/dorod3o/dorod3o_page.h>

#include <gtest/gtest.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/settings.h>
#include <gtkmm/stack.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::university::test {

// The tab host's navigator: its first page is the home tab; every later push opens a new tab
// (a navigator of its own) in front.
class TabHostNavigator : public ui::Navigator {
 public:
  explicit TabHostNavigator(Gtk::Stack& tabs) : tabs_(tabs) {}
  ~TabHostNavigator() override {
    while (!opened_.empty()) closeTab(opened_.size() - 1);
  }

  ui::RouteResult push(std::shared_ptr<ui::Route> route) override {
    if (history().empty()) return Navigator::push(std::move(route));
    auto tab = std::make_unique<ui::Navigator>();
    ui::RouteResult result = tab->push(std::move(route));
    tab->show();
    tabs_.add(*tab, "tab-" + std::to_string(++made_));
    tabs_.set_visible_child(*tab);
    opened_.push_back(std::move(tab));
    return result;
  }
  std::size_t tabCount() const { return opened_.size(); }
  ui::Navigator& tab(std::size_t index) { return *opened_.at(index); }
  // Closes the tab: its pages are taken down.
  void closeTab(std::size_t index) {
    std::unique_ptr<ui::Navigator> tab = std::move(opened_.at(index));
    opened_.erase(opened_.begin() + static_cast<std::ptrdiff_t>(index));
    for (const auto& route : std::vector<std::shared_ptr<ui::Route>>(tab->history().rbegin(), tab->history().rend())) {
      tab->removeRoute(route);
    }
    tabs_.remove(*tab);
  }
  void showHome() { tabs_.set_visible_child("home"); }

 private:
  Gtk::Stack& tabs_;
  std::vector<std::unique_ptr<ui::Navigator>> opened_;
  int made_ = 0;
};

class ScienceCenterTest : public ::testing::Test, protected Dorod3oAccount {
 public:
  explicit ScienceCenterTest(const testing::PresentationCase& look = testing::allPresentations().front())
      : presented_(root_, look) {
    tabs_.add(home_, "home");
    root_.pack_start(tabs_);
    window_.show(root_);
  }
  ~ScienceCenterTest() override {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    while (home_.tabCount() > 0) home_.closeTab(home_.tabCount() - 1);
    for (const auto& route : std::vector<std::shared_ptr<ui::Route>>(home_.history().rbegin(), home_.history().rend())) {
      home_.removeRoute(route);
    }
    testing::pump();
  }

  DiroScienceCenterPage& openCenter(std::shared_ptr<accounts::DiroAuthController> auth = {}) {
    DiroScienceCenterPage::Options options{.clientDependencies = dependencies(), .page = {.clock = &clock}};
    auto page = std::make_unique<DiroScienceCenterPage>(auth ? auth : account.controller, std::move(options));
    DiroScienceCenterPage& center = *page;
    (void)home_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"science-center"}));
    testing::pumpFrame(window_);
    return center;
  }
  // A tap on the entry; the Dorod 3O page it opened.
  Dorod3oPage& enterDorod3o() {
    home_.showHome();
    testing::pumpFrame(window_);
    const std::size_t before = home_.tabCount();
    testing::press(window_, "science-center-dorod3o");
    EXPECT_EQ(home_.tabCount(), before + 1) << "a new tab";
    auto* route = dynamic_cast<ui::PageRoute*>(home_.tab(home_.tabCount() - 1).currentRoute().get());
    auto* page = route ? dynamic_cast<Dorod3oPage*>(route->page()) : nullptr;
    if (!page) throw std::runtime_error("no Dorod 3O page opened");
    testing::pumpFrame(window_);
    return *page;
  }

  // The row keyed `key`, scrolled into view.
  Gtk::Widget& row(const std::string& key) { return testing::findRow(window_, key); }
  template <class W>
  W& inRow(const std::string& rowKey, const std::string& key) {
    return testing::find<W>(row(rowKey), key);
  }
  void pressIn(const std::string& rowKey, const std::string& key) {
    testing::press(inRow<Gtk::Button>(rowKey, key));
    testing::pump();
  }
  void choose(const std::string& key, const std::string& text) {
    testing::chooseInDropDown(inRow<Gtk::ComboBoxText>("dorod3o-setup", key), text);
    testing::pump();
  }
  // Ticks the consent box unless it is ticked.
  void agree() {
    auto& consent = inRow<Gtk::CheckButton>("dorod3o-setup", "dorod3o-consent");
    if (consent.get_active()) return;
    testing::tap(consent);
    testing::pump();
  }
  // Agrees and enters; waits until the Brain answered (the session is no longer busy).
  void runExperience(Dorod3oPage& page) {
    agree();
    pressIn("dorod3o-setup", "dorod3o-run");
    ASSERT_TRUE(testing::pumpUntil([&] { return !page.session().busy(); }, "the run"));
    testing::pump();
  }
  std::string message(const Dorod3oPage& page) { return page.session().message().value_or(""); }

  testing::TestWindow window_;
  Gtk::Box root_;
  // The application always shows its pages in a presentation: Blue Linen by day unless given.
  testing::Presented presented_;
  Gtk::Stack tabs_;
  TabHostNavigator home_{tabs_};
};

}  // namespace diro::university::test
