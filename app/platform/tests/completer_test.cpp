/*
 * Checks how a one-shot result wakes the coroutines and callbacks that wait for it, with the main
 * loop drained by hand so that the moment of each wake-up can be seen. Waiters run up to their
 * co_await as soon as they are called and log what they receive. Completing queues the wake-ups,
 * so the log changes once the loop runs. Completers are passed by value and the copies share one
 * state: completing the test's copy wakes a waiter that holds another.
 */
#include <diro/platform/completer.h>

#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <gtest/gtest.h>

#include <coroutine>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace diro::platform {
namespace {

// A coroutine that starts at once and is destroyed with its handle, to stop a waiter midway.
class Eager {
 public:
  class promise_type {
   public:
    // Eager can be neither copied nor moved, so this works through guaranteed elision: the handle
    // is built straight into the caller's object and has one owner.
    Eager get_return_object() { return Eager(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_never initial_suspend() noexcept { return {}; }
    // Staying suspended at the end keeps the frame alive, so done() can still be asked and the
    // destructor can free it. Without this the frame would free itself and leave the handle
    // dangling.
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { std::terminate(); }
  };
  explicit Eager(std::coroutine_handle<promise_type> handle) : handle_(handle) {}
  Eager(const Eager&) = delete;
  ~Eager() {
    if (handle_) handle_.destroy();
  }
  bool done() const { return handle_.done(); }
  void reset() {
    handle_.destroy();
    handle_ = {};
  }

 private:
  std::coroutine_handle<promise_type> handle_;
};

// The completer and the name are taken by value and live in the coroutine frame. The log is a
// reference, so it must outlive the coroutine.
Eager waitFor(Completer<std::string> completer, std::vector<std::string>& seen, std::string who) {
  std::string value = co_await completer;
  seen.push_back(who + ":" + value);
}

TEST(CompleterTest, WaitersResumeInALaterStepWithTheValue) {
  Completer<std::string> completer;
  std::vector<std::string> seen;
  Eager first = waitFor(completer, seen, "first");
  Eager second = waitFor(completer, seen, "second");
  completer.complete("done");
  EXPECT_TRUE(seen.empty()) << "a waiter must not run inside complete()";
  drainMainLoop();
  EXPECT_EQ(seen, (std::vector<std::string>{"first:done", "second:done"}));
  EXPECT_TRUE(first.done());
  // Awaiting a completed one goes on at once.
  Eager late = waitFor(completer, seen, "late");
  EXPECT_EQ(seen.back(), "late:done");
}

TEST(CompleterTest, NeverResumesAWaiterThatWasDestroyed) {
  Completer<std::string> completer;
  std::vector<std::string> seen;
  // Held on the heap so that the waiter can be destroyed at a chosen moment, while it is still
  // suspended.
  std::unique_ptr<Eager> gone(new Eager(waitFor(completer, seen, "gone")));
  gone.reset();
  // A waiter that ends another one, still waiting behind it, when it is resumed.
  Eager later = waitFor(completer, seen, "unused");
  std::unique_ptr<Eager> behind;
  Completer<std::string> trigger;
  auto ender = [](Completer<std::string> c, std::unique_ptr<Eager>& victim,
                  std::vector<std::string>& log) -> Eager {
    std::string value = co_await c;
    log.push_back("ender:" + value);
    victim.reset();
  };
  // Registers before "behind" does, so it is resumed first and destroys a waiter whose turn was to
  // come next. At this point the pointer is still empty; the coroutine holds a reference to it and
  // sees the later value.
  Eager first = ender(completer, behind, seen);
  behind.reset(new Eager(waitFor(completer, seen, "behind")));
  completer.complete("now");
  drainMainLoop();
  // "gone" and "behind" leave no entry: a destroyed waiter has to drop out even when the wake-up
  // is already under way.
  EXPECT_EQ(seen, (std::vector<std::string>{"unused:now", "ender:now"}));
}

TEST(CompleterTest, CompletesOnlyOnce) {
  Completer<int> completer;
  EXPECT_THROW(completer.value(), StateError);
  EXPECT_TRUE(completer.tryComplete(1));
  EXPECT_FALSE(completer.tryComplete(2));
  EXPECT_THROW(completer.complete(3), StateError);
  // The refused attempts with 2 and 3 must leave the first value in place.
  EXPECT_EQ(completer.value(), 1);

  Completer<void> done;
  EXPECT_FALSE(done.isCompleted());
  done.complete();
  EXPECT_FALSE(done.tryComplete());
  EXPECT_THROW(done.complete(), StateError);
}

TEST(CompleterTest, ATaskAwaitsAVoidCompleterAndCallbacksFollowLater) {
  Completer<void> stopped;
  std::vector<std::string> order;
  stopped.then([&] { order.push_back("callback"); });
  auto waiting = [](Completer<void> c, std::vector<std::string>& log) -> Task<void> {
    co_await c;
    log.push_back("task");
  };
  // The captured copy is const inside the lambda, so complete() is called on a fresh copy, which
  // shares its state.
  postToMainLoop([stopped] { Completer<void>(stopped).complete(); });
  runUntilComplete(waiting(stopped, order));
  drainMainLoop();
  // Waiting coroutines first, then callbacks, as one step.
  EXPECT_EQ(order, (std::vector<std::string>{"task", "callback"}));
  stopped.then([&] { order.push_back("late callback"); });
  // A callback added after completion also waits for the next turn of the loop, so the log still
  // has two entries here.
  EXPECT_EQ(order.size(), 2u);
  drainMainLoop();
  EXPECT_EQ(order.back(), "late callback");
}

}  // namespace
}  // namespace diro::platform
