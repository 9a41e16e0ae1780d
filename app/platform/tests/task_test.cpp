/*
 * Drives coroutine tasks through the main loop and checks when they start, how values and
 * exceptions reach the awaiter, and how waits end by time, bound or cancellation. A task does
 * nothing until it is awaited, run to completion or spawned. Small coroutines yield once to the
 * main loop, so the tests cover real suspension and resumption. Waits on a manual clock end only
 * when the test advances it or cancels them, while the bounds given to the pumps run in real time.
 */
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <glib.h>
#include <diro/testing/captured_log.h>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::platform {
namespace {

using namespace std::chrono_literals;

Task<int> child(std::vector<std::string>& log) {
  log.push_back("child starts");
  co_await yieldToMainLoop();
  log.push_back("child resumes");
  co_return 42;
}

Task<int> parent(std::vector<std::string>& log) {
  log.push_back("parent starts");
  int value = co_await child(log);
  log.push_back("parent has " + std::to_string(value));
  co_return value + 1;
}

TEST(TaskTest, AwaitedTaskRunsOnTheMainLoopInOrder) {
  std::vector<std::string> log;
  // The task holds a reference to log, so log has to outlive it.
  Task<int> task = parent(log);
  EXPECT_TRUE(log.empty()) << "a task starts only when awaited";
  EXPECT_EQ(runUntilComplete(std::move(task)), 43);
  EXPECT_EQ(log, (std::vector<std::string>{"parent starts", "child starts", "child resumes",
                                           "parent has 42"}));
}

class TypedFailure : public std::runtime_error {
 public:
  explicit TypedFailure(int code) : std::runtime_error("typed failure"), code(code) {}
  int code;
};

Task<std::string> failingLeaf() {
  co_await yieldToMainLoop();
  throw TypedFailure(7);
}

// Has no handler of its own: the co_await rethrows the leaf's exception, the return is skipped,
// and the exception passes on to whoever awaits this task.
Task<std::string> middle() {
  std::string text = co_await failingLeaf();
  co_return text + " never";
}

TEST(TaskTest, ExceptionReachesTheAwaiterWithItsType) {
  try {
    runUntilComplete(middle());
    FAIL() << "expected an exception";
  } catch (const TypedFailure& failure) {
    EXPECT_EQ(failure.code, 7);
  }
}

Task<void> catchesAndGoesOn(bool& caught) {
  try {
    co_await middle();
  } catch (const TypedFailure&) {
    caught = true;
  }
  // Suspending once more after the handler shows that the coroutine can still be resumed, not
  // merely that it caught the exception.
  co_await yieldToMainLoop();
}

TEST(TaskTest, AwaiterCanCatchAndContinue) {
  bool caught = false;
  runUntilComplete(catchesAndGoesOn(caught));
  EXPECT_TRUE(caught);
}


Task<void> failsLater(bool& started) {
  started = true;
  co_await yieldToMainLoop();
  throw std::runtime_error("disk full");
}

TEST(TaskTest, SpawnStartsAtOnceAndLogsAnEscapedException) {
  diro::testing::CapturedLog warnings(G_LOG_LEVEL_WARNING);
  bool started = false;
  spawn(failsLater(started), "Saving the draft");
  // Holds before the loop is pumped, because spawn runs the task up to its first suspension. The
  // throw comes after that yield, so the warning below needs the pump.
  EXPECT_TRUE(started);
  ASSERT_TRUE(pumpMainLoopUntil([&] { return !warnings.lines.empty(); }, 2000ms));
  EXPECT_EQ(warnings.lines.front(), "Saving the draft failed: disk full");
}

TEST(TaskTest, APumpNoticesAChangeThatComesWithoutAnEvent) {
  // Nothing on the main loop marks the moment the condition starts to hold (as with a flag
  // another thread sets, or a file that appears).
  const auto start = std::chrono::steady_clock::now();
  const auto due = start + 30ms;
  ASSERT_TRUE(pumpMainLoopUntil([due] { return std::chrono::steady_clock::now() >= due; }, 3000ms));
  // The limit lies well above the 30 ms due time and at half the 3000 ms bound, so a pump that
  // slept until its bound would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms) << "the pump waited for its bound";
}

TEST(TaskTest, RunUntilCompleteGivesUpAfterItsBound) {
  ManualClock clock;  // not advanced while it runs: the task cannot finish
  EXPECT_THROW(runUntilComplete(delay(clock, 1000ms), 50ms), StateError);
  // The abandoned task runs on; it ends here rather than wait forever.
  clock.advance(1000ms);
  // Has to run while clock is still in scope, since the abandoned wait was started on it.
  drainMainLoop();
  EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(TaskTest, DelayStopsWithOperationCancelled) {
  ManualClock clock;
  CancellationSource source;
  bool finished = false;
  bool cancelled = false;
  auto wait = [&]() -> Task<void> {
    try {
      // Nobody advances this clock, so the hour never passes and cancellation is the one way out
      // of the wait.
      co_await delay(clock, 3600000ms, source.token());
      finished = true;
    } catch (const OperationCancelled&) {
      cancelled = true;
    }
  };
  spawn(wait());
  source.cancel();
  ASSERT_TRUE(pumpMainLoopUntil([&] { return cancelled || finished; }, 2000ms));
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(clock.pendingTimers(), 0u) << "the cancelled wait leaves no timer behind";

  CancellationSource already;
  already.cancel();
  // A token cancelled beforehand ends the wait without the clock moving; otherwise the 10 ms would
  // never pass.
  EXPECT_THROW(runUntilComplete(delay(clock, 10ms, already.token())), OperationCancelled);
}

TEST(TaskTest, CancellationRegistrationEndsWithItsOwner) {
  CancellationSource source;
  int calls = 0;
  {
    // The registration is destroyed at the closing brace and takes its callback with it, so the
    // cancel below raises calls to 1, not 2.
    auto registration = source.token().onCancel([&] { ++calls; });
  }
  // Must stay in a named variable: a discarded registration would end at once, like the one above.
  auto kept = source.token().onCancel([&] { ++calls; });
  source.cancel();
  EXPECT_EQ(calls, 1);
  auto late = source.token().onCancel([&] { ++calls; });
  EXPECT_EQ(calls, 2) << "registering on a cancelled token calls back at once";
}

}  // namespace
}  // namespace diro::platform
