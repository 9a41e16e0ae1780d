#include <diro/platform/timer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;

TEST(ManualClockTest, TimersFireInDueOrderWhenAdvanced) {
  ManualClock clock;
  std::vector<std::string> fired;
  TimerHandle late = clock.startTimer(300ms, [&] { fired.push_back("late"); });
  TimerHandle early = clock.startTimer(100ms, [&] { fired.push_back("early"); });
  TimerHandle chained;
  const auto start = clock.now();
  TimerHandle middle = clock.startTimer(200ms, [&] {
    fired.push_back("middle");
    // Inside a callback the clock reads the timer's due time, not where the advance ends.
    EXPECT_EQ(clock.now() - start, 200ms);
    // A timer started by a callback fires within the same advance when it falls due there.
    chained = clock.startTimer(50ms, [&] { fired.push_back("chained"); });
  });
  TimerHandle cancelled = clock.startTimer(150ms, [&] { fired.push_back("cancelled"); });
  cancelled.cancel();
  { TimerHandle dropped = clock.startTimer(120ms, [&] { fired.push_back("dropped"); }); }

  clock.advance(99ms);
  EXPECT_TRUE(fired.empty());
  EXPECT_TRUE(early.active());
  clock.advance(201ms);
  EXPECT_EQ(fired, (std::vector<std::string>{"early", "middle", "chained", "late"}));
  EXPECT_FALSE(late.active());
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(ManualClockTest, TimeMovesOnlyWhenAdvanced) {
  ManualClock clock;
  auto wall = clock.now();
  auto steady = clock.steadyNow();
  clock.advance(90min);
  EXPECT_EQ(clock.now() - wall, 90min);
  EXPECT_EQ(clock.steadyNow() - steady, 90min);
}

TEST(ManualClockTest, LongDelayFinishesOnlyAfterItsTime) {
  ManualClock clock;
  bool done = false;
  auto wait = [&]() -> Task<void> {
    co_await delay(clock, 10h);
    done = true;
  };
  spawn(wait());
  clock.advance(10h - 1ms);
  EXPECT_FALSE(done);
  clock.advance(1ms);
  EXPECT_TRUE(done);
}

TEST(MainLoopTimerTest, FiresOnTheMainLoopUnlessCancelled) {
  int fired = 0;
  TimerHandle kept = startMainLoopTimer(5ms, [&] { fired += 1; });
  TimerHandle cancelled = startMainLoopTimer(1ms, [&] { fired += 100; });
  cancelled.cancel();
  ASSERT_TRUE(pumpMainLoopUntil([&] { return fired != 0; }, 2000ms));
  drainMainLoop();
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(kept.active());
}

TEST(MainLoopTimerTest, SystemClockDelayWaitsOnTheMainLoop) {
  auto started = systemClock().steadyNow();
  runUntilComplete(delay(systemClock(), 20ms));
  EXPECT_GE(systemClock().steadyNow() - started, 20ms);
}

}  // namespace
}  // namespace diro::platform
