// What assistive technology is given to read beside names: content hidden from it, items
// numbered in a run, and words announced when a live region changes.

#include <diro/ui/accessible_announcement.h>
#include <diro/ui/accessible_list_item.h>
#include <diro/ui/hidden_from_accessibility.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <map>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

// Asks for one state of an element. The set is a new reference owned here, so it is released once
// the answer has been read.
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
  // Starts out not hidden, so the counts and states before the first setHidden serve as the
  // baseline for what hiding takes away and showing brings back.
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
  // Each change is recorded as the state's name followed by a plus when it is set or a minus when
  // it is cleared. Losing visibility is thus kept as "visible-", and one vector holds both the
  // kind and the order of the changes.
  g_signal_connect(accessible, "state-change",
                   G_CALLBACK(+[](AtkObject*, gchar* state, gboolean on, gpointer data) {
                     static_cast<Told*>(data)->states.push_back(std::string(state) + (on ? "+" : "-"));
                   }),
                   &told);

  face.setHidden(true);
  EXPECT_EQ(atk_object_get_n_accessible_children(accessible), 0);
  // The child is refused as well as left out of the count, so a reader that asks by index without
  // counting first gets nothing either. A null result carries no reference to release.
  EXPECT_EQ(atk_object_ref_accessible_child(accessible, 0), nullptr);
  EXPECT_FALSE(hasState(accessible, ATK_STATE_SHOWING));
  EXPECT_FALSE(hasState(accessible, ATK_STATE_VISIBLE));
  EXPECT_EQ(told.removed, 1);
  // The comparison is exact, so it fails if a state is told twice, if another state is told too,
  // or if the order changes.
  EXPECT_EQ(told.states, (std::vector<std::string>{"visible-", "showing-"}));
  // Still drawn and still pressed as before.
  EXPECT_TRUE(inside.get_mapped());

  face.setHidden(true);
  EXPECT_EQ(told.removed, 1) << "nothing changed, nothing told";
  // The one real hiding told one removal, and this one real showing tells one addition, so a
  // reader's count of children stays in step with the box.
  face.setHidden(false);
  EXPECT_EQ(atk_object_get_n_accessible_children(accessible), 1);
  EXPECT_TRUE(hasState(accessible, ATK_STATE_SHOWING));
  EXPECT_EQ(told.added, 1);
}

TEST(AccessibleListItemTest, AnItemCarriesItsNumberAndTheRunsTotalAroundWhatItHolds) {
  testing::TestWindow window;
  // The first number is the item's place in the run and the second the length of the run. They are
  // read back below as posinset 3 and setsize 12, in the form of strings, because ATK attributes
  // are text.
  AccessibleListItem item(3, 12);
  Gtk::Button card("Bible");
  item.add(card);
  window.show(item);
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(item.gobj()));
  EXPECT_EQ(atk_object_get_role(accessible), ATK_ROLE_LIST_ITEM);
  // The caller owns the returned list and must free it. Names and values are copied into the map
  // first, so the checks can run after the list is gone.
  AtkAttributeSet* attributes = atk_object_get_attributes(accessible);
  std::map<std::string, std::string> read;
  for (AtkAttributeSet* at = attributes; at; at = at->next) {
    const auto* attribute = static_cast<AtkAttribute*>(at->data);
    read[attribute->name] = attribute->value;
  }
  atk_attribute_set_free(attributes);
  EXPECT_EQ(read["posinset"], "3");
  EXPECT_EQ(read["setsize"], "12");
  EXPECT_EQ(read["toolkit"], "gtk") << "what GTK gives stays";
  // What it holds is read as before, inside it.
  ASSERT_EQ(atk_object_get_n_accessible_children(accessible), 1);
  AtkObject* inside = atk_object_ref_accessible_child(accessible, 0);
  EXPECT_STREQ(atk_object_get_name(inside), "Bible");
  g_object_unref(inside);
  // The wrapper takes no width for itself: the button is as wide as the item around it.
  EXPECT_EQ(card.get_allocated_width(), item.get_allocated_width());
}

TEST(AccessibleAnnouncementTest, ALiveRegionAnnouncesOnlyWhatChanged) {
  // The label is never put into a window, so neither the name nor the announcements checked here
  // depend on being on screen.
  Gtk::Label playfield;
  AtkObject* accessible = gtk_widget_get_accessible(GTK_WIDGET(playfield.gobj()));
  std::vector<std::string> heard;
  g_signal_connect(accessible, "announcement", G_CALLBACK(+[](AtkObject*, gchar* words, gpointer data) {
                     static_cast<std::vector<std::string>*>(data)->push_back(words);
                   }),
                   &heard);
  // Three calls give two announcements. The first changes an unset name, the second repeats it and
  // stays silent, and the third brings a new row.
  setLiveRegionName(playfield, "Head at row 1");
  setLiveRegionName(playfield, "Head at row 1");
  setLiveRegionName(playfield, "Head at row 2");
  EXPECT_EQ(heard, (std::vector<std::string>{"Head at row 1", "Head at row 2"}));
  EXPECT_STREQ(atk_object_get_name(accessible), "Head at row 2");
  // A direct announcement is heard like the others but does not touch the name, which still tells
  // the row when a reader comes back to the label.
  announce(playfield, "Garden complete");
  EXPECT_EQ(heard.back(), "Garden complete");
  EXPECT_STREQ(atk_object_get_name(accessible), "Head at row 2") << "an announcement leaves the name";
}

}  // namespace
}  // namespace diro::ui
