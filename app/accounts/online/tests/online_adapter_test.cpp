/*
 * Exercises the online adapter through the record of slots it hands out, against a fake Firestore
 * that the tests seed with documents. Requests can be held and released, which lets a test place a
 * reset or an account change between a request and its answer. The adapter and the collaboration
 * both ask for the current user through callbacks on signedIn_, so assigning that field is enough
 * to switch accounts. Message sends end in sent_, while other writes are checked by their
 * sentences or by reading the data back.
 */
#include "online_fixture.h"

#include <diro/accounts/online/online_adapter.h>

#include <algorithm>
#include <iterator>

namespace diro::accounts {
namespace {

using messenger::DiroSocialAdapter;
using ::testing::ElementsAre;

class OnlineAdapterTest : public OnlineTest {
 protected:
  OnlineAdapterTest() {
    collaboration_ = std::make_shared<messenger::DiroSocialCollaboration>(
        [this](std::string function, Json arguments) -> platform::Task<Json> {
          sent_.push_back(arguments);
          co_return Json::object();
        },
        [](Gtk::Widget&, std::string) -> platform::Task<void> { co_return; }, [this] { return signedIn_; });
    online_ = DiroOnlineAdapter::create(service_, collaboration_, nullptr, [this] { return signedIn_; });
    record_ = online_->adapter();
  }
  // The callbacks capture this test object, so the adapter is closed here, while the members and
  // the base fixture still exist.
  ~OnlineAdapterTest() override { online_->close(); }

  // The sentence a slot failed with, whatever the kind of failure.
  template <class T>
  std::string slotFailure(platform::Task<T> task) {
    try {
      platform::runUntilComplete(std::move(task));
    } catch (const std::exception& error) {
      return error.what();
    }
    // A marker rather than a sentence of the adapter: tests compare the result with the expected
    // sentence, or only check that it differs from this word.
    return "succeeded";
  }

  std::vector<Json> sent_;
  std::shared_ptr<messenger::DiroSocialCollaboration> collaboration_;
  std::shared_ptr<DiroOnlineAdapter> online_;
  DiroSocialAdapter record_;
};

TEST_F(OnlineAdapterTest, LoadsTheFirstDataSetWarmingProfilesInGroupsOfFour) {
  Json vadovs = Json::array();
  for (int i = 1; i <= 5; ++i) {
    const std::string uid = "v" + std::to_string(i);
    db_.seed("users/" + uid, {{"displayName", "Vadov " + std::to_string(i)}, {"isOnline", i == 1}});
    vadovs.push_back(uid);
  }
  vadovs.push_back(7);  // not a text: skipped
  db_.seed("users/alice", {{"displayName", "Alice"}, {"vadovIds", vadovs}, {"city", "Salem"}, {"country", "US"},
                           {"ringCount", 12.9}});
  // The names carry a space on both sides; the conversation titles expected below show them
  // trimmed.
  for (const char* uid : {"p1", "p2", "p3"}) db_.seed(std::string("users/") + uid, {{"name", std::string(" ") + uid + " "}});
  db_.seedTyped("chats/a", {{"participants", FakeFirestore::typedValue(Json::array({"alice", "p1"}))},
                            {"type", FakeFirestore::typedValue("private")},
                            {"lastMessage", FakeFirestore::typedValue("hello")}});
  // Alice's chat with three others has no type. Its members p2, p3 and v1 overlap with the Vadov
  // list in v1, which must be fetched only once.
  db_.seedTyped("chats/b", {{"participants", FakeFirestore::typedValue(Json::array({"alice", "p2", "p3", "v1"}))}});
  db_.seed("rooms/public_room", {{"isActive", true}, {"participants", Json::array({"alice"})}, {"participantCount", 3}});
  db_.seed("rooms/trend", {{"isActive", true}, {"isPublic", true}, {"type", "public_auto_thread"}, {"topic_name", "hope"}});

  // The own profile, then the eight missing profiles, four at a time.
  for (int i = 0; i < 9; ++i) backend_.holdNext(FakeFirestore::kGet);
  auto load = start(record_.load());
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; }));
  backend_.release(FakeFirestore::kGet);
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 4; }));
    // Reaching four is not proof of a limit, as a fifth request could still be on its way.
    // Draining the main loop gives it the chance to show up before the count is checked again.
    platform::drainMainLoop();
    EXPECT_EQ(backend_.heldCount(FakeFirestore::kGet), 4u) << "round " << round;
    backend_.release(FakeFirestore::kGet);
  }
  ASSERT_EQ(outcomeOf(load), "succeeded");
  EXPECT_EQ(backend_.requestCount(FakeFirestore::kGet), 9u);

  // The request count is settled above, so a second load can supply the data without disturbing
  // it.
  const auto data = run(record_.load());
  ASSERT_EQ(data.contacts.size(), 5u);
  EXPECT_EQ(data.contacts[0].name, "Vadov 1");
  EXPECT_TRUE(data.contacts[0].isOnline);
  EXPECT_FALSE(data.contacts[1].isOnline);
  ASSERT_EQ(data.conversations.size(), 2u);
  // The order of the two conversations is not part of the test, so they are told apart by id.
  const auto& first = data.conversations[0].id == "a" ? data.conversations[0] : data.conversations[1];
  const auto& second = data.conversations[0].id == "a" ? data.conversations[1] : data.conversations[0];
  EXPECT_EQ(first.title, "p1");
  EXPECT_EQ(first.lastMessage, "hello");
  EXPECT_EQ(first.peerUid, "p1");
  // A group title joins the names of the members other than alice, in the order of the
  // participants. With more than one other person there is no peer.
  EXPECT_EQ(second.title, "p2, p3, Vadov 1");
  EXPECT_EQ(second.peerUid, std::nullopt);
  EXPECT_EQ(data.profile.displayName, "Alice");
  EXPECT_EQ(data.profile.location, "Salem, US");
  // The stored 12.9 is cut to the integer 12, not rounded to 13. The points field was not seeded
  // and stays empty instead of becoming 0.
  EXPECT_EQ(data.profile.ringCount, messenger::DiroSocialNumber(std::int64_t{12}));
  EXPECT_EQ(data.profile.points, std::nullopt);
  ASSERT_EQ(data.rooms.size(), 2u);
  // The room document has no name or description, so both come from fixed defaults. The count of 3
  // is taken from participantCount, although the participants list holds one id.
  EXPECT_EQ(data.rooms[0].name, "Community room");
  EXPECT_EQ(data.rooms[0].description, "Shared Kaelo Online conversation");
  EXPECT_EQ(data.rooms[0].participantCount, 3);
  EXPECT_TRUE(data.rooms[1].autoThread);
  EXPECT_EQ(data.rooms[1].topicName, "hope");
  // Only public_room lists alice among its participants; trend is shown as a room but does not
  // count as joined.
  EXPECT_EQ(data.joinedRoomIds, std::set<std::string>{"public_room"});
  EXPECT_TRUE(data.messages.empty());
}

TEST_F(OnlineAdapterTest, DisplayNamesAndPeers) {
  struct NameCase {
    Json profile;
    const char* name;
  };
  // The name is the first usable text of displayName, name and handle. Two spaces count as blank,
  // the number 5 is passed over, and a no-break space is trimmed like an ordinary one.
  const NameCase names[] = {
      {{{"displayName", "  "}, {"name", "  Ruth  "}, {"handle", "ruth"}}, "Ruth"},
      {{{"displayName", 5}, {"handle", "\u00a0naomi "}}, "naomi"},
      {Json::object(), "Community member"},
  };
  for (const auto& c : names) EXPECT_EQ(DiroOnlineAdapter::displayName(c.profile), c.name) << c.profile.dump();

  struct PeerCase {
    Json participants;
    std::optional<std::string> peer;
  };
  const PeerCase peers[] = {
      {Json::array({"alice", "bob"}), "bob"},
      {Json::array({"alice", "alice"}), std::nullopt},
      {Json::array({"alice", "bob", "carol"}), std::nullopt},
  };
  for (const auto& c : peers) {
    SCOPED_TRACE(c.participants.dump());
    db_.seedTyped("chats/x", {{"participants", FakeFirestore::typedValue(c.participants)},
                              {"type", FakeFirestore::typedValue("private")}});
    db_.seed("users/alice", {{"displayName", "Alice"}});
    // The summary of a chat opened before any load learns the own id from the own profile.
    auto online = DiroOnlineAdapter::create(makeService(), collaboration_, nullptr, [this] { return signedIn_; });
    auto summary = [&]() -> platform::Task<messenger::DiroConversationSummary> {
      co_return co_await (*online->adapter().beginConversationByUid)("bob");
    };
    // Only the list of alice and bob is a chat that can be reopened for bob. The other two lists
    // also contain alice, but not as half of a pair with bob.
    if (c.participants.size() == 2 && c.participants[1] == "bob") {
      EXPECT_EQ(run(summary()).peerUid, c.peer);
    } else {
      // Not a two-person chat: a new one is begun; its own summary has bob as the peer.
      EXPECT_EQ(run(summary()).peerUid, "bob");
      EXPECT_EQ(DiroOnlineAdapter::contactRecord(Json{{"_id", "x"}}).name, "Community member");
    }
    online->close();
    // The next case writes to the same path, so the chat is removed to keep the cases apart.
    db_.remove("chats/x");
  }
}

TEST_F(OnlineAdapterTest, OnlyAPrivateChatOfTwoPeopleYieldsAPeer) {
  struct Case {
    const char* chat;
    Json participants;
    const char* type;
    std::optional<std::string> peer;
  };
  // The last case has the same two participants as the first and differs only in its type, which
  // shows that two people alone are not enough for a peer.
  const Case cases[] = {
      {"pair", Json::array({"alice", "bob"}), "private", "bob"},
      {"own-id-twice", Json::array({"alice", "alice"}), "private", std::nullopt},
      {"three", Json::array({"alice", "bob", "carol"}), "private", std::nullopt},
      {"group-of-two", Json::array({"alice", "bob"}), "group", std::nullopt},
  };
  for (const Case& c : cases) {
    db_.seedTyped(std::string("chats/") + c.chat, {{"participants", FakeFirestore::typedValue(c.participants)},
                                                   {"type", FakeFirestore::typedValue(c.type)}});
  }
  const auto data = run(record_.load());
  // Every seeded chat has to be listed, including those without a peer. The lookup by id below
  // then does not depend on the order of the listing.
  ASSERT_EQ(data.conversations.size(), std::size(cases));
  for (const Case& c : cases) {
    const auto found = std::find_if(data.conversations.begin(), data.conversations.end(),
                                    [&](const auto& conversation) { return conversation.id == c.chat; });
    ASSERT_NE(found, data.conversations.end()) << c.chat;
    EXPECT_EQ(found->peerUid, c.peer) << c.chat;
  }
}

TEST_F(OnlineAdapterTest, AProfileThatArrivesAfterTheCachesWereResetIsReturnedButNotKept) {
  db_.seed("users/dave", {{"displayName", "Dave"}});
  auto profileReads = [this](const std::string& uid) {
    const std::string tail = "/users/" + uid;
    std::size_t reads = 0;
    for (const auto& request : backend_.requests(FakeFirestore::kGet)) {
      // The length is compared first because the subtraction below is unsigned: for a path shorter
      // than the tail it would wrap around to a huge offset.
      if (request.path.size() >= tail.size() &&
          request.path.compare(request.path.size() - tail.size(), tail.size(), tail) == 0) {
        ++reads;
      }
    }
    return reads;
  };
  auto seedChatWithDave = [this] {
    db_.seedTyped("chats/c", {{"participants", FakeFirestore::typedValue(Json::array({"alice", "dave"}))},
                              {"type", FakeFirestore::typedValue("private")}});
  };
  // This load runs before the chat exists, so dave's profile is not fetched by it and his read
  // count starts at zero.
  run(record_.load());
  seedChatWithDave();
  // The chat's read, then dave's profile, are held; a new load resets the caches meanwhile (the
  // chat is out of the listing then, so that load does not fetch dave itself).
  backend_.holdNext(FakeFirestore::kGet);
  backend_.holdNext(FakeFirestore::kGet);
  auto title = std::make_shared<std::optional<std::string>>();
  // The adapter and the result pointer are parameters because a coroutine keeps copies of its
  // parameters in its own frame. Captures would belong to the temporary lambda, which is gone
  // after this statement while the coroutine is still waiting.
  platform::spawn([](DiroSocialAdapter adapter, std::shared_ptr<std::optional<std::string>> out) -> platform::Task<void> {
    platform::Task<messenger::DiroConversationSummary> asking = adapter.conversation("c");
    *out = (co_await std::move(asking)).title;
  }(record_, title));
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; }));
  backend_.release(FakeFirestore::kGet);
  // Both conditions are needed: the read of dave's profile has been sent, and it is the one being
  // held. Only then does the load below fall between that request and its answer.
  ASSERT_TRUE(pumpUntil([&] { return profileReads("dave") == 1 && backend_.heldCount(FakeFirestore::kGet) == 1; }));
  db_.remove("chats/c");
  run(record_.load());
  seedChatWithDave();
  backend_.release(FakeFirestore::kGet);
  ASSERT_TRUE(pumpUntil([&] { return title->has_value(); }));
  EXPECT_EQ(**title, "Dave") << "the late profile reaches its caller";

  EXPECT_EQ(run(record_.conversation("c")).title, "Dave");
  // The first read was answered after the reset, so this conversation had to ask again, giving 2.
  // The next call leaves the count at 2 because the second answer was kept.
  EXPECT_EQ(profileReads("dave"), 2u) << "fetched across the reset: not kept";
  EXPECT_EQ(run(record_.conversation("c")).title, "Dave");
  EXPECT_EQ(profileReads("dave"), 2u) << "fetched after the reset: kept";
}

TEST_F(OnlineAdapterTest, MessagesNameTheirSendersAndOnlyOriginalTextMerges) {
  seedChat("c1", "alice", "bob");
  db_.seed("users/bob", {{"displayName", "Bob"}});
  seedMessage("c1", "mine", "alice", 1);
  seedMessage("c1", "theirs", "bob", 2);
  seedMessage("c1", "emoji", "bob", 3, {{"text", "EMOJI:frame1|frame2"}});
  seedMessage("c1", "prayer", "bob", 4, {{"isPrayer", true}});
  seedMessage("c1", "silent", "bob", 5, {{"hapticPattern", Json::array({1, 2})}});
  // The timestamp is a text that is no time, so the message is listed but cannot be merged. The
  // anonymous message has a real timestamp and lacks a sender instead.
  db_.seed("chats/c1/messages/undated", {{"text", "no time"}, {"senderId", "bob"}, {"timestamp", "later"}});
  db_.seedTyped("chats/c1/messages/anonymous", {{"text", {{"stringValue", "who"}}},
                                                {"timestamp", FakeFirestore::timestamp(timeAt(6))}});
  run(record_.load());
  auto messages = run((*record_.chatMessages)("c1"));
  std::map<std::string, messenger::DiroSocialMessage> byId;
  for (const auto& message : messages) byId[message.id] = message;
  ASSERT_EQ(byId.size(), 7u);
  EXPECT_EQ(byId["mine"].senderName, "You");
  EXPECT_TRUE(byId["mine"].mine);
  EXPECT_EQ(byId["theirs"].senderName, "Bob");
  EXPECT_EQ(byId["anonymous"].senderName, "Community member");
  EXPECT_TRUE(byId["prayer"].isPrayer);
  std::vector<std::string> mergeable;
  for (const auto& message : messages) {
    if (message.mergeable) mergeable.push_back(message.id);
  }
  // Five of the seven messages drop out: the emoji, the prayer, the one with a haptic pattern, the
  // undated one and the one without a sender.
  EXPECT_THAT(mergeable, ElementsAre("mine", "theirs"));

  db_.seed("chats/c1/messages/bundled", {{"text", "x"}, {"senderId", "bob"}, {"timestamp", "t"}, {"bundleId", 4}});
  // A timestamp that is mere text did not stop the undated message from loading, so the numeric
  // bundleId is what fails here. One such message fails the whole call, not just its own entry.
  EXPECT_NE(slotFailure((*record_.chatMessages)("c1")), "succeeded");
}

TEST_F(OnlineAdapterTest, TheBubbleSnapshotKeepsTheServicesLayout) {
  seedChat("c1", "alice", "bob", 2);
  run(record_.load());
  // m2 is the source and m1 the destination. The snapshot still lists both messages; the merge
  // shows in the layout, where the group is rooted at m1 and names the root first.
  run((*record_.changeBubbles)("c1", "m2", "m1"));
  auto snapshot = run((*record_.conversationBubbles)("c1"));
  ASSERT_EQ(snapshot.messages.size(), 2u);
  EXPECT_EQ(snapshot.parts.size(), 2u);
  ASSERT_NE(snapshot.layout.groupRootedAt("m1"), nullptr);
  EXPECT_THAT(snapshot.layout.groupRootedAt("m1")->ids, ElementsAre("m1", "m2"));
}

TEST_F(OnlineAdapterTest, WritesAnswerWithTheirSentences) {
  seedChat("c1", "alice", "bob");
  db_.seed("rooms/public_room", {{"isActive", true}});
  EXPECT_EQ(run((*record_.setMembership)("public_room", true)).message, "Joined room.");
  EXPECT_EQ(run((*record_.setMembership)("public_room", false)).message, "Left room.");
  EXPECT_EQ(run((*record_.postToRoom)({"public_room", "All welcome"})).message, "Posted to Kaelo Online.");
  EXPECT_EQ(run((*record_.sendMessage)({"c1", "hi", false})).message, "Message sent.");
  // Of the four writes so far only sendMessage went through the collaboration callback. Membership
  // changes and room posts do not appear in sent_.
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0]["chatId"], "c1");
  EXPECT_EQ(run((*record_.saveProfile)(messenger::DiroSocialProfile{"Alice", "alice", "about"})).message,
            "Shared profile saved.");
  run(online_->savePersonalProfile("Alice", "Temple", "alice", "about"));
  // The temple name has to make the round trip through the stored profile, since loadPersonalStats
  // is asked only after the save has finished.
  Json stats = run(online_->loadPersonalStats());
  EXPECT_EQ(stats["templeName"], "Temple");
  EXPECT_EQ(run((*record_.addVadovByUid)("bob")).id, "bob");
  EXPECT_EQ(record_.backendName, "Firebase");
  EXPECT_TRUE(record_.remote);
  EXPECT_EQ(record_.collaboration, collaboration_);
}

TEST_F(OnlineAdapterTest, APrayerGoesOnlyToAVadovsPrivateConversation) {
  // At this point bob is not one of alice's Vadovs, and he is refused with the same sentence as a
  // missing recipient. The two checks below show that neither attempt wrote or sent anything.
  EXPECT_EQ(slotFailure((*record_.sharePrayer)({"Peace", "bob"})), "Choose a Vadov before sharing this prayer.");
  EXPECT_EQ(slotFailure((*record_.sharePrayer)({"Peace", std::nullopt})), "Choose a Vadov before sharing this prayer.");
  EXPECT_EQ(commits(), 0u);
  EXPECT_TRUE(sent_.empty());

  // The Vadov is added on the service directly, and the adapter built on that service accepts bob
  // without a new load.
  run(service_->addVadovByUid("bob"));
  EXPECT_EQ(run((*record_.sharePrayer)({"Peace", "bob"})).message, "Prayer sent.");
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0]["isPrayer"], true);
  EXPECT_EQ(sent_[0]["text"], "Peace");
}

TEST_F(OnlineAdapterTest, AfterAnAccountChangeEverySlotFailsForGood) {
  seedChat("c1", "alice", "bob");
  run(record_.load());
  // Holding the read keeps the call in flight, so the user changes after the request was sent and
  // before its answer is used. The slot has to check the user again once the answer arrives.
  backend_.holdNext(FakeFirestore::kGet);
  auto pending = start(record_.conversation("c1"));
  ASSERT_TRUE(pumpUntil([&] { return backend_.heldCount(FakeFirestore::kGet) == 1; }));
  signedIn_ = "bob";
  backend_.release(FakeFirestore::kGet);
  EXPECT_EQ(outcomeOf(pending), "Account changed. Open Kaelo Online again.");

  signedIn_ = "alice";  // the first user returns: the adapter stays changed
  const std::string changed = DiroOnlineAdapter::kAccountChanged;
  // signedIn_ matches the adapter's user again for these calls, so they can only fail because the
  // earlier change was remembered. Reads, sends and the personal statistics are covered alike.
  EXPECT_EQ(slotFailure(record_.load()), changed);
  EXPECT_EQ(slotFailure(record_.profile("bob")), changed);
  EXPECT_EQ(slotFailure((*record_.chatMessages)("c1")), changed);
  EXPECT_EQ(slotFailure((*record_.sendMessage)({"c1", "hi", false})), changed);
  EXPECT_EQ(slotFailure(online_->loadPersonalStats()), changed);
  EXPECT_TRUE(sent_.empty());

  // A fresh adapter for the returning user works.
  auto again = DiroOnlineAdapter::create(makeService(), collaboration_, nullptr, [this] { return signedIn_; });
  EXPECT_EQ(run(again->adapter().profile("bob")).displayName, "bob display");
  again->close();
  // A closed adapter answers with the same sentence as one whose account changed, even though the
  // user is still alice.
  EXPECT_EQ(slotFailure(again->adapter().profile("bob")), changed);
}

}  // namespace
}  // namespace diro::accounts
