/*
 * Feeds a RepeatingMotion frames at chosen steps and checks its value, the fraction of the period
 * gone by. Each frame() advances from the one before, and the first after repeat() only marks the
 * start, so every run begins with frame(0ms).
 */
#include <diro/ui/repeating_motion.h>

#include "motion_fixture.h"

namespace diro::ui {
namespace {

using namespace std::chrono_literals;

class RepeatingMotionTest : public MotionFixture {
 protected:
  int changes = 0;
  RepeatingMotion motion{label, 1000ms, [this] { ++changes; }, frames};
};

TEST_F(RepeatingMotionTest, RunsOverThePeriodWrapsAndStopsWhereItIs) {
  motion.repeat();
  frame(0ms);  // the first frame is time 0
  frame(250ms);
  EXPECT_NEAR(motion.value(), 0.25, 1e-9);
  // 250 + 1000 = 1250 ms is 1.25 periods, which wraps to 0.25.
  frame(1000ms);
  EXPECT_NEAR(motion.value(), 0.25, 1e-9) << "one more period comes back to the same value";
  motion.stop();
  // Time spent stopped does not count: the next run goes from 0.25 to 0.25 + 500/1000 = 0.75.
  frame(300ms);
  EXPECT_NEAR(motion.value(), 0.25, 1e-9);
  motion.repeat();
  frame(0ms);
  frame(500ms);
  EXPECT_NEAR(motion.value(), 0.75, 1e-9) << "repeat() goes on from the value it stopped at";
}

TEST_F(RepeatingMotionTest, AfterAPauseOfItsTickerItGoesOnFromTheValueItHad) {
  motion.repeat();
  frame(0ms);
  frame(250ms);
  ASSERT_NEAR(motion.value(), 0.25, 1e-9);
  label.hide();  // not shown: the ticker asks for no frames
  frame(600ms);
  EXPECT_TRUE(motion.isRunning());
  EXPECT_FALSE(frames.hasRequests());
  label.show();
  testing::pump();
  // Neither the hidden 600 ms nor these 16 count.
  frame(16ms);
  EXPECT_NEAR(motion.value(), 0.25, 1e-9) << "the first frame after the pause shows where it stood";
  frame(100ms);
  EXPECT_NEAR(motion.value(), 0.35, 1e-9);
}

TEST_F(RepeatingMotionTest, ANewPeriodStopsAndRestartsAtZeroTheSamePeriodChangesNothing) {
  motion.repeat();
  frame(0ms);
  frame(400ms);
  motion.setPeriod(1000ms);
  EXPECT_TRUE(motion.isRunning());
  EXPECT_NEAR(motion.value(), 0.4, 1e-9);
  motion.setPeriod(4000ms);
  EXPECT_FALSE(motion.isRunning());
  EXPECT_EQ(motion.value(), 0);
  motion.repeat();
  frame(0ms);
  // 1000/4000 = 0.25, so nothing remains of the earlier 0.4.
  frame(1000ms);
  EXPECT_NEAR(motion.value(), 0.25, 1e-9);
  EXPECT_GT(changes, 0);
}

}  // namespace
}  // namespace diro::ui
