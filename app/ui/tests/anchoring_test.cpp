/*
 * Checks that onAnchored reports each window a widget enters and the moment it leaves, and that
 * anchoringWindow gives the current answer. The first test moves one box between two windows and
 * compares what two subscriptions logged; the second destroys the widget while a subscription to
 * it is still held.
 */
#include <diro/ui/anchoring.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include <memory>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

TEST(AnchoringTest, FollowsTheWidgetIntoAndOutOfWindows) {
  Gtk::Window first;
  Gtk::Window second;
  Gtk::Box holder;
  Gtk::Label widget("anchored");
  holder.add(widget);
  std::vector<std::string> log;
  auto name = [&](Gtk::Window& window) { return &window == &first ? "first" : &window == &second ? "second" : "other"; };
  platform::Subscription following = onAnchored(
      widget, [&](Gtk::Window& window) { log.push_back(name(window)); }, [&] { log.push_back("left"); });
  EXPECT_TRUE(log.empty()) << "not in a window yet";
  // Only the holder is added and removed. The label keeps its parent throughout, so the changes
  // have to be noticed from further up the tree.
  first.add(holder);
  EXPECT_EQ(anchoringWindow(widget), &first);
  first.remove();
  EXPECT_EQ(anchoringWindow(widget), nullptr);
  second.add(holder);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "left", "second"}));

  // A widget already in a window is reported at once.
  std::vector<std::string> late;
  platform::Subscription now = onAnchored(widget, [&](Gtk::Window& window) { late.push_back(name(window)); });
  EXPECT_EQ(late, (std::vector<std::string>{"second"}));

  // Cancelling ends this subscription alone: its log stays at three entries through the next move,
  // while the later one still hears of the first window.
  following.cancel();
  second.remove();
  first.add(holder);
  EXPECT_EQ(log.size(), 3u);
  EXPECT_EQ(late, (std::vector<std::string>{"second", "first"}));
  first.remove();
}

TEST(AnchoringTest, ASubscriptionMayOutliveItsWidget) {
  platform::Subscription following;
  int calls = 0;
  {
    auto widget = std::make_unique<Gtk::Label>("short-lived");
    following = onAnchored(*widget, [&](Gtk::Window&) { ++calls; });
    EXPECT_TRUE(following.active());
  }
  // The widget's end makes the subscription inactive by itself, and cancelling it afterwards must
  // be harmless.
  EXPECT_FALSE(following.active());
  following.cancel();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace diro::ui
