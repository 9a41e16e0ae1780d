/*
 * Checks when a frame ticker calls back and what elapsed time it reports. Most tests give it a
 * manual frame source, so time moves only when a test advances it and the expected times are
 * exact. The animated view sits in a tab of a page on a navigator, which lets the tests hide it by
 * a route, a tab, the settings or the window's state. The last test uses the window's real frame
 * clock and so checks order rather than exact times.
 */
#include <diro/ui/frame_ticker.h>

#include <diro/testing/screen.h>
#include <diro/testing/window_state.h>
#include <diro/ui/animation_settings.h>
#include <diro/ui/navigator.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>
#include <gtkmm/stack.h>

#include <functional>
#include <memory>
#include <vector>

namespace diro::ui {
namespace {

using namespace std::chrono_literals;

void setAnimationsEnabled(bool enabled) {
  Gtk::Settings::get_default()->property_gtk_enable_animations() = enabled;
}

// A page of two retained tabs; the first holds the animated view.
class TabsPage : public Gtk::Box {
 public:
  TabsPage() {
    tabs.add(animated);
    tabs.add(other);
    pack_start(tabs);
  }
  Gtk::Stack tabs;
  Gtk::Label animated{"orb"};
  Gtk::Label other{"list"};
};

// The test main disables animations for every screen test; tickers need them on.
class FrameTickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setAnimationsEnabled(true);
    window.show(navigator);
    auto page = std::make_unique<TabsPage>();
    // The page is moved into its route next, so this plain pointer is taken first; it is valid
    // while that route stays on the navigator.
    tabs = page.get();
    (void)navigator.push(std::make_shared<PageRoute>(std::move(page), RouteSettings{"tabs"}));
    testing::pumpFrame(navigator);
  }
  // The setting is shared by the whole process, so it goes back to what the other screen tests
  // expect.
  void TearDown() override { setAnimationsEnabled(false); }

  // Returns only the ticks of this one 10 ms step, since the earlier ones are cleared first.
  std::vector<FrameTime> frame() {
    ticks.clear();
    frames.advance(10ms);
    testing::pump();
    return ticks;
  }

  testing::TestWindow window;
  Navigator navigator;
  TabsPage* tabs = nullptr;
  ManualFrameSource frames;
  std::vector<FrameTime> ticks;
};

TEST_F(FrameTickerTest, CountsTimeFromItsFirstFrame) {
  FrameTicker ticker(tabs->animated, [this](FrameTime elapsed) { ticks.push_back(elapsed); }, frames);
  EXPECT_FALSE(frames.hasRequests()) << "not started";
  frames.advance(5ms);
  ticker.start();
  EXPECT_TRUE(ticker.isTicking());
  frames.advance(10ms);
  frames.advance(16ms);
  // The first frame after the start reports 0, whatever time passed before it; the second reports
  // the 16 ms since then.
  EXPECT_EQ(ticks, (std::vector<FrameTime>{0ms, 16ms}));
  ticker.stop();
  EXPECT_FALSE(frames.hasRequests()) << "a stopped ticker asks for no frames";
  frames.advance(10ms);
  EXPECT_EQ(ticks.size(), 2u);
  ticker.start();
  // Starting twice must not ask for frames twice: the two steps below add two ticks, not four.
  ticker.start();
  frames.advance(10ms);
  frames.advance(10ms);
  EXPECT_EQ(ticks, (std::vector<FrameTime>{0ms, 16ms, 0ms, 10ms})) << "a new start counts anew";
}

TEST_F(FrameTickerTest, DoesNotTickWhileItsViewCannotBeSeenMoving) {
  struct Case {
    const char* what;
    std::function<void()> hide;
    std::function<void()> show;
  };
  const Case cases[] = {
      {"a page behind another route",
       [&] {
         (void)navigator.push(std::make_shared<PageRoute>(std::make_unique<Gtk::Label>("above"),
                                                          RouteSettings{"above"}));
       },
       [&] { navigator.pop(); }},
      {"a retained tab that is not shown", [&] { tabs->tabs.set_visible_child(tabs->other); },
       [&] { tabs->tabs.set_visible_child(tabs->animated); }},
      {"animations disabled", [] { setAnimationsEnabled(false); },
       [] { setAnimationsEnabled(true); }},
      {"the application paused",
       [&] { testing::reportWindowState(window.window(), GDK_WINDOW_STATE_ICONIFIED); },
       [&] { testing::reportWindowState(window.window(), GDK_WINDOW_STATE_FOCUSED); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case has a ticker of its own, so its time begins at 0 again.
    FrameTicker ticker(tabs->animated, [this](FrameTime elapsed) { ticks.push_back(elapsed); },
                       frames);
    ticker.start();
    EXPECT_EQ(frame().size(), 1u);
    c.hide();
    testing::pumpFrame(window.window());
    EXPECT_TRUE(frame().empty());
    EXPECT_TRUE(frame().empty());
    EXPECT_FALSE(ticker.isTicking());
    // Hidden, the ticker is still started but asks for no frames. That is why showing the view is
    // enough to resume it, without another start.
    EXPECT_TRUE(ticker.isActive());
    EXPECT_FALSE(frames.hasRequests());
    c.show();
    testing::pumpFrame(window.window());
    // The first tick was at 0, two steps of 10 ms went by unseen, and this step is the third: 30
    // ms. The pumping in between doesn't advance the manual source.
    EXPECT_EQ(frame(), (std::vector<FrameTime>{30ms})) << "time went on meanwhile";
  }
  setAnimationsEnabled(false);
  FrameTicker started(tabs->animated, [this](FrameTime elapsed) { ticks.push_back(elapsed); },
                      frames);
  started.start();
  EXPECT_FALSE(started.isTicking()) << "started while animations are disabled";
}

TEST_F(FrameTickerTest, ASimulationKeepsTickingWithAnimationsDisabledButNotWhenUnseen) {
  FrameTicker ticker(tabs->animated, [this](FrameTime elapsed) { ticks.push_back(elapsed); }, frames,
                     PausedTime::counts, FrameTickerUse::simulation);
  setAnimationsEnabled(false);
  ticker.start();
  EXPECT_EQ(frame().size(), 1u);
  // The second frame arrives 10 ms after the first although animations are off: a simulation
  // ignores that setting.
  EXPECT_EQ(frame(), (std::vector<FrameTime>{10ms}));
  tabs->tabs.set_visible_child(tabs->other);
  testing::pumpFrame(window.window());
  EXPECT_TRUE(frame().empty()) << "a tab that is not shown";
  // The window is paused before the tab comes back, so from here the pause alone holds the ticker.
  testing::reportWindowState(window.window(), GDK_WINDOW_STATE_ICONIFIED);
  tabs->tabs.set_visible_child(tabs->animated);
  testing::pumpFrame(window.window());
  EXPECT_TRUE(frame().empty()) << "the application paused";
  testing::reportWindowState(window.window(), GDK_WINDOW_STATE_FOCUSED);
  EXPECT_EQ(frame().size(), 1u);
}

TEST_F(FrameTickerTest, FollowsTheFrameClockOfItsWindow) {
  // No source is passed here, so the ticker takes its frames from the window's own clock.
  FrameTicker ticker(tabs->animated, [this](FrameTime elapsed) { ticks.push_back(elapsed); });
  ticker.start();
  ASSERT_TRUE(testing::pumpUntil([&] { return ticks.size() >= 3; }, "three frames"));
  EXPECT_EQ(ticks.front(), 0us);
  EXPECT_LT(ticks[1], ticks[2]);
  ticker.stop();
  // The count is taken after the stop; two more real frames must not change it.
  const std::size_t seen = ticks.size();
  testing::pumpFrame(navigator);
  testing::pumpFrame(navigator);
  EXPECT_EQ(ticks.size(), seen);

  // A request may outlive its widget: ending it then does nothing.
  auto label = std::make_unique<Gtk::Label>("gone");
  platform::Subscription request = frameClockSource().requestFrames(*label, [](FrameTime) {});
  EXPECT_TRUE(request.active());
  // Destroying the widget ends the request, so the cancel below meets one that is no longer
  // active.
  label.reset();
  EXPECT_FALSE(request.active());
  request.cancel();
}

}  // namespace
}  // namespace diro::ui
