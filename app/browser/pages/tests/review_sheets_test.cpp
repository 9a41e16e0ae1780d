// The merchant review sheets against a merchant session of the loopback browser service: what
// the product and cart observations read, the pack limits, one cart request per observation,
// and the chain from a verified quantity change to the cart sheet.

#include <diro/browser/pages/ostrel_review_sheets.h>

#include "browser_fixture.h"
#include "merchant_wire.h"

#include <diro/dashboard/dash_presentation.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <memory>
#include <string>

namespace diro::browser {
namespace {

using namespace std::chrono_literals;
using diro::testing::RecordedRequest;
using diro::testing::ScriptedResponse;
using platform::Task;
using testing::BrowserFixture;
using testing::cartReply;
using testing::cartResultReply;
using testing::merchantOffer;
using testing::productReply;
namespace screen = diro::testing;

// Expected in three cases below: the service refuses the change, the signed-in account has
// changed, or the sheet's action throws.
constexpr const char* kVerifyFailed =
    "We could not verify the cart change. Check the current cart on Walmart before another change.";
// Expected both when a newer read replaces the observation and when its time has run out.
constexpr const char* kExpired = "This observation expired or the page changed. Read the item again.";

TEST(OstrelMajorUnits, WritesTwoDecimals) {
  // The value 5 checks that cents are padded to two digits ("0.05"), and 123456 that no thousands
  // separator is written.
  const std::pair<std::int64_t, const char*> cases[] = {{1299, "12.99"}, {500, "5.00"}, {5, "0.05"},
                                                        {0, "0.00"},     {123456, "1234.56"}};
  for (const auto& [minor, major] : cases) EXPECT_EQ(ostrelMajorUnits(minor), major) << minor;
}

// A window with a navigator whose page is the calling screen, themed as the dashboard is.
class SheetWindow {
 public:
  SheetWindow() {
    theme_.setTheme(dashboard::DiroDashPresentation::themeFor(dashboard::DiroDashVisualStyle::royalLinen, false));
    themed_ = theme_.attachTo(navigator_);
    auto page = std::make_unique<Gtk::Box>();
    // The pointer is taken before the page moves into its route. The route owns the page from then
    // on, so the pointer is good only while that route lives.
    screenPage = page.get();
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"shop"}));
    window.show(navigator_);
  }
  // Some tests end with a sheet still open. Removing routes from the newest down and then pumping
  // lets the work that ends with them run while the window and navigator still exist.
  ~SheetWindow() {
    while (!navigator_.history().empty()) navigator_.removeRoute(navigator_.history().back());
    screen::pump();
  }

  // Reads the flag set on the widget itself; in GTK a disabled parent would not show in this
  // value.
  bool sensitive(const char* key) { return screen::find<Gtk::Widget>(window, key).get_sensitive(); }
  std::string text() { return screen::textOf(window.window()); }
  bool shows(const std::string& text) { return screen::showsText(window.window(), text); }

  screen::TestWindow window{360, 720};
  Gtk::Box* screenPage = nullptr;

 private:
  ui::ThemeHost theme_;
  ui::Navigator navigator_;
  ui::ScopeAttachment themed_;
};

// A merchant session whose shop routes answer as a real cart would; a quantity change can be
// refused or held by the test.
class ReviewSheetsTest : public ::testing::Test, public BrowserFixture {
 protected:
  // The handlers read the fixture's fields when a request arrives, not when the route is
  // registered, so a test can change the price or the refusal between two requests.
  void SetUp() override {
    service.route("sessions/*/product", [this](const RecordedRequest&) {
      return ScriptedResponse::json(productReply(merchantOffer("123456", price)));
    });
    service.route("sessions/*/cart", [this](const RecordedRequest&) {
      return ScriptedResponse::json(cartReply(items()));
    });
    auto change = [this](const RecordedRequest& request) {
      // Counted before the refusal is considered, so a refused request counts as well. Both cart
      // routes below share this handler, which makes the number cover quantity changes and
      // reconciles together.
      ++changes;
      if (refuseChange) return ScriptedResponse::json(platform::Json{{"error", {{"code", "unknown"}}}}, 500);
      const platform::Json body = request.json();
      // Only a body with a quantity alters the cart. One without it leaves the state alone and is
      // answered with the last operation id and the present items.
      if (body.contains("quantity")) {
        operation = body.at("operationId");
        quantity = body.at("quantity");
      }
      return ScriptedResponse::json(cartResultReply(operation, items()));
    };
    service.route("sessions/*/cart/set-quantity", change);
    service.route("sessions/*/cart/reconcile", change);
    service.capabilities["cartPreparationAvailable"] = true;
    controller = makeController(false);
    platform::runUntilComplete(controller->open("account", false));
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on an open
    // session with a connected stream.
    ASSERT_TRUE(waitFor([this] { return service.stream() != nullptr; }));
  }

  platform::Json items() const {
    platform::Json list = platform::Json::array();
    // A quantity of zero gives an empty list rather than an item with zero packs, so the cart is
    // empty until a change has been accepted.
    if (quantity > 0) list.push_back(platform::Json{{"offer", merchantOffer("123456", price)}, {"quantity", quantity}});
    return list;
  }

  // Starts the review of a fresh observation; `done` turns true when it ends.
  void startReview(SheetWindow& sheets) {
    // Reads a new observation on each call, so a second review in the same test does not reuse the
    // first one's snapshot.
    OstrelProductSnapshotRef product = platform::runUntilComplete(controller->reviewProduct());
    // The lambda captures nothing and takes what it needs as parameters. The closure is gone after
    // this statement while the coroutine is still suspended; parameters are kept in its frame, and
    // the references point to the fixture and the page.
    platform::spawn([](OstrelBrowserController& c, Gtk::Widget& screenPage, OstrelProductSnapshotRef snapshot,
                       int& prepared, bool& done) -> Task<void> {
      Task<void> reviewing = showOstrelProductCartReview(c, screenPage, [&prepared] { ++prepared; }, snapshot);
      co_await std::move(reviewing);
      // Reached only when the review returns normally; if it throws, `done` stays false and a wait
      // for the review's end fails.
      done = true;
    }(*controller, *sheets.screenPage, product, prepared, done));
    ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(sheets.window, "product-prepare-cart"); },
                                  "the product sheet"));
  }

  OstrelBrowserController* controller = nullptr;
  // In cents: 1299 is shown as $12.99.
  std::int64_t price = 1299;
  int quantity = 0;
  std::string operation;
  bool refuseChange = false;
  int changes = 0;
  // Counts calls of the callback handed to the review, which the tests expect once after a
  // verified change and not at all otherwise.
  int prepared = 0;
  bool done = false;
};

TEST_F(ReviewSheetsTest, TheProductSheetReadsTheObservedOffer) {
  for (const auto& [minor, line] : {std::pair<std::int64_t, const char*>{1299, "One-time purchase · $12.99 per pack"},
                                    {500, "One-time purchase · $5.00 per pack"}}) {
    SCOPED_TRACE(line);
    price = minor;
    // The flag belongs to the fixture and is still true from the first pass; without the reset the
    // wait at the end of the second pass would succeed at once.
    done = false;
    SheetWindow sheets;
    startReview(sheets);
    for (const std::string& expected :
         {std::string("Walmart item observation"), std::string("Oat Milk"), std::string("12 Pack · 12 unit(s) per pack"),
          std::string(line), "Sold and shipped by " + ostrelMerchantSeller(), std::string("Selected fulfillment: pickup"),
          std::string("1 pack(s)"), std::string("Prepare cart quantity")}) {
      EXPECT_TRUE(sheets.shows(expected)) << expected << "\n" << sheets.text();
    }
    // Saved for the first price only, so the second pass does not write the same name again.
    if (minor == 1299) screen::saveScreenshot(sheets.window.window(), "ostrel-product-sheet-360x720");
    screen::press(sheets.window, "product-return");
    ASSERT_TRUE(screen::pumpUntil([&] { return done; }, "the review's end"));
  }
}

TEST_F(ReviewSheetsTest, PacksStopAtOneAndNinetyNine) {
  SheetWindow sheets;
  startReview(sheets);
  // A review starts at one pack, the lower limit, so only increasing is possible.
  EXPECT_FALSE(sheets.sensitive("product-quantity-decrease"));
  EXPECT_TRUE(sheets.sensitive("product-quantity-increase"));
  screen::press(sheets.window, "product-quantity-increase");
  EXPECT_TRUE(sheets.shows("2 pack(s)"));
  EXPECT_TRUE(sheets.sensitive("product-quantity-decrease"));
  // The rest with the keyboard on the focused button, as fast as a held key.
  auto& more = screen::find<Gtk::Button>(sheets.window, "product-quantity-increase");
  more.grab_focus();
  // The loop presses 99 times starting from 2 packs. The first 97 reach 99, and the remaining two
  // must change nothing; without the limit the sheet would show 101.
  for (int packs = 2; packs < 101; ++packs) screen::pressKey(more, GDK_KEY_space);
  EXPECT_TRUE(sheets.shows("99 pack(s)")) << sheets.text();
  EXPECT_FALSE(sheets.sensitive("product-quantity-increase"));
  EXPECT_TRUE(sheets.sensitive("product-quantity-decrease"));
}

TEST_F(ReviewSheetsTest, AFailedPreparationKeepsTheControlsOffForThatObservation) {
  refuseChange = true;
  SheetWindow sheets;
  startReview(sheets);
  screen::press(sheets.window, "product-quantity-increase");
  screen::press(sheets.window, "product-prepare-cart");
  ASSERT_TRUE(screen::pumpUntil([&] { return sheets.shows(kVerifyFailed); }, "the failure")) << sheets.text();
  for (const char* key : {"product-quantity-decrease", "product-quantity-increase", "product-prepare-cart"}) {
    // The attempt is used up for this observation, so the quantity buttons go off together with
    // the request button.
    EXPECT_FALSE(sheets.sensitive(key)) << key;
  }
  EXPECT_TRUE(sheets.shows("The cart request needs a verified cart observation. Check its current state on Walmart; "
                           "this request does not place an order."));
  // Exactly one request reached the service: the failure led neither to a repeated change nor to a
  // reconcile, which would have been counted too.
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(prepared, 0);
  EXPECT_FALSE(done) << "the product sheet stays open";
}

TEST_F(ReviewSheetsTest, AVerifiedPreparationOpensTheCartSheet) {
  SheetWindow sheets;
  startReview(sheets);
  screen::press(sheets.window, "product-quantity-increase");
  screen::press(sheets.window, "product-quantity-increase");
  screen::press(sheets.window, "product-prepare-cart");
  // The key ends in the offer's id, so finding it shows that the cart sheet lists the reviewed
  // offer.
  ASSERT_TRUE(screen::pumpUntil([&] { return screen::maybeFind(sheets.window, "cart-item-123456"); }, "the cart sheet"))
      << sheets.text();
  // One pack to start with and two presses make 3. The number is read from the request body, so it
  // shows what was sent and not just what the sheet displayed.
  EXPECT_EQ(quantity, 3);
  EXPECT_EQ(prepared, 1);
  // The cart sheet takes the product sheet's place instead of lying on top of it.
  EXPECT_EQ(screen::maybeFind(sheets.window, "ostrel-product-sheet"), nullptr);
  EXPECT_TRUE(sheets.shows("Walmart cart observation"));
  EXPECT_TRUE(sheets.shows("Quantity: 3"));
  EXPECT_EQ(screen::maybeFind(sheets.window, "cart-check"), nullptr) << "nothing is pending";
  screen::saveScreenshot(sheets.window.window(), "ostrel-cart-sheet-360x720");
  // One review covers both sheets, so it is still running while the cart is open and ends when the
  // cart is closed.
  EXPECT_FALSE(done);
  screen::press(sheets.window, "cart-return");
  ASSERT_TRUE(screen::pumpUntil([&] { return done; }, "the review's end"));
}

TEST_F(ReviewSheetsTest, ReturningWithoutAChangeEndsTheReviewWithoutTheCart) {
  SheetWindow sheets;
  startReview(sheets);
  screen::press(sheets.window, "product-return");
  ASSERT_TRUE(screen::pumpUntil([&] { return done; }, "the review's end"));
  EXPECT_EQ(prepared, 0);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(screen::maybeFind(sheets.window, "ostrel-cart-sheet"), nullptr);
}

TEST_F(ReviewSheetsTest, AReplacedOrExpiredObservationShowsTheExpiredText) {
  SheetWindow sheets;
  startReview(sheets);
  // Another read of the item replaces the reviewed observation.
  platform::runUntilComplete(controller->reviewProduct());
  // Nothing is pressed in the sheet; it has to notice by itself that its observation was replaced.
  ASSERT_TRUE(screen::pumpUntil([&] { return sheets.shows(kExpired); }, "the expired text")) << sheets.text();
  // The old offer is taken away along with the buttons, so outdated details do not stay beside the
  // expired text.
  EXPECT_FALSE(sheets.shows("Oat Milk"));
  EXPECT_FALSE(sheets.sensitive("product-prepare-cart"));
  EXPECT_FALSE(sheets.sensitive("product-quantity-increase"));
  screen::press(sheets.window, "product-return");
  ASSERT_TRUE(screen::pumpUntil([&] { return done; }, "the review's end"));

  // Still true from the review that just ended; cleared so that it describes the second one.
  done = false;
  SheetWindow again;
  startReview(again);
  // Moves the fixture's clock instead of waiting. At 30 seconds after the read the observation
  // must already count as expired, with no newer read involved.
  clock.advance(30s);
  ASSERT_TRUE(screen::pumpUntil([&] { return again.shows(kExpired); }, "the expiry")) << again.text();
  EXPECT_FALSE(again.sensitive("product-prepare-cart"));
}

TEST_F(ReviewSheetsTest, AChangeAskedForAnotherAccountReachesNoCart) {
  SheetWindow sheets;
  startReview(sheets);
  // The account changes after the observation was read and before the request, so the check has to
  // happen when the button is pressed.
  signedIn = "uid-bob";
  screen::press(sheets.window, "product-prepare-cart");
  ASSERT_TRUE(screen::pumpUntil([&] { return sheets.shows(kVerifyFailed); }, "the refusal")) << sheets.text();
  // Unlike a refusal by the service, which counts one request, this one is stopped before anything
  // is sent to the cart routes.
  EXPECT_EQ(changes, 0);
  EXPECT_FALSE(sheets.sensitive("product-prepare-cart"));
}

// A sheet on its own in a window, to hold what its actions answer.
class LoneSheet {
 public:
  // The caller keeps ownership of the sheet and declares it before this object, so the window and
  // box go first and the sheet is still alive when they do.
  explicit LoneSheet(Gtk::Widget& sheet) {
    root_.pack_start(sheet, Gtk::PACK_EXPAND_WIDGET);
    window.show(root_);
  }
  screen::TestWindow window{360, 720};

 private:
  Gtk::Box root_;
};

// Goes through the same reply format and parser as a cart read from the service, so the sheets get
// a real snapshot.
OstrelCartSnapshotRef cartOf(const platform::Json& items) { return OstrelCartSnapshot::parse(cartReply(items)); }

TEST(OstrelProductSheetAlone, OneObservationAllowsOneRequestAndANewOneStartsAfresh) {
  auto first = OstrelProductSnapshot::parse(productReply(merchantOffer()));
  int asked = 0;
  // Stands in for the controller, so the sheet's own rule of one request per observation is tested
  // without a session.
  OstrelProductSheet sheet(first, [&asked](OstrelProductSnapshotRef, int) -> Task<void> {
    ++asked;
    throw StateError("refused");
    // Never reached, but it makes the lambda a coroutine. The exception then arrives through the
    // returned task when it is awaited, instead of leaving the call itself.
    co_return;
  });
  LoneSheet lone(sheet);
  // Raises the count to 2, so the checks below can tell a kept count from one that was reset to 1.
  screen::press(lone.window, "product-quantity-increase");
  screen::press(lone.window, "product-prepare-cart");
  ASSERT_TRUE(screen::pumpUntil([&] { return sheet.error().has_value(); }, "the failure"));
  EXPECT_EQ(*sheet.error(), kVerifyFailed);
  EXPECT_TRUE(sheet.attempted());
  EXPECT_FALSE(screen::find<Gtk::Widget>(lone.window, "product-prepare-cart").get_sensitive());
  EXPECT_EQ(asked, 1);
  // The same observation again keeps the attempt; a new observation object starts afresh.
  sheet.update(first, [](OstrelProductSnapshotRef, int) -> Task<void> { co_return; });
  EXPECT_TRUE(sheet.attempted());
  // Passing a new action with the same snapshot does not give the sheet a second attempt, and the
  // chosen packs survive as well.
  EXPECT_EQ(sheet.packs(), 2);
  // The content equals the first observation; only the snapshot object is new. That alone clears
  // the attempt and the error and puts the packs back to 1.
  sheet.update(OstrelProductSnapshot::parse(productReply(merchantOffer())),
               [](OstrelProductSnapshotRef, int) -> Task<void> { co_return; });
  EXPECT_FALSE(sheet.attempted());
  EXPECT_FALSE(sheet.error().has_value());
  EXPECT_EQ(sheet.packs(), 1);
  EXPECT_TRUE(screen::find<Gtk::Widget>(lone.window, "product-prepare-cart").get_sensitive());
}

TEST(OstrelCartSheetAlone, ShowsEachItemOrWhyThereIsNone) {
  const platform::Json two = platform::Json::array(
      {platform::Json{{"offer", merchantOffer("111")}, {"quantity", 2}},
       platform::Json{{"offer", merchantOffer("222", 500, "Rolled Oats")}, {"quantity", 1}}});
  OstrelCartSheet sheet(cartOf(two), false, [] { return Task<void>([]() -> Task<void> { co_return; }()); });
  LoneSheet lone(sheet);
  EXPECT_NE(screen::maybeFind(lone.window, "cart-item-111"), nullptr);
  // The name and price are searched inside this item's widget, so text belonging to the other item
  // cannot satisfy the checks.
  auto& second = screen::find<Gtk::Widget>(lone.window, "cart-item-222");
  EXPECT_TRUE(screen::showsText(second, "Rolled Oats"));
  EXPECT_TRUE(screen::showsText(second, "One-time purchase · $5.00 per pack"));
  EXPECT_TRUE(screen::showsText(lone.window.window(), "Quantity: 2"));

  // An observed cart without items and a missing observation are different states: the first says
  // the cart is empty, the null snapshot below says that it must be read again.
  sheet.update(cartOf(platform::Json::array()), false, nullptr);
  EXPECT_TRUE(screen::showsText(lone.window.window(), "The observed cart is empty."));
  sheet.update(nullptr, false, nullptr);
  EXPECT_TRUE(screen::showsText(lone.window.window(),
                                "This cart observation expired or the page changed. Read the cart again."));
  EXPECT_EQ(screen::maybeFind(lone.window, "cart-item-111"), nullptr);
}

TEST(OstrelCartSheetAlone, AFailedCheckIsShownUnlessThePendingChangeWasSettledMeanwhile) {
  const std::string failed =
      "The cart state could not be verified. Check Walmart before continuing; no cart change was repeated.";
  // Shared between the test and the action, so the test can put a new completer behind the same
  // pointer for the second check.
  auto gate = std::make_shared<platform::Completer<void>>();
  int checks = 0;
  auto check = [gate, &checks]() -> Task<void> {
    ++checks;
    // The copy keeps this check tied to the completer it started with, even when the test later
    // replaces the one behind the pointer.
    platform::Completer<void> waiting = *gate;
    co_await waiting;
    // Every check fails once its gate opens; the test is about when that failure may be shown.
    throw StateError("not verified");
  };
  OstrelCartSheet sheet(cartOf(platform::Json::array()), true, check);
  LoneSheet lone(sheet);
  EXPECT_TRUE(screen::showsText(lone.window.window(), "A cart change is still unverified. Check its current state "
                                                      "before changing the cart or continuing checkout."));
  screen::press(lone.window, "cart-check");
  // Holds right after the press, without pumping: the gate is still closed, so the check cannot
  // have ended.
  EXPECT_TRUE(sheet.checking());
  EXPECT_TRUE(screen::showsText(lone.window.window(), "Checking current cart…"));
  EXPECT_FALSE(screen::find<Gtk::Widget>(lone.window, "cart-check").get_sensitive());
  gate->complete();
  ASSERT_TRUE(screen::pumpUntil([&] { return !sheet.checking(); }, "the check's end"));
  EXPECT_EQ(sheet.error().value_or(""), failed);
  EXPECT_TRUE(screen::showsText(lone.window.window(), failed));

  // A check overtaken by a change of the pending flag shows nothing when it fails late.
  *gate = platform::Completer<void>();
  screen::press(lone.window, "cart-check");
  // Starting a new check clears the earlier failure at once, so an error seen after this point
  // would have to come from the second check.
  EXPECT_FALSE(sheet.error().has_value());
  sheet.update(cartOf(platform::Json::array()), false, check);
  // The flag goes from true to false and back to true while the check waits. Its final value
  // equals the one at the start, so comparing values when the check ends would miss the change;
  // the sheet has to register the change as it happens.
  sheet.update(cartOf(platform::Json::array()), true, check);
  gate->complete();
  // The overtaken check still ends the checking state, so the sheet does not stay busy although
  // the failure is dropped.
  ASSERT_TRUE(screen::pumpUntil([&] { return !sheet.checking(); }, "the late check's end"));
  EXPECT_FALSE(sheet.error().has_value());
  // One check for each press: neither of the two updates started another by itself.
  EXPECT_EQ(checks, 2);
}

}  // namespace
}  // namespace diro::browser
