/*
 * Drives the chat composer with simulated typing, keys and presses, and checks when it sends, how
 * it follows the voice state and how its field is drawn. The fixture owns the text controller, the
 * voice state and two counters that the composer's callbacks raise. Tests change the situation
 * through fresh options or a new voice state, then pump a frame before they read widgets.
 */
#include <diro/dashboard/dash_composer.h>

#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace diro::dashboard {
namespace {

using correction::DiroOstrelVoiceState;

class ComposerTest : public ::testing::Test {
 protected:
  ComposerTest() {
    // Aligned to the end, the composer keeps its natural height at the bottom instead of
    // stretching over the whole 300 pixel window.
    composer_.set_valign(Gtk::ALIGN_END);
    root_.pack_start(composer_, Gtk::PACK_EXPAND_WIDGET);
    window_.show(root_);
  }
  // Builds a complete set each time, without a speech notice, so a test that wants one sets it on
  // the result before calling update.
  DiroDashComposerOptions options(bool busy, bool canSend) {
    return {.id = "kaelo",
            .partnerName = "Kaelo",
            .busy = busy,
            .canSend = canSend,
            .onToggleVoice = [this] { ++toggles_; },
            .onSend = [this] { ++sends_; },
            .speechNotice = std::nullopt};
  }
  // The lookup is dereferenced unchecked, so these two serve only for keys the composer is sure to
  // have. The progress widget, which comes and goes, is looked up directly.
  Gtk::Widget& input() { return *ui::findByKey(composer_, "chat-composer-kaelo-input"); }
  Gtk::Widget& button(const char* key) { return *ui::findByKey(composer_, key); }

  testing::TestWindow window_{360, 300};
  Gtk::Box root_;
  testing::Presented presented_{root_, testing::allPresentations().front()};
  correction::DiroWendrilEditingController controller_;
  DiroDashVoiceState voice_{DiroOstrelVoiceState::idle()};
  int toggles_ = 0;
  int sends_ = 0;
  // Declared last because it is built from the controller and the voice state, and so also
  // destroyed before them.
  DiroDashComposer composer_{controller_, voice_, options(false, true)};
};

TEST_F(ComposerTest, EnterAndTheSendButtonSendOnlyWhileSendingIsPossible) {
  testing::typeInto(input(), "Hello");
  testing::pressKey(input(), GDK_KEY_Return);
  testing::pressKey(input(), GDK_KEY_KP_Enter);
  testing::press(composer_, "send-kaelo");
  // One each for Return, keypad Enter and the button. The callback only counts, which is why the
  // text is still in the controller afterwards.
  EXPECT_EQ(sends_, 3);
  EXPECT_EQ(controller_.text(), "Hello") << "Enter never breaks the line";

  // Each row blocks sending for one reason alone. In the listening row canSend stays true, so only
  // the voice state can be what stops it.
  struct Case {
    const char* name;
    bool busy, canSend, listening;
  } blocked[] = {{"busy", true, true, false}, {"not ready", false, false, false}, {"listening", false, true, true}};
  for (const Case& c : blocked) {
    SCOPED_TRACE(c.name);
    composer_.update(options(c.busy, c.canSend));
    voice_.setValue(c.listening ? DiroOstrelVoiceState::listening() : DiroOstrelVoiceState::idle());
    testing::pumpFrame(composer_);
    // Reset in each round, so the count below belongs to this row's Return.
    sends_ = 0;
    testing::pressKey(input(), GDK_KEY_Return);
    EXPECT_FALSE(button("send-kaelo").get_sensitive());
    EXPECT_EQ(sends_, 0);
    EXPECT_EQ(controller_.text(), "Hello");
    // Only busy disables the microphone; while listening it has to stay usable, as a tap on it is
    // how listening stops.
    EXPECT_EQ(button("microphone-kaelo").get_sensitive(), !c.busy);
    EXPECT_EQ(ui::findByKey(composer_, "send-progress-kaelo") != nullptr, c.busy) << "the progress while busy";
  }
}

TEST_F(ComposerTest, TheMicrophoneFollowsTheVoiceStateAndItsMessageShowsBelow) {
  EXPECT_EQ(button("microphone-kaelo").get_tooltip_text(), "Start voice input");
  testing::press(composer_, "microphone-kaelo");
  EXPECT_EQ(toggles_, 1);
  // The toggle callback does no more than count, so the test itself moves the voice state on.
  voice_.setValue(DiroOstrelVoiceState::listening());
  testing::pumpFrame(composer_);
  EXPECT_EQ(button("microphone-kaelo").get_tooltip_text(), "Stop voice input");
  EXPECT_TRUE(testing::showsText(composer_, "Listening\u2026 tap the microphone to stop."));

  DiroDashComposerOptions withNotice = options(false, true);
  withNotice.speechNotice = "Your voice helps Kaelo learn.";
  composer_.update(withNotice);
  testing::pumpFrame(composer_);
  EXPECT_TRUE(testing::showsText(button("unity-learning-speech-notice"), "Your voice helps Kaelo learn."));
  EXPECT_TRUE(testing::showsText(composer_, "Share your thoughts with Kaelo\u2026")) << "the hint";
}

TEST_F(ComposerTest, ShiftEnterReplacesTheSelectionWithALineBreak) {
  testing::typeInto(input(), "abcd");
  // Offsets 1 to 3 cover "bc". The line break takes their place, giving "a\nd" with the caret at
  // 2, just behind the break.
  controller_.setSelection({1, 3});
  testing::pumpFrame(composer_);
  testing::pressKey(input(), GDK_KEY_Return, GDK_SHIFT_MASK);
  ASSERT_TRUE(testing::pumpUntil([&] { return controller_.text() == "a\nd"; }, "the line broken")) << controller_.text();
  EXPECT_EQ(controller_.selection(), platform::TextSelection::collapsed(2));
  EXPECT_FALSE(controller_.composing().isValid());
  EXPECT_EQ(sends_, 0);
  testing::typeInto(input(), "x");
  EXPECT_EQ(controller_.text(), "a\nxd") << "the caret stood just after the line break";
}

// The field is the theme's field: its fill inside a rounded outline, with what lies behind it
// showing at its corners, not a square box painted over the outline.
TEST_F(ComposerTest, TheFieldIsDrawnRoundedInsideItsOutline) {
  testing::pumpFrame(composer_);
  Gtk::Widget& field = *ui::findByKey(composer_, "chat-composer-kaelo");
  const int width = field.get_allocated_width();
  const int height = field.get_allocated_height();
  // The size is checked first so that the corner, centre and edge pixels sampled below are
  // distinct points inside the field.
  ASSERT_GT(width, 40);
  ASSERT_GT(height, 30);
  EXPECT_EQ(ui::alphaOf(testing::drawnPixel(field, 3, 3)), 0) << "the corner is rounded off";
  EXPECT_EQ(ui::alphaOf(testing::drawnPixel(field, width - 4, height - 4)), 0) << "the far corner too";
  const ui::Argb fill = testing::drawnPixel(field, width / 2, height / 2);
  EXPECT_EQ(ui::alphaOf(fill), 255) << "the field is filled";
  // Halfway up the left edge is away from the rounded corners, so a colour other than the fill
  // there comes from the outline.
  EXPECT_NE(testing::drawnPixel(field, 0, height / 2), fill) << "its outline is drawn";
}

}  // namespace
}  // namespace diro::dashboard
