// Animated emoji (their shared clocks, the views, the picker) and the chat tools tab, as the
// user meets them in a window, on the manual clock.

#include <diro/messenger/pages/animated_emoji.h>
#include <diro/messenger/pages/chat_tools.h>
#include <diro/messenger/pages/emoji_picker.h>
#include <diro/messenger/pages/thread_page.h>
#include <diro/platform/completer.h>
#include <diro/testing/screen.h>
#include <diro/testing/window_input.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

namespace diro::messenger {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using std::chrono::milliseconds;

// The frame period shared by these tests; the clock test sets it against 380 ms to get a second,
// separate clock.
constexpr milliseconds kInterval{350};

// Tests run with animations off; these turn them on (and back off at the end).
class AnimationsOn {
 public:
  // The setting sits on the process-wide default Gtk::Settings, so it reaches every widget in the
  // test program until the destructor switches it off.
  AnimationsOn() { Gtk::Settings::get_default()->property_gtk_enable_animations() = true; }
  ~AnimationsOn() {
    Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
    // The lifecycle is reported through a static call and not to one clock, so ending on resumed
    // keeps a paused state from reaching the next test.
    DiroEmojiClock::reportLifecycle(ui::AppLifecycleState::resumed);
  }
};

TEST(EmojiClock, ListenersAreCountedAndTheTimerRunsOnlyWhileOneListensInTheForeground) {
  AnimationsOn animations;
  platform::ManualClock clock;
  DiroEmojiClock& emoji = DiroEmojiClock::forInterval(kInterval, clock);
  EXPECT_EQ(&DiroEmojiClock::forInterval(kInterval, clock), &emoji) << "one clock per interval";
  EXPECT_NE(&DiroEmojiClock::forInterval(milliseconds(380), clock), &emoji);
  int ticks = 0;
  // Only the addresses of a and b matter: they are the keys that listeners are added and removed
  // under, and their values are never read.
  int a = 0, b = 0;
  emoji.removeListener(&b);
  EXPECT_EQ(emoji.listenerCount(), 0) << "removing a stranger changes nothing";
  // Adding the same key twice counts as two listeners but keeps one callback per tick, so two
  // removals are needed before the timer stops.
  emoji.addListener(&a, [&] { ++ticks; });
  emoji.addListener(&a, [&] { ++ticks; });
  EXPECT_TRUE(emoji.running());
  EXPECT_EQ(clock.pendingTimers(), 1u);
  // Exactly one period is enough for a tick: the counter goes from 0 to 1, and the callback runs
  // once for the doubled key.
  clock.advance(kInterval);
  EXPECT_EQ(emoji.tick(), 1);
  EXPECT_EQ(ticks, 1) << "a listener added twice hears a tick once";
  emoji.removeListener(&a);
  EXPECT_TRUE(emoji.running()) << "added twice, removed once";
  emoji.removeListener(&a);
  EXPECT_FALSE(emoji.running());
  EXPECT_EQ(clock.pendingTimers(), 0u);

  // Losing the last listener stopped the timer but did not reset the counter, which is still 1
  // when b joins.
  emoji.addListener(&b, [&] { ++ticks; });
  DiroEmojiClock::reportLifecycle(ui::AppLifecycleState::paused);
  EXPECT_FALSE(emoji.running()) << "the background stops the timer";
  // Three periods would bring the counter to 4 if the timer still ran. Missed ticks are not made
  // up later either: after resuming, one period gives 2.
  clock.advance(kInterval * 3);
  EXPECT_EQ(emoji.tick(), 1);
  DiroEmojiClock::reportLifecycle(ui::AppLifecycleState::resumed);
  EXPECT_TRUE(emoji.running());
  clock.advance(kInterval);
  EXPECT_EQ(emoji.tick(), 2) << "it goes on from where it was";
  // The callback captures the local ticks by reference, so the listener has to go before the test
  // returns.
  emoji.removeListener(&b);
}

// Each view counts frames from the moment it started, not from the shared clock's tick. The first
// view goes "1", "2", "3" over two periods, while the second, joining after one period, goes "a",
// "b".
TEST(AnimatedEmoji, TwoViewsOfOneIntervalShareOneTimerEachFromItsOwnFirstFrame) {
  AnimationsOn animations;
  platform::ManualClock clock;
  diro::testing::TestWindow window(360, 720, clock);
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  DiroAnimatedEmoji first({"1", "2", "3"}, 58, kInterval, "Animated emoji", clock);
  root.pack_start(first, Gtk::PACK_SHRINK);
  window.show(root);
  EXPECT_TRUE(first.animating());
  clock.advance(kInterval);
  EXPECT_EQ(first.shownFrame(), "2");
  DiroAnimatedEmoji second({"a", "b"}, 58, kInterval, "Animated emoji", clock);
  root.pack_start(second, Gtk::PACK_SHRINK);
  root.show_all();
  // The second view is packed into a window that is already open, so a frame is pumped to get it
  // laid out before its state and the timers are checked.
  diro::testing::pumpFrame(window.window());
  EXPECT_EQ(second.shownFrame(), "a") << "its own first frame";
  EXPECT_EQ(clock.pendingTimers(), 1u) << "one timer for both";
  clock.advance(kInterval);
  EXPECT_EQ(first.shownFrame(), "3");
  EXPECT_EQ(second.shownFrame(), "b");

  // Frames are compared by content, since this is a newly built vector. A restart would have put
  // the view back on "a".
  second.update({"a", "b"}, kInterval);
  EXPECT_EQ(second.shownFrame(), "b") << "equal frames change nothing";
  second.update({"x", "y"}, kInterval);
  EXPECT_EQ(second.shownFrame(), "x") << "new frames restart it";

  // Both views leave the clock once their window is hidden, even though the objects still exist;
  // the pump lets the hiding take effect first.
  window.window().hide();
  diro::testing::pump();
  EXPECT_EQ(clock.pendingTimers(), 0u) << "nothing shown, nothing ticks";
}

TEST(AnimatedEmoji, WithReducedMotionOrOneFrameOnlyTheFirstFrameShows) {
  platform::ManualClock clock;
  diro::testing::TestWindow window(360, 720, clock);
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  DiroAnimatedEmoji still({"1", "2"}, 58, kInterval, "Animated emoji", clock);
  root.pack_start(still, Gtk::PACK_SHRINK);
  window.show(root);
  // With animations off the view joins no clock at all, which is why no timer is pending, rather
  // than ticking and ignoring the ticks.
  clock.advance(kInterval * 2);
  EXPECT_EQ(still.shownFrame(), "1");
  EXPECT_FALSE(still.animating());
  EXPECT_EQ(clock.pendingTimers(), 0u);

  // Created halfway through so that the setting changes while the view is already on screen. The
  // pump lets the change reach the view.
  AnimationsOn animations;
  diro::testing::pump();
  EXPECT_TRUE(still.animating()) << "the setting is followed while shown";
  DiroAnimatedEmoji single({"😀"}, 58, kInterval, "Animated emoji", clock);
  // An empty frame list is allowed: the view falls back to showing 😀.
  DiroAnimatedEmoji none({}, 58, kInterval, "Animated emoji", clock);
  root.pack_start(single, Gtk::PACK_SHRINK);
  root.pack_start(none, Gtk::PACK_SHRINK);
  root.show_all();
  diro::testing::pumpFrame(window.window());
  EXPECT_FALSE(single.animating());
  EXPECT_EQ(none.shownFrame(), "😀");
}

// The picker over a first page; its send answers as the test says.
class PickerTest : public ::testing::Test {
 public:
  // The picker is pushed over a plain first page, so that closing it leaves the navigator
  // something to return to.
  PickerTest() {
    root.pack_start(navigator, Gtk::PACK_EXPAND_WIDGET);
    (void)navigator.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Thread"), ui::RouteSettings{"thread", {}}));
    // The callback captures the fixture, so the picker must be gone before the members below are
    // destroyed; the destructor sees to that.
    auto picker = std::make_unique<DiroAnimatedEmojiPicker>(
        [this](std::string wire) { return answer(std::move(wire)); }, clock);
    // Keeps the route's pending result, which completes when the picker is popped. The tests read
    // it to learn whether the picker closed and with what value.
    closed = navigator.push(std::make_shared<ui::PageRoute>(std::move(picker), ui::RouteSettings{"picker", {}}));
    window.show(root);
    diro::testing::pumpFrame(window.window());
  }
  // Pops the picker and drains the main loop while clock, sent and reply still exist, because
  // queued work may still refer to them.
  ~PickerTest() override {
    while (navigator.canPop()) navigator.pop();
    platform::drainMainLoop();
  }
  // A coroutine, so the throw goes to the task's promise and not straight to the caller. The text
  // is recorded before failing is looked at, so failed attempts count in sent too. Taking wire by
  // value keeps it alive in the coroutine frame.
  platform::Task<DiroEmojiSendAnswer> answer(std::string wire) {
    sent.push_back(wire);
    if (failing) throw std::runtime_error("the service went away");
    co_return reply;
  }
  // A label that is missing and one that is hidden both read as empty, so tests can wait for a
  // message with !status().empty().
  std::string status() {
    auto* label = dynamic_cast<Gtk::Label*>(maybeFind(window, "vesh-emoji-send-status"));
    return label && label->get_visible() ? std::string(label->get_text()) : std::string();
  }
  void tapFace(int index) {
    press(window, "vesh-emoji-face-" + std::to_string(index));
    diro::testing::pumpFrame(window.window());
  }

  // Declared before the window, whose initializer uses it; members are destroyed in reverse order,
  // so the clock also outlives the window.
  platform::ManualClock clock;
  diro::testing::TestWindow window{360, 720, clock};
  Gtk::Box root{Gtk::ORIENTATION_VERTICAL};
  ui::Navigator navigator;
  std::optional<ui::RouteResult> closed;
  // The flag says whether the send was accepted; the text is what the picker shows when it was
  // not. Tests change it before pressing send, as answer() reads it when it runs.
  DiroEmojiSendAnswer reply{true, "Message sent."};
  bool failing = false;
  std::vector<std::string> sent;
};

TEST_F(PickerTest, FiveFacesAtMostUndoMakesRoomAndTwoAreNeededToSend) {
  press(window, "vesh-emoji-tab-Create");
  diro::testing::pumpFrame(window.window());
  tapFace(0);
  EXPECT_FALSE(find<Gtk::Button>(window, "vesh-emoji-send-custom").get_sensitive()) << "one frame";
  for (int face : {1, 2, 3, 4}) tapFace(face);
  EXPECT_EQ(find<Gtk::Label>(window, "vesh-emoji-frame-count").get_text(), "5/5 frames");
  // The sixth tap is refused and leaves the five frames alone. Undo then drops face 4 and face 86
  // takes its place, so the text sent below ends in 😁|🫨 and holds nothing of face 5.
  tapFace(5);
  EXPECT_EQ(status(), "Maximum 5 frames");
  press(window, "vesh-emoji-undo");
  tapFace(86);
  EXPECT_EQ(status(), "");
  EXPECT_EQ(find<Gtk::Label>(window, "vesh-emoji-frame-count").get_text(), "5/5 frames");
  reply = {false, "Another send is in progress."};
  press(window, "vesh-emoji-send-custom");
  // The status was checked to be empty just before, so the first text to appear is the answer to
  // this send.
  ASSERT_TRUE(pumpUntil([&] { return !status().empty(); }, "the refusal"));
  EXPECT_EQ(status(), "Another send is in progress.");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "EMOJI:😀|😃|😄|😁|🫨");
  EXPECT_FALSE(closed->isCompleted()) << "a refused send keeps the page and its frames";
}

TEST_F(PickerTest, AnAcceptedSendClosesThePickerWithTrue) {
  press(window, "vesh-emoji-preset-wink");
  press(window, "vesh-emoji-send-preset");
  ASSERT_TRUE(pumpUntil([&] { return closed->isCompleted(); }, "the picker closing"));
  // The route's result is untyped until resultAs reads it as the bool the picker closed with.
  EXPECT_EQ(ui::resultAs<bool>(closed->value()), true);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "EMOJI:😊|😉|😊");
}

// An exception is handled apart from a refusal: the page shows its own sentence instead of the
// reply's text, and the button becomes usable again.
TEST_F(PickerTest, ASendThatFailsIsNotTakenForSentAndCanBeTriedAgain) {
  press(window, "vesh-emoji-preset-wink");
  failing = true;
  press(window, "vesh-emoji-send-preset");
  ASSERT_TRUE(pumpUntil([&] { return !status().empty(); }, "the failure"));
  EXPECT_EQ(status(), "The send was not confirmed. Check your chat before retrying.");
  EXPECT_FALSE(closed->isCompleted()) << "the picker stays";
  EXPECT_TRUE(find<Gtk::Button>(window, "vesh-emoji-send-preset").get_sensitive()) << "the send can be tried again";
  failing = false;
  press(window, "vesh-emoji-send-preset");
  ASSERT_TRUE(pumpUntil([&] { return closed->isCompleted(); }, "the picker closing"));
  // Two, because the attempt that threw was recorded as well.
  EXPECT_EQ(sent.size(), 2u);
}

// The tools tab on the phone: held for 500 ms, then moved.
TEST(ChatToolsTab, AHeldPressMovedPast32PixelsUpExpandsAndDownCollapses) {
  platform::ManualClock clock;
  diro::testing::TestWindow window(360, 720, clock);
  Gtk::Box root(Gtk::ORIENTATION_VERTICAL);
  Gtk::Label spacer("above");
  // Leaves 300 px above the handle, so the pointer can move 40 px up and stay inside the window;
  // -1 leaves the width to the layout.
  spacer.set_size_request(-1, 300);
  root.pack_start(spacer, Gtk::PACK_SHRINK);
  DiroChatToolsTab tab("vesh-chat-tools-handle", clock);
  root.pack_start(tab, Gtk::PACK_SHRINK);
  window.show(root);
  int prayers = 0;
  tab.setActions(root, {.prayerShare = [&] { ++prayers; }});
  diro::testing::pumpFrame(window.window());
  EXPECT_TRUE(diro::testing::showsText(window, "Hold & swipe up"));
  // The panel is still collapsed at this point, so its tools are looked up with Reach::all.
  EXPECT_FALSE(find<Gtk::Button>(window, "vesh-chat-tool-Echo", ui::Reach::all).get_sensitive()) << "Echo is never ready";
  EXPECT_EQ(find<Gtk::Button>(window, "vesh-chat-tool-Echo", ui::Reach::all).get_tooltip_text(), "Echo — coming next");

  GtkWidget* top = GTK_WIDGET(window.window().gobj());
  // Taken once, before anything expands, so each later move is measured from the point of the
  // press. Screen y grows downwards: a negative dy is a move up.
  const auto at = diro::testing::pointOnScreen(find<Gtk::Widget>(window, "vesh-chat-tools-handle"));
  auto moveTo = [&](double dy) {
    diro::testing::input::movePointer(top, {at.x, at.y + dy});
    diro::testing::pump();
  };
  diro::testing::input::movePointer(top, at);
  diro::testing::input::buttonDown(top);
  diro::testing::pump();
  // Far enough at 40 px, but the manual clock has not moved since the press, so the hold has not
  // begun.
  moveTo(-40);
  EXPECT_FALSE(tab.expanded()) << "not held yet";
  moveTo(0);
  clock.advance(DiroChatToolsTab::kHold);
  // The limit is strict: 32 px does nothing and 33 px expands.
  moveTo(-32);
  EXPECT_FALSE(tab.expanded()) << "within 32 px";
  moveTo(-33);
  EXPECT_TRUE(tab.expanded());
  // Between the two limits the tab keeps its state; only going 33 px below the start collapses it
  // again.
  moveTo(0);
  EXPECT_TRUE(tab.expanded()) << "back to the start is not past it";
  moveTo(33);
  EXPECT_FALSE(tab.expanded());
  // The tab is collapsed here, so a release taken for a tap would toggle it open.
  diro::testing::input::buttonUp(top);
  diro::testing::pump();
  EXPECT_FALSE(tab.expanded()) << "the release that ends a swipe is no tap";

  press(window, "vesh-chat-tools-handle");
  diro::testing::pumpFrame(window.window());
  EXPECT_TRUE(tab.expanded()) << "a tap toggles";
  EXPECT_TRUE(diro::testing::showsText(window, "Chat tools"));
  press(window, "vesh-chat-tool-Prayer Share");
  EXPECT_EQ(prayers, 1);
  EXPECT_FALSE(tab.expanded()) << "a tool collapses the panel first";
}

}  // namespace
}  // namespace diro::messenger
