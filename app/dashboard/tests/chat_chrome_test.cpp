/*
 * Checks the chat header's one-row and two-row layouts and its disabled buttons on a page shown in
 * a test window. Each case builds a fresh page with the header above the empty-conversation panel,
 * shows its root, and only then measures or presses widgets found by key. Presses are counted
 * through the callbacks handed in.
 */
#include <diro/dashboard/dash_chat_chrome.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/button.h>

namespace diro::dashboard {
namespace {

// Members are built in declaration order, so root exists before presented takes it. The welcome
// callback captures this, so a page has to stay where it was built.
struct ChatPage {
  explicit ChatPage(DiroDashChatHeader::Options options,
                    const testing::PresentationCase& look = testing::allPresentations().front())
      : presented(root, look), header(std::move(options)) {
    root.pack_start(header, Gtk::PACK_SHRINK);
    root.pack_start(welcome, Gtk::PACK_EXPAND_WIDGET);
  }
  Gtk::Box root{Gtk::ORIENTATION_VERTICAL};
  testing::Presented presented;
  DiroDashChatHeader header;
  int begins = 0;
  DiroDashEmptyConversation welcome{[this] { ++begins; }, [] {}};
};

// Gives the widget's top edge in root's coordinates. Both must be realized under a common
// ancestor, otherwise GTK stores nothing and y stays 0.
int topOf(Gtk::Widget& widget, Gtk::Widget& root) {
  int x = 0, y = 0;
  widget.translate_coordinates(root, 0, 0, x, y);
  return y;
}

TEST(DiroDashChatHeaderTest, OneRowWhenShortAndWideElseTwo) {
  struct Case {
    int width, height;
    bool compact;
  };
  for (const Case c : {Case{900, 400, true}, Case{400, 800, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    testing::TestWindow window(c.width, c.height);
    int backs = 0;
    ChatPage page({"Evening prayer", {}, {}, {}, [&] { ++backs; }, [] {}, [] {}});
    window.show(page.root);
    // The layout follows the allocated size, which arrives only once the main loop runs. The
    // assertion stops the case here, because the positions below mean nothing in the other layout.
    ASSERT_TRUE(testing::pumpUntil([&] { return page.header.compact() == c.compact; }, "the header's layout"));
    testing::pumpFrame(page.header);
    Gtk::Widget& back = testing::find(page.header, "dash-chat-back");
    Gtk::Widget& reset = testing::find(page.header, "dash-chat-reset");
    Gtk::Widget& options = testing::find(page.header, "dash-chat-options");
    EXPECT_EQ(testing::maybeFind(page.header, "dash-chat-row") != nullptr, c.compact);
    if (c.compact) {
      EXPECT_EQ(topOf(reset, page.root), topOf(back, page.root));
      EXPECT_EQ(testing::find(page.header, "dash-chat-row").get_margin_top(), 0);
    } else {
      EXPECT_GT(topOf(reset, page.root), topOf(back, page.root));
      EXPECT_GT(topOf(options, page.root), topOf(back, page.root));
    }
    testing::press(page.header, "dash-chat-back");
    EXPECT_EQ(backs, 1);
  }
}

TEST(DiroDashChatHeaderTest, AbsentResetAndSaveAreDisabled) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window;
    // The last two callbacks are empty functions, and the header answers each with an insensitive
    // button.
    ChatPage page({"Evening prayer", {}, {}, {}, [] {}, {}, {}}, look);
    window.show(page.root);
    for (const char* key : {"dash-chat-reset", "dash-chat-save"}) {
      SCOPED_TRACE(key);
      auto& button = testing::find<Gtk::Button>(page.header, key);
      EXPECT_FALSE(button.get_sensitive());
      // The press helper throws on an insensitive button, so a disabled control cannot pass as
      // pressed.
      EXPECT_THROW(testing::press(button), testing::ScreenTestFailure);
    }
    testing::press(page.welcome, "dash-chat-begin");
    EXPECT_EQ(page.begins, 1);
    testing::pumpFrame(page.root);
    testing::saveScreenshot(window.window(), look.screenshotName("chat_header_and_welcome_360x720"));
  }
}

}  // namespace
}  // namespace diro::dashboard
