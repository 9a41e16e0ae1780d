/*
 * Sends keys to windows and checks who sees them: handlers run in registration order, one that
 * throws counts as not having consumed the key, and a key nobody consumed reaches the window's own
 * signal handler. Handlers write their names to one shared log, so each expectation compares the
 * whole path of one key, and the log has to be cleared between presses.
 */
#include <diro/ui/keyboard_handlers.h>

#include <diro/testing/screen.h>
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

// A key pressed and let go on the keyboard, with `window` brought forward.
void pressKey(Gtk::Window& window, guint keyval) { testing::pressKey(window, keyval); }

class KeyboardHandlersTest : public ::testing::Test {
 protected:
  testing::TestWindow window;
  Gtk::Label content{"content"};
  std::vector<std::string> log;

  void SetUp() override {
    window.show(content);
    // What the window does with a key that no handler consumed.
    window.window().signal_key_press_event().connect(
        [this](GdkEventKey*) {
          log.push_back("window");
          return false;
        },
        true);
  }

  // The lambda copies `name` but reaches `log` through `this`, so it may outlive this call but not
  // the fixture. It logs each key it is given and consumes just one.
  KeyboardHandlers::Handler logging(std::string name, guint consumes) {
    return [this, name, consumes](const GdkEventKey& event) {
      log.push_back(name);
      return event.keyval == consumes;
    };
  }
};

TEST_F(KeyboardHandlersTest, HandlersRunInRegistrationOrderUntilOneConsumesTheKey) {
  KeyboardHandlers& handlers = KeyboardHandlers::of(window.window());
  EXPECT_EQ(&KeyboardHandlers::of(window.window()), &handlers);
  platform::Subscription first = handlers.add(logging("first", GDK_KEY_Back));
  platform::Subscription failing = handlers.add([this](const GdkEventKey&) -> bool {
    log.push_back("failing");
    throw std::runtime_error("broken handler");
  });
  platform::Subscription second = handlers.add(logging("second", GDK_KEY_Escape));
  pressKey(window.window(), GDK_KEY_a);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "failing", "second", "window"}));
  log.clear();
  pressKey(window.window(), GDK_KEY_Back);
  EXPECT_EQ(log, (std::vector<std::string>{"first"}));
  log.clear();
  pressKey(window.window(), GDK_KEY_Escape);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "failing", "second"}));
  log.clear();
  first.cancel();
  failing.cancel();
  // With `first` gone nothing consumes Back, since `second` takes only Escape, so the key goes on
  // to the window.
  pressKey(window.window(), GDK_KEY_Back);
  EXPECT_EQ(log, (std::vector<std::string>{"second", "window"}));
}

TEST_F(KeyboardHandlersTest, AWidgetsHandlerFollowsItToAnotherWindow) {
  platform::Subscription following = KeyboardHandlers::addFor(content, logging("content", GDK_KEY_Back));
  pressKey(window.window(), GDK_KEY_Back);
  EXPECT_EQ(log, (std::vector<std::string>{"content"}));

  testing::TestWindow other;
  static_cast<Gtk::Container&>(window.host()).remove(content);
  other.show(content);
  log.clear();
  pressKey(window.window(), GDK_KEY_Back);
  EXPECT_EQ(log, (std::vector<std::string>{"window"}));
  log.clear();
  pressKey(other.window(), GDK_KEY_Back);
  EXPECT_EQ(log, (std::vector<std::string>{"content"}));

  log.clear();
  following.cancel();
  pressKey(other.window(), GDK_KEY_Back);
  // Not even "window" is logged, because SetUp connects that handler to the fixture's window and
  // not to `other`.
  EXPECT_TRUE(log.empty());
  // `content` belongs to the fixture and outlives `other`, so it is taken out before that window
  // is destroyed.
  static_cast<Gtk::Container&>(other.host()).remove(content);
}

}  // namespace
}  // namespace diro::ui
