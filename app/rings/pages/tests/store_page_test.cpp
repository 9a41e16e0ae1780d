// ZizaVori as its user meets it, against the fake backend's store functions, with the search
// pause on a manual clock and item pictures from a loopback server under their production host.

#include "store_views.h"

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/main_loop.h>
#include <diro/rings/pages/store_page.h>
#include <diro/testing/list_rows.h>
#include <diro/testing/loopback_https_server.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/testing/temporary_directory.h>
#include <diro/testing/test_png.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/dashboard/dash_module_frame.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <fstream>

namespace diro::rings::pages {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeFirebaseBackend;
using diro::testing::ScriptedResponse;
using platform::Json;
using testing::find;
using testing::maybeFind;
using testing::press;
using testing::pumpUntil;

// The loopback server answers under this name, so thumbnail links carry the host used in
// production while no request leaves the machine.
constexpr const char* kImageHost = "firebasestorage.googleapis.com";

Json item(const std::string& id, const std::string& title, int price, const std::string& thumbnail = "") {
  return {{"id", id}, {"title", title}, {"category", "Candles"}, {"ringPrice", price}, {"thumbnailUrl", thumbnail}};
}

// Builds one reply of listDiroStore. The cursor decides both hasMore and nextCursor, so the two
// cannot disagree: without a cursor they are false and null.
Json page(std::int64_t ringCount, std::vector<Json> items, std::optional<std::string> cursor,
          std::vector<std::string> categories = {}) {
  Json reply = {{"ringCount", ringCount}, {"items", items}, {"hasMore", cursor.has_value()},
                {"nextCursor", cursor ? Json(*cursor) : Json(nullptr)}};
  // With no categories the field is left out altogether, which is how a reply that says nothing
  // about categories looks to the page.
  if (!categories.empty()) reply["categories"] = categories;
  return reply;
}

// Runs the real page against a fake backend. A test scripts a reply with answer(), acts on the
// page, then waits for the result. The reply must be scripted before the action that sends the
// request, and holdNext keeps a reply back until release, which lets a test look at the page in
// between.
class StorePageTest : public ::testing::Test {
 protected:
  StorePageTest() {
    images_.configure(imageClient_);
    images_.route("/candle.png", ScriptedResponse{.body = diro::testing::testPng(120, 80, 0xC5A646FF)});
    // An output stream does not create missing directories, so they come first.
    std::filesystem::create_directories(assets_ / "assets/ring");
    // The stream is a temporary, so it is closed and its bytes are written by the end of this
    // statement, before a page can read the picture.
    std::ofstream(assets_ / "assets/ring/ring.png", std::ios::binary) << diro::testing::testPng(56, 56, 0xD9B557FF);
    // The root is set for the whole process, not for this fixture, which is why the destructor
    // resets it.
    platform::AssetBundle::setRootForTesting(assets_.path());
    appearanceScope_ = page_services::DiroAppearanceScope::attach(root_, appearance_);
    root_.pack_start(navigator_);
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("Home"), ui::RouteSettings{"home"}));
  }
  ~StorePageTest() override {
    while (navigator_.canPop()) navigator_.pop();
    // Runs what the closed pages left in the main loop while the account, the server and the clock
    // still exist.
    platform::drainMainLoop();
    platform::AssetBundle::setRootForTesting({});
  }

  void answer(Json reply) { account_.backend.scriptNext("listDiroStore", FakeFirebaseBackend::result(reply)); }
  // The data of each request in the order the calls were made, so requests()[1] is the second one.
  std::vector<Json> requests() {
    std::vector<Json> data;
    for (const diro::testing::FakeCallableRequest& call : account_.backend.calls("listDiroStore")) data.push_back(call.data);
    return data;
  }
  // Counts requests when they are made, so a call whose reply is held is included.
  std::size_t asked() { return account_.backend.calls("listDiroStore").size(); }

  DiroStorePage& open(testing::TestWindow& window) {
    if (!root_.get_parent()) window.show(root_);
    auto made = std::make_unique<DiroStorePage>(account_.controller,
                                                DiroStorePageOptions{.clock = &clock_, .images = &imageClient_});
    // Ownership moves to the route, so store_ must not be used once the page is popped.
    store_ = made.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"store"}));
    testing::pumpFrame(navigator_);
    return *store_;
  }
  DiroStorePage& open() { return open(window_); }
  // Also true during the pause before a search, when nothing has been sent yet. Waits for a search
  // therefore check asked() as well, or they could end before the request.
  bool settled() { return !store_->loading(); }
  std::string text(const std::string& key) { return find<Gtk::Label>(window_, key).get_text(); }
  // Reads the page's data, not its rows, so rows that are out of view count too. The snapshot is
  // used without a check: call this after a load has succeeded.
  std::vector<std::string> shownIds() {
    std::vector<std::string> ids;
    for (const DiroStoreItem& shown : store_->snapshot()->items) ids.push_back(shown.productId);
    return ids;
  }
  // The first page: the balance and the categories; then Candles chosen.
  void openOnCandles(Json candles) {
    // Leaves exactly two requests behind, the categories and then Candles, so a test's own first
    // request is requests()[2]. It returns void because the ASSERT macros need that.
    answer(page(120, {}, std::nullopt, {"Candles", "Lamps"}));
    open();
    ASSERT_TRUE(pumpUntil([&] { return settled() && maybeFind(window_, "store-category-Candles"); }, "the strip"));
    answer(candles);
    press(window_, "store-category-Candles");
    ASSERT_TRUE(pumpUntil([&] { return settled() && asked() == 2; }, "the category"));
  }

  // Declared first and so destroyed last: the pages use its controller, and the backend holds
  // their requests.
  accounts::testing::SignedInTestAccount account_;
  diro::testing::LoopbackHttpsServer images_{{kImageHost}};
  platform::HttpClient imageClient_;
  diro::testing::TemporaryDirectory assets_;
  platform::ManualClock clock_;
  testing::TestWindow window_;
  page_services::DiroAppearanceController appearance_;
  Gtk::Box root_;
  // As the root gives every page: Blue Linen by day, the refined presentation.
  testing::Presented presented_{root_, testing::allPresentations().front()};
  ui::ScopeAttachment appearanceScope_;
  // Declared after the box, the window and the clock, so that it is destroyed before them.
  ui::Navigator navigator_;
  DiroStorePage* store_ = nullptr;
};

TEST_F(StorePageTest, TheFirstLoadAsksForCategoriesOnly) {
  // Candles comes twice, once padded with spaces. The strip is searched below by the plain name.
  answer(page(120, {}, std::nullopt, {" Candles ", "Lamps", "Candles", ""}));
  open();
  ASSERT_TRUE(pumpUntil([&] { return settled() && maybeFind(window_, "store-category-strip"); }, "the first load"));
  ASSERT_EQ(requests().size(), 1u);
  // The whole object is compared, so an additional field would fail the test as much as a missing
  // one.
  EXPECT_EQ(requests()[0], (Json{{"pageSize", 40}, {"categoriesOnly", true}, {"includeCategories", true}}));
  EXPECT_EQ(text("store-no-items"), "Choose a category to browse ZizaVori.");
  EXPECT_EQ(text("store-ring-count"), "120");
  EXPECT_EQ(text("store-ring-label"), "YOUR RINGS");
  EXPECT_TRUE(maybeFind(window_, "store-ring-picture"));
  EXPECT_TRUE(maybeFind(window_, "store-category-Candles"));
  EXPECT_TRUE(maybeFind(window_, "store-category-Lamps"));
  EXPECT_FALSE(maybeFind(window_, "zizavori-category-search")) << "no search before a category";
  EXPECT_FALSE(maybeFind(window_, "zizavori-more"));
}

TEST_F(StorePageTest, SearchWaitsForTheLastKeyAndAnOlderReplyChangesNothing) {
  openOnCandles(page(120, {item("p1", "Beeswax", 10)}, std::nullopt));
  EXPECT_EQ(requests()[1], (Json{{"pageSize", 40}, {"category", "Candles"}}));
  EXPECT_EQ(text("zizavori-category-search-label"), "Search in Candles");

  // Choosing the chosen category again neither clears the search nor loads.
  auto& field = find<ui::TextField>(window_, "zizavori-category-search");
  // Held before the typing starts, so it catches the third request, the search for "lamp".
  account_.backend.holdNext("listDiroStore");
  answer(page(120, {item("old", "Older answer", 10)}, std::nullopt));
  testing::typeInto(field, "lamp");
  press(window_, "store-category-Candles");
  EXPECT_EQ(field.controller().text(), "lamp");
  // The pause is 350 ms. At 349 nothing may have been sent, and the single millisecond below
  // completes it. The clock is manual, so a slow machine cannot change the result.
  clock_.advance(349ms);
  testing::pump();
  EXPECT_FALSE(store_->loading()) << "no request while the keys come";
  EXPECT_EQ(asked(), 2u);
  clock_.advance(1ms);
  ASSERT_TRUE(pumpUntil([&] { return account_.backend.heldCount("listDiroStore") == 1; }, "one search"));
  EXPECT_EQ(asked(), 3u);
  EXPECT_EQ(requests()[2], (Json{{"pageSize", 40}, {"category", "Candles"}, {"searchQuery", "lamp"}}));

  // A newer search answers first; the older answer, when it comes, changes nothing.
  answer(page(120, {item("new", "Newer answer", 10)}, std::nullopt));
  // Typed while the search for "lamp" is still held, so two searches are open and the newer one is
  // answered first.
  testing::typeInto(field, "s");
  clock_.advance(350ms);
  ASSERT_TRUE(pumpUntil([&] { return asked() == 4 && settled(); }, "the newer search"));
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"new"}));
  account_.backend.release("listDiroStore");
  testing::pump();
  // The condition is never true, so this runs the main loop for the full 200 ms and gives the
  // older answer time to do harm before the list is checked again.
  platform::pumpMainLoopUntil([] { return false; }, 200ms);
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"new"}));
  EXPECT_TRUE(settled());

  // Submitting with the keyboard searches at once; nothing matching says so.
  answer(page(120, {}, std::nullopt));
  // The line break submits the field. The clock is not advanced here, so the fifth request cannot
  // come from the pause.
  testing::typeInto(field, "x\n");
  ASSERT_TRUE(pumpUntil([&] { return asked() == 5 && settled(); }, "the submitted search"));
  EXPECT_EQ(text("store-no-items"), "No matching items are available in this category.");
  EXPECT_TRUE(maybeFind(window_, "store-category-Lamps")) << "a page without categories keeps the strip";
}

TEST_F(StorePageTest, PagesAdvanceOnceEachAndAProductShowsOnce) {
  openOnCandles(page(120, {item("p1", "Beeswax", 10), item("p2", "Taper", 12)}, "c1"));
  // Page two repeats p2 with a new title and price. Merging by id keeps p2 in second place with
  // the newer data, and p3 is added at the end.
  answer(page(130, {item("p2", "Taper, tall", 14), item("p3", "Tealight", 3)}, "c2"));
  press(window_, "zizavori-more");
  ASSERT_TRUE(pumpUntil([&] { return store_->snapshot()->nextCursor == "c2"; }, "page two shown"));
  // The cursor of the page before is sent as afterId, with the category unchanged.
  EXPECT_EQ(requests()[2], (Json{{"pageSize", 40}, {"afterId", "c1"}, {"category", "Candles"}}));
  EXPECT_EQ(shownIds(), (std::vector<std::string>{"p1", "p2", "p3"}));
  EXPECT_EQ(store_->snapshot()->items[1].title, "Taper, tall") << "the later data, at the first place";
  EXPECT_EQ(text("store-ring-count"), "130");
  Gtk::Widget& row = testing::findRow(window_, "store-item-p2");
  EXPECT_TRUE(testing::showsText(row, "Taper, tall"));

  struct Case {
    const char* label;
    std::string cursor;
  };
  // A cursor that was already used would send the listing round in a circle. The page has used c1
  // and now asks with c2, so a reply that names either of them is refused.
  for (const Case& c : {Case{"the cursor just used", "c2"}, Case{"a cursor used before", "c1"}}) {
    SCOPED_TRACE(c.label);
    // The refused reply also has a new product and a balance of 140. Neither may show: the page is
    // dropped as a whole, and the list and the balance of 130 stay.
    answer(page(140, {item("p9", "Never shown", 1)}, c.cursor));
    press(window_, "zizavori-more");
    ASSERT_TRUE(pumpUntil([&] { return store_->message().has_value(); }, "the refusal"));
    EXPECT_EQ(text("store-message"), "The store page could not advance. Please refresh.");
    EXPECT_EQ(shownIds(), (std::vector<std::string>{"p1", "p2", "p3"}));
    EXPECT_EQ(text("store-ring-count"), "130");
    ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_, "zizavori-more") != nullptr; }, "More products stays"));
  }
  // A full load starts a fresh listing.
  answer(page(120, {item("p1", "Beeswax", 10)}, "c2"));
  // This reply names c2, which was refused above and is accepted here, so the refresh has
  // forgotten the used cursors. The next page then adds p4 to p1, which makes the two rows waited
  // for below.
  press(window_, "store-refresh");
  ASSERT_TRUE(pumpUntil([&] { return settled() && !store_->message(); }, "the refresh"));
  answer(page(120, {item("p4", "Pillar", 20)}, std::nullopt));
  press(window_, "zizavori-more");
  ASSERT_TRUE(pumpUntil([&] { return shownIds().size() == 2; }, "the fresh listing's next page"));
}

TEST_F(StorePageTest, DraggingTheListTakesTheKeyboardAway) {
  std::vector<Json> many;
  // Thirty rows make the list longer than the window, since a list that fits could not be dragged.
  for (int i = 0; i < 30; ++i) many.push_back(item("p" + std::to_string(i), "Candle " + std::to_string(i), i));
  openOnCandles(page(120, many, std::nullopt));
  auto& field = find<ui::TextField>(window_, "zizavori-category-search");
  // The clock is not advanced in this test, so the typed text starts no search that would replace
  // the rows during the drag.
  testing::typeInto(field, "wax");
  ASSERT_TRUE(field.entry().is_focus());
  auto& list = find<ui::ListView>(window_, "zizavori-list");
  testing::swipe(testing::findRow(window_, "store-item-p2"), 7, {180, 650}, {180, 450}, 1000, 200, 8);
  testing::pumpFrame(list);
  // Shows that the gesture scrolled the list. Without this, the focus check below would say
  // nothing about dragging.
  EXPECT_GT(list.scrollOffset(), 50) << "the list was dragged";
  EXPECT_FALSE(field.entry().is_focus());
  EXPECT_EQ(field.controller().text(), "wax");
}

TEST_F(StorePageTest, APurchaseShowsItsBalanceAtOnceAndItsConfirmationStays) {
  // With a balance of 30 the three prices cover the cases: 50 is above it, 5 is below it and 30 is
  // equal to it, which is still enough.
  openOnCandles(page(30, {item("lamp", "Oil lamp", 50, images_.url(kImageHost, "/candle.png")), item("wick", "Wick", 5),
                          item("taper", "Taper", 30)},
                     std::nullopt));
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "store-item-taper"), "BUY")) << "a price equal to the balance";
  Gtk::Widget& row = testing::findRow(window_, "store-item-lamp");
  EXPECT_EQ(find<Gtk::Label>(row, "store-price-lamp").get_text(), "50 Rings");
  EXPECT_TRUE(testing::showsText(row, "NEED\nRINGS")) << "the balance is below the price";
  EXPECT_TRUE(testing::showsText(testing::findRow(window_, "store-item-wick"), "BUY"));
  auto& picture = find<ui::NetworkPicture>(row, "store-picture-lamp");
  ASSERT_TRUE(pumpUntil([&] { return picture.showsPicture(); }, "the thumbnail"));
  // The server's picture is 120 pixels wide, so the row keeps one reduced to its own size and not
  // the full image.
  EXPECT_EQ(picture.get_pixbuf()->get_width(), 76);

  account_.backend.scriptNext("purchaseDiroStoreItem",
                              FakeFirebaseBackend::result({{"title", "Oil lamp"}, {"ringCount", 7}, {"inventoryId", "i1"}}));
  // Holds the reload that follows a purchase. The balance and the sentence checked before the
  // release can then only come from the purchase's reply.
  account_.backend.holdNext("listDiroStore");
  answer(page(7, {item("lamp", "Oil lamp", 50), item("wick", "Wick", 5)}, std::nullopt));
  // The lamp costs 50 and the balance shown is 30, yet the press sends the purchase: the decision
  // is the backend's, not the page's.
  press(testing::findRow(window_, "store-item-lamp"), "store-buy-lamp");
  ASSERT_TRUE(pumpUntil([&] { return account_.backend.heldCount("listDiroStore") == 1; }, "the reload"));
  EXPECT_EQ(account_.backend.calls("purchaseDiroStoreItem").at(0).data.at("productId"), "lamp");
  EXPECT_EQ(text("store-ring-count"), "7") << "the purchase's balance at once";
  EXPECT_EQ(text("store-message"), "Oil lamp is now in your Inventory.");
  account_.backend.release("listDiroStore");
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, "the reload"));
  // Checked again after the reload, because a load that cleared the message would take the
  // confirmation away before it could be read.
  EXPECT_EQ(text("store-message"), "Oil lamp is now in your Inventory.");
  // The row is looked up again on each pass, so the check does not depend on the reload keeping
  // the same row widgets.
  ASSERT_TRUE(pumpUntil([&] { return find<Gtk::Button>(testing::findRow(window_, "store-item-wick"), "store-buy-wick").get_sensitive(); },
                        "the buttons again"));

  // Refusals in the backend's words; anything else in the page's.
  struct Case {
    ScriptedResponse reply;
    const char* sentence;
  };
  // A failed precondition carries a sentence meant for the user, and it is shown as it is. The
  // text of an internal error is replaced by the page's own sentence.
  const std::vector<Case> cases = {
      {FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "Not enough Rings for this item."),
       "Not enough Rings for this item."},
      {FakeFirebaseBackend::callableError("INTERNAL", "boom"), "That purchase could not complete."},
  };
  for (const Case& c : cases) {
    account_.backend.scriptNext("purchaseDiroStoreItem", c.reply);
    press(testing::findRow(window_, "store-item-wick"), "store-buy-wick");
    // Each sentence differs from the one shown before it, so the wait cannot end on the message of
    // the previous step.
    ASSERT_TRUE(pumpUntil([&] { return store_->message() == c.sentence; }, c.sentence));
    EXPECT_EQ(text("store-ring-count"), "7");
  }
}

TEST_F(StorePageTest, AFailedFirstLoadOffersARetry) {
  // This error's text, "down", is not shown. The page uses its own sentence, while the failed
  // precondition on the retry below appears in the backend's words.
  account_.backend.scriptNext("listDiroStore", FakeFirebaseBackend::callableError("UNAVAILABLE", "down"));
  open();
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, "the failed load"));
  EXPECT_EQ(text("store-message"), "ZizaVori could not load.");
  EXPECT_EQ(text("store-ring-balance-status"), "Unavailable");
  EXPECT_FALSE(maybeFind(window_, "store-category-strip"));
  account_.backend.scriptNext("listDiroStore", FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "ZizaVori is closed today."));
  press(window_, "store-retry");
  // The message is part of the condition because settled() alone could still be describing the
  // load before.
  ASSERT_TRUE(pumpUntil([&] { return settled() && store_->message() == "ZizaVori is closed today."; }, "a refusal"));
  answer(page(5, {}, std::nullopt, {"Candles"}));
  press(window_, "store-retry");
  ASSERT_TRUE(pumpUntil([&] { return settled() && maybeFind(window_, "store-category-strip"); }, "the strip"));
  EXPECT_FALSE(store_->message());
}

TEST_F(StorePageTest, WithoutItsPictureTheBalanceCardShowsItsTexts) {
  // No such directory is created, so the picture cannot be found. The root must change before the
  // page is opened and looks for it.
  platform::AssetBundle::setRootForTesting(assets_ / "elsewhere");
  account_.backend.holdNext("listDiroStore");
  answer(page(5, {}, std::nullopt));
  open();
  // A held load keeps the card in its loading state for as long as the checks need.
  ASSERT_TRUE(pumpUntil([&] { return account_.backend.heldCount("listDiroStore") == 1; }, "the held load"));
  EXPECT_EQ(text("store-ring-balance-status"), "Loading…");
  EXPECT_FALSE(maybeFind(window_, "store-ring-picture"));
  EXPECT_EQ(text("store-ring-label"), "YOUR RINGS");
  account_.backend.release("listDiroStore");
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, "the load"));
  EXPECT_EQ(text("store-ring-count"), "5");
}

TEST_F(StorePageTest, ALongBalanceAtLargeTextMovesUnderTheRow) {
  // The estimate for three digits at normal text size is 46.8 for the count plus 96 and 76 for the
  // rest, 218.8 in all. By the same sum the fourteen digits used below come to 218.4 plus 172, or
  // 390.4, before the text is enlarged.
  EXPECT_DOUBLE_EQ(DiroStoreRingBalance::rowWidthEstimate("120", 1.0), 24 * 3 * 0.65 + 16 * 6 + 76);
  page_services::DiroTextSizeController size(1.5, "");
  // Attached before the page is opened, so that the first layout already uses the large text. The
  // scope is declared after the controller and is released before it.
  ui::ScopeAttachment sizeScope = page_services::DiroTextSizeScope::attach(root_, size);
  answer(page(120, {}, std::nullopt));
  open();
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, "the load"));
  // The same widget is checked before and after the refresh, so the card has to move its count
  // without being rebuilt.
  auto& balance = find<DiroStoreRingBalance>(window_, "store-ring-balance");
  testing::pumpFrame(balance);
  EXPECT_FALSE(balance.countBelow());
  // The number does not fit in 32 bits, so it also checks that the balance keeps its full width
  // from the reply to the label.
  answer(page(90071992547409, {}, std::nullopt));
  press(window_, "store-refresh");
  ASSERT_TRUE(pumpUntil([&] { return settled() && balance.countBelow(); }, "the count under the row"));
  EXPECT_EQ(text("store-ring-count"), "90071992547409");
}

TEST_F(StorePageTest, AClosedPageIgnoresWhatComesBack) {
  answer(page(120, {}, std::nullopt, {"Candles"}));
  open();
  ASSERT_TRUE(pumpUntil([&] { return settled(); }, "the load"));
  account_.backend.holdNext("listDiroStore");
  answer(page(120, {item("p1", "Beeswax", 10)}, std::nullopt));
  press(window_, "store-category-Candles");
  ASSERT_TRUE(pumpUntil([&] { return account_.backend.heldCount("listDiroStore") == 1; }, "the held load"));
  // The page goes while its request is still open. From here store_ points to nothing usable, so
  // the rest of the test works through the backend and the navigator alone.
  navigator_.pop();
  testing::pumpFrame(navigator_);
  account_.backend.release("listDiroStore");
  // Gives the late reply 300 ms to arrive. There is nothing left to compare: the test passes if
  // the reply reaches no part of the closed page.
  platform::pumpMainLoopUntil([] { return false; }, 300ms);
}

TEST_F(StorePageTest, TheStoreOnAPhoneAndOnATablet) {
  const std::string thumb = images_.url(kImageHost, "/candle.png");
  // The pillar has no thumbnail and a long title, and its price of 2000 is above the balance of
  // 1250, so one picture shows these cases beside ordinary rows.
  const Json candles = page(1250, {item("lamp", "Oil lamp", 50, thumb), item("wick", "Cotton wick", 5, thumb),
                                   item("pillar", "Pillar candle of pure beeswax, hand-poured", 2000),
                                   item("taper", "Taper", 12, thumb)},
                            "c1");
  openOnCandles(candles);
  // The thumbnails load on their own after the rows appear, so the screenshot waits for one of
  // them.
  ASSERT_TRUE(pumpUntil([&] { return find<ui::NetworkPicture>(testing::findRow(window_, "store-item-lamp"), "store-picture-lamp").showsPicture(); },
                        "the pictures"));
  testing::pumpFrame(window_);
  testing::saveScreenshot(window_.window(), "zizavori-store-360x720");
  navigator_.pop();
  testing::pumpFrame(navigator_);

  // The tablet has its own window, root and navigator, because the fixture's root already sits in
  // the phone's window. The navigator is declared after them and so is destroyed first.
  testing::TestWindow wide(1440, 900);
  Gtk::Box root;
  testing::Presented presented(root, testing::allPresentations().front());
  page_services::DiroAppearanceController appearance;
  ui::ScopeAttachment appearanceScope = page_services::DiroAppearanceScope::attach(root, appearance);
  ui::Navigator navigator;
  root.pack_start(navigator);
  wide.show(root);
  answer(page(1250, {}, std::nullopt, {"Candles", "Lamps", "Incense", "Icons"}));
  auto made = std::make_unique<DiroStorePage>(account_.controller, DiroStorePageOptions{.clock = &clock_, .images = &imageClient_});
  // Taken before the pointer is moved into the route. The page itself stays where it is on the
  // heap, so the reference is good until the pop.
  DiroStorePage& store = *made;
  (void)navigator.push(std::make_shared<ui::PageRoute>(std::move(made), ui::RouteSettings{"store"}));
  ASSERT_TRUE(pumpUntil([&] { return !store.loading() && maybeFind(wide, "store-category-Candles"); }, "the strip"));
  answer(candles);
  press(wide, "store-category-Candles");
  ASSERT_TRUE(pumpUntil([&] { return !store.loading() && maybeFind(wide, "store-item-lamp"); }, "the items"));
  testing::pumpFrame(wide);
  Gtk::Widget& list = find<Gtk::Widget>(wide, "zizavori-list");
  // The two limits belong together: in a window of 1440 the list stops at 1240, yet it must be
  // wider than 1000, so a list left at phone width would fail.
  EXPECT_LE(list.get_allocated_width(), 1240);
  EXPECT_GT(list.get_allocated_width(), 1000);
  testing::saveScreenshot(wide.window(), "zizavori-store-1440x900");
  // Closes the page while the local scope and window it was shown in still exist.
  navigator.pop();
  testing::pumpFrame(navigator);
}

}  // namespace
}  // namespace diro::rings::pages
