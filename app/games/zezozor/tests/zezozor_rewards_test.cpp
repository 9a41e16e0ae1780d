/*
 * Drives ZezozorRewards against a fake Firestore backend with a signed-in test account and a
 * hand-moved clock. A claim checks its arguments and the user, waits for a token, reads the
 * receipt of that level, and commits a receipt together with a ring increment if none exists. The
 * receipt is what makes a level pay once, so many tests compare the ring count with the number of
 * reads and commits. Replies can be held, scripted or lost in the fake to stop a claim at a chosen
 * step.
 */
#include <diro/games/zezozor/zezozor_rewards.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/completer.h>
#include <diro/platform/timer.h>
#include <diro/platform/unrouted_hosts.h>
#include <diro/testing/failure_of.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

using accounts::testing::SignedInTestAccount;
using diro::testing::FakeFirestore;
using diro::testing::ScriptedResponse;
using platform::Json;
using platform::runUntilComplete;
using testing::failureOf;
using testing::startTask;
using D = ZezozorRewardDisposition;

// Each test starts with 500 rings, so one paid claim leaves 10500 and a second level 20500.
class ZezozorRewardsTest : public ::testing::Test {
 protected:
  ZezozorRewardsTest() {
    account_.backend.firestore().seed("users/" + account_.uid, {{"ringCount", 500}});
    rewards_ = ZezozorRewards::forAuth(account_.controller, dependencies());
  }
  // close() runs here even for tests that closed the claimer themselves, so it has to bear being
  // called again.
  ~ZezozorRewardsTest() override { rewards_->close(); }

  // The clock is passed by address, so a claimer made from these dependencies must not outlive the
  // fixture's clock_. Tests that build their own claimer use this too, and so talk to the same
  // fake backend.
  ZezozorRewardsDependencies dependencies() {
    ZezozorRewardsDependencies dependencies;
    dependencies.makeHttpClient = account_.backend.httpClientFactory();
    dependencies.clock = &clock_;
    return dependencies;
  }

  // Builds a well-formed claim for the signed-in user. The event id is clamped to a valid level on
  // the way, so tests of malformed claims call rewards_->claim directly.
  platform::Task<D> claim(int level) {
    return rewards_->claim(account_.uid, "zezozor", zezozorRewardEventId(level), ZezozorRewards::kRings);
  }
  std::int64_t ringCount() {
    return account_.backend.firestore().document("users/" + account_.uid)->plain()["ringCount"].get<std::int64_t>();
  }
  // One document per user and level: level 7 ends in zezozor_level-7-complete. A second claim for
  // the same level therefore meets the same document.
  std::string receiptPath(int level) {
    return "users/" + account_.uid + "/treasuryGameRingRewards/zezozor_" + zezozorRewardEventId(level);
  }
  // This counts requests that reached the backend, including commits the database refused.
  // appliedCommits() on the fake counts those that took effect.
  std::size_t commits() { return account_.backend.requestCount(FakeFirestore::kCommit); }
  std::size_t reads() { return account_.backend.requestCount(FakeFirestore::kGet); }

  // Members are destroyed in reverse, so rewards_ lets go of its claimer before the account and
  // the clock it was given are gone.
  platform::ManualClock clock_;
  SignedInTestAccount account_;
  std::shared_ptr<ZezozorRewards> rewards_;
};

TEST_F(ZezozorRewardsTest, EventIdsKeepToLevelsOneToAHundred) {
  EXPECT_EQ(zezozorRewardEventId(7), "level-7-complete");
  EXPECT_EQ(zezozorRewardEventId(0), "level-1-complete");
  EXPECT_EQ(zezozorRewardEventId(250), "level-100-complete");
}

TEST_F(ZezozorRewardsTest, ASignedOutClaimSendsNothing) {
  // This claimer has no current user, so naming a user in the claim is not enough. The two claims
  // after it have a signed-in user but name none. All three end in a disposition and not in an
  // exception.
  auto nobody = ZezozorRewards::create([] { return std::optional<std::string>(); },
                                       [](std::string) -> platform::Task<std::string> { co_return "token"; },
                                       dependencies());
  EXPECT_EQ(runUntilComplete(nobody->claim(std::string("u1"), "zezozor", "level-1-complete", 10000)), D::signedOut);
  EXPECT_EQ(runUntilComplete(rewards_->claim(std::nullopt, "zezozor", "level-1-complete", 10000)), D::signedOut);
  EXPECT_EQ(runUntilComplete(rewards_->claim(std::string(), "zezozor", "level-1-complete", 10000)), D::signedOut);
  EXPECT_EQ(reads() + commits(), 0u);
  nobody->close();
}

TEST_F(ZezozorRewardsTest, MalformedClaimsAreRefusedBeforeAnyRequest) {
  struct Case {
    std::string gameId, eventId;
    int rings;
  };
  // The event id becomes part of the receipt path, so its spelling must be exact. If
  // level-07-complete were accepted next to level-7-complete, the same level would have two
  // receipts and could pay twice.
  const Case cases[] = {
      {"zezozor", "level-0-complete", 10000},   {"zezozor", "level-101-complete", 10000},
      {"zezozor", "level-07-complete", 10000},  {"zezozor", "level-7-complete ", 10000},
      {"zezozor", "level-7-complete", 5000},    {"vezov", "level-7-complete", 10000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failureOf(rewards_->claim(account_.uid, c.gameId, c.eventId, c.rings)), "Invalid Zezozor level reward.") << c.eventId;
  }
  // A user id with a slash would reach another document.
  auto slashed = ZezozorRewards::create([] { return std::optional<std::string>("a/b"); },
                                        [](std::string) -> platform::Task<std::string> { co_return "token"; },
                                        dependencies());
  EXPECT_EQ(failureOf(slashed->claim(std::string("a/b"), "zezozor", "level-7-complete", 10000)), "Invalid Zezozor level reward.");
  EXPECT_EQ(reads() + commits(), 0u);
  slashed->close();

  // A claim for someone other than the signed-in user.
  EXPECT_EQ(failureOf(rewards_->claim(std::string("someone-else"), "zezozor", "level-7-complete", 10000)),
            "The signed-in account changed. Reopen Zezozor.");
}

TEST_F(ZezozorRewardsTest, TheFirstClaimPaysAndTheSecondFindsTheReceipt) {
  EXPECT_EQ(runUntilComplete(claim(7)), D::awarded);
  EXPECT_EQ(ringCount(), 10500);
  // The read comes first and finds no receipt, and only then is the commit sent.
  EXPECT_EQ(reads(), 1u);
  ASSERT_EQ(commits(), 1u);

  const auto receipt = account_.backend.firestore().document(receiptPath(7));
  ASSERT_TRUE(receipt.has_value());
  const Json fields = receipt->plain();
  EXPECT_EQ(fields["rewardType"], "treasuryGameEvent");
  EXPECT_EQ(fields["gameId"], "zezozor");
  EXPECT_EQ(fields["eventId"], "level-7-complete");
  EXPECT_EQ(fields["rings"], 10000);
  EXPECT_TRUE(receipt->fields["awardedAt"].contains("timestampValue"));

  const auto request = account_.backend.requests(FakeFirestore::kCommit).front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.headers.get("Content-Type"), "application/json");
  const Json writes = Json::parse(request.body)["writes"];
  ASSERT_EQ(writes.size(), 2u);
  // The receipt may only be created, not overwritten. Firestore applies the writes of a commit
  // together or not at all, so when the receipt exists the ring increment in the second write does
  // not happen either.
  EXPECT_EQ(writes[0]["currentDocument"], (Json{{"exists", false}}));
  EXPECT_EQ(writes[0]["updateTransforms"][0]["setToServerValue"], "REQUEST_TIME");
  // The rings are raised by an increment on the server and not by writing a total, so a change
  // made to the count in the meantime is not lost. Firestore's JSON carries 64-bit integers as
  // strings, hence the quoted 10000.
  EXPECT_EQ(writes[1]["transform"]["fieldTransforms"][0]["increment"], (Json{{"integerValue", "10000"}}));

  // The second claim stops at the read: it finds the receipt and has nothing to commit.
  EXPECT_EQ(runUntilComplete(claim(7)), D::alreadyAwarded);
  EXPECT_EQ(commits(), 1u) << "no second commit";
  EXPECT_EQ(ringCount(), 10500);

  EXPECT_EQ(runUntilComplete(claim(8)), D::awarded) << "another level pays again";
  EXPECT_EQ(ringCount(), 20500);
}

// Given no clients, the claimer takes the account's, which reach its project as its sign-in
// does (every other host is refused here, so nothing beyond the fake is ever asked).
TEST_F(ZezozorRewardsTest, WithoutClientsOfItsOwnTheClaimerUsesTheAccounts) {
  std::vector<std::string> refused;
  platform::refuseUnroutedHostsInEveryClient([&](const std::string& host) { refused.push_back(host); });
  // Puts the process-wide setting back on every way out of the test. The handler refers to
  // refused, so this guard is declared after it and is destroyed first.
  struct EveryClientAsBefore {
    ~EveryClientAsBefore() { platform::refuseUnroutedHostsInEveryClient({}); }
  } asBefore;
  auto rewards = ZezozorRewards::forAuth(account_.controller, {.clock = &clock_});
  std::optional<D> disposition;
  // A failure is recorded instead of leaving the test, so that the claimer is still closed and the
  // list of refused hosts is still compared. That list says more about the cause than the
  // exception alone.
  try {
    disposition = runUntilComplete(
        rewards->claim(account_.uid, "zezozor", zezozorRewardEventId(3), ZezozorRewards::kRings));
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what();
  }
  rewards->close();
  EXPECT_EQ(refused, std::vector<std::string>{});
  EXPECT_EQ(disposition, D::awarded);
  EXPECT_EQ(ringCount(), 10500);
}

TEST_F(ZezozorRewardsTest, TwoClaimsAtOnceRaiseTheRingsOnce) {
  // Both reads are held so that both claims see no receipt and go on to commit. Without this the
  // first could finish before the second reads, and the conflict would not occur.
  account_.backend.holdNext(FakeFirestore::kGet);
  account_.backend.holdNext(FakeFirestore::kGet);
  auto first = startTask(claim(3));
  auto second = startTask(claim(3));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account_.backend.heldCount(FakeFirestore::kGet) == 2; },
                                          std::chrono::seconds(10)));
  account_.backend.release(FakeFirestore::kGet);
  ASSERT_TRUE(first.finish() && second.finish());
  ASSERT_EQ(first.failure() + second.failure(), "");
  // Either claim may win, so the results are compared without order.
  std::multiset<D> results{*first.state->value, *second.state->value};
  EXPECT_EQ(results, (std::multiset<D>{D::awarded, D::alreadyAwarded}));
  EXPECT_EQ(ringCount(), 10500);
  // Both commits were sent but one was applied. The other failed on the exists precondition, and
  // its claim ended as alreadyAwarded instead of as an error.
  EXPECT_EQ(commits(), 2u);
  EXPECT_EQ(account_.backend.firestore().appliedCommits(), 1u);
}

TEST_F(ZezozorRewardsTest, AConflictWithoutAReceiptIsNotConfirmed) {
  // A failed precondition normally means that another claim wrote the receipt first. Here the
  // reply is scripted and no receipt exists, so the claim must fail and not report the level as
  // paid.
  account_.backend.scriptNext(FakeFirestore::kCommit,
                              FakeFirestore::error(400, "FAILED_PRECONDITION", "the precondition failed"));
  EXPECT_EQ(failureOf(claim(4)), "Zezozor reward request was not confirmed (HTTP 400).");
  EXPECT_EQ(ringCount(), 500);

  account_.backend.scriptNext(FakeFirestore::kCommit, FakeFirestore::error(403, "PERMISSION_DENIED", "no"));
  EXPECT_EQ(failureOf(claim(4)), "Zezozor reward request was not confirmed (HTTP 403).");
  account_.backend.scriptNext(FakeFirestore::kCommit, ScriptedResponse::text("<html>oops</html>", 502));
  EXPECT_NE(failureOf(claim(4)), "") << "a body that is not JSON fails";
}

TEST_F(ZezozorRewardsTest, ALostCommitReplyIsResolvedByTheNextClaim) {
  // The fake applies the commit and then drops the reply, so the caller sees a failure although
  // the rings were added. Claiming again settles it, because the receipt written by the first
  // attempt is found by the read.
  account_.backend.loseNextReply(FakeFirestore::kCommit);
  EXPECT_NE(failureOf(claim(5)), "");
  EXPECT_EQ(ringCount(), 10500) << "the database applied it";
  EXPECT_EQ(runUntilComplete(claim(5)), D::alreadyAwarded);
  EXPECT_EQ(ringCount(), 10500) << "paid once";
}

TEST_F(ZezozorRewardsTest, RepliesThatDoNotConfirmAreRefused) {
  struct Case {
    const char* what;
    const char* operation;
    ScriptedResponse reply;
    std::string failure;
  };
  // The receipt carries the full document name of level 6, so a row differs from a good receipt
  // only in the field it is about.
  const std::string name = account_.config.documentsName() + "/" + receiptPath(6);
  auto receipt = [&](const char* rings, const Json& awardedAt, const char* eventId = "level-6-complete") {
    return ScriptedResponse::json({{"name", name},
                                   {"fields",
                                    {{"rewardType", {{"stringValue", "treasuryGameEvent"}}},
                                     {"gameId", {{"stringValue", "zezozor"}}},
                                     {"eventId", {{"stringValue", eventId}}},
                                     {"rings", {{"integerValue", rings}}},
                                     {"awardedAt", awardedAt}}}});
  };
  // The rows fall into two groups. A receipt must match in event, rings and a timestamp with a
  // zone, and its absence counts only when a 404 also says NOT_FOUND. A commit must return its own
  // time and exactly two write results, one for the receipt and one for the increment, each with
  // an update time.
  const Case cases[] = {
      {"a receipt of 5,000", FakeFirestore::kGet, receipt("5000", {{"timestampValue", "2026-01-02T03:04:05Z"}}),
       "Zezozor reward receipt did not match."},
      {"a receipt of another level", FakeFirestore::kGet,
       receipt("10000", {{"timestampValue", "2026-01-02T03:04:05Z"}}, "level-7-complete"),
       "Zezozor reward receipt did not match."},
      {"an award time that is not a time", FakeFirestore::kGet, receipt("10000", {{"timestampValue", "yesterday"}}),
       "Zezozor reward receipt did not match."},
      {"an award time without its zone", FakeFirestore::kGet,
       receipt("10000", {{"timestampValue", "2026-01-02T03:04:05"}}), "Zezozor reward receipt did not match."},
      {"an award time as a string", FakeFirestore::kGet,
       receipt("10000", {{"stringValue", "2026-01-02T03:04:05Z"}}), "Zezozor reward receipt did not match."},
      {"a 404 without NOT_FOUND", FakeFirestore::kGet, FakeFirestore::error(404, "PERMISSION_DENIED", "x"),
       "Zezozor receipt absence was not confirmed."},
      {"a read refused", FakeFirestore::kGet, FakeFirestore::error(503, "UNAVAILABLE", "busy"),
       "Zezozor reward request was not confirmed (HTTP 503)."},
      {"a commit without its time", FakeFirestore::kCommit,
       ScriptedResponse::json({{"writeResults", Json::array({{{"updateTime", "2026-01-02T03:04:05Z"}},
                                                             {{"updateTime", "2026-01-02T03:04:05Z"}}})}}),
       "Zezozor reward commit was not confirmed."},
      {"a commit with one write", FakeFirestore::kCommit,
       ScriptedResponse::json({{"commitTime", "2026-01-02T03:04:05.5Z"},
                               {"writeResults", Json::array({{{"updateTime", "2026-01-02T03:04:05Z"}}})}}),
       "Zezozor reward writes were not confirmed."},
      {"a commit with three writes", FakeFirestore::kCommit,
       ScriptedResponse::json({{"commitTime", "2026-01-02T03:04:05.5Z"},
                               {"writeResults", Json::array({{{"updateTime", "2026-01-02T03:04:05Z"}},
                                                             {{"updateTime", "2026-01-02T03:04:05Z"}},
                                                             {{"updateTime", "2026-01-02T03:04:05Z"}}})}}),
       "Zezozor reward writes were not confirmed."},
      {"a write without a time", FakeFirestore::kCommit,
       ScriptedResponse::json({{"commitTime", "2026-01-02T03:04:05.5Z"},
                               {"writeResults", Json::array({{{"updateTime", "2026-01-02T03:04:05Z"}}, Json::object()})}}),
       "Zezozor reward writes were not confirmed."},
  };
  // The rows can share level 6 because a scripted reply takes the place of the database's answer
  // and stores nothing. If a commit row left a receipt behind, the next one would end at the read
  // and not reach its commit.
  for (const Case& c : cases) {
    account_.backend.scriptNext(c.operation, c.reply);
    EXPECT_EQ(failureOf(claim(6)), c.failure) << c.what;
  }
  // A stored receipt of 5,000 fails on every attempt.
  account_.backend.firestore().seedTyped(receiptPath(9), {{"rewardType", {{"stringValue", "treasuryGameEvent"}}},
                                                          {"gameId", {{"stringValue", "zezozor"}}},
                                                          {"eventId", {{"stringValue", "level-9-complete"}}},
                                                          {"rings", {{"integerValue", "5000"}}},
                                                          {"awardedAt", FakeFirestore::timestamp("2026-01-02T03:04:05Z")}});
  EXPECT_EQ(failureOf(claim(9)), "Zezozor reward receipt did not match.");
  EXPECT_EQ(failureOf(claim(9)), "Zezozor reward receipt did not match.");
}

TEST_F(ZezozorRewardsTest, ASwitchOfAccountDuringTheClaimEndsIt) {
  account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"), SignedInTestAccount::kPassword);
  // The held read leaves a gap in the middle of the claim for the account to change. The user is
  // compared again after the read, before the commit, so the rings of the first account are left
  // alone.
  account_.backend.holdNext(FakeFirestore::kGet);
  auto claiming = startTask(claim(2));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account_.backend.heldCount(FakeFirestore::kGet) == 1; },
                                          std::chrono::seconds(10)));
  ASSERT_TRUE(runUntilComplete(account_.controller->signIn("other", SignedInTestAccount::kPassword)));
  account_.backend.release(FakeFirestore::kGet);
  ASSERT_TRUE(claiming.finish());
  EXPECT_EQ(claiming.failure(), "The signed-in account changed. Reopen Zezozor.");
  EXPECT_EQ(commits(), 0u);
}

TEST_F(ZezozorRewardsTest, TheTokenWaitIsBoundedAndABlankTokenIsRefused) {
  // This token does not arrive until the test completes it, which leaves the claim waiting on the
  // clock alone.
  platform::Completer<std::string> late;
  auto stalled = ZezozorRewards::create([this] { return std::optional<std::string>(account_.uid); },
                                        [late](std::string) -> platform::Task<std::string> {
                                          co_return co_await late;
                                        },
                                        dependencies());
  auto claiming = startTask(stalled->claim(account_.uid, "zezozor", "level-1-complete", 10000));
  // The claim has to run up to its wait before the clock moves, or the limit would be counted from
  // a later moment.
  platform::drainMainLoop();
  EXPECT_FALSE(claiming.done());
  // The limit is 15000 milliseconds: at 14999 the claim still waits, and one more ends it.
  clock_.advance(platform::Milliseconds(14999));
  platform::drainMainLoop();
  EXPECT_FALSE(claiming.done());
  clock_.advance(platform::Milliseconds(1));
  ASSERT_TRUE(claiming.finish());
  EXPECT_EQ(claiming.failure(), "The Zezozor reward sign-in took too long.");
  // A token that comes after the limit sends nothing (and leaves nothing waiting).
  late.complete("a late token");
  platform::drainMainLoop();
  EXPECT_EQ(reads(), 0u);

  // A token of only whitespace counts as no token, and the claim ends before the receipt is read.
  auto blank = ZezozorRewards::create([this] { return std::optional<std::string>(account_.uid); },
                                      [](std::string) -> platform::Task<std::string> { co_return " \t"; },
                                      dependencies());
  EXPECT_EQ(failureOf(blank->claim(account_.uid, "zezozor", "level-1-complete", 10000)), "Sign in to claim Zezozor Rings.");
  EXPECT_EQ(reads(), 0u);
  stalled->close();
  blank->close();
}

TEST_F(ZezozorRewardsTest, AClosedClaimerRefusesAndEndsWhatRuns) {
  account_.backend.holdNext(FakeFirestore::kGet);
  auto claiming = startTask(claim(1));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account_.backend.heldCount(FakeFirestore::kGet) == 1; },
                                          std::chrono::seconds(10)));
  // Closing ends the claim at once, while its read is still held. The second call must do nothing.
  rewards_->close();
  rewards_->close();
  ASSERT_TRUE(claiming.finish());
  // The running claim fails with the message for a changed account, whereas a claim started after
  // the close is told that rewards are closed.
  EXPECT_EQ(claiming.failure(), "The signed-in account changed. Reopen Zezozor.");
  EXPECT_EQ(failureOf(claim(1)), "Zezozor rewards are closed.");
  // The read is let go only after both claims have failed, to show that a late answer does not
  // lead to a commit.
  account_.backend.release(FakeFirestore::kGet);
  EXPECT_EQ(commits(), 0u);
}

}  // namespace
}  // namespace diro::games
