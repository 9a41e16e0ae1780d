#include <diro/shell/appearance.h>
#include <diro/shell/area_code_field.h>
#include <diro/shell/bounded_navigation_observer.h>
#include <diro/shell/ring_press_tab_host.h>
#include <diro/shell/shell_gesture.h>
#include <diro/sound/os_sound_controls.h>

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
  ui::ScopeAttachment scope = sound::DiroOsSoundScope::attach(control, *engine);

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
    engine->events.clear();
    ui::RouteResult gate;
    auto act = [&] {
      if (c.soundOfItsOwn) engine->emit(DiroOsSoundEvent::destructiveConfirmation);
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
  engine->events.clear();
  int ran = 0;
  DiroOsSoundControls::press(outside, [&] { ++ran; })();
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(engine->events.empty());
  EXPECT_FALSE(DiroOsSoundControls::press(control, {}));
  EXPECT_FALSE(DiroOsSoundControls::pressAwaiting(control, {}));
}

TEST(AppearanceScope, OutsideAnyScopeNothingIsRefined) {
  Gtk::Box outside;
  EXPECT_FALSE(DiroAppearanceScope::isAwake(outside));
  EXPECT_FALSE(DiroAppearanceScope::usesRefinedPresentation(outside));
  Gtk::Box root;
  Gtk::Label inside("page");
  root.add(inside);
  DiroAppearanceController controller;
  ui::ScopeAttachment attachment = DiroAppearanceScope::attach(root, controller);
  EXPECT_TRUE(DiroAppearanceScope::usesRefinedPresentation(inside));
  EXPECT_FALSE(DiroAppearanceScope::isAwake(inside));
  controller.setValue(DiroAppearance::awake);
  EXPECT_TRUE(DiroAppearanceScope::isAwake(inside));
}

TEST(AreaCodeField, TakesDigitsOnlyAndShowsItsHelpInsideThePresentation) {
  diro::testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  DiroAppearanceController appearance;
  ui::ScopeAttachment attachment = DiroAppearanceScope::attach(root, appearance);
  std::string submitted;
  DiroAreaCodeField field([&](const std::string& text) { submitted = text; });
  root.pack_start(field, Gtk::PACK_SHRINK);
  window.show(root);
  auto& entry = diro::testing::find<Gtk::Entry>(window, "diro-phone-area-code");
  diro::testing::typeInto(entry, "1a6(3)1");
  EXPECT_EQ(entry.get_text(), "1631");
  diro::testing::typeInto(entry, "5");
  EXPECT_EQ(entry.get_text(), "1631");
  entry.activate();
  EXPECT_EQ(submitted, "1631");
  EXPECT_NE(diro::testing::maybeFind(window, "diro-phone-area-code"), nullptr);
  bool helperShown = false;
  std::vector<Gtk::Widget*> stack{&field};
  while (!stack.empty()) {
    Gtk::Widget* at = stack.back();
    stack.pop_back();
    if (auto* label = dynamic_cast<Gtk::Label*>(at); label && label->get_mapped() &&
        label->get_text() == "Three-digit area code; an initial 1 is optional.") {
      helperShown = true;
    }
    if (auto* container = dynamic_cast<Gtk::Container*>(at)) {
      for (Gtk::Widget* child : container->get_children()) stack.push_back(child);
    }
  }
  EXPECT_TRUE(helperShown);
  // A tap on the window outside the field takes the keyboard focus away.
  entry.grab_focus();
  ASSERT_TRUE(entry.is_focus());
  diro::testing::tap(window.window());
  EXPECT_FALSE(entry.is_focus());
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

TEST(GestureExclusion, ReportsToEveryEnclosingHost) {
  Gtk::Box outer;
  Gtk::Box inner;
  DiroShellGestureExclusion exclusion;
  Gtk::EventBox area;
  outer.add(inner);
  inner.add(exclusion);
  exclusion.add(area);
  std::vector<std::string> released;
  DiroShellGestureHost outerHost(outer, [&](PointerId) { released.push_back("outer"); });
  DiroShellGestureHost innerHost(inner, [&](PointerId) { released.push_back("inner"); });
  diro::testing::TestWindow window;
  window.show(outer);
  diro::testing::tap(area);
  EXPECT_EQ(released, (std::vector<std::string>{"inner", "outer"}));
}

}  // namespace
}  // namespace diro::shell
