// What assistive technology is given to read beside names: content hidden from it, a run of
// widgets in order with their numbers, and words announced when a live region changes.

#include <diro/ui/accessible_announcement.h>
#include <diro/ui/accessible_order.h>
#include <diro/ui/hidden_from_accessibility.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <string>
#include <vector>

namespace diro::ui {
namespace {

bool hasState(AtkObject* object, AtkStateType state) {
  AtkStateSet* states = atk_object_ref_state_set(object);
  const bool has = atk_state_set_contains_state(states, state);
  g_object_unref(states);
  return has;
}

TEST(HiddenFromAccessibilityTest, HiddenContentIsNotReadButStillShownAndTold) {
  // Outlives the box, which tells its last states as it goes.
  struct Told {
    int removed = 0, added = 0;
    std::vector<std::string> states;
  } told;
  testing::TestWindow window;
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  HiddenFromAccessibility face(false);
  Gtk::Button inside("Open");
  face.add(inside);
  page.pack_start(face, Gtk::PACK_EXPAND_WIDGET);
  window.show(page);
  testing::pumpFrame(window.window());
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(face.gobj()));
  EXPECT_EQ(atk_object_get_n_accessible_children(accessible), 1);
  EXPECT_TRUE(hasState(accessible, ATK_STATE_SHOWING));

  g_signal_connect(accessible, "children-changed::remove",
                   G_CALLBACK(+[](AtkObject*, guint, gpointer, gpointer data) { ++static_cast<Told*>(data)->removed; }), &told);
  g_signal_connect(accessible, "children-changed::add",
                   G_CALLBACK(+[](AtkObject*, guint, gpointer, gpointer data) { ++static_cast<Told*>(data)->added; }), &told);
  g_signal_connect(accessible, "state-change",
                   G_CALLBACK(+[](AtkObject*, gchar* state, gboolean on, gpointer data) {
                     static_cast<Told*>(data)->states.push_back(std::string(state) + (on ? "+" : "-"));
                   }),
                   &told);

  face.setHidden(true);
  EXPECT_EQ(atk_object_get_n_accessible_children(accessible), 0);
  EXPECT_EQ(atk_object_ref_accessible_child(accessible, 0), nullptr);
  EXPECT_FALSE(hasState(accessible, ATK_STATE_SHOWING));
  EXPECT_FALSE(hasState(accessible, ATK_STATE_VISIBLE));
  EXPECT_EQ(told.removed, 1);
  EXPECT_EQ(told.states, (std::vector<std::string>{"visible-", "showing-"}));
  // Still drawn and still pressed as before.
  EXPECT_TRUE(inside.get_mapped());

  face.setHidden(true);
  EXPECT_EQ(told.removed, 1) << "nothing changed, nothing told";
  face.setHidden(false);
  EXPECT_EQ(atk_object_get_n_accessible_children(accessible), 1);
  EXPECT_TRUE(hasState(accessible, ATK_STATE_SHOWING));
  EXPECT_EQ(told.added, 1);
}

TEST(AccessibleOrderTest, ARunFlowsInOrderAndNumbersItsMembers) {
  Gtk::Label heading("Scripture");
  Gtk::Button first("Bible"), second("Study");
  setAccessibleOrder({&heading, &first, &second});
  EXPECT_EQ(accessibleIndexOf(heading), (AccessibleIndex{1, 3}));
  EXPECT_EQ(accessibleIndexOf(second), (AccessibleIndex{3, 3}));

  auto targetsOf = [](Gtk::Widget& widget, AtkRelationType type) {
    std::vector<AtkObject*> targets;
    AtkRelationSet* relations = atk_object_ref_relation_set(gtk_widget_get_accessible(widget.gobj()));
    if (AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, type)) {
      GPtrArray* array = atk_relation_get_target(relation);
      for (guint i = 0; i < array->len; ++i) targets.push_back(ATK_OBJECT(g_ptr_array_index(array, i)));
    }
    g_object_unref(relations);
    return targets;
  };
  AtkObject* headingObject = gtk_widget_get_accessible(GTK_WIDGET(heading.gobj()));
  AtkObject* firstObject = gtk_widget_get_accessible(GTK_WIDGET(first.gobj()));
  AtkObject* secondObject = gtk_widget_get_accessible(GTK_WIDGET(second.gobj()));
  EXPECT_EQ(targetsOf(first, ATK_RELATION_FLOWS_TO), std::vector<AtkObject*>{secondObject});
  EXPECT_EQ(targetsOf(first, ATK_RELATION_FLOWS_FROM), std::vector<AtkObject*>{headingObject});
  EXPECT_TRUE(targetsOf(heading, ATK_RELATION_FLOWS_FROM).empty());
  EXPECT_TRUE(targetsOf(second, ATK_RELATION_FLOWS_TO).empty());

  // A new run replaces the old one on the widgets it names.
  setAccessibleOrder({&second, &first});
  EXPECT_EQ(accessibleIndexOf(second), (AccessibleIndex{1, 2}));
  EXPECT_EQ(accessibleIndexOf(first), (AccessibleIndex{2, 2}));
  EXPECT_EQ(targetsOf(second, ATK_RELATION_FLOWS_TO), std::vector<AtkObject*>{firstObject});
  EXPECT_TRUE(targetsOf(first, ATK_RELATION_FLOWS_TO).empty());
  EXPECT_EQ(targetsOf(first, ATK_RELATION_MEMBER_OF).size(), 2u);
}

TEST(AccessibleAnnouncementTest, ALiveRegionAnnouncesOnlyWhatChanged) {
  Gtk::Label playfield;
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(playfield.gobj()));
  std::vector<std::string> heard;
  g_signal_connect(accessible, "announcement", G_CALLBACK(+[](AtkObject*, gchar* words, gpointer data) {
                     static_cast<std::vector<std::string>*>(data)->push_back(words);
                   }),
                   &heard);
  setLiveRegionName(playfield, "Head at row 1");
  setLiveRegionName(playfield, "Head at row 1");
  setLiveRegionName(playfield, "Head at row 2");
  EXPECT_EQ(heard, (std::vector<std::string>{"Head at row 1", "Head at row 2"}));
  EXPECT_STREQ(atk_object_get_name(accessible), "Head at row 2");
  announce(playfield, "Garden complete");
  EXPECT_EQ(heard.back(), "Garden complete");
  EXPECT_STREQ(atk_object_get_name(accessible), "Head at row 2") << "an announcement leaves the name";
}

}  // namespace
}  // namespace diro::ui
