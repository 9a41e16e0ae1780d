// Actions offered to assistive technology through the box's accessible object, performed as a
// screen reader asks for them: by index, after the request returns.

#include <diro/ui/accessible_actions.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

namespace diro::ui {
namespace {

TEST(AccessibleActionsTest, TheAccessibleListsTheActionsAndPerformsThemLater) {
  testing::TestWindow window;
  ActionableBox box;
  Gtk::Label inside("arena");
  box.add(inside);
  window.show(box);
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(box.gobj()));
  ASSERT_TRUE(ATK_IS_ACTION(accessible));
  AtkAction* actions = ATK_ACTION(accessible);
  EXPECT_EQ(atk_action_get_n_actions(actions), 0);
  EXPECT_FALSE(atk_action_do_action(actions, 0));

  int deflected = 0, paused = 0;
  box.setAccessibleActions({{.name = "Deflect", .description = "Turns one away", .perform = [&] { ++deflected; }},
                            {.name = "Pause", .perform = [&] { ++paused; }}});
  EXPECT_EQ(atk_action_get_n_actions(actions), 2);
  EXPECT_STREQ(atk_action_get_name(actions, 0), "Deflect");
  EXPECT_STREQ(atk_action_get_description(actions, 0), "Turns one away");
  EXPECT_STREQ(atk_action_get_name(actions, 1), "Pause");
  EXPECT_EQ(atk_action_get_name(actions, 2), nullptr);

  EXPECT_TRUE(atk_action_do_action(actions, 0));
  EXPECT_EQ(deflected, 0) << "performed after the request returns";
  testing::pump();
  EXPECT_EQ(deflected, 1);
  EXPECT_FALSE(atk_action_do_action(actions, 2));
  // An action withdrawn before it runs does not run, nor does another in its place.
  EXPECT_TRUE(atk_action_do_action(actions, 1));
  box.setAccessibleActions({{.name = "Deflect", .perform = [&] { ++deflected; }}});
  testing::pump();
  EXPECT_EQ(paused, 0);
  EXPECT_EQ(deflected, 1);
  // The children keep their own accessibles.
  EXPECT_EQ(atk_object_get_n_accessible_children(accessible), 1);
}

}  // namespace
}  // namespace diro::ui
