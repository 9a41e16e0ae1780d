#include <diro/shell/bounded_navigation_observer.h>

#include "root_test_support.h"

#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::shell {
namespace {

using diro::testing::pumpUntil;

TEST(BoundedObserver, KeepsTheFirstPageAndTheTenMostRecent) {
  diro::testing::TestWindow window;
  auto observer = std::make_shared<DiroBoundedVuduvavionObserver>(10);
  ui::Navigator navigator({observer});
  window.show(navigator);
  std::vector<std::shared_ptr<ui::Route>> routes;
  for (int i = 0; i < 13; ++i) {
    routes.push_back(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>(std::to_string(i))));
    ui::RouteResult ignored = navigator.push(routes.back());
  }
  ASSERT_TRUE(pumpUntil([&] { return navigator.history().size() == 11; }, "the history is trimmed"));
  EXPECT_EQ(navigator.history().front(), routes[0]);
  EXPECT_FALSE(navigator.contains(*routes[1]));
  EXPECT_FALSE(navigator.contains(*routes[2]));
  EXPECT_EQ(navigator.history().back(), routes[12]);
  EXPECT_EQ(observer->pages().size(), 11u);
}

TEST(BoundedObserver, AReplacedPageKeepsItsPlaceAndAPoppedOneIsForgotten) {
  diro::testing::TestWindow window;
  auto observer = std::make_shared<DiroBoundedVuduvavionObserver>(10);
  ui::Navigator navigator({observer});
  window.show(navigator);
  std::vector<std::shared_ptr<ui::Route>> routes;
  for (int i = 0; i < 3; ++i) {
    routes.push_back(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>(std::to_string(i))));
    ui::RouteResult ignored = navigator.push(routes.back());
  }
  auto fresh = std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("fresh"));
  navigator.replace(routes[1], fresh);
  auto held = [&] {
    std::vector<std::shared_ptr<ui::Route>> pages;
    for (const auto& page : observer->pages()) pages.push_back(page.lock());
    return pages;
  };
  EXPECT_EQ(held(), (std::vector<std::shared_ptr<ui::Route>>{routes[0], fresh, routes[2]}));
  navigator.pop();
  EXPECT_EQ(held(), (std::vector<std::shared_ptr<ui::Route>>{routes[0], fresh}));
  navigator.removeRoute(fresh);
  EXPECT_EQ(held(), (std::vector<std::shared_ptr<ui::Route>>{routes[0]}));
}

}  // namespace
}  // namespace diro::shell
