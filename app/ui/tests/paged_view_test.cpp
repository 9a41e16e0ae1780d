// The paged view of hubs and carousels, swiped by a finger.

#include <diro/ui/paged_view.h>

#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>
#include <gtkmm/settings.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

using namespace std::chrono_literals;

// Counts page builds and records button presses for a view that each test creates itself. The
// views are locals of the test bodies, so the fixture members their callbacks and options point to
// outlive them.
class PagedViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<Gtk::Widget> page(int index) {
    ++builds[index];
    auto button = std::make_unique<Gtk::Button>("Page " + std::to_string(index));
    button->signal_clicked().connect([this, index] { pressed.push_back(index); });
    return button;
  }
  PagedViewOptions options() {
    return {.pageKey = [](int index) { return "hub-page-" + std::to_string(index); }, .frames = &frames};
  }
  // A finger swiping across the view: right to left (`forward`) or back.
  void swipeOnce(PagedView& view, bool forward, int distance = 240, std::uint32_t milliseconds = 120) {
    const double from = forward ? 300 : 60;
    const double to = forward ? from - distance : from + distance;
    // The touch goes to the page shown before the swipe, which has to be built, since builtPage
    // gives null for a page that is not.
    Gtk::Widget& shown = *view.builtPage(view.currentPage().value());
    testing::swipe(shown, ++finger, {from, 360}, {to, 360}, time, milliseconds, 6);
    // Time runs on across swipes: one of 120 ms begun at 1000 puts the next at 1620, so two swipes
    // never overlap.
    time += milliseconds + 500;
    testing::pump();
    testing::pumpFrame(view);
  }

  testing::TestWindow window;
  ManualFrameSource frames;
  std::map<int, int> builds;
  std::vector<int> pressed;
  std::uintptr_t finger = 10;
  std::uint32_t time = 1000;
};

TEST_F(PagedViewTest, SwipesMoveOnePageEachAndOnlyThePagesBesideTheShownOneAreBuilt) {
  PagedView view(50, [this](int i) { return page(i); }, options());
  std::vector<int> told;
  platform::Subscription listening = view.currentPage().listen([&] { told.push_back(view.currentPage().value()); });
  window.show(view);
  int most = 0;
  for (int step = 1; step <= 10; ++step) {
    swipeOnce(view, true);
    most = std::max(most, view.builtPageCount());
    ASSERT_EQ(view.currentPage().value(), step);
  }
  // On page 5, say, pages 4, 5 and 6 are built. Ten swipes from page 0 end on page 10 with 11
  // built beside it, which makes the 12 builds below.
  EXPECT_LE(most, 3) << "the shown page and the ones beside it";
  EXPECT_EQ(builds.size(), 12u) << "pages 0 to 11, each once";
  for (const auto& [index, count] : builds) EXPECT_EQ(count, 1) << index;
  EXPECT_NE(view.builtPage(9), nullptr);
  EXPECT_NE(view.builtPage(11), nullptr);
  EXPECT_EQ(view.builtPage(8), nullptr);
  EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_TRUE(testing::maybeFind(window, "hub-page-10"));
  EXPECT_FALSE(testing::maybeFind(window, "hub-page-11")) << "built beside, not shown";

  // A short slow drag goes back to where it was; a swipe back goes back one.
  swipeOnce(view, true, 60, 600);
  // 60 pixels in 600 ms is 0.1 pixels per ms, against 2 for the default swipe of 240 in 120 ms.
  EXPECT_EQ(view.currentPage().value(), 10);
  swipeOnce(view, false);
  EXPECT_EQ(view.currentPage().value(), 9);
  // A press on a page's button is still the button's.
  testing::press(dynamic_cast<Gtk::Button&>(*view.builtPage(9)));
  // The whole list is compared, so this also shows that none of the swipes made over the buttons
  // before counted as a click.
  EXPECT_EQ(pressed, std::vector<int>{9});

  view.jumpToPage(40);
  testing::pumpFrame(view);
  EXPECT_EQ(view.builtPageCount(), 3);
  EXPECT_TRUE(testing::maybeFind(window, "hub-page-40"));
  // With 50 pages the last index is 49, so 99 is brought down to it, and the swipe after that has
  // nowhere to go.
  view.jumpToPage(99);
  EXPECT_EQ(view.currentPage().value(), 49) << "no page past the last";
  swipeOnce(view, true);
  EXPECT_EQ(view.currentPage().value(), 49);
}

TEST_F(PagedViewTest, WithAnimationsASwipeSnapsOnTheFrameClock) {
  // This setting is shared by the whole process, so it is put back to false at the end for the
  // tests that expect pages to change at once.
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  PagedView view(5, [this](int i) { return page(i); }, options());
  window.show(view);
  swipeOnce(view, true, 100, 60);  // short and fast: a fling
  EXPECT_TRUE(view.isSnapping());
  EXPECT_EQ(view.currentPage().value(), 1) << "the page it goes to";
  // A frame with no time passed comes first; the two steps of 125 ms then add up to the view's own
  // snap length of 250 ms.
  frames.advance(0us);
  frames.advance(125ms);
  testing::pumpFrame(view);
  int x = 0, y = 0;
  // The page's left edge in the view's coordinates: above 0 while it still slides in from the
  // right, 0 once it has settled.
  view.builtPage(1)->translate_coordinates(view, 0, 0, x, y);
  EXPECT_GT(x, 0);
  EXPECT_LT(x, 360 - 100) << "half way through the snap";
  frames.advance(125ms);
  testing::pumpFrame(view);
  EXPECT_FALSE(view.isSnapping());
  view.builtPage(1)->translate_coordinates(view, 0, 0, x, y);
  EXPECT_EQ(x, 0);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;
}

TEST_F(PagedViewTest, ThePositionFollowsASnapOfItsOwnLengthAndAViewThatIgnoresFingersStaysPut) {
  Gtk::Settings::get_default()->property_gtk_enable_animations() = true;
  PagedView view(8, [this](int i) { return page(i); }, options());
  std::vector<double> positions;
  platform::Subscription listening = view.position().listen([&] { positions.push_back(view.position().value()); });
  window.show(view);
  view.jumpToPage(4);
  EXPECT_EQ(view.position().value(), 4);
  // Drops what the jump to page 4 reported, so that the checks below see only the positions of the
  // snap.
  positions.clear();
  view.animateToPage(5, 280ms);
  frames.advance(0us);
  frames.advance(140ms);  // half way in time, further along in an ease-out cubic: 1 - 0.5^3
  // Half the time leaves 0.5^3 = 0.125 of the way to go, so the position is 4 + 0.875.
  EXPECT_NEAR(view.position().value(), 4.875, 1e-9);
  // 140 + 110 makes 250 ms, still short of the 280 asked for; the last 30 ms complete it.
  frames.advance(110ms);
  EXPECT_TRUE(view.isSnapping()) << "250 ms is the view's own length, not this snap's";
  frames.advance(30ms);
  EXPECT_FALSE(view.isSnapping());
  EXPECT_EQ(view.position().value(), 5);
  ASSERT_GE(positions.size(), 3u);
  EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));

  // Everything built again, where the view is.
  const int before = builds[5];
  // The count for page 5 is compared with its value just before, because the page has already been
  // built by then. The view stays on page 5, with 4 and 6 beside it.
  view.rebuildPages();
  EXPECT_EQ(builds[5], before + 1);
  EXPECT_EQ(view.builtPageCount(), 3);
  Gtk::Settings::get_default()->property_gtk_enable_animations() = false;

  // Animations are off again by now. This view has page keys and a window of its own, but shares
  // the build counts and the frame source with the first one.
  PagedView still(8, [this](int i) { return page(i); },
                  {.pageKey = [](int index) { return "still-page-" + std::to_string(index); }, .frames = &frames,
                   .followsFinger = false});
  testing::TestWindow other;
  other.show(still);
  // The same default swipe turns a page in a view that follows the finger. Only touch is ignored
  // here: animateToPage below still moves the view.
  swipeOnce(still, true);
  EXPECT_EQ(still.currentPage().value(), 0);
  EXPECT_EQ(still.position().value(), 0);
  still.animateToPage(2);  // without animations: at once
  EXPECT_EQ(still.currentPage().value(), 2);
  EXPECT_EQ(still.position().value(), 2);
}

}  // namespace
}  // namespace diro::ui
