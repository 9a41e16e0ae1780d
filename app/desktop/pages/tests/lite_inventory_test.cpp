/*
 * Drives DiroLiteInventory through its widgets and checks both what the page shows and which
 * requests reached the fakes in store_. A typical test fills store_.items, opens the page, presses
 * widgets found by key and calls settle() before looking at the result. With hold set, a request
 * waits until release(), so a test can inspect the in-flight state, change the user or the
 * settings, and then deliver an answer that comes too late. Call counts show whether a list was
 * read again, and the length of the navigator_ history shows whether a mountain page or sheet lies
 * over the inventory.
 */
#include "inventory_fixture.h"

#include <diro/church/pages/offering_mountain.h>
#include <diro/testing/presentations.h>
#include <diro/ui/keys.h>
#include <diro/ui/text_field.h>

#include <gtkmm/entry.h>

namespace diro::desktop::testing {
namespace {

TEST_F(InventoryScreen, AmountsOutsideOneToTheQuantityHeldAreRefused) {
  // Two limits are covered by one list: p1 holds 3, so 1 to 3 is valid, while p0 holds none, so no
  // amount can be valid and its message names no range.
  store_.items = {candle(3), {"p0", "Ash", "Altar", "", 0, "", 1}};
  open();
  expand("p1");
  struct Case {
    std::string typed;
    std::string error;  // empty: valid
  };
  // The valid amounts come last on purpose of order: "3" follows a refused entry, so it also
  // proves that the error goes away and the button wakes up again. The twenty-digit entry is
  // larger than any 64-bit integer, so it must be refused by the parser or range check without
  // wrapping into a small valid number.
  for (const Case& c : std::vector<Case>{{"0", "Enter a whole number from 1 to 3."},
                                         {"-1", "Enter a whole number from 1 to 3."},
                                         {"1.5", "Enter a whole number from 1 to 3."},
                                         {" 2", "Enter a whole number from 1 to 3."},
                                         {"4", "Enter a whole number from 1 to 3."},
                                         {"99999999999999999999", "Enter a whole number from 1 to 3."},
                                         {"3", ""},
                                         {"1", ""}}) {
    SCOPED_TRACE(c.typed);
    typeAmount("p1", c.typed);
    // The error widget does not exist while the amount is valid, so a missing widget is read as an
    // empty message and compared with the empty error of the case.
    Gtk::Widget* error = maybeFind(navigator_, "inventory-offering-quantity-p1-error");
    EXPECT_EQ(error ? textOfKey("inventory-offering-quantity-p1-error") : "", c.error);
    EXPECT_EQ(offerButton("p1").get_sensitive(), c.error.empty());
  }
  expand("p0");
  EXPECT_EQ(textOfKey("inventory-offering-quantity-p0-error"), "No items available to offer.");
  EXPECT_FALSE(offerButton("p0").get_sensitive());
  EXPECT_EQ(store_.offering.calls, 0);
}

TEST_F(InventoryScreen, AConfirmedOfferingShowsTheMountainThenReloads) {
  store_.items = {candle(3), lamp(2)};
  DiroLiteInventory& page = open();
  EXPECT_EQ(status(), DiroLiteInventory::kLoaded);
  expand("p1");
  expand("p2");
  typeAmount("p1", "2");
  store_.offering.hold = true;
  press(offerButton("p1"));
  settle();

  // In flight: every field and button waits, and only this item confirms.
  EXPECT_EQ(offerButton("p1").get_label(), "CONFIRMING");
  EXPECT_EQ(offerButton("p2").get_label(), "OFFER TO GOD");
  for (const char* id : {"p1", "p2"}) {
    EXPECT_FALSE(offerButton(id).get_sensitive()) << id;
    EXPECT_FALSE(find<Gtk::Widget>(navigator_, std::string("inventory-offering-quantity-") + id).is_sensitive()) << id;
  }
  EXPECT_EQ(page.offeringId(), "p1");

  // The stock must change before the answer is released, because the reload that follows reads it:
  // 3 candles less the 2 offered leaves the "1 available" expected at the end.
  store_.items = {candle(1), lamp(2)};
  store_.offering.release();
  settle();
  EXPECT_EQ(page.status(), "Offering confirmed: 2 Candle.");
  // The reference cast throws if the current route is not a PageRoute, while the pointer cast
  // gives null for another kind of page, so the assertion below has to come before mountain is
  // used.
  auto* mountain = dynamic_cast<church::DiroOfferingMountainPage*>(
      dynamic_cast<ui::PageRoute&>(*navigator_.currentRoute()).page());
  ASSERT_NE(mountain, nullptr);
  EXPECT_EQ(mountain->progress(), store_.progress);
  EXPECT_EQ(store_.list.calls, 1) << "the list waits for the mountain page to close";
  // The item stays marked as in flight after the confirmation, through the whole time the mountain
  // page is open. The mark is gone only once that page is popped and the second list load has
  // ended.
  EXPECT_EQ(page.offeringId(), "p1");

  navigator_.pop();
  settle();
  EXPECT_EQ(store_.list.calls, 2);
  EXPECT_EQ(store_.offered, (std::vector<std::pair<std::string, std::int64_t>>{{"p1", 2}}));
  EXPECT_EQ(status(), DiroLiteInventory::kLoaded);
  EXPECT_EQ(textOfKey("inventory-available-p1"), "1 available");
  expand("p1");
  EXPECT_EQ(offerButton("p1").get_label(), "OFFER TO GOD");
  EXPECT_FALSE(page.offeringId());
}

// A refusal is a definite no, so the page keeps its list and reports at once. After a timeout or
// an unreadable answer the offering may still have gone through, so the page reads the list again
// before it reports that the result is unconfirmed.
TEST_F(InventoryScreen, OnlyARefusalSaysTheInventoryWasNotChanged) {
  struct Case {
    const char* name;
    std::exception_ptr failure;
    std::string sentence;
    int reloads;
  };
  const std::vector<Case> cases = {
      {"refused", std::make_exception_ptr(DiroOfferingRefused("Too few.")), DiroLiteInventory::kOfferingRefused, 0},
      {"timed out", std::make_exception_ptr(platform::TimeoutError("Late.")), DiroLiteInventory::kOfferingUnconfirmed, 1},
      {"unreadable", std::make_exception_ptr(FormatError("Offering progress was not confirmed.")),
       DiroLiteInventory::kOfferingUnconfirmed, 1},
  };
  store_.items = {candle(3)};
  DiroLiteInventory& page = open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One page serves all the cases, so loads are counted from here and not from zero: the total
    // is 1 before the refusal, still 1 after it, then 2 and 3 after the other two.
    const int before = store_.list.calls;
    expand("p1");
    store_.offering.hold = true;
    // Holding the list as well stops a reload halfway, which makes the state between the failed
    // offering and the final sentence visible.
    store_.list.hold = true;
    press(offerButton("p1"));
    settle();
    store_.offering.release(c.failure);
    settle();
    if (c.reloads) {
      // The list is read again before anything is said, and the item stays in flight.
      EXPECT_EQ(store_.list.waiting(), 1u);
      EXPECT_EQ(page.offeringId(), "p1");
      EXPECT_NE(maybeFind(navigator_, "inventory-loading"), nullptr);
      store_.list.release();
      settle();
    }
    EXPECT_EQ(store_.list.calls - before, c.reloads);
    EXPECT_EQ(status(), c.sentence);
    EXPECT_FALSE(page.offeringId());
    store_.list.hold = false;
  }
}

TEST_F(InventoryScreen, NobodySignedInLoadsNothing) {
  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account_.backend, account_.config));
  // The page is built here and not by open(), because it needs inputs with the signed-out
  // controller.
  auto page = std::make_unique<DiroLiteInventory>(store_.inputs(signedOut));
  (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"inventory"}));
  settle();
  EXPECT_EQ(status(), DiroLiteInventory::kSignedOut);
  EXPECT_EQ(store_.list.calls, 0);
  press(navigator_, "inventory-refresh");
  settle();
  EXPECT_EQ(store_.list.calls, 0);
  while (!navigator_.history().empty()) navigator_.removeRoute(navigator_.history().back());
  // The page was given signedOut, so its route is removed and pending work is run before that
  // controller is disposed.
  settle();
  signedOut->dispose();
}

TEST_F(InventoryScreen, AnotherUserDropsTheOfferingAndItsMountainPage) {
  store_.items = {candle(3)};
  DiroLiteInventory& page = open();
  expand("p1");
  typeAmount("p1", "2");

  // Changed while the offering waits: its answer is dropped.
  store_.offering.hold = true;
  press(offerButton("p1"));
  settle();
  // The new stock is set before the switch, since switching the user starts the load that reads
  // it.
  store_.items = {lamp(5)};
  switchUser("second");
  EXPECT_FALSE(page.offeringId());
  EXPECT_EQ(store_.list.calls, 2);
  EXPECT_TRUE(maybeFind(navigator_, "inventory-item-p1") == nullptr);
  EXPECT_NE(maybeFind(navigator_, "inventory-item-p2"), nullptr);
  // This answer belongs to the first user's offering. Were it accepted, a mountain page would be
  // pushed and the history would grow to 2.
  store_.offering.release();
  settle();
  EXPECT_EQ(navigator_.history().size(), 1u) << "no mountain page for the previous user";
  EXPECT_EQ(status(), DiroLiteInventory::kLoaded);
  expand("p2");
  // The "2" typed for p1 under the previous user does not carry over; the new item starts at 1.
  EXPECT_EQ(find<ui::TextField>(navigator_, "inventory-offering-quantity-p2").controller().text(), "1");

  // Changed while the mountain page is open: the page closes, no reload for the old user.
  press(offerButton("p2"));
  settle();
  // The offering fake is still on hold from above, so nothing is pushed until the next release.
  EXPECT_EQ(navigator_.history().size(), 1u);
  store_.offering.release();
  settle();
  ASSERT_EQ(navigator_.history().size(), 2u);
  store_.items = {};
  switchUser("third");
  EXPECT_EQ(navigator_.history().size(), 1u);
  // Loads so far are the opening and one for each switch. Closing the mountain page by hand would
  // reload the list, so a fourth load here would mean the old user's offering had carried on.
  EXPECT_EQ(store_.list.calls, 3);
  EXPECT_TRUE(showsText(navigator_, "No inventory items are available yet."));
  EXPECT_FALSE(page.offeringId());
}

TEST_F(InventoryScreen, ALoadOvertakenByANewerOneChangesNothing) {
  store_.items = {candle(3)};
  DiroLiteInventory& page = open();
  store_.list.hold = true;
  store_.items = {lamp(2)};
  // The same controller with a different second argument is enough to start a load. The stock is
  // set before each call, so the older load answers with a lamp and the newer with 7 candles, and
  // the result tells which one was applied.
  page.updateInputs(store_.inputs(account_.controller, "older"));
  store_.items = {candle(7)};
  page.updateInputs(store_.inputs(account_.controller, "newer"));
  settle();
  ASSERT_EQ(store_.list.waiting(), 2u);
  store_.list.release();  // the older load: a lamp
  settle();
  // The end of the older load must not clear the loading state, because the newer one is still
  // waiting.
  EXPECT_TRUE(page.loading());
  EXPECT_EQ(maybeFind(navigator_, "inventory-item-p2"), nullptr);
  store_.list.release();
  settle();
  EXPECT_FALSE(page.loading());
  EXPECT_EQ(textOfKey("inventory-available-p1"), "7 available");
  EXPECT_EQ(maybeFind(navigator_, "inventory-item-p2"), nullptr);
}

TEST_F(InventoryScreen, NewSettingsFollowTheirSession) {
  store_.items = {candle(3)};
  DiroLiteInventory& page = open();
  accounts::testing::SignedInTestAccount other("someone");
  page.updateInputs(store_.inputs(other.controller));
  settle();
  EXPECT_EQ(store_.list.calls, 2) << "another account: loaded for it";

  switchUser("second");  // on the session the page left
  // The count stays at 2, so the page no longer listens to the controller it was first given.
  EXPECT_EQ(store_.list.calls, 2);
  other.backend.addAccount(accounts::DiroUsername::firebaseEmail("third"),
                           accounts::testing::SignedInTestAccount::kPassword);
  ASSERT_TRUE(platform::runUntilComplete(
      other.controller->signIn("third", accounts::testing::SignedInTestAccount::kPassword)));
  settle();
  EXPECT_EQ(store_.list.calls, 3);
  while (!navigator_.history().empty()) navigator_.removeRoute(navigator_.history().back());
  // other is a local and is destroyed before the fixture's navigator_, so the page that uses its
  // controller has to be gone by then.
  settle();
}

TEST_F(InventoryScreen, AFailedLoadKeepsTheList) {
  store_.items = {candle(3)};
  open();
  // Set after open(), so the first load succeeds and there is a list to keep when the refresh
  // fails.
  store_.list.failNext = std::make_exception_ptr(std::runtime_error("offline"));
  press(navigator_, "inventory-refresh");
  settle();
  EXPECT_EQ(status(), DiroLiteInventory::kLoadFailed);
  EXPECT_NE(maybeFind(navigator_, "inventory-item-p1"), nullptr);
}

TEST_F(InventoryScreen, TheInformationSheetOpensOnceRetriesAndGoesWithThePage) {
  store_.items = {candle(3)};
  open();
  store_.item.hold = true;
  // The prepared failure ends the first request even though hold is set; the retry then waits,
  // which lets the progress widget be checked.
  store_.item.failNext = std::make_exception_ptr(std::runtime_error("offline"));
  press(navigator_, "inventory-info-p1");
  settle();
  EXPECT_EQ(textOfKey("inventory-sheet-failure"), "The full item information could not be loaded.");
  EXPECT_EQ(textOfKey("inventory-sheet-details"), "Beeswax, hand dipped.");
  // The fresh item differs from the listed one in quantity, 9 against 3, and in its empty details,
  // so the texts below can only come from the retry's answer.
  store_.fresh = candle(9);
  store_.fresh->details = "";
  press(window_.window(), "inventory-sheet-retry");
  settle();
  EXPECT_NE(maybeFind(window_.window(), "inventory-sheet-progress"), nullptr);
  store_.item.release();
  settle();
  EXPECT_EQ(textOfKey("inventory-sheet-meta"), "Altar · 9 available");
  EXPECT_EQ(textOfKey("inventory-sheet-price"), "25 Rings");
  EXPECT_EQ(textOfKey("inventory-sheet-details"), "No description has been supplied for this item.");
  EXPECT_EQ(ui::findAllByKey(window_.window(), "inventory-item-sheet-content").size(), 1u);
}

TEST_F(InventoryScreen, TwoQuickActivationsOpenOneSheet) {
  store_.items = {candle(3)};
  open();
  store_.item.hold = true;
  auto& info = find<Gtk::Button>(navigator_, "inventory-info-p1");
  info.grab_focus();  // the keyboard's way to the button
  pressKey(info, GDK_KEY_space);
  // There is no settle() between the two presses, so the second arrives while the first is still
  // being handled.
  pressKey(info, GDK_KEY_space);  // the open sheet takes it
  settle();
  EXPECT_EQ(ui::findAllByKey(window_.window(), "inventory-item-sheet-content").size(), 1u);
  EXPECT_EQ(store_.item.calls, 1);
}

TEST_F(InventoryScreen, RemovingThePageTakesItsSheetAfterTheFrame) {
  store_.items = {candle(3)};
  DiroLiteInventory& page = open();
  store_.item.hold = true;
  press(navigator_, "inventory-info-p1");
  settle();
  store_.list.hold = true;
  // Leaves a list load waiting beside the item request, so both outlive the page. New settings for
  // the same user do not close the sheet, hence the two routes asserted next.
  page.updateInputs(store_.inputs(account_.controller, "again"));
  ASSERT_EQ(navigator_.history().size(), 2u);
  navigator_.removeRoute(navigator_.history().front());
  EXPECT_EQ(navigator_.history().size(), 1u) << "the sheet stays until the frame ends";
  settle();
  EXPECT_TRUE(navigator_.history().empty());
  // What the page left waiting ends into nothing.
  store_.item.release();
  store_.list.release();
  settle();
  EXPECT_TRUE(navigator_.history().empty());
}

TEST_F(InventoryScreen, AChangeOfUserClosesTheSheet) {
  store_.items = {candle(3)};
  open();
  store_.item.hold = true;
  press(navigator_, "inventory-info-p1");
  settle();
  switchUser("second");
  EXPECT_EQ(navigator_.history().size(), 1u);
  // The late item must not bring the closed sheet back.
  store_.item.release();
  settle();
  EXPECT_EQ(ui::findAllByKey(window_.window(), "inventory-item-sheet-content").size(), 0u);
}

}  // namespace
}  // namespace diro::desktop::testing

namespace diro::desktop::testing {
namespace {

TEST_F(InventoryScreen, ScreenshotsInEveryPresentation) {
  store_.items = {candle(3), lamp(2), {"p3", "Incense", "Altar", "", 12, "", 5}};
  for (const PresentationCase& look : allPresentations()) {
    SCOPED_TRACE(look.name);
    TestWindow window(360, 720);
    Gtk::Box root;
    // Window, presentation and navigator are built anew for each look, so nothing carries over
    // from one picture to the next.
    Presented presented(root, look);
    ui::Navigator navigator;
    root.pack_start(navigator);
    window.show(root);
    (void)navigator.push(std::make_shared<ui::PageRoute>(
        std::make_unique<DiroLiteInventory>(store_.inputs(account_.controller)), ui::RouteSettings{"inventory"}));
    pump();
    pumpFrame(navigator);
    tap(find<Gtk::Widget>(navigator, "inventory-name-p1"));
    pump();
    pumpFrame(navigator);
    saveScreenshot(window.window(), look.screenshotName("inventory-360x720"));
    navigator.removeRoute(navigator.history().back());
    pump();
  }
}

}  // namespace
}  // namespace diro::desktop::testing
