/*
 * Checks two functions that pick a colour number, one from elapsed time alone and one from elapsed
 * time and a sound level. Both are called without an object, so each case stands by itself and the
 * tables can concentrate on values on either side of a change.
 */
#include <diro/wellbeing/glow_show.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace diro::wellbeing {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(GlowShow, TheNightTableWalksItsRowsWithThreeShortDarkBreaks) {
  struct Case {
    std::int64_t ms;
    int color;
  };
  // The dark break from 41000 ms ends just before 42500 ms. The table starts over at 180000 ms, so
  // 180000 + 41200 is dark just as 41200 is.
  for (const Case c : {Case{0, 1}, Case{23999, 1}, Case{24000, 3}, Case{36000, 2}, Case{40999, 2}, Case{41000, 0},
                       Case{41200, 0}, Case{42499, 0}, Case{42500, 2}, Case{70000, 7}, Case{107000, 0},
                       Case{108500, 5}, Case{147200, 0}, Case{148500, 2}, Case{179999, 1}, Case{180000, 1},
                       Case{180000 + 41200, 0}, Case{180000 + 24000, 3}}) {
    EXPECT_EQ(DiroGlowShow::night(milliseconds(c.ms)), c.color) << c.ms << " ms";
  }
  // Whole milliseconds count: 41.0 s less a microsecond is still the lit part of the row.
  EXPECT_EQ(DiroGlowShow::night(microseconds(40999999)), 2);
}

TEST(GlowShow, TheSoundColoursFollowTheLevelAndSwapEveryEightSeconds) {
  struct Case {
    double level;
    std::int64_t ms;
    int color;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A level of exactly 0.04 is already lit, and NaN counts as dark.
  for (const Case c : {Case{0.0399, 0, 0}, Case{nan, 0, 0}, Case{0.04, 0, 1}, Case{0.04, 8000, 2}, Case{0.04, 7999, 1},
                       Case{0.25, 0, 3}, Case{0.25, 8000, 5}, Case{0.55, 0, 6}, Case{0.55, 8000, 4}, Case{0.85, 0, 7},
                       Case{0.85, 8000, 7}, Case{0.1, 16000, 1}, Case{1.0, 24000, 7}}) {
    EXPECT_EQ(DiroGlowShow::responsive(milliseconds(c.ms), c.level), c.color) << c.level << " at " << c.ms << " ms";
  }
}

}  // namespace
}  // namespace diro::wellbeing
