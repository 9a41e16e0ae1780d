#include <diro/ui/pointer_events.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

namespace diro::ui {
namespace {

using testing::TouchPhase;

// outer > column > (spacer, inner); inner takes every touch and button press itself.
class PointerEventsTest : public ::testing::Test {
 protected:
  testing::TestWindow window;
  Gtk::EventBox outer;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label spacer{"spacer"};
  Gtk::EventBox inner;
  std::vector<std::string> log;
  std::vector<PointerEvent> seen;

  void SetUp() override {
    outer.set_visible_window(false);
    outer.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::TOUCH_MASK);
    spacer.set_size_request(-1, 100);
    column.pack_start(spacer, Gtk::PACK_SHRINK);
    inner.set_visible_window(true);
    inner.add_events(Gdk::TOUCH_MASK);
    column.pack_start(inner, Gtk::PACK_EXPAND_WIDGET);
    outer.add(column);
    inner.signal_touch_event().connect([this](GdkEventTouch*) {
      log.push_back("inner");
      return true;
    });
    inner.signal_button_press_event().connect([this](GdkEventButton*) {
      log.push_back("inner");
      return true;
    });
    outer.signal_touch_event().connect([this](GdkEventTouch*) {
      log.push_back("outer handler");
      return false;
    });
    window.show(outer);
  }

  platform::Subscription record(Gtk::Widget& widget, const std::string& name) {
    return listenToPointers(widget, [this, name](const PointerEvent& event) {
      log.push_back(name);
      seen.push_back(event);
    });
  }
};

TEST_F(PointerEventsTest, TouchesAreSeenOnTheirWayDownBeforeTheChildTakesThem) {
  platform::Subscription listening = record(outer, "listener");
  testing::swipe(inner, 7, {20, 300}, {120, 340}, 1000, 500, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"listener", "inner", "listener", "inner", "listener", "inner"}));
  ASSERT_EQ(seen.size(), 3u);
  const PointerKind kinds[] = {PointerKind::down, PointerKind::move, PointerKind::up};
  const double xs[] = {20, 70, 120};
  const double ys[] = {300, 320, 340};
  const std::uint32_t times[] = {1000, 1250, 1500};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].kind, kinds[i]) << i;
    EXPECT_EQ(seen[i].pointer, 7u) << i;
    EXPECT_TRUE(seen[i].touch) << i;
    EXPECT_DOUBLE_EQ(seen[i].x, xs[i]) << i;
    EXPECT_DOUBLE_EQ(seen[i].y, ys[i]) << i;
    EXPECT_EQ(seen[i].time, times[i]) << i;
  }
  seen.clear();
  testing::touch(inner, TouchPhase::begin, 8, {30, 200}, 2000);
  testing::touch(inner, TouchPhase::cancel, 8, {30, 200}, 2010);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].kind, PointerKind::cancel);
  EXPECT_EQ(seen[1].pointer, 8u);
}

TEST_F(PointerEventsTest, ListenersOfATreeHearInOrderFromTheTopUntilTheirSubscriptionEnds) {
  platform::Subscription first = record(outer, "first");
  platform::Subscription second = record(outer, "second");
  platform::Subscription nested = record(inner, "nested");
  testing::tap(inner);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "nested", "inner", "first", "second", "nested"}));
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].kind, PointerKind::down);
  EXPECT_FALSE(seen[0].touch);
  EXPECT_EQ(seen[3].kind, PointerKind::up);
  // A button press and its release belong to one pointer: the device.
  EXPECT_EQ(seen[0].pointer, seen[3].pointer);

  log.clear();
  first.cancel();
  nested = platform::Subscription();
  testing::tap(inner);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "inner", "second"}));
}

// What GTK's own captured-event handler of a widget decides stays in force.
gboolean takeButtonPresses(GtkWidget*, GdkEvent* event) { return event->type == GDK_BUTTON_PRESS; }

TEST_F(PointerEventsTest, AWidgetsOwnCapturedHandlerStillDecides) {
  g_object_set_data(G_OBJECT(outer.gobj()), "captured-event-handler",
                    reinterpret_cast<gpointer>(&takeButtonPresses));
  platform::Subscription listening = record(outer, "listener");
  testing::tap(inner);
  // The press was taken on its way down; the release went on.
  EXPECT_EQ(log, (std::vector<std::string>{"listener", "listener"}));
}

}  // namespace
}  // namespace diro::ui
