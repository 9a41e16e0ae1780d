/*
 * Checks tickets that are taken from a service guard and later tell whether the service is still
 * in the state they were taken in. A ticket is lost when the guard is disposed or destroyed, moves
 * to a new generation or gets another user, and it reports which of these happened.
 */
#include <diro/platform/guard.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace diro::platform {
namespace {

struct GuardCase {
  const char* name;
  // Applied between taking the ticket and asking it, so the reason found must come from this one
  // change.
  std::function<void(ServiceGuard&)> change;
  GuardLossReason expected;
};

TEST(ServiceGuardTest, TicketFailsForEachKindOfChange) {
  const GuardCase cases[] = {
      {"nothing changed", [](ServiceGuard&) {}, GuardLossReason::none},
      {"same user set again", [](ServiceGuard& g) { g.setUserId("alice"); }, GuardLossReason::none},
      {"disposed", [](ServiceGuard& g) { g.dispose(); }, GuardLossReason::disposed},
      {"new generation", [](ServiceGuard& g) { g.nextGeneration(); },
       GuardLossReason::generationChanged},
      {"other user", [](ServiceGuard& g) { g.setUserId("bob"); }, GuardLossReason::userChanged},
      {"signed out", [](ServiceGuard& g) { g.setUserId(""); }, GuardLossReason::userChanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceGuard guard("alice");
    GuardTicket ticket = guard.ticket();
    c.change(guard);
    EXPECT_EQ(ticket.lossReason(), c.expected);
    EXPECT_EQ(ticket.holds(), c.expected == GuardLossReason::none);
    if (c.expected == GuardLossReason::none) {
      EXPECT_NO_THROW(ticket.check());
    } else {
      // Caught by hand because EXPECT_THROW would check the type but not the reason that the
      // exception carries.
      try {
        ticket.check();
        ADD_FAILURE() << "check() should throw";
      } catch (const GuardLost& lost) {
        EXPECT_EQ(lost.reason(), c.expected);
      }
    }
  }
}

TEST(ServiceGuardTest, TicketOutlivingItsServiceReportsDisposed) {
  auto guard = std::make_unique<ServiceGuard>("alice");
  GuardTicket ticket = guard->ticket();
  guard.reset();
  // The guard's memory is gone, so the ticket must answer from state that outlives it.
  EXPECT_EQ(ticket.lossReason(), GuardLossReason::disposed);
  EXPECT_THROW(ticket.check(), StateError);
}

TEST(ServiceGuardTest, NewTicketAfterAChangeHolds) {
  ServiceGuard guard("alice");
  guard.nextGeneration();
  guard.setUserId("bob");
  // A ticket is measured against the moment it was taken, so changes made before that do not
  // count.
  GuardTicket ticket = guard.ticket();
  EXPECT_TRUE(ticket.holds());
  EXPECT_EQ(ticket.userId(), "bob");
}

}  // namespace
}  // namespace diro::platform
