/*
 * Checks that listenToPointers reports touches and button events of a widget tree before the
 * widgets handle them, and that describePointerEvent turns single GDK events into the same
 * PointerEvent form. The fixture tests drive events through a shown window and share two records:
 * log holds who was called, in order, and seen holds what listeners were given. The widgets' own
 * handlers write to log alone, so the two can differ in length. The table test shows no window; it
 * builds its events with make() and frees each once described. Listening lasts only as long as the
 * Subscription from record(), so a test has to keep it.
 */
#include <diro/ui/pointer_events.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

using testing::TouchPhase;

// outer > column > (spacer, inner); inner takes every touch and button press itself.
class PointerEventsTest : public ::testing::Test {
 protected:
  // Declared before the widgets and so destroyed after them: they leave the window while it still
  // exists.
  testing::TestWindow window;
  Gtk::EventBox outer;
  Gtk::Box column{Gtk::ORIENTATION_VERTICAL};
  Gtk::Label spacer{"spacer"};
  Gtk::EventBox inner;
  std::vector<std::string> log;
  std::vector<PointerEvent> seen;

  void SetUp() override {
    // An invisible event box gets an input-only GDK window: it paints nothing of its own but can
    // still receive events.
    outer.set_visible_window(false);
    outer.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::BUTTON_RELEASE_MASK | Gdk::TOUCH_MASK);
    // Pushes inner at least 100 pixels down, so a y measured from inner could not pass for one
    // measured from outer.
    spacer.set_size_request(-1, 100);
    column.pack_start(spacer, Gtk::PACK_SHRINK);
    inner.set_visible_window(true);
    inner.add_events(Gdk::TOUCH_MASK);
    column.pack_start(inner, Gtk::PACK_EXPAND_WIDGET);
    outer.add(column);
    // Returning true ends the event here, so it does not bubble up to outer. A listener on outer
    // that still hears it must have been called on the way down.
    inner.signal_touch_event().connect([this](GdkEventTouch*) {
      log.push_back("inner");
      return true;
    });
    inner.signal_button_press_event().connect([this](GdkEventButton*) {
      log.push_back("inner");
      return true;
    });
    // Logs a touch that gets past inner. No expected log contains this name, so a touch that leaks
    // upwards fails the comparison.
    outer.signal_touch_event().connect([this](GdkEventTouch*) {
      log.push_back("outer handler");
      return false;
    });
    window.show(outer);
  }

  // The name is copied into the listener, which is called long after this function has returned.
  // Dropping or cancelling the returned subscription ends the reports.
  platform::Subscription record(Gtk::Widget& widget, const std::string& name) {
    return listenToPointers(widget, [this, name](const PointerEvent& event) {
      log.push_back(name);
      seen.push_back(event);
    });
  }
};

TEST_F(PointerEventsTest, TouchesAreSeenOnTheirWayDownBeforeTheChildTakesThem) {
  platform::Subscription listening = record(outer, "listener");
  // The swipe arrives as three events: down at 1000, a move at the halfway point (70, 320) at
  // 1250, and up at 1500. Each is logged by the listener and then by inner, which makes six
  // entries.
  testing::swipe(inner, 7, {20, 300}, {120, 340}, 1000, 500, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"listener", "inner", "listener", "inner", "listener", "inner"}));
  // This must stop the test on failure, because the loop runs to seen.size() and indexes arrays of
  // three entries.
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
  EXPECT_EQ(seen[0].deviceKind, PointerDeviceKind::touch);
  // A finger that is down counts as the primary button held. A cancel clears it, just as the end
  // of a touch does.
  EXPECT_EQ(seen[0].buttons, kPrimaryButton);
  EXPECT_EQ(seen[1].buttons, 0u);
}

// One GDK event as a device makes it: the pointer device of the display, with a pen tool
// when given one.
struct MadeEvent {
  GdkEventType type;
  // Copied only into presses and releases. GDK numbers the buttons 1 for left, 2 for middle and 3
  // for right.
  guint button = 0;
  // The buttons held just before the event, as GDK reports them: a left press does not carry
  // GDK_BUTTON1_MASK yet, while its release still does. make() ignores it for touches.
  unsigned state = 0;
  std::optional<GdkDeviceToolType> tool;
};

// The caller owns the event and must release it with gdk_event_free(). A default display with a
// seat has to exist, since the pointer device is taken from it.
GdkEvent* make(const MadeEvent& made) {
  GdkEvent* event = gdk_event_new(made.type);
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  gdk_event_set_device(event, pointer);
  gdk_event_set_source_device(event, pointer);
  if (made.type == GDK_BUTTON_PRESS || made.type == GDK_BUTTON_RELEASE) {
    event->button.button = made.button;
    event->button.state = made.state;
    event->button.x_root = 40;
    event->button.y_root = 70;
  } else if (made.type == GDK_MOTION_NOTIFY) {
    event->motion.state = made.state;
  }
  if (made.tool) {
    GdkDeviceTool* tool = GDK_DEVICE_TOOL(g_object_new(GDK_TYPE_DEVICE_TOOL, "tool-type", *made.tool, nullptr));
    gdk_event_set_device_tool(event, tool);
    g_object_unref(tool);
  }
  return event;
}

TEST(PointerEventDescription, DeviceKindsButtonsAndPressureComeFromTheEvent) {
  struct Case {
    const char* what;
    MadeEvent event;
    PointerDeviceKind kind;
    unsigned buttons;
  };
  // GDK's state tells the buttons before the event, while buttons in a PointerEvent tells those
  // after it, so the event's own button has to be added or removed. In the second case state holds
  // button 1 and the press adds 3, giving primary and secondary. In the third, state holds 1 and 3
  // and the release removes 1, leaving secondary.
  const Case cases[] = {
      {"a left press", {GDK_BUTTON_PRESS, 1}, PointerDeviceKind::mouse, kPrimaryButton},
      {"a right press while the left is held", {GDK_BUTTON_PRESS, 3, GDK_BUTTON1_MASK}, PointerDeviceKind::mouse,
       kPrimaryButton | kSecondaryButton},
      {"the left released while the right is held", {GDK_BUTTON_RELEASE, 1, GDK_BUTTON1_MASK | GDK_BUTTON3_MASK},
       PointerDeviceKind::mouse, kSecondaryButton},
      {"a move with the middle held", {GDK_MOTION_NOTIFY, 0, GDK_BUTTON2_MASK}, PointerDeviceKind::mouse, kMiddleButton},
      {"a pen tip", {GDK_BUTTON_PRESS, 1, 0, GDK_DEVICE_TOOL_TYPE_PEN}, PointerDeviceKind::stylus, kPrimaryButton},
      {"a pencil tool", {GDK_MOTION_NOTIFY, 0, GDK_BUTTON1_MASK, GDK_DEVICE_TOOL_TYPE_PENCIL},
       PointerDeviceKind::stylus, kPrimaryButton},
      {"the eraser end", {GDK_BUTTON_PRESS, 1, 0, GDK_DEVICE_TOOL_TYPE_ERASER}, PointerDeviceKind::invertedStylus,
       kPrimaryButton},
      {"the eraser lifted", {GDK_BUTTON_RELEASE, 1, GDK_BUTTON1_MASK, GDK_DEVICE_TOOL_TYPE_ERASER},
       PointerDeviceKind::invertedStylus, 0},
      {"a mouse tool", {GDK_BUTTON_PRESS, 1, 0, GDK_DEVICE_TOOL_TYPE_MOUSE}, PointerDeviceKind::mouse, kPrimaryButton},
      {"a touch", {GDK_TOUCH_BEGIN}, PointerDeviceKind::touch, kPrimaryButton},
      {"a touch that ends", {GDK_TOUCH_END}, PointerDeviceKind::touch, 0},
  };
  for (const Case& c : cases) {
    GdkEvent* event = make(c.event);
    std::optional<PointerEvent> described = describePointerEvent(event, 10, 20);
    // Freed before the checks, so the description must hold values of its own and nothing that
    // points into the event.
    gdk_event_free(event);
    ASSERT_TRUE(described) << c.what;
    EXPECT_EQ(described->deviceKind, c.kind) << c.what;
    EXPECT_EQ(described->buttons, c.buttons) << c.what;
    // The display's pointer has no pressure axis: a held contact reads 1 on a range of none.
    EXPECT_EQ(described->pressureMin, 1) << c.what;
    EXPECT_EQ(described->pressureMax, 1) << c.what;
    // Any button still down counts as contact. The left released while the right is held reads 1,
    // but the lifted eraser and the ended touch read 0.
    EXPECT_EQ(described->pressure, c.buttons ? 1 : 0) << c.what;
  }
  GdkEvent* press = make({GDK_BUTTON_PRESS, 1});
  std::optional<PointerEvent> placed = describePointerEvent(press, 10, 20);
  gdk_event_free(press);
  // The position is the root position less the origin passed in: 40 - 10 = 30 and 70 - 20 = 50.
  EXPECT_DOUBLE_EQ(placed->x, 30);
  EXPECT_DOUBLE_EQ(placed->y, 50);
  // A key press is no pointer event.
  GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
  EXPECT_FALSE(describePointerEvent(key));
  gdk_event_free(key);
}

TEST_F(PointerEventsTest, ListenersOfATreeHearInOrderFromTheTopUntilTheirSubscriptionEnds) {
  platform::Subscription first = record(outer, "first");
  platform::Subscription second = record(outer, "second");
  platform::Subscription nested = record(inner, "nested");
  testing::tap(inner);
  // Listeners on one widget run in the order they subscribed, outer ones before inner ones, and
  // inner's own handler comes last. That handler is connected to presses only, so the release adds
  // three entries and not four.
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "nested", "inner", "first", "second", "nested"}));
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0].kind, PointerKind::down);
  EXPECT_FALSE(seen[0].touch);
  EXPECT_EQ(seen[0].deviceKind, PointerDeviceKind::mouse);
  EXPECT_EQ(seen[0].buttons, kPrimaryButton);
  // A mouse reads no pressure: 1 while its button is held.
  EXPECT_EQ(seen[0].pressureMin, seen[0].pressureMax);
  EXPECT_EQ(seen[0].pressure, 1);
  // Three listeners heard the press at indexes 0 to 2, so index 3 is the first report of the
  // release.
  EXPECT_EQ(seen[3].kind, PointerKind::up);
  EXPECT_EQ(seen[3].buttons, 0u);
  EXPECT_EQ(seen[3].pressure, 0);
  // A button press and its release belong to one pointer: the device.
  EXPECT_EQ(seen[0].pointer, seen[3].pointer);

  log.clear();
  first.cancel();
  // Assigning an empty subscription drops the old one, which ends its listening as cancel() does.
  nested = platform::Subscription();
  testing::tap(inner);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "inner", "second"}));
}

// What GTK's own captured-event handler of a widget decides stays in force.
gboolean takeButtonPresses(GtkWidget*, GdkEvent* event) { return event->type == GDK_BUTTON_PRESS; }

TEST_F(PointerEventsTest, AWidgetsOwnCapturedHandlerStillDecides) {
  // Set before record(), so that listening starts on a widget that already has such a handler.
  g_object_set_data(G_OBJECT(outer.gobj()), "captured-event-handler",
                    reinterpret_cast<gpointer>(&takeButtonPresses));
  platform::Subscription listening = record(outer, "listener");
  // The listener hears even the press that the handler takes. "inner" is absent from the log
  // because the press never gets down to it.
  testing::tap(inner);
  // The press was taken on its way down; the release went on.
  EXPECT_EQ(log, (std::vector<std::string>{"listener", "listener"}));
}

}  // namespace
}  // namespace diro::ui
