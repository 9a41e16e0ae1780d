// The room pages as alice meets them against the fake backend: posting to Kaelo World, the
// 5 s refresh that waits while another page covers the room, joining and leaving a trending
// room, rooms prepared on the phone (which the backend refuses), and a message's author opened
// as a conversation.

#include "hub_fixture.h"

#include <diro/messenger/pages/thread_page.h>
#include <diro/ui/editable_text.h>

namespace diro::messenger {
namespace {

using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;

// The id is also part of the widget names and of the backend path, for example
// "vesh-room-composer-public_room" and "rooms/public_room/messages". Some tests spell those names
// out, so a change here has to be made there as well.
constexpr const char* kWorld = "public_room";

// Calls of the adapter's operations that the room pages make, counted, and a gate that holds
// beginConversationByUid when set.
platform::Task<DiroSocialActionResult> heldPost(std::shared_ptr<platform::Completer<void>> gate,
                                                DiroSocialOperation<DiroSocialActionResult, DiroRoomDraft> real,
                                                DiroRoomDraft draft) {
  // The backend sees nothing of the post until the gate completes. All three parameters are taken
  // by value, so the coroutine keeps its own gate, operation and draft while it is suspended.
  co_await *gate;
  co_return co_await real(draft);
}

// Held by shared_ptr and read by the adapter's lambdas at each call, so a test may set a flag
// before or after connecting the adapter and it takes effect from the next call. When several
// begin flags are set, failBegin wins over holdBegin, and holdBegin over otherPeer.
struct Calls {
  // Counts the calls made, including those that are then made to fail.
  int roomMessages = 0;
  int beginByUid = 0;
  // Null means that beginConversationByUid is not held.
  std::shared_ptr<platform::Completer<void>> holdBegin;
  bool failBegin = false;
  bool failMessages = false;
  // beginConversationByUid answers with a chat whose peer is someone else.
  bool otherPeer = false;
};

platform::Task<DiroConversationSummary> refusedSummary() {
  throw StateError("This username could not be found.");
  // Unreachable, but a coroutine needs it: the error then arrives through the task the page awaits
  // and not from the call.
  co_return DiroConversationSummary{};
}
platform::Task<std::vector<DiroSocialMessage>> refusedMessages() {
  throw StateError("Kaelo Online could not complete this request.");
  co_return std::vector<DiroSocialMessage>{};
}
platform::Task<DiroConversationSummary> otherPeersSummary(
    DiroSocialOperation<DiroConversationSummary, std::string> real, std::string uid) {
  // The real operation runs first, so the answer is a proper conversation in everything but its
  // peer; the page can only reject it by comparing peerUid with the uid it asked for.
  DiroConversationSummary summary = co_await real(uid);
  summary.peerUid = "someone-else";
  co_return summary;
}

class RoomsTest : public ::testing::Test, public HubFixture {
 public:
  // Copies alice's adapter and wraps two of its operations; the others go to the fake backend as
  // they are. The wrappers are plain functions that choose a task and return it, so nothing in a
  // suspended coroutine depends on a lambda's captures.
  DiroSocialAdapter countedAdapter() {
    DiroSocialAdapter adapter = alice->adapter;
    // The operation is optional in the adapter, so dereferencing it requires alice's adapter to
    // offer it. The copy is taken from alice's adapter and not from the one being changed, so the
    // wrapper never calls itself.
    auto messages = *alice->adapter.roomMessages;
    // Captures the shared pointer by value. Changing the fields of `calls` reaches the lambda, but
    // pointing the member at a new Calls after this would not.
    adapter.roomMessages = [calls = calls, messages](std::string id) -> platform::Task<std::vector<DiroSocialMessage>> {
      // Counted ahead of the failure check, so a refused refresh still shows that a tick led to a
      // read.
      ++calls->roomMessages;
      if (calls->failMessages) return refusedMessages();
      return messages(std::move(id));
    };
    auto begin = *alice->adapter.beginConversationByUid;
    adapter.beginConversationByUid = [calls = calls, begin](std::string uid) -> platform::Task<DiroConversationSummary> {
      ++calls->beginByUid;
      if (calls->failBegin) return refusedSummary();
      if (calls->holdBegin) return heldSummary(calls->holdBegin, begin, std::move(uid));
      if (calls->otherPeer) return otherPeersSummary(begin, std::move(uid));
      return begin(std::move(uid));
    };
    return adapter;
  }
  // Returns only once the page's first refresh has ended, so a test that connected the counting
  // adapter starts with one room read already made.
  VeshRoomPage& openWorld() {
    openEntry(DiroSocialDestination::world);
    auto& page = pageOf<VeshRoomPage>("vesh-room-page-public_room");
    settle(page);
    return page;
  }
  void settle(VeshRoomPage& page) {
    // Waits for sending as well as refreshing, because a confirmed post is followed by a refresh
    // of its own.
    EXPECT_TRUE(pumpUntil([&] { return !page.refreshing() && !page.sending(); }, "the room"));
    pumpFrames();
  }
  // Only types and presses, without waiting for an outcome. The callers wait for the sentence or
  // state they expect, which lets them look at the page while the post is still running.
  void post(const std::string& roomId, const std::string& text) {
    diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-room-composer-" + roomId), text);
    press(window, "vesh-room-send-" + roomId);
  }
  // bob's post to the world room, from his own phone.
  void bobPosts(const std::string& text) {
    // Runs the task to its end, so bob's message is on the backend before alice's next tick.
    DiroSocialActionResult posted = platform::runUntilComplete((*bob->adapter.postToRoom)(DiroRoomDraft{kWorld, text}));
    ASSERT_EQ(posted.message, "Posted to Kaelo Online.");
  }
  // Looks in alice's session and not on the backend, so a refresh must have fetched the message
  // first. If it is absent the test is marked as failed and an empty id comes back. With two equal
  // texts the first one wins.
  std::string idOf(const std::string& text) {
    for (const DiroSocialMessage& message : shared().messages[kWorld]) {
      if (message.text == text) return message.id;
    }
    ADD_FAILURE() << "no message " << text;
    return {};
  }

  // GoogleTest builds a new fixture object for each test, so the counters begin at zero and the
  // flags unset every time.
  std::shared_ptr<Calls> calls = std::make_shared<Calls>();
};

TEST_F(RoomsTest, APostToKaeloWorldIsConfirmedAndShowsAfterTheRefresh) {
  VeshRoomPage& page = openWorld();
  EXPECT_TRUE(showsText(window, "The room is ready"));
  EXPECT_TRUE(showsText(window, "Kaelo World"));
  EXPECT_TRUE(showsText(window, "PUBLIC ROOM"));
  post(kWorld, " Grace and peace ");
  ASSERT_TRUE(pumpUntil([&] { return composerStatus() == "Posted to Kaelo Online."; }, "the post"));
  settle(page);
  EXPECT_TRUE(showsText(window, "Grace and peace")) << "trimmed, and listed after the refresh";
  EXPECT_FALSE(showsText(window, "The room is ready"));
  EXPECT_EQ(page.composerText().text(), "");
  // count() is used because operator[] would create an empty draft and hide whether the page had
  // removed the entry.
  EXPECT_EQ(shared().roomDrafts.count(kWorld), 0u);
}

TEST_F(RoomsTest, ABlankPostIsKeptAsTheDraftAndALeftRoomKeepsWhatWasTyped) {
  VeshRoomPage& page = openWorld();
  post(kWorld, "   ");
  ASSERT_TRUE(pumpUntil([&] { return composerStatus() == "Write something for this room before posting it."; }, "refusal"));
  // The draft keeps the three spaces exactly as typed; the text is not trimmed on the way into the
  // drafts.
  EXPECT_EQ(shared().roomDrafts[kWorld], "   ");
  // setText replaces the spaces, so the draft stored on leaving can be compared with this text
  // alone.
  page.composerText().setText("Half a thought");
  popTop();
  EXPECT_EQ(shared().roomDrafts[kWorld], "Half a thought");
  // A new page object, since the first one was popped; its text can only come from the stored
  // draft.
  VeshRoomPage& again = openWorld();
  EXPECT_EQ(again.composerText().text(), "Half a thought");
}

TEST_F(RoomsTest, PostingWaitsForTheDraftToSettle) {
  auto& runner = underCorrection().adaptive.runner;
  VeshRoomPage& page = openWorld();
  diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-room-composer-public_room"), "Peace");
  // Held after "Peace" is typed, so the press stops at the settling step. The text then grows to
  // "Peace to all", which is no longer what the post began with.
  runner.hold = true;
  press(window, "vesh-room-send-public_room");
  ASSERT_TRUE(pumpUntil([&] { return !runner.held.empty(); }, "the draft settling"));
  typeAtTheEnd(find<Gtk::Widget>(window, "vesh-room-composer-public_room"), " to all");
  runner.releaseHeld();
  ASSERT_TRUE(pumpUntil([&] { return composerStatus() == "Your draft is still changing. Try again when ready."; },
                        "the refusal"));
  // The refusal must also end the sending state, or the send button would stay off.
  EXPECT_FALSE(page.sending());
  EXPECT_TRUE(shared().messages[kWorld].empty());
}

TEST_F(RoomsTest, ACoveredRoomDoesNotRefreshUntilTheCoverIsPopped) {
  connect(countedAdapter());
  openWorld();
  // The one read is the refresh made on opening; the counts below build on it.
  ASSERT_EQ(calls->roomMessages, 1);
  bobPosts("From Bob");
  roomTick();
  EXPECT_EQ(calls->roomMessages, 2);
  EXPECT_TRUE(showsText(window, "From Bob"));

  auto cover = std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Cover"), ui::RouteSettings{"cover", {}});
  (void)navigator.push(cover);
  pumpFrames();
  // Two periods pass under the cover, so a refresh that was merely put off by one tick would be
  // noticed too.
  roomTick();
  roomTick();
  EXPECT_EQ(calls->roomMessages, 2) << "no refresh under a cover";
  popTop();
  roomTick();
  // Goes from 2 to 3 exactly: the ticks missed under the cover are not made up for, and the pop
  // and the next tick together cause a single read.
  EXPECT_EQ(calls->roomMessages, 3);
}

TEST_F(RoomsTest, AnAuthorWithAListedConversationOpensWithoutTheBackendAndMovesToTheTop) {
  connect(countedAdapter());
  VeshRoomPage& page = openWorld();
  bobPosts("Pray with me");
  roomTick();
  // Puts another conversation first, which pushes bob's from the top to second place. Without it
  // the later check that his is at the front would pass even if nothing moved.
  shared().conversations.insert(shared().conversations.begin(), DiroConversationSummary{"c0", "Carol", "", "carol"});
  ASSERT_EQ(shared().conversations.back().id, kChat);

  const std::string id = idOf("Pray with me");
  findRow(window, "vesh-room-row-" + id);
  press(window, "vesh-room-author-" + id);
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-thread-page"); }, "the thread"));
  EXPECT_EQ(calls->beginByUid, 0) << "the listed conversation is reused";
  // Still two entries: the conversation was moved and not listed a second time, so [c0, kChat]
  // became [kChat, c0].
  ASSERT_EQ(shared().conversations.size(), 2u);
  EXPECT_EQ(shared().conversations.front().id, kChat);
  popTop();
  settle(page);
  EXPECT_EQ(page.openingAuthor(), "");
}

TEST_F(RoomsTest, ASecondAuthorTapWhileOneOpensDoesNothing) {
  connect(countedAdapter());
  // Set after the adapter is connected, which works because the lambda reads the shared Calls at
  // the moment of the call.
  calls->holdBegin = std::make_shared<platform::Completer<void>>();
  VeshRoomPage& page = openWorld();
  bobPosts("First");
  bobPosts("Second");
  roomTick();
  shared().conversations.clear();  // no listed conversation with bob: the backend is asked
  const std::string first = idOf("First");
  const std::string second = idOf("Second");
  press(window, "vesh-room-author-" + first);
  // Lets the opening run as far as the gate; from then on the page has asked once and waits.
  drainLoads();
  EXPECT_EQ(page.openingAuthor(), bob->uid);
  EXPECT_EQ(calls->beginByUid, 1);
  // Both bubbles of the author show the opening state, their buttons off.
  EXPECT_FALSE(find<Gtk::Button>(window, "vesh-room-author-" + second).get_sensitive());
  page.composerText();  // the page stays usable
  // Only now can the real begin operation run, so everything checked above belongs to the time in
  // between.
  calls->holdBegin->complete();
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-thread-page"); }, "the thread"));
  EXPECT_EQ(calls->beginByUid, 1);
  EXPECT_EQ(shared().conversations.front().peerUid, bob->uid);
}

// A message of carol's in the world room; carol has no conversation with alice.
void carolPosts(diro::testing::FakeFirestore& db, const std::string& text) {
  // The user document gives carol a display name. She has no adapter of her own here, so both
  // documents are written straight into the store.
  db.seed("users/carol", {{"uid", "carol"}, {"displayName", "Carol"}});
  // The typed form is needed to store a real timestamp beside the strings. The fixed message id
  // "m-carol" is what the tests use in "vesh-room-author-m-carol".
  db.seedTyped(std::string("rooms/") + kWorld + "/messages/m-carol",
               {{"text", diro::testing::FakeFirestore::typedValue(text)},
                {"senderId", diro::testing::FakeFirestore::typedValue("carol")},
                {"timestamp", diro::testing::FakeFirestore::timestamp("2026-02-01T09:00:00Z")}});
}

TEST_F(RoomsTest, AnotherAuthorTappedWhileOneOpensIsNotOpened) {
  connect(countedAdapter());
  calls->holdBegin = std::make_shared<platform::Completer<void>>();
  VeshRoomPage& page = openWorld();
  carolPosts(db, "Hello from Carol");
  bobPosts("Hello from Bob");
  roomTick();
  // With no listed conversation, bob's author button must go through the held backend call, which
  // keeps the opening unfinished while carol's is pressed.
  shared().conversations.clear();
  press(window, "vesh-room-author-" + idOf("Hello from Bob"));
  drainLoads();
  // Makes sure that bob's opening is under way; otherwise the press on carol would be a first tap
  // and prove nothing.
  ASSERT_EQ(page.openingAuthor(), bob->uid);
  press(window, "vesh-room-author-m-carol");
  drainLoads();
  EXPECT_EQ(calls->beginByUid, 1) << "carol is not opened meanwhile";
  EXPECT_EQ(page.openingAuthor(), bob->uid);
  calls->holdBegin->complete();
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-thread-page"); }, "bob's thread"));
}

TEST_F(RoomsTest, AnAuthorWhoseChatCannotBeBegunSaysSo) {
  calls->failBegin = true;
  connect(countedAdapter());
  VeshRoomPage& page = openWorld();
  // Carol has no listed conversation, so the page has to ask the backend and meets the failure; an
  // author already listed would be opened without any call.
  carolPosts(db, "Hello from Carol");
  roomTick();
  press(window, "vesh-room-author-m-carol");
  ASSERT_TRUE(pumpUntil([&] { return snackBarSays("Could not open this user chat. Try again."); }, "the refusal"));
  EXPECT_EQ(calls->beginByUid, 1);
  // The snack bar may show before the opening has fully ended, so the remaining work is run before
  // the page's state is read.
  drainLoads();
  EXPECT_EQ(page.openingAuthor(), "");
  EXPECT_FALSE(topIs("vesh-thread-page"));
  EXPECT_TRUE(find<Gtk::Button>(window, "vesh-room-author-m-carol").get_sensitive()) << "it may be tried again";
}

TEST_F(RoomsTest, AnAuthorChatWithAnotherPeerIsNeitherListedNorOpened) {
  calls->otherPeer = true;
  connect(countedAdapter());
  VeshRoomPage& page = openWorld();
  bobPosts("Hello from Bob");
  roomTick();
  // Clearing the list forces the backend call, whose answer names "someone-else" as the peer in
  // place of bob.
  shared().conversations.clear();
  press(window, "vesh-room-author-" + idOf("Hello from Bob"));
  ASSERT_TRUE(pumpUntil([&] { return snackBarSays("Could not open this user chat. Try again."); }, "the refusal"));
  EXPECT_EQ(calls->beginByUid, 1);
  drainLoads();
  EXPECT_EQ(page.openingAuthor(), "");
  EXPECT_FALSE(topIs("vesh-thread-page"));
  EXPECT_TRUE(shared().conversations.empty()) << "an unverified chat is not listed";
}

TEST_F(RoomsTest, AFailedRefreshKeepsTheMessagesAndSaysTheDraftIsSafe) {
  connect(countedAdapter());
  // Posted before the page opens, so the message comes with the first, successful read and there
  // is something to keep when the second read fails.
  bobPosts("From Bob");
  openWorld();
  ASSERT_TRUE(showsText(window, "From Bob"));
  // Flipped on the running adapter: the first read has passed, and the next tick's read is the one
  // refused.
  calls->failMessages = true;
  roomTick();
  EXPECT_EQ(calls->roomMessages, 2);
  EXPECT_EQ(composerStatus(), "Unable to refresh room messages. Your draft is safe.");
  EXPECT_TRUE(showsText(window, "From Bob")) << "the stored messages stay";
  EXPECT_EQ(shared().messages[kWorld].size(), 1u);
}

TEST_F(RoomsTest, NoRefreshWhileAPostIsOnItsWay) {
  auto gate = std::make_shared<platform::Completer<void>>();
  DiroSocialAdapter adapter = countedAdapter();
  // The real operation is copied out of alice's adapter and passed on to heldPost, so the post is
  // delayed and still reaches the backend afterwards.
  adapter.postToRoom = [gate, real = *alice->adapter.postToRoom](DiroRoomDraft draft) {
    return heldPost(gate, real, std::move(draft));
  };
  connect(adapter);
  VeshRoomPage& page = openWorld();
  const int before = calls->roomMessages;
  post(kWorld, "Slowly");
  ASSERT_TRUE(pumpUntil([&] { return page.sending(); }, "the post"));
  EXPECT_FALSE(find<Gtk::Button>(window, "vesh-room-send-public_room").get_sensitive());
  roomTick();
  roomTick();
  EXPECT_EQ(calls->roomMessages, before) << "the ticks wait for the post";
  gate->complete();
  ASSERT_TRUE(pumpUntil([&] { return composerStatus() == "Posted to Kaelo Online."; }, "the post"));
  // Exactly one more read: the two ticks that passed during the post are dropped and not queued
  // behind it.
  EXPECT_EQ(calls->roomMessages, before + 1) << "the post's own refresh";
}

TEST_F(RoomsTest, OwnMessagesOfferNoAuthor) {
  VeshRoomPage& page = openWorld();
  post(kWorld, "Mine");
  ASSERT_TRUE(pumpUntil([&] { return composerStatus() == "Posted to Kaelo Online."; }, "the post"));
  settle(page);
  EXPECT_EQ(maybeFind(window, "vesh-room-author-" + idOf("Mine")), nullptr);
}

TEST_F(RoomsTest, JoiningAndLeavingATrendingRoomSayWhatTheBackendConfirmed) {
  openEntry(DiroSocialDestination::trending);
  EXPECT_TRUE(showsText(window, "#hope"));
  EXPECT_TRUE(showsText(window, "3 MEMBERS"));
  press(window, std::string("vesh-trending-room-open-") + kTrending);
  // The wait is for the detail page to be the top route, and the frames pumped after it let the
  // page draw before its texts are looked up.
  ASSERT_TRUE(pumpUntil([&] { return topIs(std::string("vesh-trending-room-detail-") + kTrending); }, "the detail"));
  pumpFrames();
  EXPECT_TRUE(showsText(window, "3 members. Shared Kaelo Online conversation"));
  EXPECT_TRUE(showsText(window, "JOIN ROOM"));

  press(window, "vesh-trending-toggle-join");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Joined room."; }, "the join"));
  EXPECT_TRUE(shared().joinedRoomIds.contains(kTrending));
  EXPECT_TRUE(showsText(window, "LEAVE ROOM"));
  // Reads the room's own record, since the session's joinedRoomIds would also change if the join
  // had been made on the phone alone.
  const platform::Json participants = db.document(std::string("rooms/") + kTrending)->plain()["participants"];
  EXPECT_NE(std::find(participants.begin(), participants.end(), platform::Json(alice->uid)), participants.end());

  press(window, "vesh-trending-toggle-join");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Left room."; }, "the leave"));
  EXPECT_FALSE(shared().joinedRoomIds.contains(kTrending));
  EXPECT_TRUE(showsText(window, "3 members. Shared Kaelo Online conversation")) << "the record's count, unchanged here";

  // Without the room's document the backend cannot confirm a join, so the same button now has to
  // take the refused path and leave joinedRoomIds as it was.
  db.remove(std::string("rooms/") + kTrending);
  press(window, "vesh-trending-toggle-join");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Room membership was not confirmed."; }, "the refusal"));
  EXPECT_FALSE(shared().joinedRoomIds.contains(kTrending));

  // Alice is not a member at this point, and the conversation still opens.
  press(window, "vesh-trending-open-conversation");
  ASSERT_TRUE(pumpUntil([&] { return topIs(std::string("vesh-room-page-") + kTrending); }, "the room"));
}

TEST_F(RoomsTest, WithoutTrendingRoomsThePageSaysSo) {
  // Removed before the page is opened, so its first load already finds no trending room.
  db.remove(std::string("rooms/") + kTrending);
  openEntry(DiroSocialDestination::trending);
  EXPECT_TRUE(showsText(window, "No Trending Rooms Yet")) << diro::testing::textOf(window, ui::Reach::all);
}

TEST_F(RoomsTest, ARoomIsNotPreparedWhileItsNameSettles) {
  auto& runner = underCorrection().adaptive.runner;
  openHub(DiroSocialSection::rooms);
  findRow(window, "vesh-room-private-rooms");
  press(window, "vesh-room-private-rooms-card");
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-private-rooms"); }, "the private rooms"));
  pumpFrames();
  diro::testing::typeInto(find<Gtk::Widget>(window, "vesh-private-room-name"), "Vigil");
  runner.hold = true;
  press(window, "vesh-private-room-create");
  ASSERT_TRUE(pumpUntil([&] { return !runner.held.empty(); }, "the name settling"));
  typeAtTheEnd(find<Gtk::Widget>(window, "vesh-private-room-name"), " group");
  // The press began with "Vigil" and the field now holds "Vigil group", so the page asks for
  // another try and does not create a room under either name.
  runner.releaseHeld();
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "The room name is still changing. Try again when ready."; },
                        "the refusal"));
  // The list still holds the public rooms, so the check is that none of its entries is private and
  // not that it is empty.
  for (const DiroPublicRoom& room : shared().rooms) EXPECT_FALSE(room.isPrivate);
}

TEST_F(RoomsTest, ARoomPreparedOnThePhoneIsNotSynchronizedAndTheBackendRefusesIt) {
  openHub(DiroSocialSection::rooms);
  findRow(window, "vesh-room-private-rooms");
  press(window, "vesh-room-private-rooms-card");
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-private-rooms"); }, "the private rooms"));
  pumpFrames();
  EXPECT_TRUE(showsText(window, "No private rooms loaded"));
  press(window, "vesh-private-room-create");
  ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Name the private room first."; }, "the refusal"));

  auto& name = find<Gtk::Widget>(window, "vesh-private-room-name");
  // The same name twice, to show that a room's identity comes from a running number and not from
  // its name: the ids end in 1 and 2.
  for (int i = 0; i < 2; ++i) {
    diro::testing::typeInto(name, "  Circle  ");
    press(window, "vesh-private-room-create");
    ASSERT_TRUE(pumpUntil([&] { return shownStatus() == "Private room draft created locally. It was not synchronized."; },
                          "the draft"));
    EXPECT_EQ(dynamic_cast<ui::EditableText&>(name).controller().text(), "") << "the field is cleared";
  }
  pumpFrames();
  // Two rooms were there before, so the drafts stand at indexes 2 and 3, in the order in which
  // they were created.
  ASSERT_EQ(shared().rooms.size(), 4u);
  EXPECT_EQ(shared().rooms[2].id, "private-room-local-1");
  EXPECT_EQ(shared().rooms[3].id, "private-room-local-2") << "the same name, another room";
  EXPECT_EQ(shared().rooms[3].name, "Circle");
  EXPECT_FALSE(showsText(window, "No private rooms loaded"));
  EXPECT_TRUE(showsText(window, "LOCAL DRAFT"));

  press(window, "vesh-private-room-open-private-room-local-1");
  ASSERT_TRUE(pumpUntil([&] { return topIs("vesh-room-page-private-room-local-1"); }, "the room"));
  auto& room = pageOf<VeshRoomPage>("vesh-room-page-private-room-local-1");
  settle(room);
  // The backend does not know this id, so the first refresh already fails and the page says so
  // without closing.
  EXPECT_EQ(composerStatus(), "Unable to refresh room messages. Your draft is safe.");
  post("private-room-local-1", "Anyone here?");
  ASSERT_TRUE(pumpUntil([&] { return composerStatus() == "The room did not confirm this post. Your draft remains here."; },
                        "the refused post"));
  // The text has to survive in both places: in the composer for another try and in the session for
  // when the page is left.
  EXPECT_EQ(room.composerText().text(), "Anyone here?");
  EXPECT_EQ(shared().roomDrafts["private-room-local-1"], "Anyone here?");
}

}  // namespace
}  // namespace diro::messenger
