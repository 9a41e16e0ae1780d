/*
 * Checks that an account's reward profile is prepared and its starting provision claimed once,
 * however often sign-in is reported. A notification starts two backend calls in a fixed order, and
 * the account id is looked at again between them. The tests hold, fail or release the first call
 * on a fake backend while changing the id, then compare call counts and the set of handled
 * accounts.
 */
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/rings/starting_provision.h>

#include <gtest/gtest.h>

namespace diro::rings {
namespace {

using namespace std::chrono_literals;
using platform::Json;
using testing::FakeFirebaseBackend;

class StartingProvisionTest : public ::testing::Test {
 protected:
  // Both callbacks go through the fixture, so a test changes the account seen in the middle of a
  // claim just by assigning uid_. provision_ is declared last, which means that what the callbacks
  // use is built before it and destroyed after it.
  StartingProvisionTest()
      : provision_(
            [this](std::string function, Json data) {
              return account_.controller->callAuthenticated(std::move(function), std::move(data));
            },
            [this] { return uid_; }) {
    for (const char* name : {"initializeDiroRewardProfile", "claimDiroStartingProvision"}) {
      account_.backend.function(name, [](const testing::FakeCallableRequest& call) {
        EXPECT_EQ(call.data, Json::object());
        return FakeFirebaseBackend::result(Json::object());
      });
    }
  }

  std::size_t calls(const char* name) { return account_.backend.calls(name).size(); }
  // A failed ASSERT leaves this helper but not the calling test, which goes on to its own checks.
  void waitFor(const platform::Completer<void>& step) {
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return step.isCompleted(); }, 10000ms));
  }

  accounts::testing::SignedInTestAccount account_;
  std::optional<std::string> uid_ = "alice";
  DiroStartingProvision provision_;
};

TEST_F(StartingProvisionTest, ClaimsOncePerAccountAndOneAtATime) {
  // Holds the first call open, so that the notifications below arrive while the claim is under
  // way.
  account_.backend.holdNext("initializeDiroRewardProfile");
  auto first = provision_.observeAuthentication();
  auto second = provision_.observeAuthentication();
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] { return account_.backend.heldCount("initializeDiroRewardProfile") == 1; }, 10000ms));
  // Another account's notification during the claim starts nothing.
  uid_ = "bob";
  auto third = provision_.observeAuthentication();
  // Put back before the release: a claim that finds another account after the profile call is
  // dropped, as the next test shows.
  uid_ = "alice";
  EXPECT_FALSE(third.isCompleted());
  account_.backend.release("initializeDiroRewardProfile");
  waitFor(first);
  // The later notifications finish along with the running claim and add no calls, so the counts
  // below stay at 1.
  EXPECT_TRUE(second.isCompleted());
  EXPECT_TRUE(third.isCompleted());
  EXPECT_EQ(calls("initializeDiroRewardProfile"), 1u);
  EXPECT_EQ(calls("claimDiroStartingProvision"), 1u);
  EXPECT_EQ(provision_.handled(), std::set<std::string>{"alice"});

  // Handled: later notifications call nothing; bob's turn comes at the next one.
  EXPECT_TRUE(provision_.observeAuthentication().isCompleted());
  // The id is trimmed, so the handled set holds "bob". A blank id, tried below, counts as nobody
  // signed in.
  uid_ = "  bob ";
  waitFor(provision_.observeAuthentication());
  EXPECT_EQ(provision_.handled(), (std::set<std::string>{"alice", "bob"}));
  EXPECT_EQ(calls("claimDiroStartingProvision"), 2u);

  for (std::optional<std::string> nobody : {std::optional<std::string>(), std::optional<std::string>("   ")}) {
    uid_ = nobody;
    EXPECT_TRUE(provision_.observeAuthentication().isCompleted());
  }
  // One call for alice and one for bob; the notifications without an account added none.
  EXPECT_EQ(calls("initializeDiroRewardProfile"), 2u);
}

TEST_F(StartingProvisionTest, AFailureOrAnAccountChangeLeavesTheAccountUnhandled) {
  account_.backend.scriptNext("initializeDiroRewardProfile",
                              FakeFirebaseBackend::callableError("UNAVAILABLE", "later"));
  // The step completes even though the backend call fails, so whoever waits for it is not left
  // hanging.
  waitFor(provision_.observeAuthentication());
  EXPECT_EQ(calls("claimDiroStartingProvision"), 0u);
  EXPECT_TRUE(provision_.handled().empty());

  // The account changes while the profile is prepared: no claim, not handled.
  account_.backend.holdNext("initializeDiroRewardProfile");
  auto step = provision_.observeAuthentication();
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] { return account_.backend.heldCount("initializeDiroRewardProfile") == 1; }, 10000ms));
  uid_ = "bob";
  account_.backend.release("initializeDiroRewardProfile");
  waitFor(step);
  EXPECT_EQ(calls("claimDiroStartingProvision"), 0u);
  EXPECT_TRUE(provision_.handled().empty());

  uid_ = "alice";
  waitFor(provision_.observeAuthentication());
  // The failed attempt, the dropped one and this one. Neither of the first two marked alice as
  // handled, which is why a later notification may try again.
  EXPECT_EQ(calls("initializeDiroRewardProfile"), 3u);
  EXPECT_EQ(provision_.handled(), std::set<std::string>{"alice"});
}

}  // namespace
}  // namespace diro::rings
