// The shop screen as its user meets it, by keys: the brief and its meaning keywords, the
// recommendation runs with a recording recommendation call, the daily keywords (also on a
// device clock before 2026), the plan signed out and signed in (the sync engine over the shop
// functions on the loopback backend), and the handoffs to a recording callback.

#include "../src/ostrel_shop_brief.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/completer.h>
#include <diro/platform/timer.h>
#include <diro/shopping/pages/ostrel_shop_page.h>
#include <diro/shopping/shop_cloud.h>
#include <diro/shopping/shop_daily_keywords.h>
#include <diro/shopping/shop_privacy_guard.h>
#include <diro/shopping/testing/fake_shop_functions.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/ui/text_field.h>

#include <gtest/gtest.h>

#include <memory>

namespace diro::shopping {
namespace {

namespace screen = diro::testing;
using screen::find;
using screen::press;
using screen::pumpUntil;

// Builds the reply through the parser, so tests get it in the form that fromJson() yields. The
// order of the pairs is kept, which is why the second pair is later pressed as
// "shop-search-concept-1". The product cards are left empty on purpose: one test expects the
// sentence shown when there are none.
OstrelShopRecommendationReply replyWith(std::vector<std::pair<std::string, std::string>> concepts) {
  platform::OrderedJson searchConcepts = platform::OrderedJson::array();
  for (const auto& [title, query] : concepts) {
    searchConcepts.push_back({{"title", title}, {"query", query}, {"reason", "Warm for winter walks."}});
  }
  return OstrelShopRecommendationReply::fromJson(
      {{"protocol", "ostrel.shop.recommendations.v1"},
       {"requestId", "r-1"},
       {"interpretation", "A coat that keeps you warm and dry on long walks."},
       {"searchConcepts", searchConcepts},
       {"catalogCards", platform::OrderedJson::array()},
       {"disclosure", "Suggestions only; check each product yourself."}},
      "r-1", std::nullopt);
}

// Holds one page in a test window together with everything its callbacks record. A test sets
// scope, hold and failRecommendation, drives the page by widget keys, and then reads requests and
// handoffs. The callbacks capture the fixture, so those fields act on a page that is already open.
class OstrelShopPageTest : public ::testing::Test {
 protected:
  explicit OstrelShopPageTest(platform::ManualClock clock = platform::ManualClock()) : clock_(clock), window(360, 720, clock_) {}

  // May be called more than once in a test: the new page is built first and then replaces the old
  // one, while the recorded requests and handoffs stay.
  DiroOstrelShopPage& open(OstrelShopTab tab = OstrelShopTab::products, bool withAssistant = true,
                           std::shared_ptr<DiroOstrelShopStore> store = nullptr,
                           std::shared_ptr<DiroOstrelShopSync> sync = nullptr) {
    OstrelShopRecommendCall call;
    // Without the assistant the call stays an empty function, which is how the page learns that no
    // recommendation can be requested.
    if (withAssistant) {
      call = [this](OstrelShopRecommendationRequest request) -> platform::Task<OstrelShopRecommendationReply> {
        // Recorded before the wait and the failure, so held and failing requests count too.
        requests.push_back(request);
        if (hold) {
          // The copy lives in the coroutine frame, so the test can reset or replace hold while
          // this request still waits. Completing the original releases the copy as well.
          platform::Completer<void> waiting = *hold;
          co_await waiting;
        }
        if (failRecommendation) throw FormatError("Invalid Shop recommendation response.");
        co_return replyWith({{"Wool walking coat", "wool walking coat"}, {"Rain shell", "rain shell"}});
      };
    }
    page = std::make_unique<DiroOstrelShopPage>(
        scope,
        [this](OstrelShopHandoff handoff) -> platform::Task<void> {
          handoffs.push_back(handoff);
          co_return;
        },
        std::move(store), std::move(sync), std::move(call), tab);
    window.show(*page);
    return *page;
  }

  ui::TextField& field(const std::string& key) { return find<ui::TextField>(window, key); }
  // Counts up from index 0 and stops at the first key that is not found, so a gap in the numbering
  // would cut the list short. No chip at all gives an empty list. A chip that is not a label makes
  // the cast throw and fails the test.
  std::vector<std::string> shownKeywords(const std::string& prefix) {
    std::vector<std::string> shown;
    for (int i = 0; Gtk::Widget* chip = screen::maybeFind(window, prefix + std::to_string(i)); ++i) {
      shown.push_back(dynamic_cast<Gtk::Label&>(*chip).get_text());
    }
    return shown;
  }
  // Reads the label on the screen, whereas page->message() reads the page's own state. A missing
  // line and an empty one both give the empty string.
  std::string messageShown() {
    Gtk::Widget* line = screen::maybeFind(window, "shop-message");
    return line ? std::string(dynamic_cast<Gtk::Label&>(*line).get_text()) : std::string();
  }
  // Types only non-empty values. The quantity is cleared first because the page keeps it after an
  // addition: typing "1" into a field that still holds "12" would not leave a plain "1". The
  // description is not cleared here, since a successful addition empties that field.
  void addItem(const std::string& description, const std::string& quantity) {
    if (!description.empty()) screen::typeInto(field("shop-plan-item"), description);
    ui::TextField& count = field("shop-plan-quantity");
    count.controller().clear();
    if (!quantity.empty()) screen::typeInto(count, quantity);
    press(window, "shop-add-plan-item");
  }

  // Comes before window, which is constructed from it.
  platform::ManualClock clock_;
  screen::TestWindow window;
  // Read by open(), so a derived fixture has to change it before opening the page.
  std::string scope = "signed-out-local";
  std::unique_ptr<DiroOstrelShopPage> page;
  std::vector<OstrelShopRecommendationRequest> requests;
  std::vector<OstrelShopHandoff> handoffs;
  // While set, a recommendation waits until the test completes it; empty lets requests answer at
  // once.
  std::optional<platform::Completer<void>> hold;
  bool failRecommendation = false;
};

TEST(OstrelShopBrief, FindsTheMeaningKeywords) {
  // Filler words such as "I", "need", "for" and "the" fall away, and the rest keep their order in
  // the sentence.
  EXPECT_EQ(ostrelShopMeaningKeywords("I need a warm coat for winter walks with the dog"),
            (std::vector<std::string>{"warm", "coat", "winter", "walks", "dog"}));
  // Repeats are matched without regard to case, so "Warm, WARM" yields one lower-case "warm". An
  // apostrophe or a hyphen inside a word does not split it.
  EXPECT_EQ(ostrelShopMeaningKeywords("Warm, WARM socks; kid's rain-proof boots"),
            (std::vector<std::string>{"warm", "socks", "kid's", "rain-proof", "boots"}));
  std::string many;
  // Makes 25 distinct words, "aaa" to "yyy". The list is cut at 20 and keeps the earliest ones,
  // and the twentieth letter is t, hence "ttt" at the end.
  for (char a = 'a'; a <= 'y'; ++a) many += std::string(3, a) + " ";
  EXPECT_EQ(ostrelShopMeaningKeywords(many).size(), 20u);
  EXPECT_EQ(ostrelShopMeaningKeywords(many).back(), "ttt");
  // Surrounding spaces are accepted, but the rest must be plain decimal digits: a fraction, a
  // hexadecimal form or a trailing unit gives no number.
  EXPECT_EQ(ostrelShopWholeNumber(" 12 "), 12);
  for (const char* text : {"two", "", "1.5", "0x1F", "12 kg"}) EXPECT_EQ(ostrelShopWholeNumber(text), std::nullopt) << text;
}

TEST_F(OstrelShopPageTest, TheBriefGivesItsKeywordsAndAMovedCursorClearsThem) {
  open();
  screen::saveScreenshot(window.window(), "ostrel-shop-products-360x720");
  screen::typeInto(field("shop-product-item"), "I need a warm coat for winter walks with the dog");
  press(window, "shop-prepare-brief");
  EXPECT_EQ(page->meaningKeywords(), (std::vector<std::string>{"warm", "coat", "winter", "walks", "dog"}));
  ASSERT_TRUE(pumpUntil([&] { return shownKeywords("shop-keyword-").size() == 5; }, "the keyword chips"));
  // Compares the chips with the page's state in order, so a chip drawn in the wrong place fails
  // too.
  EXPECT_EQ(shownKeywords("shop-keyword-"), page->meaningKeywords());
  EXPECT_EQ(messageShown(), "Review these meaning keywords, then continue with Ostrel.");

  // A tap in the middle of the text moves the cursor there.
  screen::tap(field("shop-product-item").editingWidget());
  EXPECT_TRUE(page->meaningKeywords().empty());
  ASSERT_TRUE(pumpUntil([&] { return messageShown() == "The brief changed. Review its meaning keywords again."; },
                        "the brief changed"));
  // With the keywords gone the run button is gone as well, so a recommendation needs a newly
  // prepared brief.
  EXPECT_EQ(screen::maybeFind(window, "shop-run-recommendation"), nullptr);
}

TEST_F(OstrelShopPageTest, AReplyHandsItsSearchIdeasToTheMerchant) {
  open();
  screen::typeInto(field("shop-product-item"), "warm coat");
  screen::typeInto(field("shop-product-purpose"), "winter walks");
  press(window, "shop-prepare-brief");
  press(window, "shop-run-recommendation");
  // Waiting for index 1 means that the second idea is on the screen, which is the one pressed
  // below.
  ASSERT_TRUE(pumpUntil([&] { return screen::maybeFind(window, "shop-search-concept-1") != nullptr; }, "the reply"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].mode, OstrelShopRecommendationMode::request);
  // Item and purpose are joined by a line break, and the keywords are drawn from both fields.
  EXPECT_EQ(requests[0].brief, "warm coat\nwinter walks");
  EXPECT_EQ(requests[0].keywords, (std::vector<std::string>{"warm", "coat", "winter", "walks"}));
  EXPECT_TRUE(screen::showsText(window, "Current product cards are unavailable until an authorized catalog provider is "
                                        "connected. Official Walmart searches remain available."));
  press(window, "shop-search-concept-1");
  ASSERT_TRUE(pumpUntil([&] { return handoffs.size() == 1; }, "the handoff"));
  // The handoff carries the idea's query, "rain shell", and not its title, "Rain shell"; the
  // capital letter is what tells them apart.
  EXPECT_EQ(handoffs[0], OstrelShopHandoff("search", "rain shell"));

  failRecommendation = true;
  press(window, "shop-run-recommendation");
  ASSERT_TRUE(pumpUntil([&] { return messageShown() == "Ostrel could not complete this Codex recommendation just now."; },
                        "the failure"));
}

TEST_F(OstrelShopPageTest, ATabSwitchDropsARunningRequestsReply) {
  open();
  screen::typeInto(field("shop-product-item"), "warm coat");
  press(window, "shop-prepare-brief");
  // Has to be set before the press, because the call looks at hold as soon as it runs.
  hold = platform::Completer<void>();
  press(window, "shop-run-recommendation");
  ASSERT_TRUE(pumpUntil([&] { return page->requesting(); }, "the request"));
  EXPECT_TRUE(screen::showsText(window, "Ostrel is considering\u2026"));
  press(window, "shop-tab-recommendations");
  // One running request blocks the other tab's button too, although it was started from the
  // products tab.
  EXPECT_FALSE(find(window, "shop-interpret-today").is_sensitive());
  // The held call still returns a complete reply; what is tested is that the page discards it
  // after the tab switch.
  hold->complete();
  ASSERT_TRUE(pumpUntil([&] { return !page->requesting(); }, "the request's end"));
  // Gives a wrongly kept reply one more frame to appear, so that the absence checks below mean
  // something.
  screen::pumpFrame(window);
  EXPECT_EQ(screen::maybeFind(window, "shop-daily-reply"), nullptr);
  EXPECT_TRUE(find(window, "shop-interpret-today").is_sensitive());
  press(window, "shop-tab-products");
  // Going back does not bring the reply up either: it is dropped, not merely hidden by the other
  // tab.
  EXPECT_EQ(screen::maybeFind(window, "shop-reply"), nullptr);

  // The daily run: the day's twenty keywords for the scope.
  hold.reset();
  press(window, "shop-tab-recommendations");
  // The expected words come from the same manual clock and scope that the page was given, with the
  // date taken in the device's time zone. A fixed list would tie the test to one day.
  const auto today = DiroOstrelShopDailyKeywords::forDate(platform::DiroLocalTimeZone().dateOf(
                                                              std::chrono::time_point_cast<std::chrono::microseconds>(clock_.now())),
                                                          scope);
  EXPECT_EQ(shownKeywords("shop-daily-keyword-"), today.keywords());
  press(window, "shop-interpret-today");
  ASSERT_TRUE(pumpUntil([&] { return screen::maybeFind(window, "shop-daily-reply") != nullptr; }, "the daily reply"));
  // The last entry is read because requests still holds the dropped one from the products tab.
  EXPECT_EQ(requests.back().mode, OstrelShopRecommendationMode::daily);
  EXPECT_EQ(requests.back().keywords, today.keywords());
  EXPECT_EQ(requests.back().brief,
            "Interpret today\u2019s twenty lifestyle themes into restrained, useful shopping concepts.");
}

TEST_F(OstrelShopPageTest, WithoutTheAssistantTheScreenSaysWhereToSignIn) {
  open(OstrelShopTab::products, false);
  screen::typeInto(field("shop-product-item"), "warm coat");
  press(window, "shop-prepare-brief");
  press(window, "shop-run-recommendation");
  // Checked without waiting, so the sentence has to be in place when the press returns.
  EXPECT_EQ(page->message(), "Sign in on Tamblo to use Codex recommendations.");
}

TEST_F(OstrelShopPageTest, SignedOutThePlanTakesOnlyWholeQuantitiesAndSafeText) {
  open(OstrelShopTab::walmart);
  struct Case {
    const char* quantity;
    const char* message;
  };
  // One value below the range of 1 to 999, one above it, a word, and an empty field.
  const Case refused[] = {{"0", nullptr}, {"1000", nullptr}, {"two", nullptr}, {"", nullptr}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.quantity);
    screen::typeInto(field("shop-plan-item"), "Oat milk");
    field("shop-plan-quantity").controller().clear();
    // An empty quantity is tested by leaving the cleared field alone, since there is nothing to
    // type.
    if (*c.quantity) screen::typeInto(field("shop-plan-quantity"), c.quantity);
    press(window, "shop-add-plan-item");
    ASSERT_TRUE(pumpUntil([&] { return page->message() == std::optional<std::string>("Enter an item and a quantity from 1 to 999."); },
                          "the refusal"));
    EXPECT_TRUE(page->plan().items().empty());
    // Emptied by the test, so that the next round's "Oat milk" is not typed onto text left from
    // this one.
    field("shop-plan-item").controller().clear();
    page->setAccountScope(scope);  // nothing changes for the same scope
  }
  addItem("Oat milk", "12");
  ASSERT_TRUE(pumpUntil([&] { return page->plan().items().size() == 1; }, "the first item"));
  EXPECT_EQ(page->message(), "Added to your local Walmart plan.");
  // After a success the description is emptied for the next item, while the quantity stays as
  // typed.
  EXPECT_EQ(field("shop-plan-item").controller().text(), "");
  EXPECT_EQ(field("shop-plan-quantity").controller().text(), "12");
  addItem("Rain boots", "1");
  ASSERT_TRUE(pumpUntil([&] { return page->plan().items().size() == 2; }, "the second item"));
  EXPECT_EQ(page->plan().items()[0].quantity(), 12);
  EXPECT_EQ(page->plan().state(), OstrelShopPlanState::ready);
  EXPECT_TRUE(screen::showsText(window, "Oat milk"));
  EXPECT_TRUE(screen::showsText(window, "Rain boots"));

  // The description holds a number shaped like a payment card's. It is refused with the privacy
  // sentence although the quantity is valid, and the plan stays at two items.
  addItem("Visa 4111 1111 1111 1111", "1");
  ASSERT_TRUE(pumpUntil([&] { return page->message() == std::optional<std::string>(kOstrelShopPrivacyExplanation); },
                        "the privacy refusal"));
  EXPECT_EQ(page->plan().items().size(), 2u);

  press(window, "shop-walmart-returns");
  press(window, "shop-walmart-delivery");
  ASSERT_TRUE(pumpUntil([&] { return handoffs.size() == 2; }, "the handoffs"));
  // The returns button leads to the merchant's orders, so its handoff is "orders" and no
  // destination of its own.
  EXPECT_EQ(handoffs[0], OstrelShopHandoff("orders"));
  EXPECT_EQ(handoffs[1], OstrelShopHandoff("delivery"));

  // Reopened, the signed-out plan is empty again.
  open(OstrelShopTab::walmart);
  EXPECT_TRUE(page->plan().items().empty());
}

TEST_F(OstrelShopPageTest, AnotherAccountScopeDropsTheBriefButKeepsThePlan) {
  open();
  screen::typeInto(field("shop-product-item"), "warm coat");
  press(window, "shop-prepare-brief");
  // The new scope differs from the fixture's, and the checks follow without a wait: keywords,
  // message and typed item must all be cleared before this call returns.
  page->setAccountScope("uid-bea");
  EXPECT_TRUE(page->meaningKeywords().empty());
  EXPECT_EQ(page->message(), std::nullopt);
  EXPECT_EQ(field("shop-product-item").controller().text(), "");
}

// A device clock before the first keyword day.
class OstrelShopEarlyClockTest : public OstrelShopPageTest {
 protected:
  // The value is noon UTC on 31 December 2025, twelve hours before 2026 begins. The page works
  // with the local date, so this is still 2025 in time zones less than twelve hours ahead of UTC.
  OstrelShopEarlyClockTest()
      : OstrelShopPageTest(platform::ManualClock(std::chrono::system_clock::time_point(std::chrono::seconds(1767182400)))) {}
};

TEST_F(OstrelShopEarlyClockTest, TheDailyTabExplainsAndCannotInterpret) {
  open(OstrelShopTab::recommendations);
  EXPECT_TRUE(screen::showsText(window, "Ostrel Shop keyword dates begin in 2026."));
  // A missing first chip means that no keywords are shown, as the numbering starts at 0.
  EXPECT_EQ(screen::maybeFind(window, "shop-daily-keyword-0"), nullptr);
  EXPECT_FALSE(find(window, "shop-interpret-today").is_sensitive());
}

// Signed in: the sync engine over the shop functions on the loopback backend.
class OstrelShopSignedInTest : public OstrelShopPageTest {
 protected:
  // The body runs after the members below are constructed, so the account and its backend are
  // ready. It replaces the signed-out scope before a test can open the page.
  OstrelShopSignedInTest() {
    scope = account.uid;
    // Only HOME is answered, with the temporary directory, and other variables read as unset; the
    // plan files therefore stay out of the real home directory.
    store = DiroOstrelShopStore::onDevice(account.uid, {.environment = [this](const std::string& name) {
                                            return name == "HOME" ? std::optional(home.path().string()) : std::nullopt;
                                          }});
    auto controller = account.controller;
    auto cloud = std::make_shared<DiroOstrelShopCloud>(
        [controller](std::string name, platform::Json data) {
          return controller->callAuthenticated(std::move(name), std::move(data));
        },
        account.uid, [this] { return std::optional<std::string>(account.uid); });
    // The engine and the cloud both ask for the current account through a callback. It keeps
    // answering with the same uid, so no account change happens in these tests.
    sync = DiroOstrelShopSync::create(store, cloud, account.uid, [this] { return std::optional<std::string>(account.uid); });
  }

  // The item is the same tea with quantity 2 each time; only the mutation id, the item id and the
  // type tell operations apart.
  OstrelShopOperation operation(const std::string& mutation, const std::string& itemId, OstrelShopOperationType type) {
    return OstrelShopOperation({.mutationId = mutation, .type = type,
                                .item = OstrelShopItem({.id = itemId, .description = "Tea", .quantity = 2})});
  }

  accounts::testing::SignedInTestAccount account;
  // Attaches to the account's backend and so must be declared after account.
  testing::FakeOstrelShopFunctions functions{account.backend};
  diro::testing::TemporaryDirectory home{"shop-page"};
  std::shared_ptr<DiroOstrelShopStore> store;
  std::shared_ptr<DiroOstrelShopSync> sync;
};

TEST_F(OstrelShopSignedInTest, AdditionsGoThroughTheSyncEngine) {
  open(OstrelShopTab::walmart, true, store, sync);
  addItem("Oat milk", "2");
  ASSERT_TRUE(pumpUntil([&] { return page->message() == std::optional<std::string>("Added and synced to your signed-in Shop plan."); },
                        "the synced addition", std::chrono::seconds(15)));
  // Looks at the backend's plan, because the page's message alone would not show that the item
  // arrived.
  EXPECT_EQ(functions.plan(account.uid).items().size(), 1u);

  account.backend.setOffline(true);
  addItem("Rain boots", "1");
  ASSERT_TRUE(pumpUntil([&] {
    return page->message() == std::optional<std::string>("Added offline. Ostrel will sync it when the connection returns.");
  }, "the offline addition", std::chrono::seconds(15)));
  // The page counts the offline item at once, without waiting for the backend.
  EXPECT_EQ(page->plan().items().size(), 2u);
}

TEST_F(OstrelShopSignedInTest, AChangeDroppedBySyncIsTold) {
  const auto run = [](platform::Task<DiroOstrelShopSnapshot> task) {
    return platform::runUntilComplete(std::move(task), std::chrono::seconds(20));
  };
  // Runs while online, so that "gone" is in the synced plan before the later update refers to it.
  run(sync->enqueue(operation("m1", "gone", OstrelShopOperationType::addItem)));
  account.backend.setOffline(true);
  // These two are queued offline. Once the backend's plan has been emptied, adding "a" still fits,
  // but updating "gone" has no item left to change and is the one dropped.
  run(sync->enqueue(operation("m2", "a", OstrelShopOperationType::addItem)));
  run(sync->enqueue(operation("m3", "gone", OstrelShopOperationType::updateItem)));
  account.backend.setOffline(false);
  functions.setPlan(account.uid, OstrelShopPlan::empty());  // "gone" was removed on another device
  open(OstrelShopTab::walmart, true, store, sync);
  // The new addition goes through the engine behind the two queued changes, and the page then
  // reports the dropped one in place of the usual success sentence.
  addItem("Oat milk", "1");
  ASSERT_TRUE(pumpUntil([&] { return messageShown() == "A pending change no longer fit your synced plan and was removed."; },
                        "the dropped change", std::chrono::seconds(15)));
  EXPECT_EQ(page->plan().items().size(), 2u);  // "a" and the oat milk
}

}  // namespace
}  // namespace diro::shopping
