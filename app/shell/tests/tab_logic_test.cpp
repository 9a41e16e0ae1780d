// The tab host's history and edge swipes, without the toolkit.

#include <diro/shell/edge_swipe.h>
#include <diro/shell/tab_history.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace diro::shell {
namespace {

// One finger's path in a table row, with the answer expected when it lifts.
struct SwipeCase {
  const char* what;
  // Pointer 1 goes down at (downX, 300) at 0 ms and lifts at (upX, upY) at upTime.
  double downX;
  double upX;
  double upY;
  std::uint32_t upTime;
  DiroEdgeSwipe expected;
};

TEST(EdgeSwipe, OneFingerFromAnEdge) {
  // The right edge is measured from this width: a finger at 345 starts 15 px inside it.
  constexpr double kWidth = 360;
  // The rows sit on both sides of the limits. A start at 28 px counts and one at 30 does not; 20
  // to 92 is 72 px and enough, 20 to 91 is 71 and too short; 900 ms passes and 950 does not. With
  // 80 px inward, 40 px of vertical travel is accepted and 60 is refused.
  const SwipeCase cases[] = {
      {"from the left edge inward", 20, 100, 340, 500, DiroEdgeSwipe::back},
      {"at the edge zone's limit", 28, 100, 300, 500, DiroEdgeSwipe::back},
      {"just inside the screen", 30, 110, 300, 500, DiroEdgeSwipe::none},
      {"too much vertical travel", 20, 100, 360, 500, DiroEdgeSwipe::none},
      {"too short", 20, 91, 300, 500, DiroEdgeSwipe::none},
      {"exactly the shortest", 20, 92, 300, 500, DiroEdgeSwipe::back},
      {"too slow", 20, 100, 300, 950, DiroEdgeSwipe::none},
      {"exactly the slowest", 20, 100, 300, 900, DiroEdgeSwipe::back},
      {"outward from the left edge", 20, 0, 300, 100, DiroEdgeSwipe::none},
      {"from the right edge inward", 345, 250, 300, 200, DiroEdgeSwipe::forward},
      {"from the right edge outward", 345, 360, 300, 200, DiroEdgeSwipe::none},
  };
  for (const SwipeCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A new recognizer per row, so no pointer or exclusion carries over.
    DiroEdgeSwipeRecognizer recognizer;
    recognizer.down(1, c.downX, 300, 0, kWidth);
    EXPECT_EQ(recognizer.up(1, c.upX, c.upY, c.upTime), c.expected);
    // Lifting ends the tracking whether or not the path was a swipe.
    EXPECT_FALSE(recognizer.tracking());
  }
}

TEST(EdgeSwipe, OtherPointersCancellationAndExclusion) {
  struct Case {
    const char* what;
    // Plays the whole gesture and returns the answer of its last lift.
    std::function<DiroEdgeSwipe(DiroEdgeSwipeRecognizer&)> gesture;
    DiroEdgeSwipe expected;
  };
  const Case cases[] = {
      {"a second finger cancels the swipe",
       [](DiroEdgeSwipeRecognizer& r) {
         r.down(1, 10, 300, 0, 360);
         // Without this second finger the path would be a back swipe, 140 px in 300 ms.
         r.down(2, 200, 300, 100, 360);
         return r.up(1, 150, 300, 300);
       },
       DiroEdgeSwipe::none},
      {"another pointer lifting is ignored",
       [](DiroEdgeSwipeRecognizer& r) {
         r.down(1, 10, 300, 0, 360);
         // Pointer 2 never went down, so its lift must neither answer nor end the tracking of
         // pointer 1.
         EXPECT_EQ(r.up(2, 150, 300, 100), DiroEdgeSwipe::none);
         return r.up(1, 150, 300, 300);
       },
       DiroEdgeSwipe::back},
      {"a cancelled touch", [](DiroEdgeSwipeRecognizer& r) {
         r.down(1, 10, 300, 0, 360);
         r.cancel(1);
         return r.up(1, 150, 300, 300);
       },
       DiroEdgeSwipe::none},
      {"excluded before it goes down", [](DiroEdgeSwipeRecognizer& r) {
         // The exclusion may arrive before the touch itself, so it has to be remembered for a
         // pointer that is not down yet.
         r.exclude(1);
         r.down(1, 10, 300, 0, 360);
         return r.up(1, 150, 300, 300);
       },
       DiroEdgeSwipe::none},
      {"excluded after it went down", [](DiroEdgeSwipeRecognizer& r) {
         r.down(1, 10, 300, 0, 360);
         r.exclude(1);
         return r.up(1, 150, 300, 300);
       },
       DiroEdgeSwipe::none},
      {"an exclusion ends when its pointer lifts", [](DiroEdgeSwipeRecognizer& r) {
         r.exclude(1);
         r.down(1, 10, 300, 0, 360);
         r.up(1, 150, 300, 300);
         // The same pointer number is used again. The lift at 300 ms ended the exclusion, so this
         // second touch counts.
         r.down(1, 10, 300, 1000, 360);
         return r.up(1, 150, 300, 1300);
       },
       DiroEdgeSwipe::back},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DiroEdgeSwipeRecognizer recognizer;
    EXPECT_EQ(c.gesture(recognizer), c.expected);
  }
}

TEST(TabHistory, OpeningDiscardsTheForwardTabsAndKeepsTheBound) {
  struct Case {
    const char* what;
    // Returns what the last opening reported; earlier openings in the same steps are not checked.
    std::function<DiroTabHistory::Opening(DiroTabHistory&)> steps;
    std::vector<int> ids;
    int active;
    // Forward tabs dropped because a new one was opened before them, oldest first.
    std::vector<int> discarded;
    // Tabs dropped from the old end to stay within the bound.
    std::vector<int> trimmed;
  };
  const Case cases[] = {
      {"a page from the home", [](DiroTabHistory& h) { return h.open(1); }, {0, 1}, 1, {}, {}},
      {"a chain of pages", [](DiroTabHistory& h) {
         h.open(1);
         return h.open(2);
       },
       {0, 1, 2}, 2, {}, {}},
      {"two pages from the home leave the second", [](DiroTabHistory& h) {
         h.open(1);
         h.select(0);
         return h.open(2);
       },
       {0, 2}, 2, {1}, {}},
      {"back twice, then a new page", [](DiroTabHistory& h) {
         h.open(1);
         h.open(2);
         h.open(3);
         // The tabs are 0, 1, 2, 3 with 1 active, so opening 4 discards 2 and 3 and gives 0, 1, 4.
         h.select(1);
         return h.open(4);
       },
       {0, 1, 4}, 4, {2, 3}, {}},
      {"the fourth page over a bound of four", [](DiroTabHistory& h) {
         h.open(1);
         h.open(2);
         h.open(3);
         // Five tabs against a bound of four: 1 goes, as the oldest after the home, and 0 is kept.
         return h.open(4);
       },
       {0, 2, 3, 4}, 4, {}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The bound counts the home tab too.
    DiroTabHistory history(4);
    history.restart(0);
    DiroTabHistory::Opening last = c.steps(history);
    EXPECT_EQ(history.ids(), c.ids);
    EXPECT_EQ(history.active(), c.active);
    EXPECT_EQ(last.discarded, c.discarded);
    EXPECT_EQ(last.trimmed, c.trimmed);
  }
}

TEST(TabHistory, MovesThroughTheTabsAndForgetsRemovedOnes) {
  DiroTabHistory history(11);
  history.restart(0);
  EXPECT_EQ(history.previous(), std::nullopt) << "nothing before the home tab";
  history.open(1);
  history.open(2);
  // Asking for the previous or next tab only looks; the active tab changes through select, open or
  // restart.
  EXPECT_EQ(history.previous(), 1);
  EXPECT_EQ(history.next(), std::nullopt) << "nothing after the newest tab";
  ASSERT_TRUE(history.select(1));
  EXPECT_EQ(history.previous(), 0);
  EXPECT_EQ(history.next(), 2);
  EXPECT_EQ(history.activeIndex(), 1u);

  // A retired tab leaves the history; the active one keeps its place.
  EXPECT_TRUE(history.remove(2));
  // Removing an unknown id is refused with false and changes nothing.
  EXPECT_FALSE(history.remove(2));
  EXPECT_EQ(history.next(), std::nullopt);
  EXPECT_FALSE(history.select(2));
  EXPECT_TRUE(history.isHome(0));
  EXPECT_FALSE(history.isHome(1));

  // Restarting returns the ids it dropped, so the caller can close them. Tab 2 is not among them
  // because it was removed before; 7 becomes the only tab and the active one.
  EXPECT_EQ(history.restart(7), (std::vector<int>{0, 1}));
  EXPECT_EQ(history.ids(), std::vector<int>{7});
  EXPECT_EQ(history.active(), 7);
}

}  // namespace
}  // namespace diro::shell
