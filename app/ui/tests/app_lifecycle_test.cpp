#include <diro/ui/app_lifecycle.h>

#include <diro/testing/screen.h>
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

// Sends a report of `state` from `window`, as the display server would.
void reportWindowState(Gtk::Window& window, int state) {
  GdkEvent* event = gdk_event_new(GDK_WINDOW_STATE);
  event->window_state.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
  event->window_state.send_event = TRUE;
  event->window_state.changed_mask = static_cast<GdkWindowState>(state);
  event->window_state.new_window_state = static_cast<GdkWindowState>(state);
  gtk_main_do_event(event);
  gdk_event_free(event);
}

TEST(AppLifecycleTest, ReportsTheStatesOfTheWindowItsWidgetIsIn) {
  testing::TestWindow first;
  testing::TestWindow second;
  Gtk::Label content("content");
  first.show(content);
  testing::pump();
  AppLifecycle lifecycle(content);
  std::vector<AppLifecycleState> seen;
  platform::Subscription listening = lifecycle.listen([&](AppLifecycleState state) { seen.push_back(state); });
  reportWindowState(first.window(), GDK_WINDOW_STATE_FOCUSED);
  reportWindowState(first.window(), GDK_WINDOW_STATE_FOCUSED);
  reportWindowState(first.window(), GDK_WINDOW_STATE_ICONIFIED);
  EXPECT_EQ(seen, (std::vector<AppLifecycleState>{AppLifecycleState::resumed, AppLifecycleState::resumed,
                                                  AppLifecycleState::paused}));
  EXPECT_EQ(lifecycle.state(), AppLifecycleState::paused);

  static_cast<Gtk::Container&>(first.host()).remove(content);
  second.show(content);
  seen.clear();
  reportWindowState(first.window(), GDK_WINDOW_STATE_FOCUSED);
  EXPECT_TRUE(seen.empty()) << "the widget left that window";
  reportWindowState(second.window(), GDK_WINDOW_STATE_FOCUSED);
  EXPECT_EQ(seen, (std::vector<AppLifecycleState>{AppLifecycleState::resumed}));
  static_cast<Gtk::Container&>(second.host()).remove(content);
}

}  // namespace
}  // namespace diro::ui
