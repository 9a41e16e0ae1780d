/*
 * Tests the finance page end to end: loading and reloading the shared list, filtering and ranking
 * it, opening links, and keeping a Portfolio per account. The fixture supplies a scripted server,
 * a manual clock, stored preferences and a tab scope that tells the page whether it is shown. Most
 * tests call openWithList(), act on widgets by key and then pump the main loop until the expected
 * state appears. Replies and Portfolio writes can be held, so states in the middle of a request
 * are checked without depending on timing.
 */
#include <diro/testing/preference_written.h>
#include <diro/finance/pages/finance_page.h>

#include <diro/dashboard/dash_presentation.h>
#include <diro/finance/pages/finance_frame.h>
#include <diro/finance/zu_vaderezuz_evidence.h>
#include <diro/page_services/ring_press_binding.h>
#include <diro/platform/completer.h>
#include <diro/platform/keyed_serial_queue.h>
#include <diro/platform/value_notifier.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/readable_text.h>
#include <diro/testing/screen.h>
#include <diro/ui/list_view.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>
#include <gtkmm/switch.h>

#include "../../tests/feed_fixtures.h"
#include "../../tests/report_fixtures.h"
#include "finance_screen_fixture.h"

namespace diro::finance {
namespace {

using namespace std::chrono_literals;
using namespace testing;
using diro::testing::find;
using diro::testing::findRow;
using diro::testing::maybeFind;
using diro::testing::press;
using diro::testing::pumpUntil;
using diro::testing::ScriptedResponse;

// The Portfolio's key for asset a0: its source and its id, joined by the visible character U+2400.
// Widget keys on ranked and saved cards are built from it, whereas ranked rows use the id alone.
const std::string kSavedKey = "coingecko\u2400a0";

// A shared list of `count` assets a0, a1, ... in the projected ranking; every one also in the
// historical ranking in reverse order.
OrderedJson sharedList(int count) {
  OrderedJson projected = validList(count);
  OrderedJson historical = OrderedJson::array();
  // For a count of 3 the projected order is a0, a1, a2 and the historical one a2, a1, a0, so a
  // test can tell from the first title which ranking is shown.
  for (int i = count - 1; i >= 0; --i) historical.push_back(projected[i]);
  OrderedJson reply = feedReply(projected, historical);
  // The three entries cover a connected source, one with a message but no catalogue count, and a
  // value that is not an object and that the page has to tolerate.
  reply["sources"] = {{{"source", "coingecko"}, {"state", "connected"}, {"catalogCount", 900}},
                      {{"source", "geckoterminal"}, {"state", "rate-limited"}, {"message", "Retrying later."}},
                      "not an object"};
  return reply;
}

// Gives one stored Portfolio entry. The save time is fixed, so a test can see whether an entry was
// kept or written again.
OrderedJson entryFor(const OrderedJson& asset, OrderedJson formulaReports = OrderedJson::array()) {
  return OrderedJson{{"asset", asset},
                     {"status", "active"},
                     {"savedAt", "2026-01-02T03:04:05.000Z"},
                     {"reports", OrderedJson::array()},
                     {"formulaReports", std::move(formulaReports)}};
}

class FinancePageTest : public FinanceScreenTest {
 protected:
  // The scope is attached to the root before a page is opened below it, and it starts as hidden. A
  // test therefore has to call showTab(true) before the page will load.
  explicit FinancePageTest(int width = 360, int height = 720) : FinanceScreenTest(width, height) {
    tabScopeAttachment.emplace(page_services::DiroRingPressScope::attach(root, tabScope));
  }

  // Opens the page with the fixture's server, preferences and manual clock. It does not wait for a
  // list, because a page on a hidden tab requests none.
  ZuVaderezuzPage& openPage() {
    auto made = std::make_unique<ZuVaderezuzPage>(
        account(), recordingOpener(),
        ZuVaderezuzPageDependencies{.feed = feedDependencies(), .saved = savedDependencies(), .clock = &clock});
    ZuVaderezuzPage& shown = *made;
    open(std::move(made), "finance");
    return shown;
  }
  void showTab(bool shown) {
    tabScope.update(nullptr, &covered, shown);
    diro::testing::pump();
  }
  // The page with its first list received.
  ZuVaderezuzPage& openWithList(const OrderedJson& reply) {
    // The route is set and the tab shown before the page exists, so its very first request gets
    // this reply.
    serveFeed(reply);
    showTab(true);
    ZuVaderezuzPage& page = openPage();
    waitForList(page);
    return page;
  }
  void waitForList(ZuVaderezuzPage& page) {
    // loading() is also false before the first request, so the request count is needed to tell
    // "finished" from "not started". A failed request ends the wait too.
    EXPECT_TRUE(pumpUntil([&] { return !page.loading() && feedRequests() > 0; }, "the shared list"));
    diro::testing::pumpFrame(window);
  }
  std::string status() { return find<Gtk::Label>(window, "zu-vaderezuz-feed-status").get_text(); }
  ui::ListModel& rows() { return find<ui::ListView>(window, "zu-vaderezuz-list").model(); }
  std::vector<std::string> rankedTitles() {
    std::vector<std::string> titles;
    for (int i = 0; i < rows().count(); ++i) {
      std::string key = rows().keyAt(i);
      // The list also holds rows that are not ranked cards, and these are skipped. The prefix has
      // 10 characters, so the row "wi-ranked-a16" leaves "a16" for the key of its title.
      if (key.rfind("wi-ranked-", 0) != 0) continue;
      Gtk::Widget& row = findRow(window, key);
      titles.push_back(find<Gtk::Label>(row, "wi-card-title-" + key.substr(10)).get_text());
    }
    return titles;
  }
  // Replaces the text in the search field by means of key presses, as a user would. Existing text
  // is selected with Control+A and deleted first, and an empty argument just clears the field.
  void search(const std::string& text) {
    Gtk::Widget& field = find(window, "zu-vaderezuz-research-search-input");
    if (!find<Gtk::Entry>(window, "zu-vaderezuz-research-search-input").get_text().empty()) {
      diro::testing::typeInto(field, "");  // takes the focus
      diro::testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
      diro::testing::pressKey(field, GDK_KEY_BackSpace);
    }
    if (!text.empty()) diro::testing::typeInto(field, text);
    diro::testing::pump();
  }

  platform::ValueNotifier<bool> covered{false};
  // The scope holds a pointer to covered, and the attachment below refers to the scope. Members
  // are destroyed in reverse order, so the attachment goes first and covered last; reordering them
  // would leave a dangling pointer.
  page_services::DiroRingPressScope tabScope{nullptr, &covered, false};
  std::optional<ui::ScopeAttachment> tabScopeAttachment;
};

TEST_F(FinancePageTest, LoadsOnlyWhileItsTabIsShownAndEveryFiveMinutesWhileItStaysShown) {
  // The second argument names the hold, so each reply waits until the test releases "feed".
  serveFeed(sharedList(3), "feed");
  ZuVaderezuzPage& page = openPage();
  // Twice the reload period passes while the tab is hidden, so a timer armed by mistake would have
  // fired.
  clock.advance(600s);
  diro::testing::pump();
  EXPECT_EQ(feedRequests(), 0u) << "a hidden tab sends nothing";
  EXPECT_EQ(status(), "The shared list has not been received yet.\nChecks retrieve published research; market "
                      "observations keep their own dates.");

  showTab(true);
  ASSERT_TRUE(pumpUntil([&] { return server.heldCount("feed") == 1; }, "the first request"));
  EXPECT_EQ(feedRequests(), 1u);
  // Refresh is disabled during a request, which keeps a press from starting a second one beside
  // it.
  EXPECT_FALSE(find<Gtk::Button>(window, "zu-vaderezuz-refresh").get_sensitive()) << "refresh waits for the request";
  EXPECT_EQ(status().substr(0, status().find('\n')), "Checking the shared list\u2026");

  // Hidden during the request: the list still arrives, but no timer is armed.
  showTab(false);
  // The tab was hidden just before this, so the reply reaches a page that must store the list but
  // must not plan another load.
  server.release("feed");
  ASSERT_TRUE(pumpUntil([&] { return !page.loading(); }, "the first list"));
  EXPECT_EQ(clock.pendingTimers(), 0u) << "no reload is armed for a hidden page";
  clock.advance(300s);
  diro::testing::pump();
  EXPECT_EQ(feedRequests(), 1u);

  // Shown again: one request at once; hidden and shown while it runs: no second one.
  showTab(true);
  // The route still holds its replies, so this second request waits for a release of its own.
  ASSERT_TRUE(pumpUntil([&] { return server.heldCount("feed") == 1; }, "the second request"));
  showTab(false);
  showTab(true);
  diro::testing::pump();
  // Hiding and showing the tab again while a request runs must join that request. The count would
  // be 3 if showing always sent one.
  EXPECT_EQ(feedRequests(), 2u);
  server.release("feed");
  ASSERT_TRUE(pumpUntil([&] { return !page.loading(); }, "the second list"));
  EXPECT_TRUE(find<Gtk::Button>(window, "zu-vaderezuz-refresh").get_sensitive());

  // The timer armed when that request ended reloads 300 s later, and once.
  serveFeed(sharedList(3));
  // The manual clock has stood still since the request ended, so 299 s must do nothing and the
  // next second must trigger the reload. This pins the period to exactly 300 s.
  clock.advance(299s);
  diro::testing::pump();
  EXPECT_EQ(feedRequests(), 2u);
  clock.advance(1s);
  ASSERT_TRUE(pumpUntil([&] { return feedRequests() == 3 && !page.loading(); }, "the timed reload"));

  // Hiding cancels the next one.
  EXPECT_EQ(clock.pendingTimers(), 1u);
  showTab(false);
  // The timer itself has to be gone. Counting requests alone would not tell a cancelled timer from
  // one that fires and does nothing.
  EXPECT_EQ(clock.pendingTimers(), 0u);
  clock.advance(900s);
  diro::testing::pump();
  EXPECT_EQ(feedRequests(), 3u);
  EXPECT_FALSE(page.shownForReloads());
}

TEST_F(FinancePageTest, AFailedReloadKeepsTheListAndSaysWhenItWasReceived) {
  ZuVaderezuzPage& page = openWithList(sharedList(3));
  ASSERT_NE(rows().indexOfKey("wi-ranked-a2"), std::nullopt);
  // The 19 characters after the prefix are the time shown for the successful load. The failed
  // reload must repeat that same time and not the time of the failure.
  const std::string received = status().substr(std::string("Shared list checked: ").size(), 19);

  failFeed();
  press(window, "zu-vaderezuz-refresh");
  // The count of 2 matters, since the page is also not loading before the press has taken effect.
  ASSERT_TRUE(pumpUntil([&] { return !page.loading() && feedRequests() == 2; }, "the failed reload"));
  diro::testing::pump();
  EXPECT_EQ(status(), "Refresh failed. Showing the last received list.\nLast received: " + received +
                          ". \nChecks retrieve published research; market observations keep their own dates.");
  EXPECT_NE(rows().indexOfKey("wi-ranked-a2"), std::nullopt) << "the list stays";
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-feed-failed"), nullptr);
}

TEST_F(FinancePageTest, WithoutAnyListAFailureOffersTryAgain) {
  failFeed();
  showTab(true);
  ZuVaderezuzPage& page = openPage();
  // The wait also ends on a failure, because it asks only that a request was made and that loading
  // is over.
  waitForList(page);
  EXPECT_NE(maybeFind(window, "zu-vaderezuz-feed-failed"), nullptr);
  serveFeed(sharedList(2));
  press(window, "zu-vaderezuz-feed-retry");
  // The row a1 comes from the new list, so its presence shows that the retry replaced the failure
  // notice with real content.
  ASSERT_TRUE(pumpUntil([&] { return rows().indexOfKey("wi-ranked-a1").has_value(); }, "the list after Try again"));
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-feed-failed"), nullptr);
}

TEST_F(FinancePageTest, FilteredRowsKeepTheirRankAndAPlainHttpSourceOpensTheAnalysis) {
  OrderedJson reply = sharedList(20);
  // Index 16 is rank 17 and index 3 is rank 4. The filters below must show those ranks and not
  // number the matches again from 1.
  reply["rankings"]["projected"][16]["asset"]["sourceUrl"] = "http://market.example.test/a16";
  reply["rankings"]["projected"][3]["asset"]["kind"] = "stock";
  openWithList(reply);

  search("ASSET A16 SYM");  // the name, a blank and the symbol, in any case
  EXPECT_EQ(rankedTitles(), std::vector<std::string>{"#17 \u00B7 Asset a16"});

  // A tap anywhere on the card opens its market source; plain HTTP opens the app's analysis.
  server.route("/zuVaderezuzFeed", ScriptedResponse::text("gone", 404));
  // The tap lands on the title and not on a button, which shows that the whole card responds.
  diro::testing::tap(find(findRow(window, "wi-ranked-a16"), "wi-card-title-a16"));
  ASSERT_TRUE(pumpUntil([&] { return navigator.history().size() == 2; }, "the analysis page"));
  EXPECT_EQ(navigator.currentRoute()->settings().name, "zu-vaderezuz-analysis");
  // The list was the first request and the asset is the second. The 404 does not matter here,
  // since the test checks the route and the query and not the analysis itself.
  ASSERT_TRUE(pumpUntil([&] { return server.requests().size() == 2; }, "the asset request"));
  EXPECT_EQ(server.requests().back().query, "asset=key-16");
  EXPECT_TRUE(opened.empty());
  navigator.pop();
  diro::testing::pumpFrame(window);

  // The search has to be cleared first, or it would combine with the kind filter and hide a3.
  search("");
  press(window, "zu-vaderezuz-kind-stock");
  EXPECT_EQ(rankedTitles(), std::vector<std::string>{"#4 \u00B7 Asset a3"});
  press(window, "zu-vaderezuz-kind-stock");  // the selected chip stays selected
  EXPECT_EQ(rankedTitles().size(), 1u);
  press(window, "zu-vaderezuz-kind-All");
  EXPECT_EQ(rankedTitles().size(), 20u);

  press(window, "zu-vaderezuz-tab-historical");
  // The historical ranking is the reverse of the projected one, so the last of the 20 assets comes
  // first with rank 1.
  EXPECT_EQ(rankedTitles().front(), "#1 \u00B7 Asset a19");
}

TEST_F(FinancePageTest, OtherLinksOpenOnlyAsHttpsAndSayWhenTheyCannot) {
  OrderedJson reply = sharedList(2);
  OrderedJson& first = reply["rankings"]["projected"][0]["asset"];
  // The attribution button is tied to this source. The second asset keeps its own source and must
  // show no such button.
  first["source"] = "coinmarketcap";
  first["googleUrl"] = "http://finance.example.test/quote/A0";
  first["attributionUrl"] = "https://provider.example.test/";
  reply["rankings"]["projected"][1]["asset"]["googleUrl"] = "https://finance.example.test/quote/A1";
  openWithList(reply);
  Gtk::Widget& card = findRow(window, "wi-ranked-a0");
  EXPECT_EQ(find<Gtk::Button>(card, "wi-attribution-a0").get_label(), "Data provided by coinmarketcap.com");
  EXPECT_EQ(maybeFind(findRow(window, "wi-ranked-a1"), "wi-attribution-a1"), nullptr) << "another source";
  press(findRow(window, "wi-ranked-a0"), "wi-google-a0");
  diro::testing::pump();
  EXPECT_TRUE(opened.empty()) << "a plain HTTP Google Finance link opens nothing";
  EXPECT_EQ(navigator.history().size(), 1u) << "and no analysis either";
  press(findRow(window, "wi-ranked-a0"), "wi-attribution-a0");
  // The failure is switched on between the two presses, so the attribution link opens normally and
  // only the Google link fails. The opener records the attempt in both cases, which is why both
  // addresses are expected below.
  openFails = true;
  press(findRow(window, "wi-ranked-a1"), "wi-google-a1");
  ASSERT_TRUE(pumpUntil([&] { return !snackBarText().empty(); }, "the snack bar"));
  EXPECT_EQ(snackBarText(), "Unable to open this source.\n");
  EXPECT_EQ(opened, (std::vector<std::string>{"https://provider.example.test/", "https://finance.example.test/quote/A1"}));
}

TEST_F(FinancePageTest, TheReviewSwitchShowsTheStaleListOnBothRankingTabs) {
  OrderedJson reply = sharedList(2);
  // The asset "old" appears in neither ranking, so seeing it proves that the switch changed the
  // list. Its rank starts again at 1.
  reply["stale"] = {listedElement(validAsset("old"), "stale", "key-old")};
  openWithList(reply);
  diro::testing::tap(find(window, "zu-vaderezuz-stale"));
  ASSERT_TRUE(pumpUntil([&] { return find<Gtk::Switch>(window, "zu-vaderezuz-stale").get_active(); }, "the switch on"));
  EXPECT_EQ(rankedTitles(), std::vector<std::string>{"#1 \u00B7 Asset old"});
  EXPECT_TRUE(showsText(findRow(window, "wi-ranked-old"), "Dated assessment \u00B7 awaiting fresh history"));
  press(window, "zu-vaderezuz-tab-historical");
  EXPECT_EQ(rankedTitles(), std::vector<std::string>{"#1 \u00B7 Asset old"});
  search("nothing like it");
  // The search text stays in place while the switch changes, so the same lack of matches is worded
  // in two ways: by the review list here and by the ranking after the switch is off.
  EXPECT_EQ(find<Gtk::Label>(window, "zu-vaderezuz-empty-title").get_text(), "No assets awaiting review");
  diro::testing::tap(find(window, "zu-vaderezuz-stale"));
  ASSERT_TRUE(pumpUntil([&] { return !find<Gtk::Switch>(window, "zu-vaderezuz-stale").get_active(); }, "the switch off"));
  EXPECT_EQ(find<Gtk::Label>(window, "zu-vaderezuz-empty-title").get_text(), "No matching assets");
}

TEST_F(FinancePageTest, AnEmptyRankingSaysNothingIsRankedYet) {
  // Only the historical ranking has an asset. The empty notice must therefore belong to the tab
  // being shown and vanish when the other tab is chosen.
  openWithList(feedReply(OrderedJson::array(), validList(1)));
  EXPECT_EQ(find<Gtk::Label>(window, "zu-vaderezuz-empty-title").get_text(), "No ranked assets yet");
  EXPECT_TRUE(showsText(window, "An asset needs enough observed annual history before it can be ranked. Source "
                                "availability and historical coverage vary."));
  press(window, "zu-vaderezuz-tab-historical");
  EXPECT_EQ(maybeFind(window, "zu-vaderezuz-empty"), nullptr);
  EXPECT_EQ(rankedTitles(), std::vector<std::string>{"#1 \u00B7 Asset a0"});
}

TEST_F(FinancePageTest, TheWebSearchGoesToTheConfiguredSitesAndSaysWhenItCannotOpen) {
  openWithList(sharedList(1));
  Gtk::Widget& lookup = find(window, "zu-vaderezuz-asset-lookup-input");
  // The newline submits the field, which gives the first address below. The outer blanks are
  // trimmed, while the inner one is kept as %20.
  diro::testing::typeInto(lookup, "  ACME corp \n");
  // This button uses the text still in the field, with another site in the query. It gives the
  // second address.
  press(window, "zu-vaderezuz-search-crypto");
  diro::testing::pump();
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "https://www.google.com/search?q=site%3Awww.google.com%2Ffinance%2Fquote%2F%20ACME%20corp",
                        "https://www.google.com/search?q=site%3Acoinmarketcap.com%2Fcurrencies%2F%20ACME%20corp"}));
  openFails = true;
  press(window, "zu-vaderezuz-search-google");
  ASSERT_TRUE(pumpUntil([&] { return !snackBarText().empty(); }, "the snack bar"));
  EXPECT_EQ(snackBarText(), "Unable to open asset search. Try again.\n");
}

TEST_F(FinancePageTest, TheMethodsSheetOpensAndCloses) {
  openWithList(sharedList(1));
  press(window, "zu-vaderezuz-methods");
  Gtk::Widget& sheet = waitFor("zu-vaderezuz-methods-sheet");
  EXPECT_TRUE(showsText(sheet, "Inside Fibonacci"));
  EXPECT_TRUE(showsText(sheet, "Dollar-cost averaging"));
  press(sheet, "zu-vaderezuz-methods-close");
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window, "zu-vaderezuz-methods-sheet") == nullptr; }, "the closed sheet"));
}

TEST_F(FinancePageTest, SavingMarksTheAssetInPortfolioAndTheTabListsIt) {
  ZuVaderezuzPage& page = openWithList(sharedList(2));
  Gtk::Button& save = find<Gtk::Button>(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey);
  EXPECT_TRUE(showsText(save, "Save to Portfolio"));
  press(save);
  // The card is looked up again on every pass, so the wait also works if saving rebuilds the row.
  ASSERT_TRUE(pumpUntil([&] { return showsText(find(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey), "In Portfolio"); },
                        "In Portfolio"));
  EXPECT_EQ(snackBarText(), "Asset saved to Portfolio on this device.\n");
  // The mark is set per asset: saving a0 must leave the button of a1 as it was.
  EXPECT_TRUE(showsText(find(findRow(window, "wi-ranked-a1"), "wi-actions-coingecko\u2400a1"), "Save to Portfolio"));

  press(window, "zu-vaderezuz-tab-portfolio");
  Gtk::Widget& card = findRow(window, "wi-saved-" + kSavedKey);
  EXPECT_TRUE(showsText(card, "Asset a0 \u00B7 SYM"));
  // Saving stores the asset without asking for its status, so the new card starts as not checked.
  EXPECT_TRUE(showsText(card, "Current status not checked."));
  EXPECT_TRUE(showsText(find(card, "wi-saved-actions-" + kSavedKey), "In Portfolio"));
  (void)page;
}

TEST_F(FinancePageTest, AFailedStatusCheckKeepsTheSnapshotAndRemovalReopensThePortfolio) {
  // The entry is stored before the page opens, so the page finds it when it first reads the
  // Portfolio.
  storePortfolio({entryFor(listedAsset("a0", "key-0"))});
  openWithList(sharedList(1));
  press(window, "zu-vaderezuz-tab-portfolio");
  Gtk::Widget& card = findRow(window, "wi-saved-" + kSavedKey);

  ScriptedResponse held = ScriptedResponse::text("unknown asset", 404);
  // Holding the reply makes the "Checking" label and the disabled button observable before the
  // result arrives.
  held.holdUntil = "check";
  server.route("/zuVaderezuzFeed", held);
  press(card, "wi-saved-refresh-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return server.heldCount("check") == 1; }, "the status check"));
  Gtk::Button& refresh = find<Gtk::Button>(card, "wi-saved-refresh-" + kSavedKey);
  EXPECT_EQ(refresh.get_label(), "Checking\u2026");
  EXPECT_FALSE(refresh.get_sensitive());
  EXPECT_EQ(server.requests().back().query, "asset=key-0");
  server.release("check");
  ASSERT_TRUE(pumpUntil([&] { return refresh.get_sensitive(); }, "the end of the check"));
  // A 404 changes just the status line. The snapshot stays, and no button for current evidence is
  // offered, since there is none.
  EXPECT_EQ(find<Gtk::Label>(card, "wi-saved-status-" + kSavedKey).get_text(),
            "Current status unavailable. Saved snapshot retained.");
  EXPECT_EQ(maybeFind(card, "wi-saved-current-" + kSavedKey), nullptr);

  press(card, "wi-saved-remove-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return !rows().indexOfKey("wi-saved-" + kSavedKey).has_value() &&
                                     showsText(window, "Your Portfolio is empty. Save an asset or a report from either Fibonacci list."); },
                        "the reopened, empty Portfolio"));
  // The store is opened afresh from the preferences, which shows that the removal was written and
  // did not merely disappear from the view.
  EXPECT_TRUE(platform::runUntilComplete(ZuVaderezuzSaved::open(signedIn.uid, savedDependencies()))->entries().empty());
}

TEST_F(FinancePageTest, ACheckThatAnswersForAnotherAssetCountsAsFailed) {
  storePortfolio({entryFor(listedAsset("a0", "key-0"))});
  openWithList(sharedList(1));
  press(window, "zu-vaderezuz-tab-portfolio");
  Gtk::Widget& card = findRow(window, "wi-saved-" + kSavedKey);
  OrderedJson moved = validAsset("a0", "coinmarketcap");  // the same id at another source
  // The reply is well formed and successful, but its source is not that of the saved asset. An id
  // is unique only together with its source, so the page must not take this as the current status.
  server.route("/zuVaderezuzFeed", ScriptedResponse::json({{"status", "active"}, {"asset", platform::Json::parse(moved.dump())}}));
  press(card, "wi-saved-refresh-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return find<Gtk::Label>(card, "wi-saved-status-" + kSavedKey).get_text() ==
                                     "Current status unavailable. Saved snapshot retained."; },
                        "the failed check"));
  EXPECT_EQ(maybeFind(card, "wi-saved-current-" + kSavedKey), nullptr);
}

TEST_F(FinancePageTest, ADamagedPortfolioIsNeverWrittenOverAndCanBeRetried) {
  // The stored text is not JSON. The write is awaited before the page opens, so the page is
  // certain to read the damaged value.
  ASSERT_TRUE(diro::testing::written(preferences.setString(ZuVaderezuzSaved::keyFor(signedIn.uid), "{not json")));
  openWithList(sharedList(1));
  press(window, "zu-vaderezuz-tab-portfolio");
  EXPECT_TRUE(showsText(window, "Unable to read Portfolio. Existing material is retained."));

  // Saving refuses to replace what it cannot read.
  press(window, "zu-vaderezuz-tab-projected");
  press(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return !snackBarText().empty(); }, "the snack bar"));
  EXPECT_EQ(snackBarText(), "Unable to save this asset. Your existing Portfolio is retained.\n");
  // The raw text is compared, so even a rewrite that looked harmless would be noticed. Replacing
  // it would destroy whatever could still be recovered.
  EXPECT_EQ(preferences.getString(ZuVaderezuzSaved::keyFor(signedIn.uid)), "{not json");

  // The stored value is now readable, but the page has already failed to read it, so it takes
  // Retry to bring the entry in.
  storePortfolio({entryFor(listedAsset("a0", "key-0"))});
  window.host().clearSnackBars();
  press(window, "zu-vaderezuz-tab-portfolio");
  diro::testing::pumpFrame(window);  // the snack bar's place goes back to the page
  press(window, "zu-vaderezuz-portfolio-retry");
  ASSERT_TRUE(pumpUntil([&] { return rows().indexOfKey("wi-saved-" + kSavedKey).has_value(); }, "the Portfolio after Retry"));
}

TEST_F(FinancePageTest, ARemovalThatCannotBeWrittenSaysSoAndKeepsTheEntry) {
  storePortfolio({entryFor(listedAsset("a0", "key-0"))});
  openWithList(sharedList(1));
  press(window, "zu-vaderezuz-tab-portfolio");
  Gtk::Widget& card = findRow(window, "wi-saved-" + kSavedKey);
  // The value is damaged after the page has read it. The removal has to read the store again
  // before writing, notices the damage and gives up, so the card must stay in the list.
  ASSERT_TRUE(diro::testing::written(preferences.setString(ZuVaderezuzSaved::keyFor(signedIn.uid), "{damaged meanwhile")));
  press(card, "wi-saved-remove-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return !snackBarText().empty(); }, "the snack bar"));
  EXPECT_EQ(snackBarText(), "Unable to remove this saved asset. Existing material is retained.\n");
  EXPECT_TRUE(rows().indexOfKey("wi-saved-" + kSavedKey).has_value());
}

TEST_F(FinancePageTest, ASuccessfulStatusCheckShowsTheCurrentStatusAndItsEvidence) {
  OrderedJson saved = listedAsset("a0", "key-0");
  storePortfolio({entryFor(saved)});
  openWithList(sharedList(1));
  press(window, "zu-vaderezuz-tab-portfolio");
  Gtk::Widget& card = findRow(window, "wi-saved-" + kSavedKey);
  OrderedJson now = validAsset("a0");
  // 10:00 at an offset of +02:00 is 08:00 in UTC, which is how the status line below must give it.
  now["asOf"] = "2026-03-09T10:00:00+02:00";
  server.route("/zuVaderezuzFeed", ScriptedResponse::json({{"status", "stale"}, {"asset", platform::Json::parse(now.dump())}}));
  press(card, "wi-saved-refresh-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(card, "wi-saved-current-" + kSavedKey) != nullptr; }, "the current status"));
  EXPECT_EQ(find<Gtk::Label>(card, "wi-saved-status-" + kSavedKey).get_text(),
            "Current status: stale \u00B7 Observation: 2026-03-09T08:00:00.000Z");
  press(card, "wi-saved-current-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return navigator.history().size() == 2; }, "the current evidence"));
  // The current evidence opens under its own route name, unlike the analysis page reached from a
  // ranked card.
  EXPECT_EQ(navigator.currentRoute()->settings().name, "zu-vaderezuz-snapshot");
  EXPECT_TRUE(showsText(window, "Awaiting fresh review. This is a previous assessment."));
}

TEST_F(FinancePageTest, AnotherAccountObjectOpensThePortfolioAgainAndForgetsEveryCheck) {
  storePortfolio({entryFor(listedAsset("a0", "key-0"))});
  ZuVaderezuzPage& page = openWithList(sharedList(1));
  press(window, "zu-vaderezuz-tab-portfolio");
  server.route("/zuVaderezuzFeed", ScriptedResponse::json({{"status", "active"}, {"asset", platform::Json::parse(validAsset("a0").dump())}}));
  press(findRow(window, "wi-saved-" + kSavedKey), "wi-saved-refresh-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(findRow(window, "wi-saved-" + kSavedKey), "wi-saved-current-" + kSavedKey); },
                        "the current status"));

  // The user id is the same and only the account object is new. That alone must discard the check
  // made above, because its result belonged to the earlier object.
  page.setAccount(std::make_shared<ZuVaderezuzAccount>(signedIn.uid, [this] { return current; }, signedIn.controller));
  ASSERT_TRUE(pumpUntil([&] { return rows().indexOfKey("wi-saved-" + kSavedKey).has_value(); }, "the reopened Portfolio"));
  EXPECT_EQ(find<Gtk::Label>(findRow(window, "wi-saved-" + kSavedKey), "wi-saved-status-" + kSavedKey).get_text(),
            "Current status not checked.");
}

TEST_F(FinancePageTest, ASavedFormulasReportThatNoLongerValidatesIsNotOpenedAndStays) {
  OrderedJson saved = listedAsset("a0", "key-0");
  OrderedJson report = validFormulaReport(zuVaderezuzEvidence(saved, "active"));
  // The array replaces a single number after the report was built, so every other part still
  // matches the asset's evidence and this one value is what makes it fail.
  report["formulas"][40]["value"] = {1, 2};  // a statement ratio must be one number to be shown
  storePortfolio({entryFor(saved, {{{"savedAt", "2026-03-06T10:00:00Z"}, {"data", report}}})});
  openWithList(sharedList(1));
  press(window, "zu-vaderezuz-tab-portfolio");
  Gtk::Widget& card = findRow(window, "wi-saved-" + kSavedKey);
  Gtk::Button& formulas = find<Gtk::Button>(card, "wi-saved-formulas-" + kSavedKey + "-0");
  // The label takes its time from the report and not from the entry's savedAt, which lies a day
  // later. It is available although the report does not validate.
  EXPECT_EQ(formulas.get_label(), "Saved Formulas \u00B7 2026-03-05T09:00:00.123456Z");
  press(formulas);
  ASSERT_TRUE(pumpUntil([&] { return !snackBarText().empty(); }, "the snack bar"));
  EXPECT_EQ(snackBarText(), "This saved Formulas report could not be opened. Your Portfolio is retained.\n");
  // A history of 1 means that no page was opened, not even an empty one.
  EXPECT_EQ(navigator.history().size(), 1u);
  EXPECT_TRUE(rows().indexOfKey("wi-saved-" + kSavedKey).has_value());
}

TEST_F(FinancePageTest, AfterSigningOutNothingIsSavedAndThePortfolioAsksToSignIn) {
  openWithList(sharedList(1));
  // The sign-out comes after the list has loaded, so the cards and their save buttons are still on
  // screen and the press has to be refused at that moment.
  signInAs(std::nullopt);
  press(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return !snackBarText().empty(); }, "the snack bar"));
  EXPECT_EQ(snackBarText(), "Sign in and reopen ZuVaderezuz to save or request an assessment.\n");
  press(window, "zu-vaderezuz-tab-portfolio");
  EXPECT_TRUE(showsText(window, "Sign in and reopen ZuVaderezuz to view your Portfolio."));
  // Nothing may be stored under the former user's key, not even an empty Portfolio.
  EXPECT_FALSE(preferences.getString(ZuVaderezuzSaved::keyFor(signedIn.uid)).has_value());
}

// Holds the Portfolio's writes and reads (its key's queue) until released.
class PortfolioGate {
 public:
  // Puts a task that waits for gate_ into the serial queue of this user's Portfolio key. Work
  // queued later under the same key has to wait behind it, while other keys go on. The gate must
  // therefore be created before the action it is meant to delay.
  explicit PortfolioGate(const std::string& uid) {
    // The task gets its own copy of the completer, which shares its state with gate_, so release()
    // on the member also wakes the task.
    held_ = platform::KeyedSerialQueues::shared().run(ZuVaderezuzSaved::keyFor(uid), [gate = gate_]() -> platform::Task<void> {
      co_await gate;
    });
    platform::spawn(std::move(*held_));
  }
  // Releasing here keeps the queue, which is shared by the whole process, from staying blocked
  // when a test ends early.
  ~PortfolioGate() { release(); }
  // tryComplete() allows a second call, which happens when a test releases the gate and the
  // destructor then does so again.
  void release() { gate_.tryComplete(); }

 private:
  platform::Completer<void> gate_;
  std::optional<platform::Task<void>> held_;
};

TEST_F(FinancePageTest, AReloadDuringASaveReturnsTheButtonAtOnceWithoutAMessage) {
  openWithList(sharedList(2));
  PortfolioGate gate(signedIn.uid);
  press(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey);
  // The write is stuck behind the gate, so the button stays in its saving state for as long as the
  // test needs it.
  EXPECT_TRUE(showsText(find(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey), "Saving\u2026"));
  EXPECT_FALSE(find<Gtk::Button>(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey).get_sensitive());

  press(window, "zu-vaderezuz-refresh");
  // Both conditions are needed: the count shows that the reload was sent, and the text shows that
  // the button came back while the save was still held.
  ASSERT_TRUE(pumpUntil([&] { return feedRequests() == 2 && showsText(find(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey), "Save to Portfolio"); },
                        "the button after the reload"));
  gate.release();
  diro::testing::pump();
  // There is no event to wait for when nothing should happen. The loop is pumped before and after
  // a small clock step, so that late work would have its chance to show.
  clock.advance(10ms);
  diro::testing::pump();
  EXPECT_EQ(snackBarText(), "") << "the outdated save reports nothing";
  EXPECT_TRUE(showsText(find(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey), "Save to Portfolio"))
      << "nor does it reload the Portfolio";
}

TEST_F(FinancePageTest, SavingAnAssetAlreadyInThePortfolioKeepsItsEntryAndSaysItSaved) {
  OrderedJson saved = listedAsset("a0", "key-0");
  // The stored name differs from the one in the shared list, so the check at the end can tell the
  // kept entry from a replaced one.
  saved["name"] = "Asset a0 as first saved";
  storePortfolio({entryFor(saved)});
  openWithList(sharedList(1));
  Gtk::Widget& actions = find(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return showsText(actions, "In Portfolio"); }, "In Portfolio"));
  // The button can still be pressed on a saved asset, and the outcome is reported as a success and
  // not as a duplicate.
  press(findRow(window, "wi-ranked-a0"), "wi-actions-" + kSavedKey);
  ASSERT_TRUE(pumpUntil([&] { return !snackBarText().empty(); }, "the snack bar"));
  EXPECT_EQ(snackBarText(), "Asset saved to Portfolio on this device.\n");
  auto entries = platform::runUntilComplete(ZuVaderezuzSaved::open(signedIn.uid, savedDependencies()))->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].asset()["name"], "Asset a0 as first saved");
  // The original save time must survive as well, so saving again neither replaces nor refreshes
  // the entry.
  EXPECT_EQ(entries[0].savedAt(), "2026-01-02T03:04:05.000Z");
}

TEST_F(FinancePageTest, SigningOutWhileThePortfolioOpensDropsWhatItOpened) {
  storePortfolio({entryFor(listedAsset("a0", "key-0"))});
  // The optional lets the test destroy the gate midway, which releases the held read. It is built
  // before the page, so the page's first read is already held.
  std::optional<PortfolioGate> gate(std::in_place, signedIn.uid);
  openWithList(sharedList(1));
  press(window, "zu-vaderezuz-tab-portfolio");
  EXPECT_NE(maybeFind(window, "zu-vaderezuz-portfolio-loading"), nullptr);
  // The sign-out has to come before the gate opens. The entries then arrive for an account that is
  // no longer signed in and must be dropped.
  signInAs(std::nullopt);
  gate.reset();
  diro::testing::pump();
  EXPECT_TRUE(showsText(window, "Sign in and reopen ZuVaderezuz to view your Portfolio."));
  EXPECT_FALSE(rows().indexOfKey("wi-saved-" + kSavedKey).has_value());
  signInAs(signedIn.uid);
  EXPECT_FALSE(rows().indexOfKey("wi-saved-" + kSavedKey).has_value()) << "signing in again reopens nothing by itself";
}

TEST_F(FinancePageTest, SavedSummaryReportsListLastStoredFirstAndOpenTheirPage) {
  OrderedJson saved = listedAsset("a0", "key-0");
  OrderedJson evidence = zuVaderezuzEvidence(saved, "active");
  OrderedJson entry = entryFor(saved);
  // The three times differ in form on purpose. The labels must give all of them in UTC with
  // milliseconds: 09:00 at +01:00 becomes 08:00, and the fraction .5 becomes .500.
  for (const char* generated : {"2026-03-01T09:00:00Z", "2026-03-02T09:00:00+01:00", "2026-03-03T09:00:00.5Z"}) {
    OrderedJson report = validSummary(evidence);
    report["generatedAt"] = generated;
    entry["reports"].push_back(report);
  }
  storePortfolio({entry});
  openWithList(sharedList(1));
  press(window, "zu-vaderezuz-tab-portfolio");
  Gtk::Widget& card = findRow(window, "wi-saved-" + kSavedKey);
  std::vector<std::string> labels;
  // The number in the key is the report's position in storage, so 2 is the last one stored. It
  // stays the same although the card lists the reports in reverse.
  for (int i : {2, 1, 0}) labels.push_back(find<Gtk::Button>(card, "wi-saved-summary-" + kSavedKey + "-" + std::to_string(i)).get_label());
  EXPECT_EQ(labels, (std::vector<std::string>{"Saved Summary \u00B7 2026-03-03T09:00:00.500Z",
                                              "Saved Summary \u00B7 2026-03-02T08:00:00.000Z",
                                              "Saved Summary \u00B7 2026-03-01T09:00:00.000Z"}));
  std::string order = textOf(card);
  // The positions in the card's text follow the order on screen, which the lookups by key above
  // cannot show.
  EXPECT_LT(order.find("2026-03-03"), order.find("2026-03-01")) << "last stored first";
  press(card, "wi-saved-summary-" + kSavedKey + "-1");
  ASSERT_TRUE(pumpUntil([&] { return navigator.history().size() == 2; }, "the Summary page"));
  EXPECT_EQ(navigator.currentRoute()->settings().name, "zu-vaderezuz-summary");
}

TEST_F(FinancePageTest, TheFinancePageAtPhoneSizeInEveryPresentation) {
  OrderedJson reply = sharedList(3);
  reply["screened"] = 40;
  reply["researchQualified"] = 12;
  reply["lastScanAt"] = "2026-03-05T07:04:09Z";
  reply["message"] = "Quota resets at midnight UTC.";
  reply["rankings"]["projected"][0]["asset"]["googleUrl"] = "https://finance.example.test/quote/A0";
  reply["rankings"]["projected"][1]["status"] = "active";
  reply["stale"] = {listedElement(validAsset("old"), "stale", "key-old")};
  // One route serves every presentation, since each pass of the loop opens a new page that loads
  // the list again.
  serveFeed(reply);
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    PresentedScreen screen(look, 360, 720);
    auto made = std::make_unique<ZuVaderezuzPage>(
        account(), recordingOpener(),
        ZuVaderezuzPageDependencies{.feed = feedDependencies(), .saved = savedDependencies(), .clock = &clock});
    // The reference is taken before the page is moved into the screen, because the wait below
    // needs loading().
    ZuVaderezuzPage& page = *made;
    screen.open(std::move(made));
    // At the phone's size the header fills the view: the list's rows are built as a scroll
    // brings them, so the feed's figures above them say the list came.
    ASSERT_TRUE(pumpUntil([&] { return !page.loading() && maybeFind(screen.window, "zu-vaderezuz-statistics"); },
                          "the shared list"));
    diro::testing::pumpFrame(screen.window);
    EXPECT_TRUE(showsText(screen.window, "1200 instruments indexed"));
    EXPECT_TRUE(showsText(screen.window, "40 / 100 histories studied in this quota day"));
    EXPECT_TRUE(showsText(screen.window, "12 supported Fibonacci candidates \u00B7 3 publicly listed"));
    EXPECT_TRUE(showsText(screen.window, "Coverage and historical availability are incomplete."));
    diro::testing::saveScreenshot(screen.window.window(), look.screenshotName("zu-vaderezuz-360x720"));
    // This source has no catalogue count in the reply, so it reads as 0 indexed, and the hyphen of
    // its state is shown as a blank.
    EXPECT_TRUE(showsText(findRow(screen.window, "zu-vaderezuz-market-sources"), "0 indexed \u00B7 rate limited\nRetrying later."));
    // The result is not used. The call scrolls the list until the first card is built, so the next
    // screenshot shows cards and not the header.
    findRow(screen.window, "wi-ranked-a0");
    diro::testing::saveScreenshot(screen.window.window(), look.screenshotName("zu-vaderezuz-list-360x720"));
    press(screen.window, "zu-vaderezuz-tab-portfolio");
    diro::testing::pumpFrame(screen.window);
    EXPECT_TRUE(diro::testing::expectReadableText(screen.window, "the empty Portfolio"));
  }
}

TEST_F(FinancePageTest, OnATabletUnderEveryPresentationThePageSitsOnTheBackdrop) {
  // The lambda adds a scan time to the list before serving it, and the loop below reuses that one
  // reply.
  serveFeed([] {
    OrderedJson reply = sharedList(4);
    reply["lastScanAt"] = "2026-03-05T07:04:09Z";
    return reply;
  }());
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    PresentedScreen screen(look, 1440, 900);
    auto made = std::make_unique<ZuVaderezuzPage>(
        account(), recordingOpener(),
        ZuVaderezuzPageDependencies{.feed = feedDependencies(), .saved = savedDependencies(), .clock = &clock});
    ZuVaderezuzPage& page = *made;
    screen.open(std::move(made));
    // The wait is itself the main check: the backdrop and the panel surface must both appear once
    // the list is loaded, in each presentation. The screenshot is taken after another frame, so
    // that it shows the finished layout.
    ASSERT_TRUE(pumpUntil([&] { return !page.loading() && maybeFind(screen.window, "zu-vaderezuz-backdrop") &&
                                       maybeFind(screen.window, "zu-vaderezuz-panel-surface"); },
                          "the tablet form"));
    diro::testing::pumpFrame(screen.window);
    diro::testing::saveScreenshot(screen.window.window(), look.screenshotName("zu-vaderezuz-1440x900"));
  }
}

}  // namespace
}  // namespace diro::finance
