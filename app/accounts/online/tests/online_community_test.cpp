/*
 * Runs conversations, contacts, posts, rooms and profiles of the Online service against the fake
 * document store, checking both what an operation returns and what was stored or sent. The
 * fixture's run() pumps an operation to its end, while failureOf() turns its failure into the
 * sentence compared here. commits() counts the commit requests since the test began, so a count
 * that stands still shows that an operation wrote nothing. The service asks for the current user
 * through a callback, so assigning signedIn_ switches accounts at once.
 */
#include "online_fixture.h"

namespace diro::accounts {
namespace {

using ::testing::ElementsAre;
using ::testing::SizeIs;

// Keeps the chat documents and drops what lies below them: "chats/c1" stays,
// "chats/c1/messages/m1" goes.
std::vector<std::string> chatPaths(const diro::testing::FakeFirestore& db) {
  std::vector<std::string> result;
  for (const auto& path : db.paths()) {
    // With a start position of 0, rfind can only match at the beginning, which makes it a prefix
    // test.
    if (path.rfind("chats/", 0) == 0 && path.find("/messages/") == std::string::npos) result.push_back(path);
  }
  return result;
}

TEST_F(OnlineTest, BeginningAConversationTwiceLeavesOneChat) {
  Json first = run(service_->beginConversation("@Bob"));
  const std::string chatId = first["_id"];
  EXPECT_EQ(chatId.size(), 40u);
  EXPECT_EQ(first["participants"], Json::array({"alice", "bob"}));
  EXPECT_EQ(first["type"], "private");
  // Nobody has posted yet, so the last message is null, while the chat already has a time. That
  // time is not among the masked fields checked below, so it is not written as one of them.
  EXPECT_EQ(first["lastMessage"], nullptr);
  EXPECT_TRUE(first["lastMessageTime"].is_string());
  // The chat was created only where none existed.
  const Json write = backend_.requests(FakeFirestore::kCommit).at(0).json()["writes"][0];
  EXPECT_EQ(write["currentDocument"], Json({{"exists", false}}));
  EXPECT_EQ(write["updateMask"]["fieldPaths"],
            Json::array({"participants", "type", "typing", "lastMessage", "lastMessageSender"}));

  Json again = run(service_->beginConversationByUid("bob"));
  EXPECT_EQ(again["_id"], chatId);
  EXPECT_THAT(chatPaths(db_), ElementsAre("chats/" + chatId));
  // Still one commit: the second call, by uid instead of username, found the chat and wrote
  // nothing.
  EXPECT_EQ(commits(), 1u);

  // The other participant finds the same chat.
  signedIn_ = "bob";
  // The id must not depend on who begins: alice to bob and bob to alice lead to one chat.
  EXPECT_EQ(run(service_->beginConversation("alice"))["_id"], chatId);
  EXPECT_EQ(commits(), 1u);
}

TEST_F(OnlineTest, MembersAreChosenByValidUsernamesOtherThanOneself) {
  // Oneself is refused on each route, by username with or without "@" and by uid, and before
  // anything is committed.
  EXPECT_EQ(failureOf(service_->beginConversation("alice")), "Choose another member.");
  EXPECT_EQ(failureOf(service_->beginConversationByUid("alice")), "Choose another member.");
  EXPECT_EQ(failureOf(service_->addVadovByUid("alice")), "Choose another member.");
  EXPECT_EQ(failureOf(service_->addVadov("@alice")), "Choose another member.");
  EXPECT_EQ(commits(), 0u);

  // One character is below the minimum of three, so the name fails on its form. The expected
  // sentence has an en dash between 3 and 30 and must match exactly.
  EXPECT_EQ(failureOf(service_->beginConversation("a")),
            "Username must be 3\u201330 letters, numbers, dots, underscores or hyphens.");
  // This username record exists but has no uid, unlike those the fixture's account() seeds, so it
  // leads to no member. "nobody" has no record at all, and there the failed read gives the general
  // sentence instead.
  db_.seed("usernames/ghost", {{"owner", "bob"}});
  EXPECT_EQ(failureOf(service_->addVadov("ghost")), "This username could not be found.");
  EXPECT_EQ(failureOf(service_->addVadov("nobody")), "Kaelo Online could not confirm this request.");
  EXPECT_EQ(commits(), 0u);
}

TEST_F(OnlineTest, AddingAContactTwiceKeepsOneEntryAndRenewsItsTime) {
  Json bob = run(service_->addVadov("bob"));
  EXPECT_EQ(bob["_id"], "bob");
  // Taken before the second add, because that add overwrites the time.
  const std::string firstTime = db_.document("users/alice")->plain()["vadovUpdatedAt"];
  run(service_->addVadovByUid("bob"));
  run(service_->addVadovByUid("carol"));
  const Json alice = db_.document("users/alice")->plain();
  // Bob was added by username and again by uid, yet is listed once; carol is appended after him.
  EXPECT_EQ(alice["vadovIds"], Json::array({"bob", "carol"}));
  // The times are compared as text, which follows their order in time only while both are written
  // in the same layout.
  EXPECT_GT(alice["vadovUpdatedAt"].get<std::string>(), firstTime);
  // Only the caller's own document changes.
  EXPECT_FALSE(db_.document("users/bob")->plain().contains("vadovIds"));
  // An own profile that does not exist yet is not created by adding a contact.
  db_.remove("users/alice");
  EXPECT_EQ(failureOf(service_->addVadovByUid("bob")), "Kaelo Online could not confirm this request.");
}

TEST_F(OnlineTest, APostCommitsTheMessageAndTheLastMessageTogether) {
  seedChat("c1", "alice", "bob");
  run(service_->postMessage("chats/c1", "  " + std::string(60, 'p') + "  "));
  ASSERT_EQ(commits(), 1u);
  const Json writes = backend_.requests(FakeFirestore::kCommit).at(0).json()["writes"];
  // One commit carries both writes: first the message, which must not exist yet, then the chat,
  // which must still exist. If either condition fails, neither is stored, so a chat never names a
  // last message that is missing.
  ASSERT_THAT(writes, SizeIs(2));
  EXPECT_EQ(writes[0]["currentDocument"], Json({{"exists", false}}));
  EXPECT_EQ(writes[1]["currentDocument"], Json({{"exists", true}}));

  const Json chat = db_.document("chats/c1")->plain();
  // The two spaces on either side are trimmed, both here and in the stored message.
  EXPECT_EQ(chat["lastMessage"], std::string(60, 'p'));
  EXPECT_EQ(chat["lastMessageSender"], "alice");
  auto messages = run(service_->messages("chats/c1"));
  ASSERT_THAT(messages, SizeIs(1));
  EXPECT_EQ(messages[0]["text"], std::string(60, 'p'));
  // The sender counts as having seen the message from the start.
  EXPECT_EQ(messages[0]["seenBy"], Json::array({"alice"}));
  EXPECT_EQ(messages[0]["isPrayer"], false);
  EXPECT_EQ(messages[0]["timestamp"], chat["lastMessageTime"]);

  // A destination that disappeared takes the message with it: nothing is written.
  db_.remove("chats/c1");
  db_.seed("rooms/r1", {{"isActive", true}, {"isPublic", true}});
  // The scripted reply shows an active public room although the store loses it below. The check of
  // the destination therefore passes, and only the commit's condition that the room exists can
  // stop the post.
  backend_.scriptNext(FakeFirestore::kGet, ScriptedResponse::json(
                                                {{"name", config_.documentsName() + "/rooms/r1"},
                                                 {"fields", {{"isActive", {{"booleanValue", true}}},
                                                             {"isPublic", {{"booleanValue", true}}}}}}));
  db_.remove("rooms/r1");
  EXPECT_EQ(failureOf(service_->postMessage("rooms/r1", "hi")), "Kaelo Online could not confirm this request.");
  // The prefix covers the room itself and any message below it.
  for (const auto& path : db_.paths()) EXPECT_NE(path.rfind("rooms/r1", 0), 0u) << path;
}

TEST_F(OnlineTest, DestinationsAndTextsAreCheckedBeforeWriting) {
  seedChat("c1", "bob", "carol");
  db_.seed("rooms/closed", {{"isActive", false}, {"isPublic", true}});
  struct Case {
    const char* destination;
    const char* text;
    const char* sentence;
  };
  // Both the shape of a destination and its state are covered: a wrong collection, a path one
  // segment too long, an id with a leading dot, then a closed room. Alice is not in "c1", yet the
  // blank text gets its own sentence, so the text is checked before the participants are.
  const Case cases[] = {
      {"users/bob", "hi", "Invalid Online destination."},
      {"chats/c1/messages", "hi", "Invalid Online destination."},
      {"chats/.c1", "hi", "Invalid Online destination."},
      {"chats/c1", " \t ", "Enter a message before sending."},
      {"chats/c1", "hi", "This account is not a conversation participant."},
      {"rooms/closed", "hi", "This public room is unavailable."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    EXPECT_EQ(failureOf(service_->postMessage(c.destination, c.text)), c.sentence);
  }
  // Reading messages applies the same destination rules as posting.
  EXPECT_EQ(failureOf(service_->messages("rooms/closed")), "This public room is unavailable.");
  EXPECT_EQ(failureOf(service_->messages("users/bob")), "Invalid Online destination.");
  EXPECT_EQ(commits(), 0u);
}

TEST_F(OnlineTest, RoomMembershipFollowsTheRoomsVersion) {
  // This room is listed and can be joined although isPublic is false, while "hidden" below has the
  // same flags and is refused; the id makes the difference.
  db_.seed("rooms/public_room", {{"isActive", true}, {"isPublic", false}, {"participantCount", 4}});
  db_.seed("rooms/quiet", {{"isActive", true}, {"isPublic", true}, {"participants", Json::array({"bob"})}});
  db_.seed("rooms/hidden", {{"isActive", true}, {"isPublic", false}});
  db_.seed("rooms/over", {{"isActive", false}, {"isPublic", true}});

  std::vector<std::string> ids;
  for (const Json& room : run(service_->activeRooms())) ids.push_back(room["_id"]);
  EXPECT_THAT(ids, ElementsAre("public_room", "quiet"));

  run(service_->setMembership("public_room", true));
  Json room = db_.document("rooms/public_room")->plain();
  EXPECT_EQ(room["participants"], Json::array({"alice"}));
  // The count is raised from its stored value, 4 to 5, and not recomputed from the participants,
  // of whom only one is listed.
  EXPECT_EQ(room["participantCount"], 5);
  run(service_->setMembership("public_room", true));  // already in: nothing written
  EXPECT_EQ(commits(), 1u);

  // Joining and leaving gives back the earlier list, and a room without a count does not gain one.
  run(service_->setMembership("quiet", true));
  run(service_->setMembership("quiet", false));
  room = db_.document("rooms/quiet")->plain();
  EXPECT_EQ(room["participants"], Json::array({"bob"}));
  EXPECT_FALSE(room.contains("participantCount"));
  EXPECT_TRUE(room["updatedAt"].is_string());

  // A count that is not whole, or participants that are not a list, makes the change fail instead
  // of being repaired.
  db_.seed("rooms/odd", {{"isActive", true}, {"isPublic", true}, {"participantCount", 1.5}});
  EXPECT_EQ(failureOf(service_->setMembership("odd", true)), "Room membership is unavailable.");
  db_.seed("rooms/odd", {{"isActive", true}, {"isPublic", true}, {"participants", "alice"}});
  EXPECT_EQ(failureOf(service_->setMembership("odd", true)), "Room membership is unavailable.");
  EXPECT_EQ(failureOf(service_->setMembership("hidden", true)), "This public room is unavailable.");

  // A room changed between the read and the write is left as it is.
  backend_.holdNext(FakeFirestore::kGet);
  auto join = start(service_->setMembership("quiet", true));
  // The read must have reached the backend before the room is seeded again; otherwise the join
  // would simply read the new room and succeed.
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; }));
  db_.seed("rooms/quiet", {{"isActive", true}, {"isPublic", true}, {"participants", Json::array({"carol"})}});
  backend_.release(FakeFirestore::kGet);
  EXPECT_EQ(outcomeOf(join), "Kaelo Online could not confirm this request.");
  EXPECT_EQ(db_.document("rooms/quiet")->plain()["participants"], Json::array({"carol"}));
}

TEST_F(OnlineTest, RecentChatsAreTheOwnNewestFirst) {
  seedChat("old", "alice", "bob");
  seedChat("foreign", "bob", "carol");
  // Dated after the 2026-01-01 that seedChat() gives "old", so it comes first; the chat without a
  // time comes last, and "foreign" is left out because alice is not in it.
  db_.seedTyped("chats/new", {{"participants", FakeFirestore::typedValue(Json::array({"carol", "alice"}))},
                              {"lastMessageTime", FakeFirestore::timestamp("2026-05-01T00:00:00Z")}});
  db_.seedTyped("chats/undated", {{"participants", FakeFirestore::typedValue(Json::array({"alice", "bob", "carol"}))}});
  std::vector<std::string> ids;
  for (const Json& chat : run(service_->recentChats())) ids.push_back(chat["_id"]);
  EXPECT_THAT(ids, ElementsAre("new", "old", "undated"));
  const Json query = backend_.requests(FakeFirestore::kRunQuery).at(0).json()["structuredQuery"];
  EXPECT_EQ(query["limit"], 100);
  EXPECT_EQ(query["where"]["fieldFilter"]["op"], "ARRAY_CONTAINS");

  // Only a private chat of exactly two distinct, valid participants is a conversation.
  EXPECT_EQ(run(service_->conversation("old"))["_id"], "old");
  // Three participants and no type: still listed among the recent chats, but not opened as a
  // conversation.
  EXPECT_EQ(failureOf(service_->conversation("undated")), "This private conversation is unavailable.");
  EXPECT_EQ(failureOf(service_->conversation("foreign")), "This account is not a conversation participant.");
}

TEST_F(OnlineTest, SavingAProfileWritesTheNamedMembersOnly) {
  db_.seed("users/alice", {{"templeName", "Zion"}, {"ringCount", 3}});
  EXPECT_EQ(failureOf(service_->saveProfile("about", "   ", "h")), "Enter a display name.");
  // Display name and handle are trimmed while the about text keeps its spaces. The absent last
  // argument leaves the stored temple name "Zion" alone.
  run(service_->saveProfile(" about me ", "  Alice A ", " @alice ", std::nullopt));
  Json stored = db_.document("users/alice")->plain();
  EXPECT_EQ(stored["displayName"], "Alice A");
  EXPECT_EQ(stored["aboutMe"], " about me ");
  EXPECT_EQ(stored["handle"], "@alice");
  EXPECT_EQ(stored["uid"], "alice");
  EXPECT_EQ(stored["templeName"], "Zion");
  EXPECT_EQ(stored["ringCount"], 3);
  EXPECT_TRUE(stored["updatedAt"].is_string());
  // A value that is given but blank does overwrite: two spaces are stored as an empty temple name.
  run(service_->saveProfile("", "Alice", "alice", std::string("  ")));
  EXPECT_EQ(db_.document("users/alice")->plain()["templeName"], "");
  // A missing profile is created.
  signedIn_ = "dave";
  // Dave gets a token but no profile. Without this entry the fixture's token callback would hand
  // the service an empty token.
  tokens_["dave"] = backend_.issueTokens("dave").idToken;
  run(service_->saveProfile("", "Dave", "dave"));
  EXPECT_EQ(db_.document("users/dave")->plain()["displayName"], "Dave");
}

}  // namespace
}  // namespace diro::accounts
