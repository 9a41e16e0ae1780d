/*
 * Drives a collaboration model against an in-memory Firebase backend and checks what it sends,
 * what it keeps and when it notifies. The fixture signs an account in, fills the fake inbox and
 * calendar, and counts notifications through one subscription. Where calls must overlap, a test
 * holds a reply in the backend, starts the call, pumps the main loop until it is held, acts, and
 * then releases it. After a close or a change of account the tests expect the sign-in message and
 * no further request.
 */
#include <diro/messenger/account_collaboration.h>
#include <diro/messenger/social_collaboration.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/messenger/testing/fake_social_functions.h>
#include <diro/platform/task.h>
#include <diro/testing/fake_firebase_backend.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <regex>
#include <set>

namespace diro::messenger {
namespace {

using accounts::testing::SignedInTestAccount;
using diro::testing::FakeCallableRequest;
using diro::testing::FakeFirebaseBackend;
using messenger::testing::FakeSocialFunctions;
using platform::Json;
using platform::runUntilComplete;
using platform::Task;

constexpr const char* kInbox = "diroSocialInbox";
constexpr const char* kCalendar = "diroSocialCalendar";
constexpr const char* kSend = "sendDiroSocialMessage";
constexpr std::chrono::milliseconds kBound{10000};

// A task started now and awaited later, so a test can have several in flight.
template <class T>
class Started {
 public:
  // The completion state is shared with the driver, so the task makes progress while the test goes
  // on and this object merely looks at the outcome. Pumping the main loop is what lets a waiting
  // task finish.
  explicit Started(Task<T> task) : state_(std::make_shared<platform::detail::CompletionState<T>>()) {
    platform::detail::driveToCompletion<T>(std::move(task), state_);
  }
  bool done() const { return state_->done; }
  // Waits for the end; the failure's message, or "" when it succeeded.
  std::string failure() {
    // A task that does not end within kBound gives a text instead of a hang. As that text is not
    // empty, a comparison with "" fails the test.
    if (!platform::pumpMainLoopUntil([this] { return state_->done; }, kBound)) return "still running";
    if (!state_->error) return "";
    try {
      // Rethrowing is how the stored exception's message is reached. An exception that does not
      // derive from std::exception is not caught here and leaves the method.
      std::rethrow_exception(state_->error);
    } catch (const std::exception& error) {
      return error.what();
    }
  }

 private:
  std::shared_ptr<platform::detail::CompletionState<T>> state_;
};

// The temporary lives until failure() has returned, so the task is started, waited for and judged
// in one expression. T is deduced, and a result other than an error is dropped.
template <class T>
std::string failureOf(Task<T> task) {
  return Started<T>(std::move(task)).failure();
}

// Only the id and the kind vary, which lets tests compare whole items by value.
Json inboxItem(const std::string& id, const std::string& kind) {
  return Json{{"id", id}, {"kind", kind}, {"fromName", "Bo"}, {"title", "Hello"}, {"body", "Hi"},
              {"chatId", "chat-1"}, {"status", "pending"}};
}

// The community's functions as the hosted service keeps them: a Dropbox of three entries and
// a friend's appointment request, two a page.
class CollaborationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both firstPage() and secondPageCursor rely on this size: entries 0 and 1 form the first page
    // and the next one starts at offset 2. Change the three together.
    social.inboxPageSize = 2;
    social.addRequest(account.uid, "bo", "2025-03-04", 1, "Lunch", "Lunch on Tuesday?", "12:30", "r1");
    // Wrapping the literal in std::string makes the comparison one of text; two plain char
    // pointers would be compared by address.
    for (const char* id : {"i3", "i2", "i1"}) social.post(account.uid, inboxItem(id, id == std::string("i2") ? "prayer" : "chat"));
    // Echoes the message id of the call, or an empty text when the call carries none.
    account.backend.function(kSend, [](const FakeCallableRequest& call) {
      return FakeFirebaseBackend::result({{"messageId", call.data.value("messageId", "")}});
    });
    // The model takes its owner from the controller when it is made, so the account has to be
    // signed in by now.
    collaboration = makeAccountCollaboration(
        account.controller, [this](Gtk::Widget&, std::string chatId) -> Task<void> {
          opened.push_back(chatId);
          co_return;
        });
    subscription = collaboration->listen([this] { ++notifications; });
  }

  // The first page as the Dropbox holds it now.
  std::vector<Json> firstPage() {
    // Needs at least two items in the fake's inbox, since it takes two without looking at the
    // size. The result is a copy and does not follow later changes.
    const std::vector<Json>& items = social.inbox(account.uid).items;
    return {items.begin(), items.begin() + 2};
  }

  // Adds up the calls to the three functions. Tests read it before and after an operation to prove
  // that nothing was sent.
  std::size_t callCount() const {
    return account.backend.calls(kInbox).size() + account.backend.calls(kCalendar).size() +
           account.backend.calls(kSend).size();
  }

  // Signs in through the same controller, so the uid changes underneath a model made earlier. A
  // failed ASSERT leaves this helper but not the test that called it, which is also why it must
  // return void.
  void signInAnotherAccount() {
    account.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"),
                               SignedInTestAccount::kPassword);
    ASSERT_TRUE(runUntilComplete(account.controller->signIn("other", SignedInTestAccount::kPassword)));
    ASSERT_NE(account.controller->uid(), account.uid);
  }

  // Members are initialised in the order they are declared, and social is built on
  // account.backend, so account has to come first.
  SignedInTestAccount account;
  FakeSocialFunctions social{account.backend};
  const Json secondPageCursor = {{"offset", 2}};
  std::vector<std::string> opened;
  std::shared_ptr<DiroSocialCollaboration> collaboration;
  int notifications = 0;
  // Declared after the counter and the model, so it is destroyed before them and no callback is
  // left that could touch a dead counter.
  platform::Subscription subscription;
  Gtk::Label page;
};

TEST_F(CollaborationTest, BelongsToTheAccountSignedInWhenItWasMade) {
  EXPECT_EQ(collaboration->ownerUid(), account.uid);
  EXPECT_TRUE(collaboration->isCurrent());
  EXPECT_TRUE(collaboration->canOpenConversation());
  EXPECT_TRUE(collaboration->items().empty());
  EXPECT_FALSE(collaboration->hasUnread());
  EXPECT_FALSE(collaboration->hasCalendarUpdates());
}

TEST_F(CollaborationTest, ConcurrentRefreshesShareOneListRequest) {
  // The hold must be in place before the first refresh; otherwise the reply could arrive before
  // the other callers have joined.
  account.backend.holdNext(kInbox);
  Started<void> first(collaboration->refreshInbox());
  Started<void> second(collaboration->refreshInbox());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account.backend.heldCount(kInbox) == 1; }, kBound));
  // The second caller joins right behind the first, the third when the request is known to have
  // reached the backend. Joining is thus checked at both moments.
  Started<void> third(collaboration->refreshInbox());
  EXPECT_FALSE(first.done() || second.done() || third.done());
  account.backend.release(kInbox);
  EXPECT_EQ(first.failure(), "");
  EXPECT_EQ(second.failure(), "");
  EXPECT_EQ(third.failure(), "");

  std::vector<FakeCallableRequest> calls = account.backend.calls(kInbox);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].data, Json({{"operation", "list"}}));
  EXPECT_EQ(calls[0].uid, account.uid);
  // Three waiting callers still make one notification, because the single reply is applied once.
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(collaboration->items(), firstPage());
  // With value_or a missing cursor turns into JSON null and fails the comparison, where value()
  // would throw.
  EXPECT_EQ(collaboration->nextCursor().value_or(Json()), secondPageCursor);
  EXPECT_TRUE(collaboration->hasUnread());
  EXPECT_FALSE(collaboration->hasCalendarUpdates());

  // Once it is over, the next refresh asks again.
  EXPECT_EQ(failureOf(collaboration->refreshInbox()), "");
  EXPECT_EQ(account.backend.calls(kInbox).size(), 2u);
}

// The first refresh puts items, a cursor and an unread flag into the model, so the second has
// something to clear.
TEST_F(CollaborationTest, AListWithoutItemsOrCursorLeavesNone) {
  runUntilComplete(collaboration->refreshInbox());
  // The reply has no items, and its other fields have the wrong types: a text for the cursor,
  // "yes" and 1 for the flags. The refresh still succeeds and notifies, with the cursor read as
  // none and both flags as false.
  account.backend.scriptNext(kInbox, FakeFirebaseBackend::result(
                                         {{"nextCursor", "older"}, {"hasUnread", "yes"}, {"hasCalendarUpdates", 1}}));
  runUntilComplete(collaboration->refreshInbox());
  EXPECT_TRUE(collaboration->items().empty());
  EXPECT_EQ(collaboration->nextCursor(), std::nullopt);
  EXPECT_FALSE(collaboration->hasUnread());
  EXPECT_FALSE(collaboration->hasCalendarUpdates());
  EXPECT_EQ(notifications, 2);
}

TEST_F(CollaborationTest, AFailedRefreshChangesNothingAndNotifiesNobody) {
  runUntilComplete(collaboration->refreshInbox());
  const std::vector<Json> before = collaboration->items();
  struct Broken {
    const char* name;
    diro::testing::ScriptedResponse reply;
    const char* failure;
  };
  // The first reply mixes a good item, a new cursor and a false unread flag with one bad item. A
  // model that applied the parts while reading them would differ from the state kept in `before`.
  const std::vector<Broken> broken = {
      {"an item that is not a map",
       FakeFirebaseBackend::result({{"items", {inboxItem("i3", "chat"), "i4"}},
                                    {"nextCursor", {{"after", "x"}}},
                                    {"hasUnread", false}}),
       DiroSocialCollaboration::kIncompleteResponse},
      {"items that are not a list", FakeFirebaseBackend::result({{"items", "i3"}}),
       DiroSocialCollaboration::kIncompleteResponse},
      {"a reply that is not a map", FakeFirebaseBackend::result(Json::array({1, 2})),
       DiroSocialCollaboration::kIncompleteResponse},
      {"a backend error", FakeFirebaseBackend::callableError("INTERNAL", "Inbox is down.", 500),
       "Inbox is down."},
  };
  for (const Broken& c : broken) {
    SCOPED_TRACE(c.name);
    account.backend.scriptNext(kInbox, c.reply);
    EXPECT_THAT(failureOf(collaboration->refreshInbox()), ::testing::HasSubstr(c.failure));
    // The one notification is that of the good refresh at the start; a failed refresh adds none.
    EXPECT_EQ(notifications, 1);
    EXPECT_EQ(collaboration->items(), before);
    EXPECT_EQ(collaboration->nextCursor().value_or(Json()), secondPageCursor);
    EXPECT_TRUE(collaboration->hasUnread());
  }
}

TEST_F(CollaborationTest, AnAnswerThatChangedTheCalendarBeatsAnEarlierRefresh) {
  account.backend.holdNext(kInbox);
  Started<void> refresh(collaboration->refreshInbox());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account.backend.heldCount(kInbox) == 1; }, kBound));

  Json respond = {{"operation", "respond"}, {"requestId", "r1"}, {"response", "accepted"}};
  // The hold is on the inbox function, so this calendar call is answered while the refresh still
  // waits.
  Json reply = runUntilComplete(collaboration->calendar(respond));
  EXPECT_EQ(reply, Json({{"status", "accepted"}, {"calendarUpdated", true}}));
  EXPECT_EQ(account.backend.calls(kCalendar).at(0).data, respond);
  // The flag comes straight from calendarUpdated in the reply, without another refresh.
  EXPECT_TRUE(collaboration->hasCalendarUpdates());
  EXPECT_EQ(notifications, 1);

  // The refresh started before the answer and says false: the flag stays.
  account.backend.release(kInbox);
  EXPECT_EQ(refresh.failure(), "");
  EXPECT_TRUE(collaboration->hasCalendarUpdates());
  // Just the calendar flag of the late reply is overruled. Its unread flag is taken over and it
  // notifies as usual.
  EXPECT_TRUE(collaboration->hasUnread());
  EXPECT_EQ(notifications, 2);

  // A refresh that starts after it takes the flag the service has then.
  social.calendar(account.uid).updated = false;
  runUntilComplete(collaboration->refreshInbox());
  EXPECT_FALSE(collaboration->hasCalendarUpdates());
}

TEST_F(CollaborationTest, AnAnswerThatLeftTheCalendarAloneChangesNoFlag) {
  runUntilComplete(collaboration->calendar({{"operation", "respond"}, {"requestId", "r1"},
                                            {"response", "declined"}}));
  runUntilComplete(collaboration->calendar({{"operation", "requestAccess"}, {"ownerUid", "bo"}}));
  EXPECT_FALSE(collaboration->hasCalendarUpdates());
  // Declining and asking for access leave the flag as it was, and without a change nobody is
  // notified.
  EXPECT_EQ(notifications, 0);
}

TEST_F(CollaborationTest, SeenUpdatesSetsTheFlagOnlyFromABoolean) {
  Json seen = {{"operation", "seenUpdates"}, {"month", "2025-03"}, {"version", 4}};
  for (Json notBoolean : {Json("false"), Json(0), Json(nullptr), Json::object()}) {
    SCOPED_TRACE(notBoolean.dump());
    // A text, a number, null and an object are tried in turn. Even "false" as text is no boolean,
    // so each leaves the flag alone and raises no notification.
    account.backend.scriptNext(kCalendar, FakeFirebaseBackend::result({{"hasCalendarUpdates", notBoolean}}));
    runUntilComplete(collaboration->calendar(seen));
    EXPECT_FALSE(collaboration->hasCalendarUpdates());
    EXPECT_EQ(notifications, 0);
  }
  // A change newer than the month that was read stays unseen.
  social.calendar(account.uid).updated = true;
  // The version read is 4 and the calendar stands at 5, so a change is still unseen and the reply
  // turns the flag on. Reading version 5 catches up and turns it off; each turn notifies once.
  social.calendar(account.uid).updateVersion = 5;
  runUntilComplete(collaboration->calendar(seen));
  EXPECT_TRUE(collaboration->hasCalendarUpdates());
  EXPECT_EQ(notifications, 1);
  seen["version"] = 5;
  runUntilComplete(collaboration->calendar(seen));
  EXPECT_FALSE(collaboration->hasCalendarUpdates());
  EXPECT_EQ(notifications, 2);
}

TEST_F(CollaborationTest, SeenUpdatesOvertakenByANewerChangeLeavesTheFlag) {
  // One call is held, so seenUpdates waits here while the respond call that follows it is answered
  // at once.
  account.backend.holdNext(kCalendar);
  Started<Json> seen(collaboration->calendar({{"operation", "seenUpdates"}, {"month", "2025-03"},
                                              {"version", 1}}));
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account.backend.heldCount(kCalendar) == 1; }, kBound));
  runUntilComplete(collaboration->calendar({{"operation", "respond"}, {"requestId", "r1"},
                                            {"response", "accepted"}}));
  account.backend.release(kCalendar);
  EXPECT_EQ(seen.failure(), "");
  // The released reply belongs to a call older than the accepted answer, so it may not clear the
  // flag. The count of 1 is the answer's alone.
  EXPECT_TRUE(collaboration->hasCalendarUpdates());
  EXPECT_EQ(notifications, 1);
}

TEST_F(CollaborationTest, InboxPagesAndReadMarksUseTheirWireForms) {
  Json page = runUntilComplete(collaboration->inboxPage(secondPageCursor));
  const std::vector<Json>& all = social.inbox(account.uid).items;
  EXPECT_EQ(page, Json({{"items", std::vector<Json>(all.begin() + 2, all.end())},
                        {"nextCursor", nullptr},
                        {"hasUnread", true},
                        {"hasCalendarUpdates", false}}));
  // Without a cursor the request has no cursor key at all, rather than a null one; calls[1] below
  // shows it.
  runUntilComplete(collaboration->inboxPage(std::nullopt));
  EXPECT_EQ(notifications, 0);
  // A page fetched this way goes to the caller alone. The model's own items stay empty and
  // listeners hear nothing.
  EXPECT_TRUE(collaboration->items().empty());

  runUntilComplete(collaboration->markSeen({"i1", "i2"}));
  std::vector<FakeCallableRequest> calls = account.backend.calls(kInbox);
  // Two page requests, the seen mark, and the list that markSeen asks for by itself afterwards.
  // That last refresh is what fills the items and notifies.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].data, Json({{"operation", "list"}, {"cursor", secondPageCursor}}));
  EXPECT_EQ(calls[1].data, Json({{"operation", "list"}}));
  EXPECT_EQ(calls[2].data, Json({{"operation", "seen"}, {"ids", {"i1", "i2"}}}));
  EXPECT_EQ(calls[3].data, Json({{"operation", "list"}}));
  EXPECT_EQ(social.inbox(account.uid).seen, (std::set<std::string>{"i1", "i2"}));
  EXPECT_EQ(notifications, 1);
  EXPECT_EQ(collaboration->items().size(), 2u);
}

TEST_F(CollaborationTest, EverySendCarriesAFreshMessageId) {
  runUntilComplete(collaboration->send("chat-1", "Peace be with you", true));
  runUntilComplete(collaboration->send("chat-1", "Peace be with you", false));
  std::vector<FakeCallableRequest> calls = account.backend.calls(kSend);
  ASSERT_EQ(calls.size(), 2u);
  std::set<std::string> ids;
  const std::regex hex48("^[0-9a-f]{48}$");
  for (std::size_t i = 0; i < calls.size(); ++i) {
    const Json& data = calls[i].data;
    EXPECT_EQ(data["chatId"], "chat-1");
    EXPECT_EQ(data["text"], "Peace be with you");
    // The first send passed true and the second false, so the flag follows the index.
    EXPECT_EQ(data["isPrayer"], i == 0);
    std::string id = data["messageId"].get<std::string>();
    EXPECT_TRUE(std::regex_match(id, hex48)) << id;
    ids.insert(id);
  }
  // A set drops duplicates, so a reused id would leave one entry instead of two although the text
  // sent is the same.
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_NE(DiroSocialCollaboration::newRequestId(), DiroSocialCollaboration::newRequestId());

  account.backend.scriptNext(kSend, FakeFirebaseBackend::callableError("PERMISSION_DENIED",
                                                                       "Not a participant.", 403));
  EXPECT_EQ(failureOf(collaboration->send("chat-1", "hi", false)), "Not a participant.");
}

TEST_F(CollaborationTest, DayKeysPadTheYearToFourDigits) {
  using namespace std::chrono;
  // Four digits are a minimum width and not a limit: 987 becomes 0987, while 12345 keeps its five
  // digits.
  EXPECT_EQ(DiroSocialCollaboration::dateKey(year{987} / January / 9), "0987-01-09");
  EXPECT_EQ(DiroSocialCollaboration::dateKey(year{2025} / March / 5), "2025-03-05");
  EXPECT_EQ(DiroSocialCollaboration::dateKey(year{12345} / December / 31), "12345-12-31");
}

TEST_F(CollaborationTest, OnlyASafeChatIdReachesTheOpener) {
  // 127 letters and one digit make 128 characters, the longest id accepted; the first refused id
  // below has 129. The others fail for a leading dot, for being empty and for a slash.
  std::string longest = std::string(127, 'c') + "9";
  EXPECT_EQ(failureOf(collaboration->openConversation(page, longest)), "");
  EXPECT_EQ(failureOf(collaboration->openConversation(page, "chat.1_-x")), "");
  for (std::string refused : {std::string(129, 'c'), std::string(".chat"), std::string(""),
                              std::string("chats/1")}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(failureOf(collaboration->openConversation(page, refused)),
              "This conversation could not be opened.");
  }
  // Refused ids must not get as far as the opener, so it saw the two good ones, in order.
  EXPECT_THAT(opened, ::testing::ElementsAre(longest, "chat.1_-x"));
}

TEST_F(CollaborationTest, CloseEmptiesTheModelAndNotifiesOnce) {
  runUntilComplete(collaboration->refreshInbox());
  runUntilComplete(collaboration->calendar({{"operation", "respond"}, {"requestId", "r1"},
                                            {"response", "accepted"}}));
  // One notification from the refresh and one from the accepted answer. Closing adds the third,
  // and closing again adds none.
  ASSERT_EQ(notifications, 2);
  collaboration->close();
  EXPECT_EQ(notifications, 3);
  EXPECT_TRUE(collaboration->items().empty());
  EXPECT_FALSE(collaboration->hasUnread());
  EXPECT_FALSE(collaboration->hasCalendarUpdates());
  EXPECT_FALSE(collaboration->isCurrent());
  // The owner is still signed in here, so it is the close itself that makes the model no longer
  // current.
  EXPECT_EQ(account.controller->uid(), collaboration->ownerUid());
  collaboration->close();
  EXPECT_EQ(notifications, 3);
  const std::size_t sent = callCount();
  EXPECT_EQ(failureOf(collaboration->refreshInbox()), DiroSocialCollaboration::kSignInAgain);
  EXPECT_EQ(callCount(), sent);
}

TEST_F(CollaborationTest, WithAnotherAccountSignedInEveryOperationFailsAndSendsNothing) {
  runUntilComplete(collaboration->refreshInbox());
  signInAnotherAccount();
  EXPECT_FALSE(collaboration->isCurrent());
  // The items loaded above stop showing as soon as the uid differs, without any call to close().
  EXPECT_TRUE(collaboration->items().empty());
  EXPECT_FALSE(collaboration->hasUnread());
  const std::size_t sent = callCount();
  const std::string signIn = "Sign in again to use Kaelo Online.";
  EXPECT_EQ(failureOf(collaboration->refreshInbox()), signIn);
  EXPECT_EQ(failureOf(collaboration->inboxPage(std::nullopt)), signIn);
  EXPECT_EQ(failureOf(collaboration->markSeen({"i1"})), signIn);
  EXPECT_EQ(failureOf(collaboration->calendar({{"operation", "friends"}})), signIn);
  EXPECT_EQ(failureOf(collaboration->send("chat-1", "hi", false)), signIn);
  EXPECT_EQ(failureOf(collaboration->openConversation(page, "chat-1")), signIn);
  EXPECT_EQ(callCount(), sent);
  EXPECT_TRUE(opened.empty());
  // The single notification is that of the first refresh. Changing the account and the refused
  // operations add none.
  EXPECT_EQ(notifications, 1);
}

TEST_F(CollaborationTest, AReplyThatComesAfterTheAccountChangedIsDropped) {
  account.backend.holdNext(kInbox);
  Started<void> refresh(collaboration->refreshInbox());
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return account.backend.heldCount(kInbox) == 1; }, kBound));
  // The request went out while its owner was signed in, so a check before sending can't catch
  // this. The model has to compare the account again when the reply arrives.
  signInAnotherAccount();
  account.backend.release(kInbox);
  EXPECT_EQ(refresh.failure(), "Sign in again to use Kaelo Online.");
  EXPECT_EQ(notifications, 0);
}

TEST_F(CollaborationTest, AnOpenerThatOutlivesTheAccountFails) {
  auto slow = std::make_shared<DiroSocialCollaboration>(
      [](std::string, Json) -> Task<Json> { co_return Json::object(); },
      [this](Gtk::Widget&, std::string) -> Task<void> {
        // The opener itself changes the account and then ends without an error. The call must fail
        // all the same, because the owner is compared once more after the opener returns.
        signInAnotherAccount();
        co_return;
      },
      [this] { return account.controller->uid(); });
  EXPECT_EQ(failureOf(slow->openConversation(page, "chat-1")), "Sign in again to use Kaelo Online.");
}

TEST(CollaborationSignedOut, AModelMadeWhileNobodyIsSignedInIsNeverCurrent) {
  accounts::FirebaseProjectConfig config = accounts::testing::testProjectConfig();
  FakeFirebaseBackend backend(accounts::testing::fakeHostsFor(config));
  auto controller =
      accounts::DiroAuthController::signedOut(accounts::testing::fakeBackendDependencies(backend, config));
  bool opened = false;
  auto collaboration = makeAccountCollaboration(controller, [&](Gtk::Widget&, std::string) -> Task<void> {
    opened = true;
    co_return;
  });
  Gtk::Label page;
  // Neither the owner nor the present uid has a value here. Two missing uids must not pass for the
  // same account, so the model is not current.
  EXPECT_EQ(collaboration->ownerUid(), std::nullopt);
  EXPECT_FALSE(collaboration->isCurrent());
  EXPECT_EQ(failureOf(collaboration->refreshInbox()), "Sign in again to use Kaelo Online.");
  EXPECT_EQ(failureOf(collaboration->openConversation(page, "chat-1")),
            "Sign in again to use Kaelo Online.");
  EXPECT_FALSE(opened);
  EXPECT_EQ(backend.calls(kInbox).size(), 0u);
  controller->dispose();
}

}  // namespace
}  // namespace diro::messenger
