// The Dropbox as alice meets it: her entries in the hosted functions' in-memory fake, her
// collaboration model over her signed-in account, the 20 s polls on the manual clock.

#include "messenger_fixture.h"

#include <diro/messenger/pages/collaboration_labels.h>
#include <diro/messenger/pages/inbox_page.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/window_state.h>

#include <gtkmm/label.h>

#include <chrono>
#include <optional>

namespace diro::messenger {
namespace {

using diro::testing::FakeFirebaseBackend;
using diro::testing::find;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::showsText;
using messenger::testing::FakeSocialFunctions;
using platform::Json;

// Runs the Dropbox page and the two dot labels against the fake functions, comparing what the page
// shows with the calls the backend recorded and the ids the service holds as seen. Entries are
// posted to the service, reach the model through a "list" call, and are answered by a "seen"
// report that brings another "list". Counts of calls therefore mean something only after settle,
// which waits for that chain to end. Polls run on the manual clock, while waiting for replies uses
// real time. A post shows only after a later list, so it comes before the open, poll or refresh
// that should bring it.
Json entry(const std::string& id, const std::string& kind, const std::string& body, Json extra = Json::object()) {
  Json made{{"id", id}, {"kind", kind}, {"fromName", "Bob"}, {"body", body}};
  // The extra fields are merged last and win over the four above. With {{"chatId", "c1"}} the
  // entry has five fields; passing "fromName" would replace "Bob".
  made.update(extra);
  return made;
}

// Kept apart from the test framework's base class so that a test can also make several screens
// itself, one for each look and size.
class InboxScreen : public MessengerFixture {
 public:
  explicit InboxScreen(std::optional<diro::testing::PresentationCase> look = std::nullopt, int width = 360,
                       int height = 720)
      : MessengerFixture(look, width, height) {}

  // Without a model the page works over alice's own. It returns only after settle, so it suits a
  // first load that succeeds; tests that hold or fail that load open the page themselves.
  DiroSocialInboxPage& openInbox(std::shared_ptr<DiroSocialCollaboration> model = nullptr) {
    page = &open(std::make_unique<DiroSocialInboxPage>(model ? model : alice->collaboration, clock));
    settle();
    return *page;
  }
  // The load that runs ends, and the seen report after the next frame goes out and comes back
  // with the refresh that follows it: the Dropbox's calls have been quiet for a while (a loaded
  // machine can take longer than any fixed wait between one call and the next).
  void settle() {
    // An empty list counts as loaded, but a page whose first load failed has no items at all and
    // would run this wait into its timeout.
    EXPECT_TRUE(pumpUntil([&] { return !page->busy() && page->shownItems().has_value(); }, "the Dropbox"));
    using std::chrono::steady_clock;
    // Real time, not the manual clock, which stands still here. The deadline ends the loop after
    // 10 s even if calls keep coming.
    const steady_clock::time_point deadline = steady_clock::now() + std::chrono::seconds(10);
    std::size_t known = backend.calls(FakeSocialFunctions::kInbox).size();
    steady_clock::time_point quietSince = steady_clock::now();
    // Each new call, or a busy page, restarts the 300 ms. A seen report noticed 250 ms into the
    // wait, for example, moves the earliest end to 550 ms, which leaves room for the refresh that
    // follows it.
    while (steady_clock::now() - quietSince < std::chrono::milliseconds(300) && steady_clock::now() < deadline) {
      pumpFrames();
      // The condition is never true, so this spends its 30 ms running the main loop instead of
      // spinning.
      platform::pumpMainLoopUntil([&] { return false; }, std::chrono::milliseconds(30));
      const std::size_t now = backend.calls(FakeSocialFunctions::kInbox).size();
      if (now != known || page->busy()) {
        known = now;
        quietSince = steady_clock::now();
      }
    }
    pumpFrames();
  }
  // The first call of `operation` from the `from`th on that carries a cursor.
  std::optional<Json> pagedCall(const std::string& operation, std::size_t from) const {
    // `from` counts within the calls of this one operation, not within the whole log, so it must
    // come from calls(operation).size() taken earlier.
    const std::vector<Json> all = calls(operation);
    for (std::size_t i = from; i < all.size(); ++i) {
      if (all[i].contains("cursor")) return all[i];
    }
    // An empty result compares unequal to the expected Json, so a missing call fails the
    // expectation instead of breaking the test.
    return std::nullopt;
  }
  // Gives the recorded requests in the order of the log; one without an operation is passed over.
  // Accounts are not told apart: a list call by bob would count along with alice's.
  std::vector<Json> calls(const std::string& operation) const {
    std::vector<Json> matching;
    for (const auto& call : backend.calls(FakeSocialFunctions::kInbox)) {
      if (call.data.value("operation", "") == operation) matching.push_back(call.data);
    }
    return matching;
  }
  std::vector<std::string> shownIds() const {
    std::vector<std::string> ids;
    // A page with nothing loaded and a page with an empty list both give no ids here. Where the
    // difference matters, ask shownItems().has_value().
    for (const Json& e : page->shownItems().value_or(std::vector<Json>{})) ids.push_back(e.value("id", ""));
    return ids;
  }
  std::string textAt(const std::string& key) {
    auto* label = dynamic_cast<Gtk::Label*>(maybeFind(window, key));
    // The marker keeps a missing label apart from a label whose text is empty.
    return label ? std::string(label->get_text()) : std::string("<none>");
  }
  bool shown(const std::string& key) { return maybeFind(window, key) != nullptr; }
  void post(const Json& item) { social.post(alice->uid, item); }
  void poll() {
    // Exactly one period passes, so one poll falls due. The page often meets settle's first
    // condition already, and it is the quiet time after it that waits for the poll's reply.
    clock.advance(DiroSocialInboxPage::kPollPeriod);
    settle();
  }

  // Not owned: the page is handed over when it is opened. It is null until openInbox or the test
  // sets it, and settle, poll and shownIds read it without a check.
  DiroSocialInboxPage* page = nullptr;
};

class InboxPageTest : public ::testing::Test, public InboxScreen {};

TEST_F(InboxPageTest, OlderMessagesAppendAndAnEntryOnBothPagesKeepsItsFirstPlace) {
  // Two entries a page turn five posts into three pages, newest first: e5 e4, then e3 e2, then e1.
  social.inboxPageSize = 2;
  for (const char* id : {"e1", "e2", "e3", "e4", "e5"}) post(entry(id, "chat", std::string("Body ") + id));
  openInbox();
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"e5", "e4"}));
  // Meanwhile a newer entry came and e4 changed: the older page starts with e4 again.
  post(entry("e6", "chat", "Body e6"));
  // With e6 in front the service holds e6, e5, e4, e3, e2, e1, so index 2 is e4.
  social.inbox(alice->uid).items[2]["body"] = "Body e4, edited";
  const std::size_t before = calls("list").size();
  press(diro::testing::findRow(window, "vesh-inbox-footer"), "vesh-inbox-older");
  settle();
  ASSERT_GT(calls("list").size(), before);
  // The cursor dates from the first load and still says offset 2. Counted over the six entries it
  // now yields e4 and e3, which is how e4 comes to stand on both pages. The new text is taken
  // over, but e4 keeps its place.
  EXPECT_EQ(pagedCall("list", before), Json({{"operation", "list"}, {"cursor", {{"offset", 2}}}}));
  EXPECT_TRUE(showsText(diro::testing::findRow(window, "vesh-inbox-e4"), "Body e4, edited"));
  // Reporting e3 seen refreshed the first page, which brought e6 on top; the older pages
  // stay below, and so does their cursor.
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"e6", "e5", "e4", "e3"}));
  // A poll fetches the first page again, here e6 and e5. The older entries must neither vanish nor
  // appear twice.
  poll();
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"e6", "e5", "e4", "e3"}));
  const std::size_t afterPoll = calls("list").size();
  press(diro::testing::findRow(window, "vesh-inbox-footer"), "vesh-inbox-older");
  settle();
  // The next cursor follows the older page, not the refreshed first one: offset 4 yields e2 and
  // e1. Had the poll reset it to 2, the page would ask for e4 and e3 again.
  EXPECT_EQ(pagedCall("list", afterPoll), Json({{"operation", "list"}, {"cursor", {{"offset", 4}}}}));
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"e6", "e5", "e4", "e3", "e2", "e1"}));
  EXPECT_FALSE(shown("vesh-inbox-older")) << "the last page has no cursor";
}

TEST_F(InboxPageTest, EachIdIsReportedSeenOnceAndAFailedReportAgain) {
  post(entry("e1", "prayer", "Pray for rain"));
  post(entry("e2", "chat", "Hello"));
  // The first list is held so the seen report that follows it can be made to fail.
  backend.holdNext(FakeSocialFunctions::kInbox);
  // Opened by hand, because openInbox would wait in settle for the very reply that is held.
  page = &open(std::make_unique<DiroSocialInboxPage>(alice->collaboration, clock));
  ASSERT_TRUE(pumpUntil([&] { return backend.heldCount(FakeSocialFunctions::kInbox) == 1; }, "the first list"));
  // Scripted only once the list call is held, so that the error falls on the next call, the seen
  // report. Scripted earlier, it could have met the list itself.
  backend.scriptNext(FakeSocialFunctions::kInbox, FakeFirebaseBackend::callableError("UNAVAILABLE", "Busy.", 503));
  backend.release(FakeSocialFunctions::kInbox);
  settle();
  ASSERT_TRUE(pumpUntil([&] { return shown("vesh-inbox-error"); }, "the failed report"));
  EXPECT_EQ(textAt("vesh-inbox-error"), "Read status could not be saved. Refresh to try again.");
  // The service has recorded nothing, so both ids still have to be reported.
  EXPECT_TRUE(social.inbox(alice->uid).seen.empty());
  ASSERT_EQ(calls("seen").size(), 1u);

  press(window, "vesh-inbox-refresh");
  settle();
  ASSERT_EQ(calls("seen").size(), 2u);
  // The second report carries both ids again, in the order shown, newest first.
  EXPECT_EQ(calls("seen").back()["ids"], Json({"e2", "e1"}));
  EXPECT_EQ(social.inbox(alice->uid).seen, (std::set<std::string>{"e1", "e2"}));
  EXPECT_FALSE(shown("vesh-inbox-error"));

  // Shown again: no second report; a new entry alone is reported.
  poll();
  EXPECT_EQ(calls("seen").size(), 2u);
  post(entry("e3", "chat", "Later"));
  poll();
  ASSERT_EQ(calls("seen").size(), 3u);
  // Only e3 goes out, although e1 and e2 are still on the page.
  EXPECT_EQ(calls("seen").back()["ids"], Json({"e3"}));
}

TEST_F(InboxPageTest, CalendarRequestsAreAnsweredInPlace) {
  // The two requests differ in what they carry: this one has a slot, a title and a time, the next
  // only a day and a text. The first is shown with yes and no, the second with an acknowledge
  // button.
  const Json appointment = social.addRequest(alice->uid, bob->uid, "2026-03-09", 2, "Lunch", "Lunch on Monday?", "12:30");
  const Json note = social.addRequest(alice->uid, bob->uid, "2026-03-10", std::nullopt, "", "Thinking of you");
  post(entry("p1", "prayer", "Pray for the harvest", {{"chatId", "c1"}}));
  // A number instead of text in chatId; the entry is still listed, but gets no button for opening.
  post(entry("c-no-chat", "chat", "No conversation", {{"chatId", 7}}));
  openInbox();
  // A calendar entry's id is "calendar-" followed by the request's id, and the widget keys below
  // are built on it.
  const std::string requestKey = "calendar-" + appointment["id"].get<std::string>();
  const std::string noteKey = "calendar-" + note["id"].get<std::string>();
  Gtk::Widget& request = diro::testing::findRow(window, "vesh-inbox-" + requestKey);
  EXPECT_TRUE(showsText(request, "Appointment requested"));
  EXPECT_TRUE(showsText(request, "From Bob"));
  EXPECT_TRUE(showsText(request, "Lunch"));
  EXPECT_EQ(textAt("vesh-inbox-day-" + requestKey), "2026-03-09 12:30");
  EXPECT_TRUE(shown("vesh-inbox-no-" + requestKey));
  Gtk::Widget& message = diro::testing::findRow(window, "vesh-inbox-" + noteKey);
  EXPECT_TRUE(showsText(message, "Calendar message"));
  EXPECT_TRUE(shown("vesh-inbox-acknowledge-" + noteKey));
  EXPECT_FALSE(shown("vesh-inbox-yes-" + noteKey));
  EXPECT_TRUE(shown("vesh-inbox-open-p1"));
  EXPECT_FALSE(shown("vesh-inbox-open-c-no-chat")) << "a chat id that is no text opens nothing";

  press(request, "vesh-inbox-yes-" + requestKey);
  // The status text takes the place of the buttons, so its arrival marks the end of the answer.
  ASSERT_TRUE(pumpUntil([&] { return shown("vesh-inbox-status-" + requestKey); }, "the answer"));
  EXPECT_EQ(textAt("vesh-inbox-status-" + requestKey), "accepted");
  EXPECT_FALSE(shown("vesh-inbox-yes-" + requestKey));
  EXPECT_FALSE(shown("vesh-inbox-no-" + requestKey));
  EXPECT_TRUE(alice->collaboration->hasCalendarUpdates()) << "the accepted appointment changed the calendar";
  // Days are keyed by date and then by the slot as text: slot 2 is found under "2".
  EXPECT_EQ(social.calendar(alice->uid).days["2026-03-09"]["2"]["title"], "Lunch");

  // An answer the service refuses keeps the buttons and says so.
  social.calendar(alice->uid).requests.back()["status"] = "acknowledged";
  // The note was added last, so it is the request whose status was just changed. No poll has run
  // since, so the page still offers the button, and the answer meets a request that is no longer
  // pending.
  press(diro::testing::findRow(window, "vesh-inbox-" + noteKey), "vesh-inbox-acknowledge-" + noteKey);
  ASSERT_TRUE(pumpUntil([&] { return shown("vesh-inbox-error"); }, "the refusal"));
  EXPECT_EQ(textAt("vesh-inbox-error"),
            "The appointment changed or could not be confirmed. Refresh the calendar and try again.");
  EXPECT_TRUE(shown("vesh-inbox-acknowledge-" + noteKey));
}

TEST_F(InboxPageTest, AConversationOpensFromItsEntry) {
  std::vector<std::string> opened;
  // A model of the test's own, so that opening a conversation is only recorded. Its calls still go
  // through alice's signed-in account and reach the same fake service.
  auto model = std::make_shared<DiroSocialCollaboration>(
      [this](std::string name, Json arguments) {
        return alice->auth->callAuthenticatedForUid(alice->uid, std::move(name), std::move(arguments));
      },
      [&opened](Gtk::Widget&, std::string chatId) -> platform::Task<void> {
        // `opened` is held by reference, so it is declared before the model and must outlive its
        // use. The id is a parameter taken by value and stays valid inside the coroutine.
        opened.push_back(chatId);
        co_return;
      },
      [this] { return alice->auth->uid(); });
  post(entry("bad", "chat", "Broken link", {{"chatId", ".hidden"}}));
  post(entry("p1", "prayer", "Pray for the harvest", {{"chatId", "c1"}}));
  openInbox(model);
  press(window, "vesh-inbox-open-p1");
  // Both are waited for: the id is recorded while the page may still be busy, and the next press
  // should meet an idle page.
  ASSERT_TRUE(pumpUntil([&] { return !page->busy() && !opened.empty(); }, "the conversation"));
  EXPECT_EQ(opened, std::vector<std::string>{"c1"});
  press(diro::testing::findRow(window, "vesh-inbox-bad"), "vesh-inbox-open-bad");
  ASSERT_TRUE(pumpUntil([&] { return shown("vesh-inbox-error"); }, "the refusal"));
  EXPECT_EQ(textAt("vesh-inbox-error"), "This conversation could not be opened. Refresh and try again.");
  // The id ".hidden" never reached the opener; the refusal came before it.
  EXPECT_EQ(opened.size(), 1u);
  // Closed while `opened`, which its opener writes to, still exists.
  model->close();
}

TEST_F(InboxPageTest, PollsOnlyWhileShownAndAtOnceOnResume) {
  post(entry("e1", "chat", "Hello"));
  openInbox();
  // Taken as a baseline, since opening already sends more than one list: the first load and the
  // refresh after the seen report.
  const std::size_t lists = calls("list").size();
  poll();
  EXPECT_EQ(calls("list").size(), lists + 1) << "a shown page polls every 20 s";

  // Covered by another page: no request.
  auto cover = std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Cover"), ui::RouteSettings{"cover", {}});
  (void)navigator.push(cover);
  pumpFrames();
  // Three periods, so a timer that merely ran late would show up too.
  clock.advance(DiroSocialInboxPage::kPollPeriod * 3);
  pumpFrames();
  EXPECT_EQ(calls("list").size(), lists + 1);
  navigator.pop();
  pumpFrames();

  // The application in the background: no request; back in the foreground: one at once.
  diro::testing::reportWindowState(window.window(), GDK_WINDOW_STATE_ICONIFIED);
  clock.advance(DiroSocialInboxPage::kPollPeriod);
  pumpFrames();
  // Still the one poll from before: neither uncovering the page nor a full period in the
  // background has sent a list.
  EXPECT_EQ(calls("list").size(), lists + 1);
  diro::testing::reportWindowState(window.window(), GDK_WINDOW_STATE_FOCUSED);
  // The clock is not moved here, so this list can come only from the return to the foreground.
  ASSERT_TRUE(pumpUntil([&] { return calls("list").size() == lists + 2; }, "the poll on resume"));
  // Its reply comes back before the next poll.
  platform::runUntilComplete(alice->collaboration->refreshInbox());
  // The count must not rise: refreshInbox is expected to end with the request already on its way,
  // not to send another.
  EXPECT_EQ(calls("list").size(), lists + 2);

  // A poll that fails says so in the header.
  backend.scriptNext(FakeSocialFunctions::kInbox, FakeFirebaseBackend::callableError("UNAVAILABLE", "Busy.", 503));
  const std::size_t beforeFail = backend.calls(FakeSocialFunctions::kInbox).size();
  // settle can be used although this poll fails, because the entries of the earlier load remain on
  // the page.
  poll();
  // Exactly one call: a failed list is followed by no seen report and no further refresh.
  EXPECT_EQ(backend.calls(FakeSocialFunctions::kInbox).size(), beforeFail + 1);
  ASSERT_TRUE(pumpUntil([&] { return shown("vesh-inbox-error"); }, "the failed poll"));
  // With entries already loaded the sentence speaks of refreshing; a first load that fails says
  // the Dropbox could not be opened.
  EXPECT_EQ(textAt("vesh-inbox-error"), "Dropbox could not refresh. Check your connection and try again.");
}

TEST_F(InboxPageTest, EmptyFailedAndSignedOutDropboxes) {
  backend.scriptNext(FakeSocialFunctions::kInbox, FakeFirebaseBackend::callableError("UNAVAILABLE", "Busy.", 503));
  // Not through openInbox: after a failed first load there are no items, and settle would wait for
  // them in vain.
  page = &open(std::make_unique<DiroSocialInboxPage>(alice->collaboration, clock));
  ASSERT_TRUE(pumpUntil([&] { return shown("vesh-inbox-error"); }, "the failed load"));
  EXPECT_EQ(textAt("vesh-inbox-error"), "Dropbox could not be opened. Sign in and try again.");
  EXPECT_FALSE(shown("vesh-inbox-empty")) << "nothing was loaded";

  press(window, "vesh-inbox-refresh");
  settle();
  // A successful load of nothing is a different state from the failure above: the empty sentence
  // appears and the error goes.
  EXPECT_EQ(textAt("vesh-inbox-empty"), "Your Dropbox is empty.");
  EXPECT_FALSE(shown("vesh-inbox-older"));
  EXPECT_FALSE(shown("vesh-inbox-error"));

  // The home closes the model when the account goes: the entries go with it.
  post(entry("e1", "chat", "Hello"));
  poll();
  ASSERT_EQ(shownIds(), std::vector<std::string>{"e1"});
  // Its seen report and the refresh after it are over before the account goes.
  ASSERT_TRUE(pumpUntil([&] { return social.inbox(alice->uid).seen.contains("e1"); }, "the seen report"));
  // Runs the refresh after the report to its end, so that no reply is still on its way when the
  // model is closed.
  platform::runUntilComplete(alice->collaboration->refreshInbox());
  alice->collaboration->close();
  // No press and no clock step: the page learns of the closing from the model itself.
  ASSERT_TRUE(pumpUntil([&] { return shown("vesh-inbox-error"); }, "the sign-in sentence"));
  EXPECT_EQ(textAt("vesh-inbox-error"), "Sign in again to open your Dropbox.");
  // The items are gone, not merely empty, so settle cannot be used from here on.
  EXPECT_FALSE(page->shownItems().has_value());
  EXPECT_FALSE(shown("vesh-inbox-e1"));
  const std::size_t lists = calls("list").size();
  press(window, "vesh-inbox-refresh");
  clock.advance(DiroSocialInboxPage::kPollPeriod);
  pumpFrames();
  // Covers both ways to a request, the refresh button and a poll period that has run out.
  EXPECT_EQ(calls("list").size(), lists) << "a model that is not current sends nothing";
  EXPECT_EQ(textAt("vesh-inbox-error"), "Sign in again to open your Dropbox.") << "the sentence stays";
}

// Opened while nobody is signed in (the model not current), the Dropbox says so at once instead
// of staying blank, and asks nothing of the service.
TEST_F(InboxPageTest, ADropboxOpenedSignedOutSaysSoAtOnce) {
  alice->collaboration->close();
  page = &open(std::make_unique<DiroSocialInboxPage>(alice->collaboration, clock));
  ASSERT_TRUE(pumpUntil([&] { return shown("vesh-inbox-error"); }, "the sentence"));
  EXPECT_EQ(textAt("vesh-inbox-error"), "Dropbox could not be opened. Sign in and try again.");
  // The page must not be left waiting for a load that was never started.
  EXPECT_FALSE(page->busy());
  press(window, "vesh-inbox-refresh");
  pumpFrames();
  EXPECT_EQ(textAt("vesh-inbox-error"), "Dropbox could not be opened. Sign in and try again.");
  // Checked last, so it covers the opening and the pressed refresh together.
  EXPECT_TRUE(calls("list").empty());
}

TEST_F(InboxPageTest, TheLabelsDotGoesOutOnceThePageReportedEverythingSeen) {
  post(entry("e1", "chat", "Hello"));
  post(entry("e2", "prayer", "Amen"));
  DiroSocialInboxLabel label(alice->collaboration, clock);
  ASSERT_TRUE(pumpUntil([&] { return label.dotShown(); }, "the unread dot"));
  // One list and no more: the label only looks, and reports nothing as seen, which would have
  // brought a second list.
  EXPECT_EQ(calls("list").size(), 1u) << "the label polls when it is made";
  clock.advance(DiroCollaborationDotLabel::kPollPeriod);
  ASSERT_TRUE(pumpUntil([&] { return calls("list").size() == 2u; }, "the label's poll"));

  openInbox();
  // The page and the label share alice's model, so the dot goes out without a step of the clock.
  ASSERT_TRUE(pumpUntil([&] { return !label.dotShown(); }, "the dot going out"));
  EXPECT_EQ(social.inbox(alice->uid).seen, (std::set<std::string>{"e1", "e2"}));
  EXPECT_FALSE(alice->collaboration->hasUnread());

  // Given another model, the label polls it at once and follows it.
  auto bobs = bob->collaboration;
  social.post(bob->uid, entry("b1", "chat", "Hi Bob"));
  const std::size_t bobLists = backend.calls(FakeSocialFunctions::kInbox).size();
  // The clock stands still here as well, so bob's dot proves that the change of model polled by
  // itself.
  label.setCollaboration(bobs);
  ASSERT_TRUE(pumpUntil([&] { return label.dotShown(); }, "bob's unread dot"));
  EXPECT_GT(backend.calls(FakeSocialFunctions::kInbox).size(), bobLists);
  // The account is checked on the call, because the count alone would also rise with a list of
  // alice's.
  EXPECT_EQ(backend.calls(FakeSocialFunctions::kInbox).back().uid, bob->uid);
}

TEST_F(InboxPageTest, TheCalendarLabelFollowsTheCalendarFlag) {
  social.calendar(alice->uid).updated = true;
  DiroCalendarUpdateLabel label(alice->collaboration, clock);
  ASSERT_TRUE(pumpUntil([&] { return label.dotShown(); }, "the calendar dot"));
  label.show_all();
  // The label stands in no window, so the search starts from the label itself.
  EXPECT_EQ(std::string(find(label, "temple-calendar-update", ui::Reach::all).get_name()), "temple-calendar-update");
  social.calendar(alice->uid).updated = false;
  // The service's flag is noticed only when the label asks again, hence one period of the label's
  // own timer.
  clock.advance(DiroCollaborationDotLabel::kPollPeriod);
  ASSERT_TRUE(pumpUntil([&] { return !label.dotShown(); }, "the dot going out"));
}

// Empty on purpose of its use: the test below makes its own screens, and a base with a screen
// would open one more that no picture shows.
class InboxShotTest : public ::testing::Test {};

TEST_F(InboxShotTest, EveryTextReadsInEachPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    // Each presentation is taken at phone and at desktop size, with a fresh screen and service for
    // each pair.
    for (const auto& [width, height] : {std::pair{360, 720}, std::pair{1440, 900}}) {
      SCOPED_TRACE(look.name + " " + std::to_string(width));
      InboxScreen f(look, width, height);
      // One calendar request, one prayer and one chat message, so that a picture holds the
      // different kinds of entry. They are in place before the page opens, and openInbox settles
      // before the picture is taken.
      f.social.addRequest(f.alice->uid, f.bob->uid, "2026-03-09", 2, "Lunch", "Lunch on Monday?", "12:30");
      f.post(entry("p1", "prayer", "Please pray for my mother's surgery tomorrow.", {{"chatId", "c1"}}));
      f.post(entry("m1", "chat", "See you at the hall at seven.", {{"chatId", "c1"}}));
      f.openInbox();
      diro::testing::saveScreenshot(f.window.window(),
                                    look.screenshotName("messenger-dropbox-" + std::to_string(width) + "x" +
                                                        std::to_string(height)));
    }
  }
}

}  // namespace
}  // namespace diro::messenger
