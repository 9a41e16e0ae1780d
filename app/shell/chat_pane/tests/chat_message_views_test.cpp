// The chat pane's message bubbles and status card in each presentation: who said it, on which
// side, in the palette's colours, read as one element.

#include <diro/shell/chat_message_views.h>

#include <diro/dashboard/dash_palette.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>

#include <gtest/gtest.h>
#include <gtkmm.h>

namespace diro::shell {
namespace {

using diro::testing::find;

// Each presentation gets its own window and root box, and the managed bubbles and card are
// destroyed with that box at the end of the round.
TEST(ChatMessageViewsTest, BubblesTellTheSpeakersApartInEveryPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window;
    Gtk::Box root(Gtk::ORIENTATION_VERTICAL, 12);
    testing::Presented presented(root, look);
    root.set_margin_start(16);
    root.set_margin_end(16);
    root.set_margin_top(24);
    // The user label is only spaces, which must count as no name, so the bubble falls back to
    // "You" below.
    auto* asked = Gtk::make_managed<DiroMessageBubble>(DiroMessageBubble::Options{
        .text = "What does it mean to rest?", .isUser = true, .userLabel = "   ", .assistantLabel = "Living Kaelo"});
    // isUser is left out, so this is the persona's bubble. "Ada" is given as well to show that the
    // user's name does not leak into the persona's label.
    auto* answered = Gtk::make_managed<DiroMessageBubble>(DiroMessageBubble::Options{
        .text = "Rest is trust made visible: setting the work down because you are held.",
        .userLabel = "Ada",
        .assistantLabel = "Living Kaelo",
        .accent = 0xFF6C2BD9});
    auto* status = Gtk::make_managed<DiroAdapterStatus>("Reply received. Its saved copy could not be confirmed.", 0xFF6C2BD9);
    root.pack_start(*asked, Gtk::PACK_SHRINK);
    root.pack_start(*answered, Gtk::PACK_SHRINK);
    root.pack_start(*status, Gtk::PACK_SHRINK);
    window.show(root);

    EXPECT_EQ(asked->label(), "You");
    EXPECT_EQ(answered->label(), "Living Kaelo");
    // The accessible name joins speaker and text into one string, using the same fallback label:
    // "You" plus " said: " plus the message.
    EXPECT_EQ(asked->get_accessible()->get_name(), "You said: What does it mean to rest?");
    EXPECT_EQ(answered->get_accessible()->get_name(),
              "Living Kaelo said: Rest is trust made visible: setting the work down because you are held.");
    // The expected colours are looked up for the same style and night setting that the root box
    // was given, so one set of checks serves all the presentations.
    const dashboard::DiroDashPalette& palette = dashboard::diroDashPaletteOf(look.style, look.night);
    EXPECT_EQ(asked->decoration().color, palette.softAccent);
    EXPECT_EQ(answered->decoration().color, palette.panel);
    EXPECT_EQ(answered->decoration().borderColor, palette.border);
    // The card's border is the accent passed to its constructor at 42 percent opacity, not the
    // palette's border colour.
    EXPECT_EQ(status->decoration().borderColor, ui::withOpacity(0xFF6C2BD9, 0.42));
    // The user's bubble ends at the right edge, the persona's starts at the left.
    Gtk::Allocation user = asked->get_allocation();
    Gtk::Allocation persona = answered->get_allocation();
    // The root box has margins of 16 on both sides, so the right edge lies 16 short of the
    // window's width: 344 in a window 360 wide.
    EXPECT_EQ(user.get_x() + user.get_width(), window.window().get_allocated_width() - 16);
    EXPECT_EQ(persona.get_x(), 16);
    EXPECT_LE(status->get_allocated_width(), DiroAdapterStatus::kMaxWidth);
    // Compares addresses, so the key must belong to the user's bubble and not to the persona's.
    EXPECT_EQ(&find<DiroMessageBubble>(root, "message-bubble-user"), asked);
    testing::saveScreenshot(window.window(), look.screenshotName("chat-bubbles-360x720"));
  }
}

// The window is 1440 wide so that the bubble's own limit, not the window, decides where the text
// wraps.
TEST(ChatMessageViewsTest, ALongMessageStaysWithinTheBubbleWidth) {
  testing::TestWindow window(1440, 900);
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  testing::Presented presented(root, testing::allPresentations().front());
  std::string text;
  // "steadfast " has ten characters, so the message is 2000 characters long and has to wrap.
  for (int word = 0; word < 200; ++word) text += "steadfast ";
  auto* bubble = Gtk::make_managed<DiroMessageBubble>(
      DiroMessageBubble::Options{.text = text, .assistantLabel = "Living Word", .accent = 0xFFC62828});
  root.pack_start(*bubble, Gtk::PACK_SHRINK);
  window.show(root);
  EXPECT_LE(bubble->get_allocated_width(), DiroMessageBubble::kMaxWidth + 2);
  // The lower bound matters too: a bubble that wrapped far too early would pass the upper limit
  // alone. The width may fall short of the maximum by less than 40.
  EXPECT_GT(bubble->get_allocated_width(), DiroMessageBubble::kMaxWidth - 40);
}

}  // namespace
}  // namespace diro::shell
