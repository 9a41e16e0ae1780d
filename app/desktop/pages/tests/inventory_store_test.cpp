/*
 * Runs the inventory page over the real Rings store client and a scripted backend, so the wording
 * of outcomes and the requests sent are tested together. A list answer is scripted before the page
 * opens, because opening starts the load. Each test then pumps until the page reports kLoaded,
 * acts through the widgets, and checks both the labels and the calls the backend recorded.
 */
#include "inventory_fixture.h"

#include <diro/rings/store_service.h>

namespace diro::desktop::testing {
namespace {

using platform::Json;

// The page over the Rings store client and the fake backend, as the home builds it.
class InventoryOverTheStore : public InventoryScreen {
 protected:
  DiroLiteInventory& openOverStore() {
    // The callbacks below capture copies of the service and controller pointers instead of `this`,
    // so the page's calls keep using the service they were built with even if service_ is replaced
    // later.
    service_ = std::make_shared<rings::DiroStoreService>(account_.controller);
    auto service = service_;
    auto auth = account_.controller;
    DiroLiteInventoryInputs inputs = rings::buildDiroInventory(
        [service] { return service->loadInventory(); }, [auth] { return auth->uid(); }, auth,
        "inventory-owner:" + account_.uid,
        [service](std::string id) { return service->loadInventoryItem(std::move(id)); },
        [service](std::string id, std::int64_t quantity) { return service->offerInventory(std::move(id), quantity); });
    auto page = std::make_unique<DiroLiteInventory>(std::move(inputs));
    // Taken before the move: ownership goes to the route, but the page object stays at the same
    // address.
    DiroLiteInventory& made = *page;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"inventory"}));
    // Returns without settling, unlike open() in the base class, so the list may still be loading
    // here.
    return made;
  }
  void answerList(std::int64_t quantity) {
    account_.backend.scriptNext(
        "listDiroInventory",
        FakeFirebaseBackend::result({{"items", {{{"id", "p1"}, {"name", "Candle"}, {"quantity", quantity}}}}}));
  }
  std::shared_ptr<rings::DiroStoreService> service_;
};

TEST_F(InventoryOverTheStore, ALostAnswerIsNeverCalledARefusal) {
  answerList(3);
  DiroLiteInventory& page = openOverStore();
  ASSERT_TRUE(pumpUntil([&] { return page.status() == std::string(DiroLiteInventory::kLoaded); }, "the list"));
  settle();
  expand("p1");
  typeAmount("p1", "2");

  // The backend made the offering, but its answer was lost on the way.
  account_.backend.loseNextReply("offerDiroInventoryItem");
  account_.backend.function("offerDiroInventoryItem", [](const FakeCallableRequest&) {
    return FakeFirebaseBackend::result({{"altarLevel", 1}, {"altarRings", 20}, {"offeringValue", 20}});
  });
  // Scripted for the read that follows the lost answer: 3 listed less the 2 offered leaves 1.
  answerList(1);
  press(offerButton("p1"));
  ASSERT_TRUE(pumpUntil([&] { return !page.offeringId(); }, "the offering's end", std::chrono::seconds(20)));
  settle();
  EXPECT_EQ(status(), DiroLiteInventory::kOfferingUnconfirmed);
  EXPECT_EQ(textOfKey("inventory-available-p1"), "1 available");
  const Json sent = account_.backend.calls("offerDiroInventoryItem").back().data;
  EXPECT_EQ(sent["productId"], "p1");
  EXPECT_EQ(sent["quantity"], 2);

  // A refusal keeps its own sentence and reads nothing again.
  const std::size_t lists = account_.backend.calls("listDiroInventory").size();
  // `lists` was taken just before this, so the later comparison counts only list reads made since
  // the refusal was scripted.
  account_.backend.scriptNext("offerDiroInventoryItem",
                              FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "Not enough items."));
  expand("p1");
  typeAmount("p1", "1");
  press(offerButton("p1"));
  ASSERT_TRUE(pumpUntil([&] { return page.status() == std::string(DiroLiteInventory::kOfferingRefused); },
                        "the refusal"));
  EXPECT_EQ(account_.backend.calls("listDiroInventory").size(), lists);
}

TEST_F(InventoryOverTheStore, TheSheetShowsTheStoresFreshRecord) {
  answerList(3);
  DiroLiteInventory& page = openOverStore();
  ASSERT_TRUE(pumpUntil([&] { return page.status() == std::string(DiroLiteInventory::kLoaded); }, "the list"));
  settle();
  // The quantity differs from the listed one (4 against 3) and the category and details are new,
  // so the expected texts can come only from this record.
  account_.backend.scriptNext("getDiroInventoryItem",
                              FakeFirebaseBackend::result({{"id", "p1"}, {"name", "Candle"}, {"quantity", 4},
                                                           {"category", "Light"}, {"details", "Tall."}}));
  press(navigator_, "inventory-info-p1");
  // The presence check comes first because textOfKey needs the label to exist; the text is then
  // compared until the fresh record has replaced whatever the sheet showed before.
  ASSERT_TRUE(pumpUntil([&] { return maybeFind(window_.window(), "inventory-sheet-meta") &&
                                     textOfKey("inventory-sheet-meta") == "Light · 4 available"; },
                        "the fresh record"));
  EXPECT_EQ(textOfKey("inventory-sheet-details"), "Tall.");
  EXPECT_EQ(account_.backend.calls("getDiroInventoryItem").back().data, (Json{{"productId", "p1"}}));
}

}  // namespace
}  // namespace diro::desktop::testing
