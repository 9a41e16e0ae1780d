// The cloud client and the sync engine against the shop functions on the loopback backend,
// signed in through the fake identity service.

#include "shop_fixtures.h"
#include "task_outcome.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/errors.h>
#include <diro/shopping/shop_cloud.h>
#include <diro/shopping/shop_sync.h>
#include <diro/shopping/testing/fake_shop_functions.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <fstream>

namespace diro::shopping {
namespace {

using accounts::testing::SignedInTestAccount;
using diro::testing::FakeFirebaseBackend;
using platform::Json;
using platform::runUntilComplete;
using testing::addItem;
using testing::contentOf;
using testing::idsOf;
using testing::FakeOstrelShopFunctions;
using testing::item;
using testing::planOf;
using testing::startTask;
using testing::updateItem;

// Drives the real cloud client and sync engine against in-memory shop functions, then checks three
// places for the outcome: the returned snapshot, the device file and the calls the backend
// recorded. Tests steer a run by taking the backend offline, holding or scripting a reply, or
// changing the signed-in account while a step waits. failureOf turns a task's end into text: an
// empty string means it finished, anything else is the error's message.
template <class T>
std::string failureOf(platform::Task<T> task) {
  auto outcome = startTask(std::move(task));
  EXPECT_TRUE(outcome->waitUntilDone());
  return outcome->failure;
}

// Members are built in declaration order, so account comes first: functions attaches to its
// backend and signedIn copies its uid. The lambdas made here capture the fixture itself, which
// works because sync, cloud and store are declared last and so are released before what they read.
class ShopSyncTest : public ::testing::Test {
 protected:
  ShopSyncTest() {
    // Only HOME is answered, with the temporary directory. Any other variable reads as unset, so
    // settings of the machine running the test can't move the store's file elsewhere.
    store = DiroOstrelShopStore::onDevice(account.uid, {.environment = [this](const std::string& name) {
                                            return name == "HOME" ? std::optional(home.path().string())
                                                                  : std::nullopt;
                                          }});
    cloud = makeCloud(account.uid);
    sync = DiroOstrelShopSync::create(store, cloud, account.uid, probe());
  }

  // The returned probe reads signedIn when it is called, not when it is made. Assigning signedIn
  // in the middle of a test therefore changes what both the cloud client and the engine see at
  // their next check, while the backend's own sign-in stays as it was.
  DiroOstrelShopAccountProbe probe() {
    return [this] { return signedIn; };
  }

  // The lambda holds its own copy of the controller handle and sends through the account's
  // authenticated call, so requests take the signed-in path. The owner is fixed here, whereas the
  // probe's answer can change later.
  std::shared_ptr<DiroOstrelShopCloud> makeCloud(const std::string& owner) {
    auto controller = account.controller;
    return std::make_shared<DiroOstrelShopCloud>(
        [controller](std::string name, Json data) {
          return controller->callAuthenticated(std::move(name), std::move(data));
        },
        owner, probe());
  }

  DiroOstrelShopSnapshot run(platform::Task<DiroOstrelShopSnapshot> task) {
    return runUntilComplete(std::move(task), std::chrono::seconds(20));
  }

  SignedInTestAccount account;
  FakeOstrelShopFunctions functions{account.backend};
  diro::testing::TemporaryDirectory home{"shop-sync"};
  std::optional<std::string> signedIn = account.uid;
  std::shared_ptr<DiroOstrelShopStore> store;
  std::shared_ptr<DiroOstrelShopCloud> cloud;
  std::shared_ptr<DiroOstrelShopSync> sync;
};

// Being offline is not a failure of the step: both initialize and enqueue still return a snapshot.
// The queued change already shows in the plan, so "milk" is visible while m1 waits. Once the
// backend is reachable, initialize empties the queue without a new change being made.
TEST_F(ShopSyncTest, OfflineChangesStayQueuedUntilInitializeSendsThem) {
  account.backend.setOffline(true);
  EXPECT_TRUE(run(sync->initialize()).pendingOperations.empty());
  const DiroOstrelShopSnapshot offline = run(sync->enqueue(addItem("m1", "milk")));
  EXPECT_EQ(offline.plan.items(), std::vector<OstrelShopItem>{item("milk")});
  EXPECT_EQ(idsOf(offline.pendingOperations), std::vector<std::string>{"m1"});
  const DiroOstrelShopSnapshot stillOffline = run(sync->initialize());
  EXPECT_EQ(idsOf(stillOffline.pendingOperations), std::vector<std::string>{"m1"});

  account.backend.setOffline(false);
  const DiroOstrelShopSnapshot synced = run(sync->initialize());
  EXPECT_TRUE(synced.pendingOperations.empty());
  EXPECT_EQ(synced.plan.items(), std::vector<OstrelShopItem>{item("milk")});
  EXPECT_EQ(functions.applied(account.uid), std::vector<std::string>{"m1"});
  EXPECT_EQ(functions.plan(account.uid), synced.plan);
  // The last apply is compared as a whole, so a field that is added, renamed or left out fails
  // here. Unused fields such as itemId and budgetNote must be sent as explicit nulls.
  const Json sent = account.backend.calls(FakeOstrelShopFunctions::kApply).back().data;
  EXPECT_EQ(sent, Json::parse(R"({"protocol":"ostrel.shop.v1","merchant":"walmart","mutationId":"m1",
      "operation":{"type":"addItem","itemId":null,"budgetNote":null,
      "item":{"id":"milk","description":"Item milk","quantity":1,"substitutionNote":null,"complete":false}}})"));
}

// The opened state tells a stored cloud plan from one rebuilt out of its items. Loading from the
// store afterwards proves that the plan reached the device and not just the returned snapshot.
TEST_F(ShopSyncTest, InitializeStoresTheCloudPlanAsReceived) {
  const OstrelShopPlan opened = planOf({item("a")}, OstrelShopPlanState::opened);
  functions.setPlan(account.uid, opened);
  const DiroOstrelShopSnapshot snapshot = run(sync->initialize());
  EXPECT_EQ(snapshot.plan, opened);
  EXPECT_EQ(run(store->load()).plan, opened);
}

TEST_F(ShopSyncTest, StepsRunOneAtATimeInCallOrder) {
  // Only the next apply is held, which is m1's. The second enqueue has to wait for the whole first
  // step, so while m1's reply is outstanding there is one apply call and the stored queue is just
  // m1. After the release m2 goes out unhindered, and the applied order is m1, m2.
  account.backend.holdNext(FakeOstrelShopFunctions::kApply);
  auto first = startTask(sync->enqueue(addItem("m1", "a")));
  auto second = startTask(sync->enqueue(addItem("m2", "b")));
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] { return account.backend.heldCount(FakeOstrelShopFunctions::kApply) == 1; },
      std::chrono::seconds(20)));
  // The second change is not even on the device while the first step waits.
  EXPECT_EQ(idsOf(run(store->load()).pendingOperations), std::vector<std::string>{"m1"});
  EXPECT_EQ(account.backend.calls(FakeOstrelShopFunctions::kApply).size(), 1u);
  account.backend.release(FakeOstrelShopFunctions::kApply);
  ASSERT_TRUE(first->waitUntilDone());
  ASSERT_TRUE(second->waitUntilDone());
  EXPECT_EQ(first->failure, "");
  EXPECT_TRUE(second->value->pendingOperations.empty());
  EXPECT_EQ(functions.applied(account.uid), (std::vector<std::string>{"m1", "m2"}));
}

TEST_F(ShopSyncTest, AChangeWhoseReplyWasLostIsSentAgainAndCleared) {
  // The cloud applies m1 but its reply never arrives. The device can't tell this from a change
  // that was never received, so it has to keep m1 queued although the cloud's list already
  // contains it.
  functions.applyThenDropNext();
  const DiroOstrelShopSnapshot lost = run(sync->enqueue(addItem("m1", "a")));
  EXPECT_EQ(idsOf(lost.pendingOperations), std::vector<std::string>{"m1"});
  EXPECT_EQ(functions.applied(account.uid), std::vector<std::string>{"m1"});

  // The cloud has "a" already, so the queue cannot be rebased on its plan.
  const DiroOstrelShopSnapshot device = run(sync->initialize());
  EXPECT_EQ(idsOf(device.pendingOperations), std::vector<std::string>{"m1"});
  EXPECT_EQ(device.plan.items(), std::vector<OstrelShopItem>{item("a")});

  // Enqueue clears the deadlock by sending the queue from its front: m1 again, then m2. The cloud
  // recognises the repeated mutation id, so m1 appears once among the applied changes and "a" is
  // not added twice.
  const DiroOstrelShopSnapshot cleared = run(sync->enqueue(addItem("m2", "b")));
  EXPECT_TRUE(cleared.pendingOperations.empty());
  EXPECT_EQ(cleared.plan.items(), (std::vector<OstrelShopItem>{item("a"), item("b")}));
  EXPECT_EQ(functions.applied(account.uid), (std::vector<std::string>{"m1", "m2"}));
  const auto calls = account.backend.calls(FakeOstrelShopFunctions::kApply);
  // Three calls are the lost m1, the repeated m1 and m2. That leaves none for the initialize in
  // between, which found m1 impossible to rebase and sent no change.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1].data["mutationId"], "m1") << "sent again with the same mutation id";
}

// Replaying the queue on the emptied cloud plan goes one change at a time. m2 adds "a" and still
// fits, m3 updates "gone" and has no target, m4 adds "b". So m3 is reported as dropped and never
// sent, while the changes around it go through: one impossible change must not block the rest.
TEST_F(ShopSyncTest, AnUpdateOfAnItemRemovedElsewhereIsDroppedAndListed) {
  run(sync->enqueue(addItem("m1", "gone")));
  account.backend.setOffline(true);
  run(sync->enqueue(addItem("m2", "a")));
  run(sync->enqueue(updateItem("m3", "gone", 4)));
  account.backend.setOffline(false);
  functions.setPlan(account.uid, OstrelShopPlan::empty());  // removed on another device

  const DiroOstrelShopSnapshot synced = run(sync->enqueue(addItem("m4", "b")));
  EXPECT_EQ(idsOf(synced.droppedOperations), std::vector<std::string>{"m3"});
  EXPECT_TRUE(synced.pendingOperations.empty());
  EXPECT_EQ(synced.plan.items(), (std::vector<OstrelShopItem>{item("a"), item("b")}));
  EXPECT_EQ(functions.applied(account.uid), (std::vector<std::string>{"m1", "m2", "m4"}));
}

// A refusal by the function is handled like an unreachable one: enqueue completes and m1 stays
// pending. The scripted error covers a single apply, so the following load is answered normally
// and shows that the client remains usable.
TEST_F(ShopSyncTest, ACloudRefusalKeepsTheChangeQueued) {
  account.backend.scriptNext(FakeOstrelShopFunctions::kApply,
                             FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "No."));
  const DiroOstrelShopSnapshot refused = run(sync->enqueue(addItem("m1", "a")));
  EXPECT_EQ(idsOf(refused.pendingOperations), std::vector<std::string>{"m1"});
  EXPECT_EQ(failureOf(cloud->load()), "") << "the cloud still answers";
}

TEST_F(ShopSyncTest, SigningOutWhileAReplyIsAwaitedEndsTheStepAndWritesNothing) {
  // m0 goes through and fills the cloud; m1 is then queued offline so that the next initialize has
  // something to send. Holding that apply gives the test a point where the step is waiting on the
  // network.
  run(sync->enqueue(addItem("m0", "z")));
  account.backend.setOffline(true);
  run(sync->enqueue(addItem("m1", "a")));
  account.backend.setOffline(false);
  account.backend.holdNext(FakeOstrelShopFunctions::kApply);
  auto initialize = startTask(sync->initialize());
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] { return account.backend.heldCount(FakeOstrelShopFunctions::kApply) == 1; },
      std::chrono::seconds(20)));
  // The file is captured after the request left and before the account goes away. Comparing its
  // full content later catches any write, even one that leaves the queue the same.
  const std::string before = contentOf(store->path());
  signedIn.reset();
  account.backend.release(FakeOstrelShopFunctions::kApply);
  ASSERT_TRUE(initialize->waitUntilDone());
  EXPECT_EQ(initialize->failure, "Ostrel Shop account changed.");
  EXPECT_EQ(contentOf(store->path()), before);
  // The store can be read while nobody is signed in, because it was given an owner id and no
  // probe. The account check belongs to the engine's steps.
  EXPECT_EQ(idsOf(run(store->load()).pendingOperations), std::vector<std::string>{"m1"});

  // The same while an enqueue's change is on its way: the change stays queued, unreported.
  signedIn = account.uid;
  account.backend.holdNext(FakeOstrelShopFunctions::kApply);
  // m2 is written to the device before anything is sent, so it survives the sign-out although the
  // caller gets a failure. m1 is still ahead of it and neither was confirmed, which leaves both
  // queued.
  auto enqueue = startTask(sync->enqueue(addItem("m2", "b")));
  ASSERT_TRUE(platform::pumpMainLoopUntil(
      [&] { return account.backend.heldCount(FakeOstrelShopFunctions::kApply) == 1; },
      std::chrono::seconds(20)));
  signedIn.reset();
  account.backend.release(FakeOstrelShopFunctions::kApply);
  ASSERT_TRUE(enqueue->waitUntilDone());
  EXPECT_EQ(enqueue->failure, "Ostrel Shop account changed.");
  const std::string queued = contentOf(store->path());
  EXPECT_EQ(idsOf(run(store->load()).pendingOperations), (std::vector<std::string>{"m1", "m2"}));

  // Another account now: every step refuses before anything is sent.
  signedIn = "someone-else";
  // The load count is taken first because it includes earlier steps. An unchanged count and an
  // unchanged file together show that the refusal comes before any request and that m3 was not
  // queued.
  const std::size_t calls = account.backend.calls(FakeOstrelShopFunctions::kLoad).size();
  EXPECT_EQ(failureOf(sync->initialize()), "Ostrel Shop account changed.");
  EXPECT_EQ(failureOf(sync->enqueue(addItem("m3", "c"))), "Ostrel Shop account changed.");
  EXPECT_EQ(account.backend.calls(FakeOstrelShopFunctions::kLoad).size(), calls);
  EXPECT_EQ(contentOf(store->path()), queued);
}

TEST_F(ShopSyncTest, AStoreOfAnotherOwnerIsRefusedByEveryStep) {
  // Here the account and the cloud client match and just the store belongs to someone else, so the
  // engine must compare the store's owner as well. Checking the probe alone would let one
  // account's queue be sent under another.
  auto foreign = DiroOstrelShopSync::create(
      DiroOstrelShopStore::onDevice("another-owner",
                                    {.environment = [this](const std::string&) {
                                      return std::optional(home.path().string());
                                    }}),
      cloud, account.uid, probe());
  EXPECT_EQ(failureOf(foreign->initialize()), "Ostrel Shop account changed.");
  EXPECT_EQ(failureOf(foreign->enqueue(addItem("m1", "a"))), "Ostrel Shop account changed.");
  EXPECT_EQ(account.backend.calls(FakeOstrelShopFunctions::kLoad).size(), 0u);
}

TEST_F(ShopSyncTest, CloudRepliesAreReadStrictly) {
  const Json plan = Json(OstrelShopPlan::empty().toJson());
  // Builds a receipt that is valid for m1 and lets the case alter it, so each altered case departs
  // from a good reply in one place and its message points to that place.
  auto receipt = [&](std::function<void(Json&)> change) {
    Json reply = {{"protocol", "ostrel.shop.v1"}, {"merchant", "walmart"},
                  {"appliedMutationId", "m1"}, {"duplicate", false}, {"plan", plan}};
    change(reply);
    return FakeFirebaseBackend::result(reply);
  };
  // An empty expected text means the reply is accepted. A receipt marked duplicate is among those,
  // since a resent change is answered that way and must still count as done. A receipt for "m2" is
  // refused because the call sent "m1".
  const std::vector<std::pair<diro::testing::ScriptedResponse, std::string>> applyCases = {
      {receipt([](Json&) {}), ""},
      {receipt([](Json& r) { r["duplicate"] = true; }), ""},
      {receipt([](Json& r) { r["appliedMutationId"] = "m2"; }), "Invalid Shop mutation receipt."},
      {receipt([](Json& r) { r["duplicate"] = "no"; }), "Invalid Shop mutation receipt."},
      {receipt([](Json& r) { r["extra"] = 1; }), "Invalid Ostrel Shop cloud fields."},
      {receipt([](Json& r) { r.erase("duplicate"); }), "Invalid Ostrel Shop cloud fields."},
      {receipt([](Json& r) { r["protocol"] = "ostrel.shop.v2"; }), "Unsupported Ostrel Shop cloud response."},
      {receipt([](Json& r) { r["merchant"] = "target"; }), "Unsupported Ostrel Shop cloud response."},
      {receipt([](Json& r) { r["plan"] = "none"; }), "Shop plan must be an object."},
      {receipt([](Json& r) { r["plan"]["state"] = "lost"; }), "Unsupported plan state."},
      {FakeFirebaseBackend::result(Json::array()), "Shop mutation response must be an object."},
  };
  // The cloud client is called directly, without the engine. The engine would keep the change
  // queued and return a snapshot, which would hide the message being checked.
  for (const auto& [reply, expected] : applyCases) {
    SCOPED_TRACE(expected);
    account.backend.scriptNext(FakeOstrelShopFunctions::kApply, reply);
    EXPECT_EQ(failureOf(cloud->apply(addItem("m1", "a"))), expected);
  }
  const std::vector<std::pair<Json, std::string>> loadCases = {
      {Json{{"protocol", "ostrel.shop.v1"}, {"merchant", "walmart"}, {"plan", plan}}, ""},
      {Json{{"protocol", "ostrel.shop.v1"}, {"merchant", "walmart"}}, "Invalid Ostrel Shop cloud fields."},
      {Json{{"protocol", "ostrel"}, {"merchant", "walmart"}, {"plan", plan}},
       "Unsupported Ostrel Shop cloud response."},
      {Json("plan"), "Shop load response must be an object."},
  };
  for (const auto& [reply, expected] : loadCases) {
    SCOPED_TRACE(expected);
    account.backend.scriptNext(FakeOstrelShopFunctions::kLoad, FakeFirebaseBackend::result(reply));
    EXPECT_EQ(failureOf(cloud->load()), expected);
  }
  // A backend error reaches the caller as the account call raised it.
  account.backend.scriptNext(FakeOstrelShopFunctions::kLoad,
                             FakeFirebaseBackend::callableError("PERMISSION_DENIED", "Not yours."));
  EXPECT_EQ(failureOf(cloud->load()), "Not yours.");
}

}  // namespace
}  // namespace diro::shopping
