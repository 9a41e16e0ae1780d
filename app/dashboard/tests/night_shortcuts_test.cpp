/*
 * Sends F9 and F10 presses into a focused text field and collects what the shortcut object reports
 * through its callback, so one run shows both which presses count and that the field keeps its
 * text.
 */
#include <diro/dashboard/dash_night_shortcuts.h>

#include <diro/testing/screen.h>
#include <diro/ui/text_field.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/box.h>

namespace diro::dashboard {
namespace {

TEST(NightShortcutsTest, PlainF10AndF9SwitchNightAndDayWhereverTheFocusIs) {
  testing::TestWindow window;
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  ui::TextField field({.key = "somewhere", .autofocus = true});
  root.pack_start(field, Gtk::PACK_SHRINK);
  std::vector<bool> asked;
  // The callback appends through a reference, so the vector is declared first and outlives the
  // shortcuts; true asks for night, false for day.
  DiroDashNightShortcuts shortcuts(window.window(), [&](bool night) { asked.push_back(night); });
  window.show(root);
  Gtk::Widget& input = *ui::findByKey(root, "somewhere-input");
  testing::typeInto(input, "x");

  struct Press {
    guint key, modifiers;
  } presses[] = {{GDK_KEY_F10, 0}, {GDK_KEY_F10, 0}, {GDK_KEY_F9, 0},
                 {GDK_KEY_F10, GDK_CONTROL_MASK}, {GDK_KEY_F9, GDK_SHIFT_MASK}, {GDK_KEY_F10, GDK_MOD1_MASK}};
  for (const Press& press : presses) testing::pressKey(input, press.key, press.modifiers);
  testing::pumpFrame(root);
  // Six presses leave three entries: the repeated F10 is reported again, and Control, Shift and
  // Alt each silence a press.
  EXPECT_EQ(asked, (std::vector<bool>{true, true, false})) << "with a modifier held the keys are not the shortcuts";
  EXPECT_EQ(field.controller().text(), "x") << "the shortcuts never type into the field";
}

}  // namespace
}  // namespace diro::dashboard
