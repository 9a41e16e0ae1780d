// The in-call panel under Xvfb, pressed by its keys, with note stores that succeed or fail.
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/sound/in_call_glass_panel.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::sound {
namespace {

using diro::testing::press;
using diro::testing::pumpUntil;

class InCallGlassPanelTest : public ::testing::Test {
 protected:
  DiroInCallGlassPanel::Inputs inputs() {
    return {.remote = "+1 310 555 0199",
            .onKey = [this](const std::string& key) { keys_.push_back(key); },
            .onSaveNote = [this](std::string note) -> platform::Task<void> {
              saved_.push_back(note);
              if (failSave_) throw StateError("disk full");
              co_return;
            },
            .onClose = [this] { ++closes_; },
            .onEndCall = [this] { ++ends_; }};
  }

  std::vector<std::string> keys_;
  std::vector<std::string> saved_;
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
  panel.note().setText("   \n ");
  press(panel, "in-call-dismiss");
  ASSERT_TRUE(pumpUntil([&] { return closes_ == 1; }, "the panel closed"));
  EXPECT_TRUE(saved_.empty()) << "a blank note is not saved";

  panel.note().setText("  Call back Tuesday  ");
  failSave_ = true;
  press(panel, "in-call-dismiss");
  ASSERT_TRUE(pumpUntil([&] { return panel.status().has_value(); }, "the save ended"));
  EXPECT_EQ(panel.status(), DiroInCallGlassPanel::kNotSaved);
  EXPECT_EQ(saved_, std::vector<std::string>{"Call back Tuesday"});
  EXPECT_EQ(panel.note().text(), "  Call back Tuesday  ");
  EXPECT_EQ(closes_, 1) << "an unsaved note keeps the panel open";

  failSave_ = false;
  press(panel, "in-call-save-note");
  ASSERT_TRUE(pumpUntil([&] { return !panel.notesOpen(); }, "back on the keypad"));
  EXPECT_EQ(panel.status(), DiroInCallGlassPanel::kSaved);
  EXPECT_EQ(panel.note().text(), "");
  EXPECT_EQ(closes_, 1);
  press(panel, "in-call-open-notes");
  EXPECT_EQ(panel.status(), std::nullopt) << "opening the notes clears the status";
  press(panel, "in-call-transparency");
  EXPECT_TRUE(panel.lighterGlass());
  EXPECT_EQ(diro::testing::find<Gtk::Button>(panel, "in-call-transparency").get_tooltip_text(),
            "Make notes glass stronger");
}

TEST_F(InCallGlassPanelTest, ASlowSwipeStaysAndAFastOneSavesAndCloses) {
  DiroInCallGlassPanel panel(inputs());
  window_.show(panel);
  press(panel, "in-call-open-notes");
  panel.note().setText("menu option 3");
  panel.swipeEnded(200);
  panel.swipeEnded(-900);
  diro::testing::pump();
  EXPECT_EQ(closes_, 0);
  EXPECT_TRUE(saved_.empty());
  panel.swipeEnded(251);
  ASSERT_TRUE(pumpUntil([&] { return closes_ == 1; }, "the panel closed"));
  EXPECT_EQ(saved_, std::vector<std::string>{"menu option 3"});
}

TEST_F(InCallGlassPanelTest, ClosingWhileASaveRunsDoesNothing) {
  platform::Completer<void> hold;
  auto held = inputs();
  held.onSaveNote = [this, hold](std::string note) -> platform::Task<void> {
    saved_.push_back(note);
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
  panel.back();
  diro::testing::pump();
  EXPECT_EQ(saved_.size(), 1u);
  EXPECT_EQ(closes_, 0);
  hold.complete();
  ASSERT_TRUE(pumpUntil([&] { return !panel.saving(); }, "saved"));
}

}  // namespace
}  // namespace diro::sound
