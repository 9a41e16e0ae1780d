/*
 * Drives a PeriodicTimer with a manual clock, so that firings happen at exact times without
 * waiting. The callback receives the number of whole periods since start(), not a count of
 * firings. The tests cover late firings, restarts, and cancelling or destroying the timer from
 * inside its own callback.
 */
#include <diro/platform/errors.h>
#include <diro/platform/periodic_timer.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;

TEST(PeriodicTimerTest, CountsWholePeriodsAndCatchesUpAfterALateFiring) {
  ManualClock clock;
  PeriodicTimer timer;
  std::vector<std::int64_t> ticks;
  timer.start(clock, 50ms, [&](std::int64_t tick) {
    ticks.push_back(tick);
    // The main loop is busy for 120 ms during the first firing.
    if (tick == 1) clock.advance(120ms);
  });
  EXPECT_TRUE(timer.active());
  clock.advance(49ms);
  EXPECT_TRUE(ticks.empty());
  // The clock ends at 300 ms. Tick 1 fires at 50 ms and its callback moves the time to 170 ms,
  // past the marks for ticks 2 and 3. The next mark is 200 ms, which is tick 4, followed by 5 and
  // 6.
  clock.advance(251ms);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{1, 4, 5, 6}));

  // A restart counts from its own start.
  clock.advance(20ms);
  ticks.clear();
  // The restart happens at 320 ms, so the ticks fall at 370 and 420 ms. The old schedule, due at
  // 350 ms, is replaced.
  timer.start(clock, 50ms, [&](std::int64_t tick) { ticks.push_back(tick); });
  clock.advance(100ms);
  EXPECT_EQ(ticks, (std::vector<std::int64_t>{1, 2}));
  EXPECT_EQ(clock.pendingTimers(), 1u) << "one timer at a time";
}

TEST(PeriodicTimerTest, StopsWhenCancelledOrDestroyedEvenFromItsOwnCallback) {
  ManualClock clock;
  PeriodicTimer timer;
  int fired = 0;
  timer.start(clock, 10ms, [&](std::int64_t tick) {
    ++fired;
    if (tick == 3) timer.cancel();
  });
  clock.advance(100ms);
  EXPECT_EQ(fired, 3);
  EXPECT_FALSE(timer.active());
  EXPECT_EQ(clock.pendingTimers(), 0u);

  auto owned = std::make_unique<PeriodicTimer>();
  fired = 0;
  owned->start(clock, 10ms, [&](std::int64_t) {
    ++fired;
    // The timer is gone when its callback returns, so it must not schedule itself again or touch
    // its members.
    owned.reset();
  });
  clock.advance(100ms);
  EXPECT_EQ(fired, 1);

  PeriodicTimer cancelled;
  cancelled.start(clock, 10ms, [&](std::int64_t) { ++fired; });
  cancelled.cancel();
  clock.advance(100ms);
  EXPECT_EQ(fired, 1);
  // A zero period is refused with an error, and the timer stays inactive.
  EXPECT_THROW(cancelled.start(clock, 0ms, [](std::int64_t) {}), ArgumentError);
  EXPECT_FALSE(cancelled.active());
}

}  // namespace
}  // namespace diro::platform
