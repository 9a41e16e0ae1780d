/*
 * Tests how chat messages are merged into bubble groups and how the merged conversation is read
 * back. A merge reads the chat and both messages and then commits the new groups, inside a
 * transaction or, where transactions are refused, guarded by update times. Counting requests shows
 * what came from a cache, and holding reads lets a test edit a message in the middle of a merge.
 * The groups are checked in the stored chat document itself.
 */
#include "online_fixture.h"

namespace diro::accounts {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::string> idsOf(const std::vector<platform::Json>& messages) {
  std::vector<std::string> ids;
  for (const auto& message : messages) ids.push_back(message["_id"]);
  return ids;
}

class OnlineBubblesTest : public OnlineTest {
 protected:
  // Adds the groups to the fields the chat already has and seeds the document again, so its
  // participants survive. The chat must have been seeded before, because its document is read
  // first.
  void group(const std::string& chatId, const platform::Json& groups) {
    platform::Json typed = db_.document("chats/" + chatId)->fields;
    typed["bubbleGroups"] = FakeFirestore::typedValue(groups);
    db_.seedTyped("chats/" + chatId, typed);
  }
  // A chat whose groups were never written gives a null value, while one whose groups were cleared
  // gives an empty array. The tests rely on this difference to prove that nothing was written.
  platform::Json storedGroups(const std::string& chatId) {
    return db_.document("chats/" + chatId)->plain().value("bubbleGroups", platform::Json());
  }
};

TEST_F(OnlineBubblesTest, AChatWithoutGroupsShowsItsRecentMessagesOldestFirst) {
  seedChat("c1", "alice", "bob", 3);
  seedMessage("c1", "prayer", "bob", 10, {{"isPrayer", true}});
  // carol is not a participant of this chat. Her message is still shown, but it is not offered for
  // merging.
  seedMessage("c1", "outsider", "carol", 11);
  seedMessage("c1", "emoji", "bob", 12, {{"text", "EMOJI:wave"}});
  auto snapshot = run(service_->conversationBubbles("c1"));
  EXPECT_THAT(idsOf(snapshot.messages), ElementsAre("m1", "m2", "m3", "prayer", "outsider", "emoji"));
  EXPECT_TRUE(snapshot.bubbleGroups.isEmpty());
  std::map<std::string, bool> mergeable;
  for (const auto& message : snapshot.messages) mergeable[message["_id"]] = message["_bubbleMergeable"];
  EXPECT_EQ(mergeable, (std::map<std::string, bool>{{"m1", true}, {"m2", true}, {"m3", true},
                                                     {"prayer", false}, {"outsider", false}, {"emoji", false}}));
}

TEST_F(OnlineBubblesTest, AGroupOlderThanTheRecentMessagesBringsItsRootAndIsCachedForAMinute) {
  seedChat("c1", "alice", "bob", 50);
  seedMessage("c1", "root", "alice", 0);  // older than the 50 recent ones
  group("c1", platform::Json::array({{{"root", "root"}, {"ids", {"root", "m50"}}}}));
  auto snapshot = run(service_->conversationBubbles("c1"));
  // The 50 recent messages plus the root, which is older than all of them and has to be fetched by
  // its own id. m50 is in the group too, but is already among the recent ones.
  ASSERT_EQ(snapshot.messages.size(), 51u);
  EXPECT_EQ(snapshot.messages.front()["_id"], "root");
  EXPECT_EQ(snapshot.messagesById.at("root")["_bubbleMergeable"], true);
  const std::size_t reads = backend_.requestCount(FakeFirestore::kGet);  // the chat and the root

  run(service_->conversationBubbles("c1"));
  // The chat is read on each call, as it holds the current groups; only the old root comes from
  // the cache.
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kGet), reads + 1);  // the chat only
  clock_.advance(std::chrono::seconds(60));
  run(service_->conversationBubbles("c1"));
  // One read from the call before plus two now make 3. An age of exactly 60 seconds already counts
  // as expired.
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kGet), reads + 3);  // the chat and the root again

  // A member edited by the other participant makes the group stale: its root is read again.
  seedMessage("c1", "m50", "bob", 50, {{"text", "edited"}});
  run(service_->conversationBubbles("c1"));
  // The clock has not moved since the root was last cached, so the two extra reads are due to the
  // edit alone, not to age.
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kGet), reads + 5);
}

TEST_F(OnlineBubblesTest, ConcurrentLoadsOfOneChatMakeOneSetOfRequests) {
  seedChat("c1", "alice", "bob", 4);
  auto first = start(service_->conversationBubbles("c1"));
  auto second = start(service_->conversationBubbles("c1"));
  EXPECT_EQ(outcomeOf(first), "succeeded");
  EXPECT_EQ(outcomeOf(second), "succeeded");
  // Two separate loads would each have read the chat and run the query. A count of one for both
  // shows that the second call joined the first.
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kGet), 1u);
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kRunQuery), 1u);
  // Once finished, the next call loads again.
  run(service_->conversationBubbles("c1"));
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kRunQuery), 2u);
}

TEST_F(OnlineBubblesTest, AMergeRunsInAReadWriteTransaction) {
  seedChat("c1", "alice", "bob", 3);
  run(service_->changeBubbles("c1", "m2", "m1"));
  EXPECT_EQ(storedGroups("c1"), platform::Json::array({{{"root", "m1"}, {"ids", {"m1", "m2"}}}}));
  const auto begun = backend_.requests(FakeFirestore::kBeginTransaction);
  ASSERT_EQ(begun.size(), 1u);
  EXPECT_EQ(begun[0].json(), platform::Json({{"options", {{"readWrite", platform::Json::object()}}}}));
  const auto commit = backend_.requests(FakeFirestore::kCommit).at(0).json();
  EXPECT_TRUE(commit["transaction"].is_string());
  // The chat and both members were read inside the transaction.
  for (const auto& read : backend_.requests(FakeFirestore::kGet)) EXPECT_THAT(read.query, ::testing::StartsWith("transaction="));
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kRollback), 0u);

  run(service_->changeBubbles("c1", "m3", "m1"));
  // Merging into an existing root extends its group instead of starting a second one, and the new
  // member goes to the end.
  EXPECT_EQ(storedGroups("c1"), platform::Json::array({{{"root", "m1"}, {"ids", {"m1", "m2", "m3"}}}}));
  // Without source and destination the chat goes back to no groups.
  run(service_->changeBubbles("c1", std::nullopt, std::nullopt));
  EXPECT_EQ(storedGroups("c1"), platform::Json::array());
}

TEST_F(OnlineBubblesTest, RefusedMergesWriteNothingAndRollBack) {
  seedChat("c1", "alice", "bob", 3);
  seedMessage("c1", "prayer", "bob", 10, {{"isPrayer", true}});
  seedMessage("c1", "picture", "bob", 11, {{"imageUrl", "https://example.invalid/p.png"}});
  seedMessage("c1", "emoji", "bob", 12, {{"text", "EMOJI:wave"}});
  group("c1", platform::Json::array({{{"root", "m1"}, {"ids", {"m1", "m2"}}}}));
  struct Case {
    const char* source;
    const char* destination;
    const char* sentence;
  };
  // m1 and m2 form a group already. The cases cover a message merged with itself, a destination
  // that is no longer a root, kinds that cannot be merged on either side, a message that does not
  // exist and a malformed id.
  const Case cases[] = {
      {"m3", "m3", "Refresh before merging these bubbles."},
      {"m3", "m2", "Refresh before merging these bubbles."},  // m2 is merged into m1 already
      {"prayer", "m3", "Only original text bubbles can be merged."},
      {"picture", "m1", "Only original text bubbles can be merged."},
      {"m3", "emoji", "Only original text bubbles can be merged."},
      {"gone", "m3", "Kaelo Online could not confirm this request."},
      {"m3", ".m1", "Invalid Online identifier."},
  };
  std::size_t rollbacks = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source + std::string(" -> ") + c.destination);
    EXPECT_EQ(failureOf(service_->changeBubbles("c1", c.source, c.destination)), c.sentence);
    // The request count runs on across the cases, so the expected number grows by one each time.
    // Even the malformed id is refused only after a transaction was begun, and that one is rolled
    // back too.
    EXPECT_EQ(backend_.requestCount(FakeFirestore::kRollback), ++rollbacks);
  }
  EXPECT_EQ(commits(), 0u);
  EXPECT_EQ(storedGroups("c1"), platform::Json::array({{{"root", "m1"}, {"ids", {"m1", "m2"}}}}));

  backend_.scriptNext(FakeFirestore::kBeginTransaction, ScriptedResponse::json({{"transaction", ""}}));
  EXPECT_EQ(failureOf(service_->changeBubbles("c1", "m3", "m1")), "Shared bubble transaction unavailable.");
}

TEST_F(OnlineBubblesTest, AMessageChangedDuringATransactionAbortsIt) {
  seedChat("c1", "alice", "bob", 3);
  // Three reads are held: the chat, then the two members. The members are requested together once
  // the chat has arrived, so the count of held reads goes from 1 to 2.
  backend_.holdNext(FakeFirestore::kGet);
  backend_.holdNext(FakeFirestore::kGet);
  backend_.holdNext(FakeFirestore::kGet);
  auto merge = start(service_->changeBubbles("c1", "m2", "m1"));
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; }));
  backend_.release(FakeFirestore::kGet);  // the chat
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 2; }));
  seedMessage("c1", "m1", "alice", 1, {{"text", "edited by alice elsewhere"}});
  backend_.release(FakeFirestore::kGet);  // both members, read before the edit
  EXPECT_EQ(outcomeOf(merge), "Kaelo Online could not confirm this request.");
  // The null value means the groups field was never written, so the aborted commit left no partial
  // result.
  EXPECT_EQ(storedGroups("c1"), platform::Json());
  EXPECT_EQ(db_.appliedCommits(), 0u);
}

TEST_F(OnlineBubblesTest, WithTransactionsRefusedUpdateTimesGuardTheMerge) {
  for (int status : {401, 403}) {
    SCOPED_TRACE(status);
    seedChat("c1", "alice", "bob", 3);
    db_.refuseTransactions(status);
    run(service_->changeBubbles("c1", "m2", "m1"));
    EXPECT_EQ(storedGroups("c1"), platform::Json::array({{{"root", "m1"}, {"ids", {"m1", "m2"}}}}));
    // Commits from the earlier pass of the loop are still recorded, so the last one is the one
    // that belongs to this status.
    const auto commit = backend_.requests(FakeFirestore::kCommit).back().json();
    EXPECT_FALSE(commit.contains("transaction"));
    ASSERT_EQ(commit["writes"].size(), 3u);  // the chat, then a check of each member
    EXPECT_TRUE(commit["writes"][0]["currentDocument"].contains("updateTime"));
    // With an empty field mask the write changes no field of the message. It is there for its
    // update time condition, which makes the whole commit fail if the message has changed since it
    // was read.
    EXPECT_EQ(commit["writes"][1]["updateMask"]["fieldPaths"], platform::Json::array());
    EXPECT_EQ(commit["writes"][1]["currentDocument"]["updateTime"], db_.document("chats/c1/messages/m1")->updateTime);
    EXPECT_EQ(backend_.requestCount(FakeFirestore::kRollback), 0u);
  }
  seedMessage("c1", "prayer", "bob", 10, {{"isPrayer", true}});
  // The merges above have committed already, so the refusals are measured against this number
  // instead of zero.
  const std::size_t before = commits();
  EXPECT_EQ(failureOf(service_->changeBubbles("c1", "prayer", "m3")), "Only original text bubbles can be merged.");
  EXPECT_EQ(failureOf(service_->changeBubbles("c1", "m2", "m2")), "Refresh before merging these bubbles.");
  EXPECT_EQ(commits(), before);
}

TEST_F(OnlineBubblesTest, WithTransactionsRefusedADestinationChangedInBetweenWritesNothing) {
  seedChat("c1", "alice", "bob", 3);
  db_.refuseTransactions(403);
  for (int i = 0; i < 3; ++i) backend_.holdNext(FakeFirestore::kGet);
  // The same interleaving as in the transaction test, but here no transaction notices the edit.
  // The update time read with m1 no longer matches when the commit arrives, and the chat's write
  // fails along with that check.
  auto merge = start(service_->changeBubbles("c1", "m2", "m1"));
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; }));
  backend_.release(FakeFirestore::kGet);  // the chat
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 2; }));
  seedMessage("c1", "m1", "alice", 1, {{"text", "rewritten"}});  // the destination changes
  backend_.release(FakeFirestore::kGet);
  EXPECT_EQ(outcomeOf(merge), "Kaelo Online could not confirm this request.");
  EXPECT_EQ(storedGroups("c1"), platform::Json());
  EXPECT_EQ(db_.appliedCommits(), 0u);
}

TEST_F(OnlineBubblesTest, AtMostEightChatsAreCached) {
  // Nine chats, c0 to c8, are one more than the cache holds. Each has a root older than its 50
  // recent messages, so whether a chat is cached shows in whether its root is read again.
  for (int chat = 0; chat < 9; ++chat) {
    const std::string id = "c" + std::to_string(chat);
    seedChat(id, "alice", "bob", 50);
    seedMessage(id, "root", "alice", 0);
    group(id, platform::Json::array({{{"root", "root"}, {"ids", {"root", "m50"}}}}));
    run(service_->conversationBubbles(id));
  }
  const std::size_t reads = backend_.requestCount(FakeFirestore::kGet);
  run(service_->conversationBubbles("c8"));  // cached: the chat only
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kGet), reads + 1);
  run(service_->conversationBubbles("c0"));  // the oldest cache was dropped: the root again
  // One read for c8 and two for c0, its chat and its root, add up to 3.
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kGet), reads + 3);
}

}  // namespace
}  // namespace diro::accounts
