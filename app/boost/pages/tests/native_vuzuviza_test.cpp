// The Vuzuviza keyboard as its user meets it: keys pressed through the window system, layouts
// and modes switched, swipes and taps on the pad with a finger, and the answers of the
// operations that are not connected.

#include "boost_pages_fixture.h"

#include <diro/boost/pages/native_vuzuviza.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/window_input.h>

#include <gtest/gtest.h>
#include <gtkmm/textview.h>

namespace diro::boost {
namespace {

using namespace diro::boost::testing;
using Layout = DiroNativeVuzuvizaLayout;
using Mode = DiroNativeVuzuvizaMode;

// Opens the keyboard program in a window and drives it by widget keys. The helpers scroll to a row
// before they press or read it, so tests need not care where the list stands. The program's
// callbacks hold `this`, so an object of this type must not be copied or moved.
struct VuzuvizaScreen {
  explicit VuzuvizaScreen(PageLook look = {}) : harness(look) {
    // The adapters are left empty on purpose for these tests: the "not connected" answers to
    // sending and swiping depend on it.
    program = &harness.open(std::make_unique<DiroNativeVuzuviza>([this] { ++backs; }, [this] { ++homes; },
                                                                 DiroNativeBoostMissionInputAdapters{}));
  }
  Gtk::Widget& screen() { return harness.screen(); }
  // Scrolls the row that holds the control with `key` into view and presses the control.
  void tap(const std::string& key) {
    findRow(screen(), rowOf(key));
    harness.tapAndSettle(key);
  }
  // Tells which list row holds a control. A key that matches no case counts as part of the send
  // row, as "native-vuzuviza-clear" and "native-vuzuviza-commit" do, so a control in a new row
  // needs its own case here or `tap` scrolls to the wrong place.
  std::string rowOf(const std::string& key) {
    // Searching backwards from position 0 can match at the very start and nowhere else, which
    // makes this a prefix test.
    const auto starts = [&](const char* prefix) { return key.rfind(prefix, 0) == 0; };
    if (starts("native-vuzuviza-key-")) return gridKey();
    if (starts("native-vuzuviza-layout-")) return "native-vuzuviza-layouts";
    if (starts("native-vuzuviza-mode-")) return "native-vuzuviza-mode";
    if (key == "native-vuzuviza-backspace" || key == "native-vuzuviza-space") return "native-vuzuviza-edit-row";
    return "native-vuzuviza-send-row";
  }
  // `layout` has to be the one now showing: the row is found through the program's current layout,
  // while the key's name comes from this argument. ("alpha", 0) presses
  // "native-vuzuviza-key-alpha-0".
  void key(const std::string& layout, int position) {
    tap("native-vuzuviza-key-" + layout + "-" + std::to_string(position));
  }
  std::string gridKey() { return "native-vuzuviza-grid-" + diroNativeVuzuvizaLayout(program->layout()).name; }
  // What the workspace field shows.
  std::string shown() {
    findRow(screen(), "native-vuzuviza-display");
    auto* view = dynamic_cast<Gtk::TextView*>(maybeFind(screen(), "native-vuzuviza-display-input"));
    // A failed find is recorded and an empty string returned, because gtest's ASSERT macros cannot
    // be used in a function that returns a value.
    if (!view) {
      ADD_FAILURE() << "no workspace field";
      return "";
    }
    return view->get_buffer()->get_text();
  }
  std::string status() {
    if (!maybeFind(screen(), "native-vuzuviza-status")) return "<none>";
    findRow(screen(), "native-vuzuviza-status");
    return harness.labelText("native-vuzuviza-status-text");
  }
  // A drag on the pad with the mouse, through the window system: down in its middle, `moves`
  // steps 120 px to the right, up there (where it went down when there are no moves).
  void dragOnPad(int moves) {
    Gtk::Widget& row = findRow(screen(), "native-vuzuviza-swipe-pad", 0.5);
    Gtk::Widget& pad = find(row, "native-vuzuviza-swipe-pad");
    GtkWidget* window = GTK_WIDGET(pad.get_toplevel()->gobj());
    const WindowPoint middle = pointOnScreen(pad);
    input::movePointer(window, middle);
    input::buttonDown(window);
    // The distance is 120 px in total however many steps there are: five moves go 24, 48, 72, 96,
    // 120, one move jumps the whole way. With 0 the loop is skipped and the drag is a plain tap.
    // Writing 120.0 keeps the division from dropping fractions.
    for (int step = 1; step <= moves; ++step) {
      input::movePointer(window, WindowPoint{middle.x + 120.0 * step / moves, middle.y});
    }
    input::buttonUp(window);
    harness.settle();
  }

  BoostPageHarness harness;
  DiroNativeVuzuviza* program = nullptr;
  int backs = 0;
  int homes = 0;
};

TEST(NativeVuzuvizaTest, KeysTypeSmallLettersAndSpaceAndDigitsFollow) {
  VuzuvizaScreen vuzuviza;
  EXPECT_TRUE(showsText(vuzuviza.screen(), "Vuzuviza"));
  for (int position : {0, 1, 2}) vuzuviza.key("alpha", position);
  EXPECT_EQ(vuzuviza.shown(), "qwe");
  vuzuviza.tap("native-vuzuviza-space");
  vuzuviza.tap("native-vuzuviza-layout-numbers");
  vuzuviza.key("numbers", 0);
  EXPECT_EQ(vuzuviza.shown(), "qwe 1");
  EXPECT_EQ(vuzuviza.program->workspace().end(), 5) << "the caret after the last character";

  vuzuviza.tap("native-vuzuviza-backspace");
  EXPECT_EQ(vuzuviza.shown(), "qwe ");
  vuzuviza.tap("native-vuzuviza-clear");
  EXPECT_EQ(vuzuviza.shown(), "");
  EXPECT_EQ(vuzuviza.status(), "Local workspace cleared.");
  // The workspace is empty here, so this press has nothing to delete and must not touch the
  // message either.
  vuzuviza.tap("native-vuzuviza-backspace");
  EXPECT_EQ(vuzuviza.status(), "Local workspace cleared.") << "backspace leaves the status";
}

TEST(NativeVuzuvizaTest, BackspaceAfterAnEmojiKeyLeavesTheTextAsItWas) {
  VuzuvizaScreen vuzuviza;
  // The letter in front is the measure: a backspace that takes half an emoji leaves more than "q",
  // one that takes too much leaves less.
  vuzuviza.key("alpha", 0);
  vuzuviza.tap("native-vuzuviza-layout-emoji");
  for (int position : {1, 0}) {  // the heart (with its U+FE0F), the folded hands (a surrogate pair)
    vuzuviza.key("emoji", position);
    // Makes sure the key typed something; otherwise the check after the backspace could pass on
    // text that never changed.
    EXPECT_NE(vuzuviza.shown(), "q");
    vuzuviza.tap("native-vuzuviza-backspace");
    EXPECT_EQ(vuzuviza.shown(), "q") << "emoji key " << position;
  }
}

TEST(NativeVuzuvizaTest, SwitchingKeepsTheTextAndClearsTheStatus) {
  VuzuvizaScreen vuzuviza;
  vuzuviza.tap("native-vuzuviza-space");
  vuzuviza.tap("native-vuzuviza-space");
  vuzuviza.tap("native-vuzuviza-commit");
  EXPECT_EQ(vuzuviza.status(), "Type something before sending it.");
  vuzuviza.tap("native-vuzuviza-layout-piano");
  EXPECT_EQ(vuzuviza.status(), "<none>");
  EXPECT_EQ(vuzuviza.program->layout(), Layout::piano);
  vuzuviza.key("piano", 7);
  EXPECT_EQ(vuzuviza.shown(), "  c\u266F");
  vuzuviza.tap("native-vuzuviza-commit");
  EXPECT_EQ(vuzuviza.status(), "Host input adapter not connected. Text remains in this Vuzuviza workspace.");
  vuzuviza.tap("native-vuzuviza-mode-swipe");
  EXPECT_EQ(vuzuviza.status(), "<none>");
  EXPECT_EQ(vuzuviza.program->mode(), Mode::swipe);
  EXPECT_EQ(vuzuviza.shown(), "  c\u266F");
  EXPECT_EQ(maybeFind(vuzuviza.screen(), "native-vuzuviza-grid-piano"), nullptr) << "the pad replaces the keys";
}

TEST(NativeVuzuvizaTest, TheSwipePadDecodesNoWordAndATapStartsNoPath) {
  VuzuvizaScreen vuzuviza;
  vuzuviza.key("alpha", 0);
  vuzuviza.tap("native-vuzuviza-mode-swipe");
  vuzuviza.dragOnPad(0);
  EXPECT_EQ(vuzuviza.status(), "<none>") << "a tap changes nothing";
  vuzuviza.dragOnPad(1);
  EXPECT_EQ(vuzuviza.status(), "Swipe path too short. No word was decoded.");
  vuzuviza.dragOnPad(5);
  EXPECT_EQ(vuzuviza.status(), "Swipe decoder adapter not connected. The path was not turned into a guessed word.");
  EXPECT_TRUE(vuzuviza.program->swipePoints().empty()) << "the path is discarded";
  EXPECT_EQ(vuzuviza.shown(), "q");
}

TEST(NativeVuzuvizaTest, ReopeningStartsEmptyOnTheLettersInTapMode) {
  {
    // The first program has left its defaults in text, layout and mode, and is gone at the end of
    // the block, so anything the second one shows of them would have been kept outside the
    // program.
    VuzuvizaScreen first;
    first.key("alpha", 3);
    first.tap("native-vuzuviza-layout-symbols");
    first.tap("native-vuzuviza-mode-swipe");
  }
  VuzuvizaScreen again;
  EXPECT_EQ(again.shown(), "");
  EXPECT_EQ(again.program->layout(), Layout::alpha);
  EXPECT_EQ(again.program->mode(), Mode::tap);
  EXPECT_NE(maybeFind(again.screen(), "native-vuzuviza-grid-alpha"), nullptr);
  EXPECT_TRUE(again.harness.navigator().maybePop());
  EXPECT_EQ(again.backs, 1) << "back leaves the program";
}

// The keyboard with typed text in every look it follows, each screenshot held to the
// readable-text rule.
TEST(NativeVuzuvizaTest, ScreenshotsInEveryLook) {
  for (const ScreenshotLook& c : screenshotLooks()) {
    SCOPED_TRACE(c.name);
    VuzuvizaScreen vuzuviza(c.look);
    for (int position : {4, 14, 5}) vuzuviza.key("alpha", position);
    // Typing leaves the list wherever the last key was, so each look is brought to the same row
    // before its picture is taken.
    findRow(vuzuviza.screen(), "native-vuzuviza-notice");
    saveScreenshot(vuzuviza.screen(), "vuzuviza" + c.name);
  }
}

}  // namespace
}  // namespace diro::boost
