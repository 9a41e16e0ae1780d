/*
 * Checks that dragging a finger over a watched area takes the focus from a text field elsewhere in
 * the window. Synthetic touches go to a scrolled area below the field: first a tap, then a swipe,
 * then another swipe once the subscription is cancelled. Only the first swipe may cost the field
 * its focus.
 */
#include <diro/ui/drag_unfocus.h>

#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>

namespace diro::ui {
namespace {

TEST(UnfocusOnDrag, AFingerDraggingTheAreaTakesTheFocusButATapAndTheEndOfTheSubscriptionDoNot) {
  testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  Gtk::Entry field;
  Gtk::ScrolledWindow area;
  Gtk::TextView text;
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "Line " + std::to_string(i) + "\n";
  text.get_buffer()->set_text(lines);
  text.set_editable(false);
  // The text can't take the focus itself, so a field that loses it lost it to the drag and not to
  // a click on the text.
  text.set_can_focus(false);
  area.add(text);
  area.set_vexpand(true);
  root.pack_start(field, Gtk::PACK_SHRINK);
  root.pack_start(area, Gtk::PACK_EXPAND_WIDGET);
  window.show(root);
  platform::Subscription watching = unfocusOnDrag(area);

  testing::typeInto(field, "verse");
  ASSERT_TRUE(field.is_focus());
  // A tap, even one whose finger trembles a pixel, keeps the focus.
  testing::touch(area, testing::TouchPhase::begin, 4, {180, 400}, 900);
  testing::touch(area, testing::TouchPhase::update, 4, {181, 401}, 920);
  testing::touch(area, testing::TouchPhase::end, 4, {181, 401}, 950);
  testing::pump();
  EXPECT_TRUE(field.is_focus()) << "a tap keeps the focus";

  testing::swipe(area, 5, {180, 500}, {180, 300}, 1000, 200, 8);
  testing::pumpFrame(area);
  EXPECT_FALSE(field.is_focus());
  // Losing the focus leaves the typed text alone.
  EXPECT_EQ(field.get_text(), "verse");

  watching.cancel();
  // Typing brings the focus back, so the last swipe has something to take.
  testing::typeInto(field, "s");
  ASSERT_TRUE(field.is_focus());
  testing::swipe(area, 6, {180, 300}, {180, 500}, 3000, 200, 8);
  testing::pumpFrame(area);
  EXPECT_TRUE(field.is_focus());
}

}  // namespace
}  // namespace diro::ui
