#include <diro/shell/bounded_navigation_observer.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/sound/os_sound_scope.h>

#include "root_test_support.h"

#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::shell {
namespace {

using diro::testing::pumpUntil;

TEST(PressSound, FollowsTheActionOnlyWhenItMadeNoSoundOfItsOwn) {
  using sound::DiroOsSoundControls;
  using sound::DiroOsSoundEvent;
  auto engine = std::make_shared<testing_support::RecordingSoundEngine>();
  Gtk::Button control;
  Gtk::Button outside;
  ui::ScopeAttachment scope = sound::DiroOsSoundScope::attach(control, engine->engine());

  struct Case {
    const char* what;
    bool awaiting;
    bool soundOfItsOwn;
  };
  const Case cases[] = {
      {"a quiet action", false, false},
      {"an action that opens a page", false, true},
      {"a quiet action that goes on", true, false},
      {"an action that goes on and asks for confirmation", true, true},
  };
  for (const Case& c : cases) {
    engine->clear();
    ui::RouteResult gate;
    auto act = [&] {
      if (c.soundOfItsOwn) engine->engine().emit(DiroOsSoundEvent::destructiveConfirmation);
    };
    std::function<void()> pressed;
    if (c.awaiting) {
      pressed = DiroOsSoundControls::pressAwaiting(control, [&, act]() -> platform::Task<void> {
        ui::RouteResult waiting = gate;
        co_await waiting;
        act();
      });
    } else {
      pressed = DiroOsSoundControls::press(control, act);
      gate.complete();
    }
    pressed();
    if (c.awaiting) {
      // Nothing before the action has ended.
      EXPECT_EQ(engine->count(DiroOsSoundEvent::primaryPress), 0) << c.what;
      gate.complete();
      diro::testing::pump();
    }
    EXPECT_EQ(engine->count(DiroOsSoundEvent::primaryPress), c.soundOfItsOwn ? 0 : 1) << c.what;
  }

  // No scope above: nothing to play; no callback: the control stays disabled.
  engine->clear();
  int ran = 0;
  DiroOsSoundControls::press(outside, [&] { ++ran; })();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(engine->events().empty());
  EXPECT_FALSE(DiroOsSoundControls::press(control, {}));
  EXPECT_FALSE(DiroOsSoundControls::pressAwaiting(control, {}));
}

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
