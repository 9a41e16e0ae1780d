/*
 * Checks the gateway that lists, creates, combines and opens Cloud Orbits, with a fake Firestore
 * behind the signed-in account. Calls start as tasks, finish() waits for their end, and failure()
 * is then empty or holds the sentence the call failed with. To make calls overlap, a test starts
 * two tasks before finishing either, or holds a query and releases it after the user has changed.
 * A gateway belongs to the user it was made for: after a switch or a disposal its calls fail with
 * the account sentence.
 */
#include <diro/files/orbs/cloud_orbit_gateway.h>

#include "cloud_orbits_fixture.h"

#include <diro/platform/unrouted_hosts.h>
#include <diro/testing/fake_firestore.h>

#include <gtest/gtest.h>

namespace diro::files::orbs {
namespace {

using diro::testing::FakeFirestore;
using diro::testing::ScriptedResponse;
using test::CloudOrbitsTest;

// Keeps the records' order, so comparing the result checks the order of a listing as well as its
// members.
std::vector<std::string> idsOf(const std::vector<DiroOrbitRecord>& records) {
  std::vector<std::string> ids;
  for (const DiroOrbitRecord& record : records) ids.push_back(record.id());
  return ids;
}

using CloudOrbitGatewayTest = CloudOrbitsTest;

TEST_F(CloudOrbitGatewayTest, TwoListingsStartedTogetherMakeTheReservedFoldersOnce) {
  seedFolder("alpha", "Alpha");
  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = this->gateway();
  // Both tasks start before either is finished. Finishing the first one here would let the second
  // find the folders already made, and the shared creation would go unchecked.
  auto first = testing::startTask(gateway->listOrbits());
  auto second = testing::startTask(gateway->listOrbits());
  ASSERT_TRUE(first.finish() && second.finish());
  ASSERT_EQ(first.failure(), "");
  ASSERT_EQ(second.failure(), "");
  // The reserved folders frame the user's own. Sorting by id would put alpha before loading_dock,
  // so this order has to come from the listing itself.
  EXPECT_EQ(idsOf(*first.state->value), (std::vector<std::string>{"loading_dock", "alpha", "server"}));
  EXPECT_EQ(*first.state->value, *second.state->value);
  const DiroOrbitRecord& dock = first.state->value->front();
  EXPECT_EQ(dock.name(), "Loading Dock");
  EXPECT_EQ(dock.location(), DiroOrbitLocation::cloud);
  EXPECT_EQ(dock.path(), "");
  // One commit for each reserved folder, and none again once they are made.
  EXPECT_EQ(account_.backend.requestCount(FakeFirestore::kCommit), 2u);
  auto again = testing::startTask(gateway->listAllOrbits());
  ASSERT_TRUE(again.finish());
  EXPECT_EQ(account_.backend.requestCount(FakeFirestore::kCommit), 2u);
}

// Given no client, the gateway takes one of the account's, which reaches its project as its
// sign-in does (every other host is refused here, so nothing beyond the fake is ever asked).
TEST_F(CloudOrbitGatewayTest, WithoutAClientOfItsOwnTheGatewayUsesTheAccounts) {
  std::vector<std::string> refused;
  // The refusal reaches clients this test does not hold, so the guard below must lift it even when
  // an ASSERT returns early. The guard is declared after the list of refused hosts and is
  // destroyed before it, so the callback is gone before the list it writes to.
  platform::refuseUnroutedHostsInEveryClient([&](const std::string& host) { refused.push_back(host); });
  struct EveryClientAsBefore {
    ~EveryClientAsBefore() { platform::refuseUnroutedHostsInEveryClient({}); }
  } asBefore;
  seedFolder("alpha", "Alpha");
  DiroCloudOrbitGatewayDependencies dependencies = this->dependencies();
  dependencies.makeHttpClient = nullptr;
  auto gateway = DiroTambloCloudOrbitGateway::create(account_.controller, window_.home(), std::move(dependencies));
  auto listing = testing::startTask(gateway->listOrbits());
  ASSERT_TRUE(listing.finish());
  gateway->dispose();
  EXPECT_EQ(listing.failure(), "");
  EXPECT_EQ(refused, std::vector<std::string>{});
}

TEST_F(CloudOrbitGatewayTest, AFailedFirstCreationFailsBothListingsAndTheNextOneMakesThem) {
  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = this->gateway();
  // Scripts the answer to one commit only. If each listing made the folders for itself, the second
  // one's commit would get through; the same failure in both shows that they wait for one
  // creation.
  account_.backend.scriptNext(FakeFirestore::kCommit,
                              ScriptedResponse::json({{"error", {{"code", 403}, {"status", "PERMISSION_DENIED"}}}}, 403));
  auto first = testing::startTask(gateway->listOrbits());
  auto second = testing::startTask(gateway->listOrbits());
  ASSERT_TRUE(first.finish() && second.finish());
  EXPECT_NE(first.failure(), "");
  EXPECT_EQ(first.failure(), second.failure());
  EXPECT_FALSE(exists(sphere("loading_dock")));

  // The failure is not remembered: with the scripted answer used up, the same gateway tries again
  // and makes both folders.
  auto next = testing::startTask(gateway->listOrbits());
  ASSERT_TRUE(next.finish());
  ASSERT_EQ(next.failure(), "");
  EXPECT_EQ(idsOf(*next.state->value), (std::vector<std::string>{"loading_dock", "server"}));
}

TEST_F(CloudOrbitGatewayTest, AListingAfterOrDuringASwitchOfUserFailsWithTheAccountSentence) {
  for (const bool during : {true, false}) {
    SCOPED_TRACE(during ? "during the listing" : "after the switch");
    // The first round starts with the original user and skips this. It ends with another user
    // signed in, so the second round has to sign back in before making its gateway.
    if (account_.controller->uid() != account_.uid) {
      auto back = testing::startTask(account_.controller->signIn("tester", accounts::testing::SignedInTestAccount::kPassword));
      ASSERT_TRUE(back.finish());
    }
    // Made before the switch in both rounds, so it belongs to the user who is about to leave.
    std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = this->gateway();
    if (!during) switchUser();
    if (during) account_.backend.holdNext(FakeFirestore::kRunQuery);
    auto listing = testing::startTask(gateway->listOrbits());
    if (during) {
      // The switch must wait until the query is held. Made earlier, it could come before the
      // listing reads anything, which is the other round's case.
      ASSERT_TRUE(testing::pumpUntil([&] { return account_.backend.heldCount(FakeFirestore::kRunQuery) == 1; },
                                     "the folders being read"));
      switchUser();
      account_.backend.release(FakeFirestore::kRunQuery);
    }
    ASSERT_TRUE(listing.finish());
    EXPECT_EQ(listing.failure(), "Tamblo account changed");
  }
}

TEST_F(CloudOrbitGatewayTest, ANewOrbitIsTrimmedAndCombiningNeedsTwoCloudOrbits) {
  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = this->gateway();
  auto made = testing::startTask(gateway->createOrbit("  Trips  "));
  ASSERT_TRUE(made.finish());
  ASSERT_EQ(made.failure(), "");
  EXPECT_EQ(made.state->value->name(), "Trips");
  EXPECT_EQ(made.state->value->location(), DiroOrbitLocation::cloud);
  EXPECT_TRUE(exists(sphere(made.state->value->id())));

  // Has the same name as the cloud one, so only its location sets it apart. It is tried once as
  // the first argument and once as the second, since either place must be refused.
  const DiroOrbitRecord local("local-1", "Trips", DiroOrbitLocation::local, "/home/trips");
  auto merging = testing::startTask(gateway->mergeOrbits(local, *made.state->value));
  auto nesting = testing::startTask(gateway->initiateOrbit(*made.state->value, local));
  ASSERT_TRUE(merging.finish() && nesting.finish());
  EXPECT_EQ(merging.failure(), "Choose two Cloud Orbits");
  EXPECT_EQ(nesting.failure(), "Choose two Cloud Orbits");
}

TEST_F(CloudOrbitGatewayTest, OpeningChecksTheRecordAndDiravOpensTheVault) {
  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = this->gateway();
  struct Case {
    DiroOrbitRecord record;
    const char* failure;
  };
  // One reason each: a reserved id with a local location, an id with a capital letter, and an id
  // with a space. The name and path are otherwise like those of records that open.
  const std::vector<Case> refused = {
      {DiroOrbitRecord("dirav", "Dirav", DiroOrbitLocation::local, "/home/dirav"), "Invalid Cloud Orbit"},
      {DiroOrbitRecord("Trips", "Trips", DiroOrbitLocation::cloud, ""), "Invalid Cloud Orbit"},
      {DiroOrbitRecord("my trips", "Trips", DiroOrbitLocation::cloud, ""), "Invalid Cloud Orbit"},
  };
  for (const Case& c : refused) {
    auto opening = testing::startTask(gateway->openOrbit(*page_, c.record));
    ASSERT_TRUE(opening.finish());
    EXPECT_EQ(opening.failure(), c.failure) << c.record.id();
  }
  EXPECT_FALSE(testing::maybeFind(window(), "cloud-orbit-sheet"));

  // This id leads to the vault page instead of the sheet. The task lasts as long as the page is
  // open and ends without a failure when the user goes back.
  auto vault = testing::startTask(gateway->openOrbit(*page_, DiroOrbitRecord("dirav", "Dirav", DiroOrbitLocation::cloud, "")));
  ASSERT_TRUE(waitFor("dirav-vault"));
  EXPECT_FALSE(testing::maybeFind(window(), "cloud-orbit-sheet"));
  EXPECT_FALSE(vault.done());
  window_.navigator().maybePop();
  ASSERT_TRUE(vault.finish());
  EXPECT_EQ(vault.failure(), "");

  for (const char* reserved : {"loading_dock", "server"}) {
    auto sheet = testing::startTask(gateway->openOrbit(*page_, DiroOrbitRecord(reserved, reserved, DiroOrbitLocation::cloud, "")));
    ASSERT_TRUE(waitFor("cloud-orbit-screen")) << reserved;
    // While its first read runs, the screen shows its loading state in the bar's place.
    ASSERT_TRUE(settled()) << reserved;
    EXPECT_FALSE(sheet.done());
    tapKey("cloud-orbit-up");
    ASSERT_TRUE(sheet.finish());
    // The task can end while the old screen is still there. Without this wait, the next round's
    // waitFor could find that screen instead of its own.
    ASSERT_TRUE(testing::pumpUntil([&] { return !testing::maybeFind(window(), "cloud-orbit-screen", ui::Reach::all); },
                                   "the sheet to close"));
  }
}

TEST_F(CloudOrbitGatewayTest, AfterDisposalEveryCallFailsAndAnOpenSheetSaysTheAccountChanged) {
  seedFolder("loading_dock", "Loading Dock");
  std::shared_ptr<DiroTambloCloudOrbitGateway> gateway = this->gateway();
  auto sheet = testing::startTask(
      gateway->openOrbit(*page_, DiroOrbitRecord("loading_dock", "Loading Dock", DiroOrbitLocation::cloud, "")));
  // The empty notice shows that the first read is over, so the later message comes from the
  // refresh and not from a read that disposal cut short.
  ASSERT_TRUE(waitFor("cloud-orbit-empty"));
  gateway->dispose();
  // accountCurrent() returns a function, and the second pair of brackets calls it. Disposal alone
  // turns it false, though the same user is still signed in.
  EXPECT_FALSE(gateway->accountCurrent()());
  tapKey("cloud-orbit-refresh");
  EXPECT_TRUE(waitForText("Tamblo account changed."));

  auto listing = testing::startTask(gateway->listOrbits());
  auto creating = testing::startTask(gateway->createOrbit("Trips"));
  auto opening = testing::startTask(gateway->openOrbit(*page_, DiroOrbitRecord("server", "Server", DiroOrbitLocation::cloud, "")));
  ASSERT_TRUE(listing.finish() && creating.finish() && opening.finish());
  EXPECT_EQ(listing.failure(), "Tamblo account changed");
  EXPECT_EQ(creating.failure(), "Tamblo account changed");
  EXPECT_EQ(opening.failure(), "Tamblo account changed");
  // The open sheet outlives the gateway's disposal and can still be closed, which is what ends its
  // task.
  tapKey("cloud-orbit-close");
  ASSERT_TRUE(sheet.finish());
}

}  // namespace
}  // namespace diro::files::orbs
