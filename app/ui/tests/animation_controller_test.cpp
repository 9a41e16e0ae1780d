/*
 * Feeds frames by hand to one AnimationController and checks its value against the time passed,
 * which moves it evenly between 0 and 1: 180 ms for the way up and 240 ms for the way down. A run
 * counts from the first frame after its start, so the tests give a 0 ms frame before the ones that
 * advance it.
 */
#include <diro/ui/animation_controller.h>

#include "motion_fixture.h"

#include <vector>

namespace diro::ui {
namespace {

using namespace std::chrono_literals;

class AnimationControllerTest : public MotionFixture {
 protected:
  std::vector<double> seen;
  // The callback reads pulse and writes seen, so seen is declared first and outlives the
  // controller.
  AnimationController pulse{label, 180ms, 240ms, [this] { seen.push_back(pulse.value()); }, frames};
};

TEST_F(AnimationControllerTest, RunsUpOverItsForwardTimeThenDownOverItsReverseTime) {
  int done = 0;
  pulse.forward(0.0, [&] {
    ++done;
    pulse.reverse();
  });
  frame(0ms);  // the first frame is time 0
  frame(90ms);
  EXPECT_NEAR(pulse.value(), 0.5, 1e-9);
  frame(90ms);
  EXPECT_EQ(pulse.value(), 1);
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(pulse.isAnimating()) << "the reverse run starts from the top";
  frame(0ms);
  frame(120ms);
  EXPECT_NEAR(pulse.value(), 0.5, 1e-9);
  // This makes 320 ms of a 240 ms run, so the value would pass 0 if the end were not held.
  frame(200ms);
  EXPECT_EQ(pulse.value(), 0) << "the end is exact, not past it";
  EXPECT_EQ(seen.back(), 0) << "each new value is told";
  EXPECT_FALSE(pulse.isAnimating());
  frame(100ms);
  EXPECT_EQ(pulse.value(), 0);
  EXPECT_EQ(done, 1);
}

TEST_F(AnimationControllerTest, ARunFromPartOfTheWayTakesThatPartOfItsTime) {
  // Half of the way down takes 120 ms, so after 60 ms half of the remaining 0.5 is left.
  pulse.reverse(0.5);
  frame(0ms);
  frame(60ms);
  EXPECT_NEAR(pulse.value(), 0.25, 1e-9);
  frame(60ms);
  EXPECT_EQ(pulse.value(), 0);
  EXPECT_FALSE(pulse.isAnimating()) << "half the way down is half the 240 ms";
}

TEST_F(AnimationControllerTest, StoppingOrStartingAgainDropsThePendingEnd) {
  int done = 0;
  pulse.forward(0.0, [&] { ++done; });
  frame(0ms);
  frame(90ms);
  pulse.stop();
  frame(200ms);
  EXPECT_NEAR(pulse.value(), 0.5, 1e-9) << "stopped where it was";
  EXPECT_EQ(done, 0);

  pulse.forward(0.0, [&] { ++done; });
  pulse.forward(0.0);  // a second run replaces the first and its end
  frame(0ms);
  frame(180ms);
  EXPECT_EQ(pulse.value(), 1);
  EXPECT_EQ(done, 0);
  pulse.setValue(0.3);
  EXPECT_EQ(pulse.value(), 0.3);
  EXPECT_FALSE(pulse.isAnimating());
}

TEST_F(AnimationControllerTest, StandsStillWhileItsWidgetIsHiddenAndGoesOnAfterwards) {
  pulse.forward(0.0);
  frame(0ms);
  frame(45ms);
  label.hide();
  frame(45ms);
  EXPECT_FALSE(frames.hasRequests());
  // Only the 45 ms before hiding count, a quarter of 180 ms; the 45 ms spent hidden move nothing.
  EXPECT_NEAR(pulse.value(), 0.25, 1e-9);
  label.show();
  testing::pumpFrame(label);
  frame(45ms);
  EXPECT_GT(pulse.value(), 0.25);
  frame(180ms);
  EXPECT_EQ(pulse.value(), 1);
}

}  // namespace
}  // namespace diro::ui
