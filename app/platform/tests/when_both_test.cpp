/*
 * Checks whenBoth with coroutines that wait on a manual clock, so the order of events is fixed and
 * no real time passes. Each test spawns a fixture coroutine, advances the clock, then drains the
 * main loop so that due waits resume before the fields are read.
 */
#include <diro/platform/when_both.h>
#include <diro/platform/timer.h>

#include <gtest/gtest.h>

#include <optional>

#include <stdexcept>
#include <string>
#include <vector>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;

class WhenBothTest : public ::testing::Test {
 protected:
  Task<int> after(Milliseconds wait, int value, bool fail = false) {
    // Recorded before the first suspension, so it shows when the body began, not when its wait
    // ended.
    started_.push_back(value);
    co_await delay(clock_, wait);
    ended_.push_back(value);
    if (fail) throw std::runtime_error("step " + std::to_string(value) + " failed");
    co_return value;
  }

  static Task<std::string> named(Task<int> number) {
    int value = co_await std::move(number);
    co_return std::to_string(value);
  }
  Task<void> pair() {
    Task<std::pair<int, std::string>> both = whenBoth(after(200ms, 1), named(after(100ms, 2)));
    both_ = co_await std::move(both);
  }
  Task<void> failing() {
    try {
      Task<std::pair<int, int>> both = whenBoth(after(50ms, 1, true), after(300ms, 2));
      (void)co_await std::move(both);
    } catch (const std::runtime_error& error) {
      failure_ = error.what();
    }
    finished_ = true;
  }

  ManualClock clock_;
  std::optional<std::pair<int, std::string>> both_;
  std::string failure_;
  bool finished_ = false;
  std::vector<int> started_;
  std::vector<int> ended_;
};

TEST_F(WhenBothTest, BothStartAtOnceAndTheValuesComeInOrder) {
  spawn(pair());
  // Checked before the clock moves: the second task must start without waiting for the first.
  EXPECT_EQ(started_, (std::vector<int>{1, 2}));
  clock_.advance(100ms);
  drainMainLoop();
  // At 100 ms only the second task has ended.
  EXPECT_FALSE(both_);
  clock_.advance(100ms);
  drainMainLoop();
  ASSERT_TRUE(both_);
  EXPECT_EQ(both_->first, 1);
  EXPECT_EQ(both_->second, "2");
}

TEST_F(WhenBothTest, AFailureComesOnceTheOtherHasEndedToo) {
  spawn(failing());
  clock_.advance(50ms);
  drainMainLoop();
  EXPECT_FALSE(finished_);
  // 50 + 250 reaches the second task's 300 ms; only then may the first one's exception arrive.
  clock_.advance(250ms);
  drainMainLoop();
  EXPECT_TRUE(finished_);
  EXPECT_EQ(failure_, "step 1 failed");
  EXPECT_EQ(ended_, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace diro::platform
