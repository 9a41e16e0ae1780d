#include <diro/platform/tick_timer.h>
#include <diro/platform/timer.h>

#include <gtest/gtest.h>

#include <algorithm>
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

// Two one-second ticks started 400 ms apart, each starting itself again when it fires (as a
// scan every second does), wake the loop together from their second round on, in one
// iteration; none comes before three quarters of its second. A tick on another clock, or one
// of a part of a second, waits exactly.
TEST(TickTimerTest, TicksOnTheSystemClockShareTheirSecond) {
  struct Tick {
    TimerHandle timer;
    std::vector<std::chrono::steady_clock::time_point> fired;
    std::chrono::steady_clock::time_point armed;
    void start() {
      armed = systemClock().steadyNow();
      timer = startTickTimer(systemClock(), 1000ms, [this] {
        fired.push_back(systemClock().steadyNow());
        EXPECT_GE(fired.back() - armed, 750ms);
        if (fired.size() < 3) start();
      });
    }
  };
  Tick first, second;
  first.start();
  runUntilComplete(delay(systemClock(), 400ms));
  second.start();
  ASSERT_TRUE(pumpMainLoopUntil([&] { return first.fired.size() == 3 && second.fired.size() == 3; }, 8000ms));
  // The second tick's first round may fall a second after the first tick's; its next one
  // falls with one of the first tick's.
  const auto nearest = [&](std::chrono::steady_clock::time_point at) {
    auto best = std::chrono::steady_clock::duration::max();
    for (auto time : first.fired) best = std::min(best, time > at ? time - at : at - time);
    return best;
  };
  EXPECT_LT(nearest(second.fired[1]), 50ms) << "one wake-up for both";

  ManualClock manual;
  int manualFired = 0;
  TimerHandle manualTick = startTickTimer(manual, 1000ms, [&] { ++manualFired; });
  manual.advance(999ms);
  EXPECT_EQ(manualFired, 0);
  manual.advance(1ms);
  EXPECT_EQ(manualFired, 1);

  bool shortFired = false;
  const auto shortStarted = systemClock().steadyNow();
  TimerHandle shortTick = startTickTimer(systemClock(), 30ms, [&] { shortFired = true; });
  ASSERT_TRUE(pumpMainLoopUntil([&] { return shortFired; }, 2000ms));
  EXPECT_LT(systemClock().steadyNow() - shortStarted, 700ms) << "waited exactly, not rounded to a second";
}

}  // namespace
}  // namespace diro::platform
