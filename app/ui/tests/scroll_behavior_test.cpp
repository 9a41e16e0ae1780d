/*
 * Checks that reduced motion turns a fling's velocity into zero, and that other flings are capped
 * in size: 1800 passes, -9000 becomes -2400.
 */
#include <diro/ui/scroll_behavior.h>

#include <gtest/gtest.h>

namespace diro::ui {
namespace {

TEST(ScrollPhysics, ReduceMotionStopsFlings) {
  EXPECT_EQ(DiroScrollPhysics(true).flingVelocity(1800), 0.0);
  EXPECT_EQ(DiroScrollPhysics(false).flingVelocity(1800), 1800.0);
  EXPECT_EQ(DiroScrollPhysics(false).flingVelocity(-9000), -2400.0);
  EXPECT_TRUE(DiroScrollPhysics(true).applyTo(DiroScrollPhysics(false)).reduceMotion());
}

}  // namespace
}  // namespace diro::ui
