// The in-call panel under Xvfb, pressed by its keys and swiped by a finger, in both appearances,
// with note stores that succeed or fail.
#include <diro/page_services/appearance.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/sound/in_call_glass_panel.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <algorithm>
#include <cmath>

namespace diro::sound {
namespace {

using diro::testing::find;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::WindowPoint;

// The middle of `widget`, in its window's coordinates.
// The middle of what shows of `widget`, where a finger would go.
WindowPoint middleOf(Gtk::Widget& widget) { return diro::testing::pointOnScreen(widget); }

// `drawn` is `wanted`, give or take the rounding of one channel step (cairo stores colours
// premultiplied).
::testing::AssertionResult drawnAs(ui::Argb drawn, ui::Argb wanted) {
  // Compares blue, green, red and alpha in turn, one byte each. 0x90 against 0x8F passes, 0x90
  // against 0x8E fails. The casts to int keep the difference signed for std::abs.
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((drawn >> shift) & 0xFF) - static_cast<int>((wanted >> shift) & 0xFF)) > 1) {
      return ::testing::AssertionFailure() << std::hex << "drawn 0x" << drawn << ", wanted 0x" << wanted;
    }
  }
  return ::testing::AssertionSuccess();
}

// The colour the widget's style gives its text, as ARGB.
ui::Argb inkOf(Gtk::Widget& widget) {
  // The colour is asked for in the widget's current state, since a style may colour a disabled or
  // hovered widget differently.
  const Gdk::RGBA colour = widget.get_style_context()->get_color(widget.get_style_context()->get_state());
  // GDK channels run from 0 to 1. Rounding matters: 0x7E is 126, and 126 / 255 * 255 may land just
  // under 126, which cutting off would turn into 125.
  auto channel = [](double value) { return static_cast<ui::Argb>(std::lround(value * 255)); };
  return channel(colour.get_alpha()) << 24 | channel(colour.get_red()) << 16 | channel(colour.get_green()) << 8 |
         channel(colour.get_blue());
}

// The callbacks given to the panel only record what they are told, so closing or ending the call
// leaves the panel alive for the next step. They capture the fixture, which outlives the panels
// because each is a local of its test body.
class InCallGlassPanelTest : public ::testing::Test {
 protected:
  DiroInCallGlassPanel::Inputs inputs() {
    return {.remote = "+1 310 555 0199",
            .onKey = [this](const std::string& key) { keys_.push_back(key); },
            .onSaveNote = [this](std::string note) -> platform::Task<void> {
              // Recorded before the failure check, so a failed save still shows which text the
              // panel handed over.
              saved_.push_back(note);
              if (failSave_) throw StateError("disk full");
              co_return;
            },
            .onClose = [this] { ++closes_; },
            .onEndCall = [this] { ++ends_; }};
  }

  std::vector<std::string> keys_;
  std::vector<std::string> saved_;
  // Read when a save runs, so a test can switch between failing and succeeding while the panel is
  // open.
  bool failSave_ = false;
  int closes_ = 0;
  int ends_ = 0;
  diro::testing::TestWindow window_;
};

TEST_F(InCallGlassPanelTest, KeysSendTonesSilentlyAndEndCallHangsUp) {
  DiroInCallGlassPanel panel(inputs());
  window_.show(panel);
  press(panel, "in-call-key-5");
  press(panel, "in-call-key-#");
  press(panel, "in-call-key-0");
  // Each key reports the text in its widget name, in the order pressed.
  EXPECT_EQ(keys_, (std::vector<std::string>{"5", "#", "0"}));
  EXPECT_FALSE(panel.notesOpen());
  EXPECT_EQ(panel.status(), std::nullopt);
  press(panel, "in-call-end-call");
  EXPECT_EQ(ends_, 1);
  diro::testing::pumpFrame(panel);
  diro::testing::saveScreenshot(window_.window(), "in-call-panel-360x720");
}

TEST_F(InCallGlassPanelTest, ABlankNoteClosesAtOnceAndAFailedSaveKeepsTheText) {
  DiroInCallGlassPanel panel(inputs());
  window_.show(panel);
  press(panel, "in-call-open-notes");
  EXPECT_TRUE(panel.notesOpen());
  // Spaces, line breaks, no-break and ideographic spaces: all blank.
  for (const char* blank : {"   \n ", "\u00a0\u00a0", "\u3000\u2003 \u00a0"}) {
    // The count runs on over the three blank notes, so each round is compared with its own start.
    // It stands at 3 when the loop ends.
    const int before = closes_;
    panel.note().setText(blank);
    press(panel, "in-call-dismiss");
    ASSERT_TRUE(pumpUntil([&] { return closes_ == before + 1; }, "the panel closed"));
  }
  EXPECT_TRUE(saved_.empty()) << "a blank note is not saved";

  // The spaces around the words are of the kinds just tried as blanks. They are trimmed from what
  // is saved, while the field keeps the text exactly as typed.
  panel.note().setText("\u00a0 Call back Tuesday \u3000");
  failSave_ = true;
  press(panel, "in-call-dismiss");
  // The status is set when the save has failed, so waiting for it makes the checks below run after
  // the failure.
  ASSERT_TRUE(pumpUntil([&] { return panel.status().has_value(); }, "the save ended"));
  EXPECT_EQ(panel.status(), DiroInCallGlassPanel::kNotSaved);
  EXPECT_EQ(saved_, std::vector<std::string>{"Call back Tuesday"});
  EXPECT_EQ(panel.note().text(), "\u00a0 Call back Tuesday \u3000");
  EXPECT_EQ(closes_, 3) << "an unsaved note keeps the panel open";

  failSave_ = false;
  // Saving the kept text again now succeeds, and the save button leads back to the keypad with an
  // emptied field instead of closing the panel.
  press(panel, "in-call-save-note");
  ASSERT_TRUE(pumpUntil([&] { return !panel.notesOpen(); }, "back on the keypad"));
  EXPECT_EQ(panel.status(), DiroInCallGlassPanel::kSaved);
  EXPECT_EQ(panel.note().text(), "");
  EXPECT_EQ(closes_, 3);
  press(panel, "in-call-open-notes");
  EXPECT_EQ(panel.status(), std::nullopt) << "opening the notes clears the status";
  press(panel, "in-call-transparency");
  EXPECT_TRUE(panel.lighterGlass());
  // The tooltip names what the next press would do, so with the lighter glass on it offers the
  // stronger one.
  EXPECT_EQ(diro::testing::find<Gtk::Button>(panel, "in-call-transparency").get_tooltip_text(),
            "Make notes glass stronger");
}

TEST_F(InCallGlassPanelTest, OnlyAFastSwipeToTheRightCloses) {
  DiroInCallGlassPanel panel(inputs());
  window_.show(panel);
  // On the edge handle, with an empty note: the panel closes at once.
  Gtk::Widget& handle = find(panel, "in-call-swipe-handle");
  ASSERT_TRUE(handle.get_mapped());
  const WindowPoint grip = middleOf(handle);
  struct Stroke {
    const char* what;
    double dx;
    std::uint32_t milliseconds;
    bool closes;
  };
  // The stroke to the left is as fast as the closing one, 150 px in 60 ms, so only its direction
  // can refuse it.
  const Stroke strokes[] = {
      {"slow, to the right (100 px/s)", 20, 200, false},
      {"fast, to the left", -150, 60, false},
      {"fast, to the right (2,500 px/s)", 150, 60, true},
  };
  // Event times move on by 1000 ms per stroke, longer than the longest stroke of 200 ms, so no two
  // strokes overlap in time.
  std::uint32_t time = 1000;
  for (const Stroke& stroke : strokes) {
    SCOPED_TRACE(stroke.what);
    const int before = closes_;
    // A stroke to the left starts 150 px right of the grip and ends on it, instead of running off
    // past it.
    const WindowPoint from{stroke.dx < 0 ? grip.x - stroke.dx : grip.x, grip.y};
    diro::testing::swipe(handle, 7, from, {from.x + stroke.dx, from.y}, time, stroke.milliseconds);
    time += 1000;
    if (stroke.closes) {
      ASSERT_TRUE(pumpUntil([&] { return closes_ == before + 1; }, "the panel closed"));
    } else {
      // Nothing will happen that could be waited for, so the pending events are handled once and
      // the count must be unchanged.
      diro::testing::pump();
      EXPECT_EQ(closes_, before);
    }
  }

  // Over the note being written: the note is saved first.
  press(panel, "in-call-open-notes");
  panel.note().setText("menu option 3");
  Gtk::Widget& note = find(panel, "in-call-note-input");
  const WindowPoint writing = middleOf(note);
  // From 60 px left of the middle to 90 px right of it is again 150 px in 60 ms, the speed that
  // closed the panel above.
  diro::testing::swipe(note, 8, {writing.x - 60, writing.y}, {writing.x + 90, writing.y}, time, 60);
  // One close came from the stroke on the handle, this is the second.
  ASSERT_TRUE(pumpUntil([&] { return closes_ == 2; }, "the panel closed"));
  EXPECT_EQ(saved_, std::vector<std::string>{"menu option 3"});
}

TEST_F(InCallGlassPanelTest, ClosingWhileASaveRunsDoesNothing) {
  platform::Completer<void> hold;
  auto held = inputs();
  held.onSaveNote = [this, hold](std::string note) -> platform::Task<void> {
    saved_.push_back(note);
    // The copy lives in the coroutine's own frame, so the wait does not depend on the lambda's
    // captures. Copies of a completer share their state: completing `hold` below ends this wait.
    platform::Completer<void> waiting = hold;
    co_await waiting;
  };
  DiroInCallGlassPanel panel(std::move(held));
  window_.show(panel);
  press(panel, "in-call-open-notes");
  panel.note().setText("first");
  press(panel, "in-call-save-note");
  ASSERT_TRUE(pumpUntil([&] { return panel.saving(); }, "saving"));
  EXPECT_FALSE(diro::testing::find(panel, "in-call-dismiss").is_sensitive());
  // Called directly because the dismiss button takes no presses now; this is another way to ask
  // for closing during a save.
  panel.back();
  diro::testing::pump();
  EXPECT_EQ(saved_.size(), 1u);
  EXPECT_EQ(closes_, 0);
  hold.complete();
  // The save is let through to its end before the panel is destroyed.
  ASSERT_TRUE(pumpUntil([&] { return !panel.saving(); }, "saved"));
}

TEST_F(InCallGlassPanelTest, TheSheetTakesTheRightOfThePageAndKeysKeepBetween48And96) {
  struct Size {
    int width, height;
  };
  // A phone page, a wide page and two short ones, the last low enough to press the keys towards
  // their least height.
  for (const Size size : {Size{360, 720}, Size{1440, 900}, Size{360, 600}, Size{360, 420}}) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    diro::testing::TestWindow window(size.width, size.height);
    DiroInCallGlassPanel panel(inputs());
    window.show(panel);
    // Sizes and positions are only allocated once a frame has been laid out.
    diro::testing::pumpFrame(panel);
    int x = 0;
    int y = 0;
    panel.translate_coordinates(window.window(), 0, 0, x, y);
    // 360 * 0.93 is 334.8, so the sheet is 335 px wide and starts at x = 25; at 1440 it is 1339 px
    // wide.
    EXPECT_EQ(panel.get_allocated_width(), std::lround(size.width * 0.93));
    EXPECT_EQ(x + panel.get_allocated_width(), size.width) << "the sheet lies on the right";
    EXPECT_EQ(find(panel, "in-call-glass-surface").get_allocated_height(), window.window().get_allocated_height())
        << "the glass is full height";
    const int grid = find(panel, "in-call-key-grid").get_allocated_height();
    // A grid 222 px high gives keys of 48 and one of 414 px gives 96; outside that range the
    // limits hold. The division drops fractions, hence the tolerance of 1 px below.
    const int expected = std::clamp((grid - 30) / 4, 48, 96);
    for (const char* key : {"in-call-key-1", "in-call-key-#"}) {
      const int height = find(panel, key).get_allocated_height();
      EXPECT_GE(height, 48) << key;
      EXPECT_LE(height, 96) << key;
      EXPECT_NEAR(height, expected, 1) << key;
    }
    if (size.height >= 720) {
      EXPECT_EQ(find(panel, "in-call-key-5").get_allocated_height(), 96);
    }
  }
}

TEST_F(InCallGlassPanelTest, EachAppearanceHasItsTilesStatusAndOneRedEndCall) {
  struct Look {
    page_services::DiroAppearance appearance;
    ui::Argb tile;
    ui::Argb tileCorner;  // 4 px in from a corner: inside a 10 px corner, outside a 22 px one
    ui::Argb status;
  };
  const Look looks[] = {
      {page_services::DiroAppearance::awake, 0xB51B524B, 0xB51B524B, 0xFF90E7D2},
      {page_services::DiroAppearance::dream, 0xB51B3152, 0x00000000, 0xFFFFD978},
  };
  for (const Look& look : looks) {
    SCOPED_TRACE(look.appearance == page_services::DiroAppearance::awake ? "awake" : "dream");
    diro::testing::TestWindow window;
    page_services::DiroAppearanceController appearance(look.appearance);
    // Attached before the panel is built, and held in a local declared before it, so the
    // appearance is in force for the panel's whole life.
    ui::ScopeAttachment scope = page_services::DiroAppearanceScope::attach(window.host(), appearance);
    DiroInCallGlassPanel panel(inputs());
    window.show(panel);
    Gtk::Widget& key = find(panel, "in-call-key-8");
    // The middle of the top edge lies clear of both the rounded corners and the key's digit.
    EXPECT_TRUE(drawnAs(diro::testing::drawnPixel(key, key.get_allocated_width() / 2, 2), look.tile));
    EXPECT_TRUE(drawnAs(diro::testing::drawnPixel(key, 4, 4), look.tileCorner));
    Gtk::Widget& endCall = find(panel, "in-call-end-call");
    EXPECT_TRUE(drawnAs(diro::testing::drawnPixel(endCall, endCall.get_allocated_width() / 2, 3), 0xFF9E3038u));
    EXPECT_EQ(inkOf(find(panel, "in-call-active")), 0xFF7EE2A8u) << "CALL ACTIVE is green";

    // The status text only has something to show after a save, so a note is saved first to read
    // its colour.
    press(panel, "in-call-open-notes");
    panel.note().setText("Press 4 for billing");
    press(panel, "in-call-save-note");
    ASSERT_TRUE(pumpUntil([&] { return panel.status().has_value(); }, "the note saved"));
    EXPECT_EQ(inkOf(find(panel, "in-call-status")), look.status);
    diro::testing::pumpFrame(panel);
    if (look.appearance == page_services::DiroAppearance::awake) {
      diro::testing::saveScreenshot(window.window(), "in-call-panel-awake-360x720");
    }
  }
}

}  // namespace
}  // namespace diro::sound
