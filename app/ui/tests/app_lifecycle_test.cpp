/*
 * Checks how GDK window states are read as lifecycle states, first through the plain conversion
 * and then through an AppLifecycle that follows a widget. The second test feeds made-up state
 * reports to two windows and moves the widget between them, so a report counts only when it comes
 * from the window the widget is in at that time.
 */
#include <diro/ui/app_lifecycle.h>

#include <diro/testing/screen.h>
#include <diro/testing/window_state.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <vector>

namespace diro::ui {
namespace {

TEST(AppLifecycleTest, WindowStatesStandForLifecycleStates) {
  struct Case {
    int windowState;
    AppLifecycleState expected;
  };
  // Being iconified or withdrawn outweighs focus, so a window both iconified and focused is
  // paused. Otherwise focus alone decides: maximized without it is inactive, and so is no state at
  // all.
  const Case cases[] = {
      {GDK_WINDOW_STATE_FOCUSED, AppLifecycleState::resumed},
      {GDK_WINDOW_STATE_FOCUSED | GDK_WINDOW_STATE_MAXIMIZED, AppLifecycleState::resumed},
      {GDK_WINDOW_STATE_ICONIFIED | GDK_WINDOW_STATE_FOCUSED, AppLifecycleState::paused},
      {GDK_WINDOW_STATE_WITHDRAWN, AppLifecycleState::paused},
      {GDK_WINDOW_STATE_MAXIMIZED, AppLifecycleState::inactive},
      {0, AppLifecycleState::inactive},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppLifecycle::fromWindowState(static_cast<GdkWindowState>(c.windowState)), c.expected)
        << c.windowState;
  }
}

TEST(AppLifecycleTest, ReportsTheStatesOfTheWindowItsWidgetIsIn) {
  testing::TestWindow first;
  testing::TestWindow second;
  Gtk::Label content("content");
  first.show(content);
  testing::pump();
  AppLifecycle lifecycle(content);
  std::vector<AppLifecycleState> seen;
  // The listener writes to seen, which is declared earlier and so outlives the subscription.
  platform::Subscription listening = lifecycle.listen([&](AppLifecycleState state) { seen.push_back(state); });
  testing::reportWindowState(first.window(), GDK_WINDOW_STATE_FOCUSED);
  // The same state reported twice is told twice; a listener has to cope with repeats.
  testing::reportWindowState(first.window(), GDK_WINDOW_STATE_FOCUSED);
  testing::reportWindowState(first.window(), GDK_WINDOW_STATE_ICONIFIED);
  EXPECT_EQ(seen, (std::vector<AppLifecycleState>{AppLifecycleState::resumed, AppLifecycleState::resumed,
                                                  AppLifecycleState::paused}));
  EXPECT_EQ(lifecycle.state(), AppLifecycleState::paused);

  // A GTK widget has one parent at a time, so it must leave the first window before the second can
  // show it.
  static_cast<Gtk::Container&>(first.host()).remove(content);
  second.show(content);
  seen.clear();
  testing::reportWindowState(first.window(), GDK_WINDOW_STATE_FOCUSED);
  EXPECT_TRUE(seen.empty()) << "the widget left that window";
  testing::reportWindowState(second.window(), GDK_WINDOW_STATE_FOCUSED);
  EXPECT_EQ(seen, (std::vector<AppLifecycleState>{AppLifecycleState::resumed}));
  static_cast<Gtk::Container&>(second.host()).remove(content);
}

}  // namespace
}  // namespace diro::ui
