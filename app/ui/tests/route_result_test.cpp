/*
 * Checks how the value of a RouteResult reaches those who wait for it: through co_await, a typed
 * await with as<T>(), or a callback given to then(). Completion only schedules the waiters, so the
 * tests look once before and once after draining the main loop. Copies of a RouteResult share one
 * outcome, which is why a coroutine can take it by value and still see a later complete().
 */
#include <diro/ui/route_result.h>

#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <gtest/gtest.h>

#include <coroutine>
#include <exception>
#include <string>

namespace diro::ui {
namespace {

using platform::Task;

// A coroutine that starts at once and is destroyed with its handle, to stop a waiter midway.
class Eager {
 public:
  class promise_type {
   public:
    Eager get_return_object() { return Eager(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    // Stays suspended at its end so that the frame survives for done() and for the destructor.
    // Without this the frame would free itself and handle_ would dangle.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  explicit Eager(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  // A copy would destroy the same frame a second time.
  Eager(const Eager&) = delete;
  ~Eager() { handle_.destroy(); }
  bool done() const { return handle_.done(); }

 private:
  std::coroutine_handle<promise_type> handle_;
};

// seen is held by reference in the coroutine frame, so it must outlive the returned Eager.
Eager waitFor(RouteResult result, std::string& seen) {
  std::any value = co_await result;
  seen = value.has_value() ? std::any_cast<std::string>(value) : "nothing";
}

TEST(RouteResultTest, WaiterResumesInAMicrotaskAfterCompletion) {
  RouteResult result;
  std::string seen;
  Eager waiter = waitFor(result, seen);
  result.complete(std::string("saved"));
  EXPECT_EQ(seen, "") << "a waiter must not run inside complete()";
  platform::drainMainLoop();
  EXPECT_EQ(seen, "saved");
  EXPECT_TRUE(waiter.done());
}

TEST(RouteResultTest, WaiterDestroyedBeforeCompletionIsNotResumed) {
  RouteResult result;
  std::string seen;
  {
    Eager waiter = waitFor(result, seen);
    EXPECT_FALSE(waiter.done());
  }
  result.complete(std::string("late"));
  platform::drainMainLoop();
  EXPECT_EQ(seen, "");
}

TEST(RouteResultTest, TypedAwaitGivesNothingForAnEmptyResultAndRejectsAnotherType) {
  RouteResult empty;
  empty.complete();
  auto nothing = platform::runUntilComplete([](RouteResult r) -> Task<std::optional<bool>> {
    co_return co_await r.as<bool>();
  }(empty));
  EXPECT_EQ(nothing, std::nullopt);

  RouteResult text;
  text.complete(std::string("yes"));
  EXPECT_THROW(platform::runUntilComplete([](RouteResult r) -> Task<std::optional<bool>> {
                 co_return co_await r.as<bool>();
               }(text)),
               StateError);
}

TEST(RouteResultTest, CompletesOnlyOnce) {
  RouteResult result;
  EXPECT_THROW(result.value(), StateError);
  // The first value wins: the refused 2 and 3 leave the stored 1 as it was.
  EXPECT_TRUE(result.tryComplete(1));
  EXPECT_FALSE(result.tryComplete(2));
  EXPECT_THROW(result.complete(3), StateError);
  EXPECT_EQ(std::any_cast<int>(result.value()), 1);
}

TEST(RouteResultTest, CallbacksRunLaterEvenWhenAlreadyCompleted) {
  RouteResult result;
  std::vector<int> seen;
  result.then([&](const std::any& value) { seen.push_back(std::any_cast<int>(value)); });
  result.complete(5);
  // Added after completion, it still waits for the loop. The factor of 10 tells its entry, 50,
  // from the first callback's 5.
  result.then([&](const std::any& value) { seen.push_back(std::any_cast<int>(value) * 10); });
  EXPECT_TRUE(seen.empty());
  platform::drainMainLoop();
  EXPECT_EQ(seen, (std::vector<int>{5, 50}));
}

}  // namespace
}  // namespace diro::ui
