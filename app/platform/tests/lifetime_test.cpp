/*
 * Checks that work tied to a Lifetime stops when its owner ends, moves to a new generation or
 * changes user. A ticket taken at the start of the work records what must stay true, and its token
 * cancels waits when that no longer holds. The coroutine tests drive this through a manual clock
 * and the main loop: the clock fires timers, while pumping the loop lets resumed or cancelled
 * coroutines run on. The last tests cover spawn(), which reports real failures in the log and
 * starts nothing once the lifetime has ended.
 */
#include <diro/platform/lifetime.h>
#include <diro/platform/timer.h>

#include <diro/testing/captured_log.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::platform {
namespace {

// One change made to a Lifetime after a ticket was taken from it, with the reason the ticket must
// then give. The value none means that the ticket must still hold.
struct GuardCase {
  const char* name;
  std::function<void(Lifetime&)> change;
  GuardLossReason expected;
};

TEST(LifetimeTest, TicketFailsForEachKindOfChange) {
  // Setting the id that is already set is no change and must not cancel running work.
  const GuardCase cases[] = {
      {"nothing changed", [](Lifetime&) {}, GuardLossReason::none},
      {"same user set again", [](Lifetime& g) { g.setUserId("alice"); }, GuardLossReason::none},
      {"ended", [](Lifetime& g) { g.end(); }, GuardLossReason::disposed},
      {"new generation", [](Lifetime& g) { g.nextGeneration(); },
       GuardLossReason::generationChanged},
      {"other user", [](Lifetime& g) { g.setUserId("bob"); }, GuardLossReason::userChanged},
      {"signed out", [](Lifetime& g) { g.setUserId(""); }, GuardLossReason::userChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lifetime guard("alice");
    // The ticket has to come before the change, because a ticket taken later would describe the
    // new state and hold.
    LifetimeTicket ticket = guard.ticket();
    c.change(guard);
    EXPECT_EQ(ticket.lossReason(), c.expected);
    EXPECT_EQ(ticket.holds(), c.expected == GuardLossReason::none);
    // The waits of work that stopped holding are cancelled with it.
    EXPECT_EQ(ticket.token().isCancelled(), c.expected != GuardLossReason::none);
    if (c.expected == GuardLossReason::none) {
      EXPECT_NO_THROW(ticket.check());
    } else {
      try {
        ticket.check();
        ADD_FAILURE() << "check() should throw";
      } catch (const GuardLost& lost) {
        EXPECT_EQ(lost.reason(), c.expected);
      }
    }
  }
}

// The ticket is used after the Lifetime is destroyed, so it must answer without reaching into its
// owner.
TEST(LifetimeTest, TicketOutlivingItsOwnerReportsDisposed) {
  auto guard = std::make_unique<Lifetime>("alice");
  LifetimeTicket ticket = guard->ticket();
  guard.reset();
  EXPECT_EQ(ticket.lossReason(), GuardLossReason::disposed);
  EXPECT_TRUE(ticket.token().isCancelled());
  // EXPECT_THROW also accepts types derived from the one named, so this asks only that a
  // StateError handler catches the loss.
  EXPECT_THROW(ticket.check(), StateError);
}

// A loss belongs to the tickets taken before the change; the Lifetime itself goes on and hands out
// valid ones.
TEST(LifetimeTest, NewTicketAfterAChangeHolds) {
  Lifetime guard("alice");
  guard.nextGeneration();
  guard.setUserId("bob");
  LifetimeTicket ticket = guard.ticket();
  EXPECT_TRUE(ticket.holds());
  EXPECT_FALSE(ticket.token().isCancelled());
  EXPECT_EQ(ticket.userId(), "bob");
}

using namespace std::chrono_literals;


// An owner whose work waits on a long timer, the way a page waits on a backend call.
class Waiting {
 public:
  explicit Waiting(Clock& clock) : clock_(clock) {}
  void start(std::vector<std::string>& log) { lifetime_.spawn(wait(log), "Waiting"); }
  Lifetime& lifetime() { return lifetime_; }

 private:
  // The coroutine keeps the log by reference across its suspension, so the vector has to outlive
  // the wait. The ticket is taken before the first suspension, so that a change made during the
  // wait is noticed.
  Task<void> wait(std::vector<std::string>& log) {
    LifetimeTicket ticket = lifetime_.ticket();
    log.push_back("waiting");
    // Passing the token ties the timer to the ticket; without it the timer would stay pending for
    // its full hour after the owner is gone.
    co_await delay(clock_, 3600000ms, ticket.token());
    // The check stands between the wait and the next step, so "resumed" is logged only if the
    // ticket still holds.
    ticket.check();
    log.push_back("resumed");
  }

  Clock& clock_;
  Lifetime lifetime_;
};

TEST(LifetimeTest, OwnerDestroyedMidWaitCancelsTheWaitQuietly) {
  diro::testing::CapturedLog warnings(G_LOG_LEVEL_WARNING);
  ManualClock clock;
  std::vector<std::string> log;
  auto owner = std::make_unique<Waiting>(clock);
  owner->start(log);
  // spawn() runs the coroutine up to its first suspension before returning, so the entry and the
  // timer are there without pumping the loop.
  EXPECT_EQ(log, std::vector<std::string>{"waiting"});
  EXPECT_EQ(clock.pendingTimers(), 1u);
  owner.reset();
  // The predicate is never true, so this pumps the loop for the whole 50 ms and gives the
  // cancelled coroutine time to unwind. The checks after it would otherwise run too early to
  // notice a late warning.
  pumpMainLoopUntil([] { return false; }, 50ms);
  EXPECT_EQ(clock.pendingTimers(), 0u) << "the timer is cancelled with its owner";
  EXPECT_EQ(log, std::vector<std::string>{"waiting"});
  EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
}

TEST(LifetimeTest, NextGenerationCancelsTheSupersededWaitOnly) {
  ManualClock clock;
  std::vector<std::string> log;
  Waiting owner(clock);
  owner.start(log);
  // This cancels the first wait; the second start takes its ticket in the new generation. One
  // pending timer is left, and the log ends as waiting, waiting, resumed.
  owner.lifetime().nextGeneration();
  owner.start(log);
  pumpMainLoopUntil([] { return false; }, 50ms);
  EXPECT_EQ(clock.pendingTimers(), 1u);
  clock.advance(3600000ms);
  ASSERT_TRUE(pumpMainLoopUntil([&] { return log.size() == 3; }, 2000ms));
  EXPECT_EQ(log.back(), "resumed");
}

// Yielding first makes the error arise on a later turn of the main loop, after spawn() has
// returned, rather than inside the call to spawn().
Task<void> throws(std::exception_ptr error) {
  co_await yieldToMainLoop();
  std::rethrow_exception(error);
}

TEST(LifetimeTest, SpawnLogsOnlyRealFailures) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool logged;
  };
  const Case cases[] = {
      {"guard lost", std::make_exception_ptr(GuardLost(GuardLossReason::disposed)), false},
      {"cancelled", std::make_exception_ptr(OperationCancelled()), false},
      {"other state error", std::make_exception_ptr(StateError("broken")), true},
      {"runtime error", std::make_exception_ptr(std::runtime_error("disk full")), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diro::testing::CapturedLog warnings(G_LOG_LEVEL_WARNING);
    Lifetime lifetime;
    bool finished = false;
    // The coroutine reaches its captures through the lambda object, so the lambda is a named
    // variable that lives until the task is done, not a temporary.
    auto body = [&]() -> Task<void> {
      try {
        co_await throws(c.error);
      } catch (...) {
        finished = true;
        throw;
      }
    };
    lifetime.spawn(body(), "Saving");
    ASSERT_TRUE(pumpMainLoopUntil([&] { return finished; }, 2000ms));
    // The flag is set before the exception leaves the body, so the loop is pumped a little longer
    // for spawn() to receive it and log it.
    pumpMainLoopUntil([] { return false; }, 20ms);
    EXPECT_EQ(warnings.lines.size(), c.logged ? 1u : 0u);
  }
}

TEST(LifetimeTest, SpawnAfterTheEndStartsNothing) {
  Lifetime lifetime;
  lifetime.end();
  bool started = false;
  auto body = [&]() -> Task<void> {
    started = true;
    co_return;
  };
  // Calling body() just creates the task; its first statement would set the flag if spawn() ran
  // it.
  lifetime.spawn(body(), "Late");
  EXPECT_FALSE(started);
  EXPECT_TRUE(lifetime.token().isCancelled());
}

}  // namespace
}  // namespace diro::platform
