// The merchant workspace as its user meets it: in its local mode (no session), and over a
// workflow session whose merchant-mode browser controller talks to the loopback browser
// service. Taps, typing and keys go through the window system.

#include "walmart_fixture.h"

#include <diro/platform/change_notifier.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/preferences.h>
#include <diro/shopping/pages/walmart_page.h>
#include <diro/shopping/walmart_store.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/text_field.h>

#include <gtkmm/switch.h>

#include <gtest/gtest.h>

#include <memory>

namespace diro::shopping::testing {
namespace {

namespace screen = diro::testing;
using screen::find;
using screen::press;
using screen::pumpUntil;

// The account session, only listened to.
class AccountNotifier : public platform::ChangeNotifier {
 public:
  // Makes the protected notification callable. The notice carries no data: the page asks its scope
  // callback, so a test changes scope first and calls this second.
  void changed() { notifyListeners(); }
};

class WalmartPageTest : public ::testing::Test {
 protected:
  // A save the page made may still wait for its write in the queue that all stores of a key
  // share: it ends here, before this test's preference store goes.
  ~WalmartPageTest() override {
    // Covers the account the page was opened for and the one current at the end, which differ once
    // a test has changed scope.
    for (const std::string& user : {std::string("uid-ada"), scope}) {
      platform::runUntilComplete(platform::KeyedSerialQueues::shared().idle(WalmartStore::storageKeyFor(user)));
    }
  }

  // The page is tied to "uid-ada" while the callback returns whatever scope holds now. Changing
  // scope thus makes the two disagree, which is how an account change is played. Returns only
  // after the draft has loaded, and the caller owns the page. Without a session the page runs in
  // its local mode.
  std::unique_ptr<DiroWalmartPage> open(std::shared_ptr<WalmartSession> session = nullptr) {
    auto page = std::make_unique<DiroWalmartPage>(
        "uid-ada", [this] { return scope; }, account, std::move(session), DiroWalmartPageDependencies{&preferences});
    window.show(*page);
    DiroWalmartPage* shown = page.get();
    EXPECT_TRUE(pumpUntil([shown] { return !shown->loading(); }, "the draft loaded"));
    return page;
  }

  Gtk::Widget& shown(const std::string& key) { return find(window, key); }
  // Searches with the wider reach, so a control can be checked while its tab is not open. The
  // reset button, for one, is pressed on the account tab but checked from the shop tab.
  bool sensitive(const std::string& key) { return find(window, key, ui::Reach::all).is_sensitive(); }
  ui::TextField& field(const std::string& key) { return find<ui::TextField>(window, key); }

  screen::TestWindow window;
  diro::testing::TemporaryDirectory directory;
  // Its file lies in the temporary directory, so it is declared after that directory and destroyed
  // before it.
  platform::PreferenceStore preferences{directory.path() / "preferences.json"};
  AccountNotifier account;
  std::string scope = "uid-ada";
};

TEST_F(WalmartPageTest, WithoutASessionTheMerchantControlsWaitAndASearchSaysHowToConnect) {
  auto page = open();
  EXPECT_TRUE(screen::showsText(window, "Your shopping controls are ready. Sign in to Orvonix OS and reopen Walmart "
                                        "to connect the live shop."));
  EXPECT_TRUE(screen::showsText(window, "Search for what you need, then choose an item on Walmart."));
  for (const char* key : {"walmart-description", "walmart-quantity", "walmart-review-cart", "walmart-prepare-checkout",
                          "walmart-remember", "walmart-forget", "walmart-check-sign-in"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(sensitive(key));
  }
  // Resetting works on the local draft alone and therefore needs no session.
  EXPECT_TRUE(sensitive("walmart-reset-draft"));
  screen::typeInto(field("walmart-query"), "oat milk");
  press(window, "walmart-search");
  EXPECT_EQ(page->message(), "Sign in to Orvonix OS to connect Walmart.");
  EXPECT_TRUE(screen::showsText(window, "Sign in to Orvonix OS to connect Walmart."));
  // The save runs through a queue and may land after the press has returned, so the test waits for
  // the stored value.
  ASSERT_TRUE(pumpUntil([&] { return preferences.getString(WalmartStore::storageKeyFor("uid-ada")).has_value(); },
                        "the draft was saved"));
  // Compared as exact text, so the names, their order and the version are all fixed here as the
  // stored form of a draft.
  EXPECT_EQ(*preferences.getString(WalmartStore::storageKeyFor("uid-ada")),
            R"({"version":1,"query":"oat milk","tab":"shop","demoStep":0})");
  screen::saveScreenshot(window.window(), "walmart-workspace-360x720");
}

// The inner block destroys the first page before the second opens, so the second can know the
// draft only from the preference store.
TEST_F(WalmartPageTest, TheDraftSurvivesReopeningAndTheTrackingGoesRound) {
  {
    auto page = open();
    screen::typeInto(field("walmart-query"), "rain boots");
    press(window, "walmart-tab-orders");
    EXPECT_TRUE(screen::showsText(window, "Open your orders to see each package and its latest delivery update."));
    screen::tap(find(window, "walmart-demo"));
    ASSERT_TRUE(pumpUntil([&] { return screen::maybeFind(window, "walmart-advance") != nullptr; }, "the simulation"));
    EXPECT_EQ(screen::maybeFind(window, "walmart-live"), nullptr);  // the simulation replaces the live page
    // Finds the parcel anew on each call, so no reference to a widget is kept across presses.
    const auto stageOf = [&] { return screen::textOf(find(window, "walmart-parcel-1")); };
    EXPECT_NE(stageOf().find("Placed \u00b7 Simulated order"), std::string::npos);
    press(window, "walmart-advance");
    // Two presses reach step 2, where the first parcel is shipped while the second is still being
    // prepared: the parcels advance separately.
    press(window, "walmart-advance");
    EXPECT_NE(stageOf().find("Shipped \u00b7 Simulated order"), std::string::npos);
    EXPECT_NE(screen::textOf(find(window, "walmart-parcel-2")).find("Preparing"), std::string::npos);
    // Three more make five presses in all, and the first parcel reads "Placed" again, so the
    // simulation has five steps, 0 to 4. The two presses after that leave step 2 to be saved.
    for (int i = 0; i < 3; ++i) press(window, "walmart-advance");
    EXPECT_NE(stageOf().find("Placed \u00b7 Simulated order"), std::string::npos);
    press(window, "walmart-advance");
    press(window, "walmart-advance");
    ASSERT_TRUE(pumpUntil([&] { return page->workspace().demoStep() == 2; }, "the step"));
  }
  auto again = open();
  EXPECT_EQ(again->workspace(), WalmartWorkspace({.query = "rain boots", .tab = WalmartTab::orders, .demoStep = 2}));
  EXPECT_EQ(find<ui::TextField>(window, "walmart-query", ui::Reach::all).controller().text(), "rain boots");
  // Query, tab and step come back, but the simulation switch does not: a reopened page starts with
  // the live view.
  EXPECT_FALSE(find<Gtk::Switch>(window, "walmart-demo").get_active());
  EXPECT_NE(screen::maybeFind(window, "walmart-live"), nullptr);
  press(window, "walmart-tab-shop");
  EXPECT_EQ(again->workspace().tab(), WalmartTab::shop);
}

TEST_F(WalmartPageTest, AnUnreadableDraftIsToldAndSavesFailUntilReset) {
  // This is valid JSON with the expected fields, but "aisle" is not a tab the store accepts, and
  // that alone makes the draft unreadable.
  preferences.setString(WalmartStore::storageKeyFor("uid-ada"), R"({"version":1,"query":"","tab":"aisle","demoStep":0})");
  auto page = open();
  EXPECT_EQ(page->message(), "Saved draft could not be read. Reset it to save new changes.");
  // Typing starts a save, which is refused while the unreadable draft is in place, so the stored
  // text is not silently overwritten.
  screen::typeInto(field("walmart-query"), "x");
  ASSERT_TRUE(pumpUntil([&] { return page->message() == std::optional<std::string>("Draft could not be saved."); },
                        "the refused save"));
  press(window, "walmart-tab-account");
  press(window, "walmart-reset-draft");
  ASSERT_TRUE(pumpUntil([&] { return !page->message(); }, "the reset"));
  // The reset writes what the page holds now, the typed "x" and the account tab, and not an empty
  // draft.
  ASSERT_TRUE(pumpUntil([&] {
    return preferences.getString(WalmartStore::storageKeyFor("uid-ada")) ==
           std::optional<std::string>(R"({"version":1,"query":"x","tab":"account","demoStep":0})");
  }, "the draft written again"));
}

TEST_F(WalmartPageTest, AChangeOfAccountLeavesOnlyItsSentence) {
  auto page = open();
  screen::typeInto(field("walmart-query"), "tea");
  // The scope has to change before the notice, because the page compares accounts when the notice
  // arrives.
  scope = "uid-bea";
  account.changed();
  ASSERT_TRUE(pumpUntil([&] { return screen::maybeFind(window, "walmart-workspace") == nullptr; }, "the notice alone"));
  EXPECT_TRUE(screen::showsText(window, "Account changed. Reopen Walmart for your current account."));
  EXPECT_EQ(page->workspace(), WalmartWorkspace());
  // The field is looked up with the wider reach because the workspace is no longer shown. Its text
  // must be gone too, and not only the saved state.
  EXPECT_EQ(find<ui::TextField>(window, "walmart-query", ui::Reach::all).controller().text(), "");
}

// Over a session: the merchant-mode controller against the fake service.
class WalmartSessionPageTest : public WalmartPageTest, public WalmartFixture {
 protected:
  // A reply to "observe" has to be scripted before this call, because connecting already sends
  // that action. Returns once an action has been recorded and the session is idle, so later counts
  // start from a settled state.
  std::unique_ptr<DiroWalmartPage> openConnected() {
    auto session = makeSession();
    session_ = session.get();
    auto page = open(std::move(session));
    EXPECT_TRUE(pumpUntil([&] { return !actions.empty() && !session_->busy(); }, "the session connected"));
    return page;
  }
  // Borrowed: the page owns the session, so this is valid only while the page from openConnected()
  // lives.
  WalmartSession* session_ = nullptr;
};

TEST_F(WalmartSessionPageTest, AFiveDigitCodeIsRefusedAndTheFieldEmptied) {
  // The checkpoint asks for a code and names the challenge "ch-7", which the page must send back
  // with the code.
  script("observe", Json{{"stage", "verificationNeeded"}, {"checkpoint", "code"},
                         {"observation", {{"kind", "code"}, {"challengeId", "ch-7"}}}});
  auto page = openConnected();
  EXPECT_EQ(kinds(), (std::vector<std::string>{"observe"}));
  ASSERT_TRUE(pumpUntil([&] { return screen::maybeFind(window, "walmart-code") != nullptr; }, "the code entry"));
  EXPECT_TRUE(screen::showsText(window, "Enter the six-digit code Walmart sent to your email."));
  EXPECT_TRUE(field("walmart-code").obscureText());
  screen::typeInto(field("walmart-code"), "12345");
  press(window, "walmart-verify-code");
  EXPECT_EQ(page->message(), "Enter the six-digit code from Walmart.");
  EXPECT_EQ(field("walmart-code").controller().text(), "");
  // Still only the first "observe": the short code is refused on the page and does not reach the
  // service.
  EXPECT_EQ(kinds().size(), 1u);

  script("loginCode", Json{{"stage", "browsing"}});
  screen::typeInto(field("walmart-code"), "123456");
  press(window, "walmart-verify-code");
  ASSERT_TRUE(pumpUntil([&] { return kinds().size() == 2; }, "the code sent"));
  EXPECT_EQ(actions.back().at("kind"), "loginCode");
  // Pairs the typed code with the challenge id from the observation; a code sent without it would
  // not say which request it answers.
  EXPECT_EQ(actions.back().at("payload"), (Json{{"challengeId", "ch-7"}, {"code", "123456"}}));
  // The recorded action shows only that the code was sent, so the message is checked after the
  // reply has been handled.
  ASSERT_TRUE(pumpUntil([&] { return !session_->busy(); }, "the reply"));
  EXPECT_FALSE(page->message());
}

TEST_F(WalmartSessionPageTest, LeavingTheAppClearsTheSignInEntriesButNotTheQuery) {
  // The challenge id is a number here and a string in the code test, so the page has to accept
  // both forms.
  script("observe", Json{{"stage", "signInNeeded"}, {"observation", {{"kind", "identifier"}, {"challengeId", 3}}}});
  auto page = openConnected();
  ASSERT_TRUE(pumpUntil([&] { return screen::maybeFind(window, "walmart-identifier") != nullptr; }, "the sign-in"));
  screen::typeInto(field("walmart-query"), "soap");
  screen::typeInto(field("walmart-identifier"), "ada@example.com");
  window.window().hide();  // withdrawn: the app is paused
  // Needs the wider reach, since the window is hidden when the field is read.
  ASSERT_TRUE(pumpUntil([&] {
    return find<ui::TextField>(window, "walmart-identifier", ui::Reach::all).controller().text().empty();
  }, "the entry cleared"));
  // The query is part of the draft and not a sign-in entry, so it survives the pause.
  EXPECT_EQ(find<ui::TextField>(window, "walmart-query", ui::Reach::all).controller().text(), "soap");
  ASSERT_TRUE(pumpUntil([&] { return kinds().back() == "visibility"; }, "the session hidden"));
  EXPECT_EQ(actions.back().at("payload"), (Json{{"visible", false}}));
  window.window().show();
  window.window().present();
  // Showing the window again makes the session send "resume" as its latest action.
  ASSERT_TRUE(pumpUntil([&] { return kinds().back() == "resume"; }, "the page read again"));
}

TEST_F(WalmartSessionPageTest, TheStreamedPageShowsAndATapSelectsOnIt) {
  // Scripted before connecting, so that the answer is ready when the tap sends "select".
  script("select", Json{{"stage", "browsing"}, {"observation", {{"kind", "description"}, {"description", "Crisp."}}}});
  auto page = openConnected();
  // A connected session without a frame still shows the waiting sentence; the picture comes only
  // with the first streamed frame.
  EXPECT_TRUE(pumpUntil([&] { return screen::showsText(window, "Walmart is waiting for a connection."); }, "the wait"));
  service.sendFrame(Json{{"urlOrigin", "https://www.walmart.com"}, {"url", "https://www.walmart.com/"},
                         {"title", "Walmart"}},
                    diro::testing::testPng(100, 175, 0x336699ff));
  ASSERT_TRUE(pumpUntil([&] { return screen::maybeFind(window, "walmart-live-frame") != nullptr; }, "the frame"));
  // With a session and a frame the description button is enabled, whereas without a session it is
  // not.
  EXPECT_TRUE(sensitive("walmart-description"));
  screen::tap(find(window, "walmart-live-area"));
  ASSERT_TRUE(pumpUntil([&] { return kinds().back() == "select"; }, "the selection"));
  const Json payload = actions.back().at("payload");
  // The selection names the frame it was made on by a digest of 64 characters, next to the tapped
  // point in whole numbers. Only the length and the number type are checked, as the exact point
  // depends on the layout.
  EXPECT_EQ(payload.at("frameDigest").get<std::string>().size(), 64u);
  EXPECT_TRUE(payload.at("x").is_number_integer() && payload.at("y").is_number_integer());
  screen::saveScreenshot(window.window(), "walmart-live-360x720");
}

}  // namespace
}  // namespace diro::shopping::testing
