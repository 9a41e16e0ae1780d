// The on-screen keyboard: the window shrinking for it, or the bottom inset it covers, keeps
// the focused field in view.

#include <diro/testing/screen.h>
#include <diro/ui/keyboard_inset.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

namespace diro::ui {
namespace {

// The field's top and bottom in its window.
std::pair<int, int> placeInWindow(Gtk::Widget& field) {
  int x = 0, top = 0;
  field.translate_coordinates(*field.get_toplevel(), 0, 0, x, top);
  return {top, top + field.get_allocated_height()};
}

class KeyboardInsetTest : public ::testing::Test {
 protected:
  // Shrinks (or grows) the window as a compositor does when a keyboard opens (or closes).
  void resize(int width, int height) {
    window.window().resize(width, height);
    ASSERT_TRUE(testing::pumpUntil([&] { return window.window().get_allocated_height() == height; },
                                   "the window's new size"));
    testing::pumpFrame(window.window());
    testing::pumpFrame(window.window());
  }

  // Thirty messages of a conversation, the last row holding the reply field.
  ListView::RowBuilder conversationRows() {
    return [this](int index) -> std::unique_ptr<Gtk::Widget> {
      if (index == 29) {
        auto row = std::make_unique<Gtk::Box>();
        row->pack_start(field);
        return row;
      }
      auto row = std::make_unique<Gtk::Label>("Message " + std::to_string(index));
      row->set_size_request(-1, 60);
      return row;
    };
  }

  testing::TestWindow window;
  TextField field{{.key = "reply", .label = "Reply"}};
};

TEST_F(KeyboardInsetTest, AFocusedFieldAtTheBottomStaysShownWhenTheWindowShrinks) {
  Gtk::ScrolledWindow scroller;
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label above("Messages");
  above.set_size_request(-1, 640);
  column.pack_start(above, Gtk::PACK_SHRINK);
  column.pack_start(field, Gtk::PACK_SHRINK);
  scroller.add(column);
  window.show(scroller);
  ASSERT_LE(placeInWindow(field).second, 720);
  field.requestFocus();
  testing::pump();
  EXPECT_FALSE(MediaQuery::of(field).keyboardOpen());

  resize(360, 420);
  EXPECT_TRUE(MediaQuery::of(field).keyboardOpen());
  EXPECT_EQ(MediaQuery::of(field).windowShrink, 300);
  const auto [top, bottom] = placeInWindow(field);
  EXPECT_GE(top, 0);
  EXPECT_LE(bottom, 420) << "the whole field is above the keyboard";

  resize(360, 720);
  EXPECT_FALSE(MediaQuery::of(field).keyboardOpen());
  // A new width (the phone turned) is a new full height, not a keyboard.
  resize(400, 420);
  EXPECT_FALSE(MediaQuery::of(field).keyboardOpen());
}

TEST_F(KeyboardInsetTest, AFieldInAListRowStaysShownToo) {
  CountListModel model(30);
  ListView list(model, conversationRows());
  window.show(list);
  list.scrollToIndex(29, 1);
  testing::pumpFrame(list);
  field.requestFocus();
  testing::pump();
  resize(360, 420);
  const auto [top, bottom] = placeInWindow(field);
  EXPECT_GE(top, 0);
  EXPECT_LE(bottom, 420);
  // The field is the fixture's: out of the row before the list lets its rows go.
  field.get_parent()->remove(field);
}

TEST_F(KeyboardInsetTest, ABottomInsetThatGrowsScrollsTheFieldInAListAboveIt) {
  MediaQuery media({360, 720, {}, {}});
  Gtk::Box root;
  ScopeAttachment mediaScope = media.attachTo(root);
  // The reply field at the bottom of the window.
  CountListModel model(30);
  ListView list(model, conversationRows(), {.anchorAtEnd = true});
  root.pack_start(list);
  window.show(root);
  field.requestFocus();
  testing::pump();
  ASSERT_EQ(placeInWindow(field).second, 720);
  media.update({360, 720, {}, {0, 0, 0, 300}});
  EXPECT_TRUE(MediaQuery::of(field).keyboardOpen());
  testing::pumpFrame(window.window());
  testing::pumpFrame(window.window());
  testing::pumpFrame(window.window());
  EXPECT_LE(placeInWindow(field).second, 420) << "above the inset the keyboard covers";
  EXPECT_GE(placeInWindow(field).first, 0);
  field.get_parent()->remove(field);
}

// A widget given room above the keyboard is shown whole with that room free below it when the
// focus inside it is scrolled into view; without it, just above the keyboard. A field's own
// scroll padding is room asked around the field.
TEST_F(KeyboardInsetTest, RoomAskedAroundAFieldIsKeptFreeAboveTheKeyboard) {
  struct Case {
    int room;
    bool askedByTheField;
  };
  for (const Case c : {Case{0, false}, Case{100, false}, Case{84, true}}) {
    const int room = c.room;
    SCOPED_TRACE(room);
    MediaQuery media({360, 720, {}, {}});
    Gtk::Box root;
    ScopeAttachment mediaScope = media.attachTo(root);
    // The field, wrapped with its label, halfway down a long list.
    Gtk::Box wrapped(Gtk::ORIENTATION_VERTICAL);
    Gtk::Label label("Notes");
    wrapped.pack_start(label);
    TextField notes({.key = "notes", .label = "Notes", .scrollPadding = c.askedByTheField ? room : 0});
    wrapped.pack_start(notes);
    if (room > 0 && !c.askedByTheField) keepRoomAboveKeyboard(wrapped, room);
    Gtk::Widget& shown = c.askedByTheField ? static_cast<Gtk::Widget&>(notes) : wrapped;
    CountListModel model(30);
    ListView list(model, [&](int index) -> std::unique_ptr<Gtk::Widget> {
      if (index == 9) {
        auto row = std::make_unique<Gtk::Box>();
        row->pack_start(wrapped);
        return row;
      }
      auto row = std::make_unique<Gtk::Label>("Line " + std::to_string(index));
      row->set_size_request(-1, 60);
      return row;
    });
    root.pack_start(list);
    window.show(root);
    testing::pumpFrame(window.window());
    notes.requestFocus();
    testing::pump();
    ASSERT_GT(placeInWindow(shown).second, 420 - room) << "the keyboard will need a scroll";
    media.update({360, 720, {}, {0, 0, 0, 300}});
    for (int i = 0; i < 3; ++i) testing::pumpFrame(window.window());
    const auto [top, bottom] = placeInWindow(shown);
    EXPECT_LE(bottom, 420 - room);
    EXPECT_GT(bottom, 420 - room - 10) << "scrolled only as far as needed";
    EXPECT_GE(top, 0);
    wrapped.get_parent()->remove(wrapped);
  }
}

}  // namespace
}  // namespace diro::ui
