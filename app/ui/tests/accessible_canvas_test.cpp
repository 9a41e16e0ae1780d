// A canvas's painted items as assistive technology reads them: elements with a name, a role,
// extents where they are painted and actions that run later, as a tap would; kept by key
// across updates, and gone safely with the canvas.

#include <diro/ui/accessible_canvas.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <memory>

namespace diro::ui {
namespace {

struct ChildrenEvents {
  int added = 0;
  int removed = 0;
};

// The detail after the two colons splits one ATK signal into two counts. The unary plus turns each
// captureless lambda into a plain function pointer, which G_CALLBACK can cast, so the counter has
// to travel as the data pointer.
void countChildren(AtkObject* accessible, ChildrenEvents& events) {
  g_signal_connect(accessible, "children-changed::add",
                   G_CALLBACK(+[](AtkObject*, guint, gpointer, gpointer data) { ++static_cast<ChildrenEvents*>(data)->added; }),
                   &events);
  g_signal_connect(accessible, "children-changed::remove",
                   G_CALLBACK(+[](AtkObject*, guint, gpointer, gpointer data) { ++static_cast<ChildrenEvents*>(data)->removed; }),
                   &events);
}

// ATK hands the state set over with a reference that the caller owns, so the answer is copied out
// before the set is released.
bool hasState(AtkObject* object, AtkStateType state) {
  AtkStateSet* states = atk_object_ref_state_set(object);
  const bool has = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return has;
}

class AccessibleCanvasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A canvas set in from the corner makes window and parent coordinates differ, so a test can
    // tell whether extents were translated.
    canvas_.set_size_request(200, 200);
    // The canvas lies 30 pixels in from the window's top left corner.
    column_.set_margin_start(30);
    column_.set_margin_top(30);
    column_.pack_start(canvas_, Gtk::PACK_SHRINK);
    window_.show(column_);
    testing::pumpFrame(window_.window());
  }

  // The area is captured by value and asked for through a function, and an empty one stands for an
  // item that is not painted now. The counter is only pointed to, so it must live until a pending
  // action has run or been dropped; without a counter the action does nothing.
  AccessibleItem item(const std::string& key, std::optional<Gdk::Rectangle> area, int* taps = nullptr) {
    AccessibleItem made{.key = key, .name = "Orb " + key, .area = [area] { return area; }};
    made.actions = {{.name = "click", .description = "Open", .perform = [taps] { if (taps) ++*taps; }}};
    return made;
  }

  // Members are destroyed in reverse order, so the canvas goes before the column that holds it,
  // and the column before the window.
  testing::TestWindow window_;
  Gtk::Box column_{Gtk::ORIENTATION_VERTICAL};
  AccessibleCanvas canvas_;
};

TEST_F(AccessibleCanvasTest, ItemsAreElementsWhereTheyArePainted) {
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(canvas_.gobj()));
  int taps = 0;
  // An item without an area still counts as a child, as the count of 2 below shows; only its
  // states and extents differ.
  AccessibleItem misc = item("misc", std::nullopt);
  misc.role = ATK_ROLE_TOGGLE_BUTTON;
  misc.description = "Loose files";
  canvas_.setAccessibleItems({item("a", Gdk::Rectangle(10, 20, 40, 50), &taps), misc});
  ASSERT_EQ(atk_object_get_n_accessible_children(accessible), 2);

  // This call returns a reference the caller owns, hence the g_object_unref at the end of the
  // test. Pointers from accessibleItem are used in the other tests without being released.
  AtkObject* first = atk_object_ref_accessible_child(accessible, 0);
  EXPECT_STREQ(atk_object_get_name(first), "Orb a");
  EXPECT_EQ(atk_object_get_role(first), ATK_ROLE_PUSH_BUTTON);
  EXPECT_EQ(atk_object_get_parent(first), accessible);
  EXPECT_EQ(atk_object_get_index_in_parent(first), 0);
  EXPECT_TRUE(hasState(first, ATK_STATE_SHOWING));
  EXPECT_TRUE(hasState(first, ATK_STATE_ENABLED));
  ASSERT_TRUE(ATK_IS_COMPONENT(first));
  gint x = 0, y = 0, width = 0, height = 0;
  // The item gives its area in canvas coordinates. Asked for in window coordinates, the 30 pixel
  // margins are added, so (10, 20) becomes (40, 50); relative to the parent it stays (10, 20).
  atk_component_get_extents(ATK_COMPONENT(first), &x, &y, &width, &height, ATK_XY_WINDOW);
  EXPECT_EQ(x, 30 + 10);
  EXPECT_EQ(y, 30 + 20);
  EXPECT_EQ(width, 40);
  EXPECT_EQ(height, 50);
  atk_component_get_extents(ATK_COMPONENT(first), &x, &y, &width, &height, ATK_XY_PARENT);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);

  AtkObject* second = atk_object_ref_accessible_child(accessible, 1);
  EXPECT_EQ(atk_object_get_role(second), ATK_ROLE_TOGGLE_BUTTON);
  EXPECT_STREQ(atk_object_get_description(second), "Loose files");
  EXPECT_EQ(atk_object_get_index_in_parent(second), 1);
  // Not painted now: readers pass it by, and it has no extents.
  EXPECT_FALSE(hasState(second, ATK_STATE_SHOWING));
  atk_component_get_extents(ATK_COMPONENT(second), &x, &y, &width, &height, ATK_XY_SCREEN);
  EXPECT_EQ(width, 0);

  // The first action is the tap, performed after the request returns.
  ASSERT_TRUE(ATK_IS_ACTION(first));
  EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(first)), 1);
  EXPECT_STREQ(atk_action_get_name(ATK_ACTION(first), 0), "click");
  EXPECT_STREQ(atk_action_get_description(ATK_ACTION(first), 0), "Open");
  // A true result says only that the request was taken. The count stays 0 until the main loop is
  // pumped, whereas an index past the last action, 1 here, is refused at once.
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(first), 0));
  EXPECT_EQ(taps, 0);
  testing::pump();
  EXPECT_EQ(taps, 1);
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(first), 1));
  g_object_unref(first);
  g_object_unref(second);
}

TEST_F(AccessibleCanvasTest, ADisabledItemOrCanvasDoesNotAct) {
  int taps = 0;
  AccessibleItem off = item("a", Gdk::Rectangle(0, 0, 10, 10), &taps);
  off.enabled = false;
  canvas_.setAccessibleItems({off});
  AtkObject* object = canvas_.accessibleItem("a");
  EXPECT_FALSE(hasState(object, ATK_STATE_ENABLED));
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(object), 0));

  // The same key keeps the same element, so the pointer fetched while the item was disabled is
  // still good after this update and the ones below.
  canvas_.setAccessibleItems({item("a", Gdk::Rectangle(0, 0, 10, 10), &taps)});
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(object), 0));
  // Made insensitive before the action ran: what is no longer allowed does not run.
  canvas_.setAccessibleItems({off});
  testing::pump();
  EXPECT_EQ(taps, 0);
  canvas_.setAccessibleItems({item("a", Gdk::Rectangle(0, 0, 10, 10), &taps)});
  // The item itself is enabled again here, so the refusal below can only come from the canvas:
  // both must allow an action before it is taken.
  canvas_.set_sensitive(false);
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(object), 0));
  EXPECT_FALSE(hasState(object, ATK_STATE_SENSITIVE));
}

TEST_F(AccessibleCanvasTest, AnItemKeepsItsElementByKeyAndReadersHearTheChanges) {
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(canvas_.gobj()));
  ChildrenEvents events;
  countChildren(accessible, events);
  canvas_.setAccessibleItems({item("a", Gdk::Rectangle(0, 0, 10, 10)), item("b", Gdk::Rectangle(0, 0, 10, 10))});
  EXPECT_EQ(events.added, 2);
  AtkObject* kept = canvas_.accessibleItem("b");
  AtkObject* dropped = canvas_.accessibleItem("a");
  // The next update drops this item, so the test takes its own reference to be able to look at the
  // element afterwards.
  g_object_ref(dropped);
  int renamed = 0;
  g_signal_connect(kept, "notify::accessible-name", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer data) {
                     ++*static_cast<int*>(data);
                   }),
                   &renamed);

  AccessibleItem newName = item("b", Gdk::Rectangle(0, 0, 10, 10));
  newName.name = "Photos";
  // This update drops a, keeps b and brings c. That is one removal, and one addition on top of the
  // first two, which makes 3. With a gone, b moves from index 1 to 0 but stays the same object,
  // and its new name is notified once.
  canvas_.setAccessibleItems({newName, item("c", Gdk::Rectangle(0, 0, 10, 10))});
  EXPECT_EQ(canvas_.accessibleItem("b"), kept);
  EXPECT_STREQ(atk_object_get_name(kept), "Photos");
  EXPECT_EQ(renamed, 1);
  EXPECT_EQ(atk_object_get_index_in_parent(kept), 0);
  EXPECT_EQ(events.removed, 1);
  EXPECT_EQ(events.added, 3);
  // A reader that still holds the dropped item finds it gone, and it does nothing.
  EXPECT_TRUE(hasState(dropped, ATK_STATE_DEFUNCT));
  EXPECT_FALSE(atk_action_do_action(ATK_ACTION(dropped), 0));
  g_object_unref(dropped);
}

TEST(AccessibleCanvasLifetimeTest, AnItemOutlivesItsCanvasAsAGoneElement) {
  testing::TestWindow window;
  // Held by pointer so that the canvas can be destroyed in the middle of the test while the window
  // lives on.
  auto canvas = std::make_unique<AccessibleCanvas>();
  int taps = 0;
  canvas->setAccessibleItems({{.key = "a", .name = "A", .area = [] { return std::optional(Gdk::Rectangle(0, 0, 5, 5)); },
                               .actions = {{.name = "click", .perform = [&] { ++taps; }}}}});
  window.show(*canvas);
  // Without this extra reference the element could be freed along with the canvas, and the checks
  // after the reset would read freed memory.
  AtkObject* held = ATK_OBJECT(g_object_ref(canvas->accessibleItem("a")));
  EXPECT_TRUE(atk_action_do_action(ATK_ACTION(held), 0));
  // Gone before its action ran: the action does not run, and the element reads as gone.
  canvas.reset();
  testing::pump();
  EXPECT_EQ(taps, 0);
  EXPECT_TRUE(hasState(held, ATK_STATE_DEFUNCT));
  EXPECT_EQ(atk_action_get_n_actions(ATK_ACTION(held)), 0);
  // Starting from 1 shows that the call really writes a zero width and does not merely leave the
  // variables alone.
  gint x = 1, y = 1, width = 1, height = 1;
  atk_component_get_extents(ATK_COMPONENT(held), &x, &y, &width, &height, ATK_XY_SCREEN);
  EXPECT_EQ(width, 0);
  g_object_unref(held);
}

}  // namespace
}  // namespace diro::ui
