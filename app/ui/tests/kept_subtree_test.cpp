/*
 * Moves a text entry between two containers through KeptSubtree and checks that its text, focus
 * and cursor survive, and that a subtree without the focus leaves the focus where it was. In both
 * tests the window is shown only after the first placement, so the second placement moves a widget
 * that is already on screen.
 */
#include <diro/ui/kept_subtree.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>

namespace diro::ui {
namespace {

TEST(KeptSubtreeTest, TheFocusedEntryKeepsTextFocusAndCursorAcrossParents) {
  testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  Gtk::EventBox phone, tablet;
  root.pack_start(phone);
  root.pack_start(tablet);
  auto entry = std::make_unique<Gtk::Entry>();
  // Taken before the move below, which leaves `entry` null.
  Gtk::Entry& field = *entry;
  KeptSubtree kept(std::move(entry));
  kept.placeIn(phone);
  window.show(root);
  testing::typeInto(field, "Psalm 23");
  // Position 3 is neither the start nor the end (8) of the text, so a cursor reset by the move
  // would show.
  field.set_position(3);

  kept.placeIn(tablet);
  testing::pump();
  EXPECT_EQ(field.get_parent(), &tablet);
  EXPECT_EQ(field.get_text(), "Psalm 23");
  EXPECT_TRUE(field.is_focus());
  int start = 0, end = 0;
  EXPECT_FALSE(field.get_selection_bounds(start, end)) << "the move must not select the text";
  EXPECT_EQ(field.get_position(), 3);

  kept.placeIn(tablet);  // already there: nothing moves
  EXPECT_EQ(field.get_parent(), &tablet);
}

TEST(KeptSubtreeTest, AnUnfocusedSubtreeDoesNotTakeTheFocus) {
  testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  Gtk::Entry other;
  Gtk::EventBox first, second;
  root.pack_start(other);
  root.pack_start(first);
  root.pack_start(second);
  KeptSubtree kept(std::make_unique<Gtk::Entry>());
  kept.placeIn(first);
  window.show(root);
  other.grab_focus();
  kept.placeIn(second);
  EXPECT_TRUE(other.is_focus());
}

}  // namespace
}  // namespace diro::ui
