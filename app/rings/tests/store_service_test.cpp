/*
 * Drives DiroStoreService against a fake Firebase backend and checks both directions: the data it
 * sends to each callable function and what it makes of the answer. A test scripts the next reply
 * for a function by name, runs the service call to its end with runUntilComplete, then compares
 * the result, the failure text or the recorded request. Scripting must come before the call that
 * consumes the reply. The fixture's manual clock stands still, so the time inside generated
 * idempotency keys can be written out in full. Failures are told apart by sentence and by
 * exception type, because callers treat a definite refusal differently from an unknown outcome.
 */
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/rings/store_service.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

namespace diro::rings {
namespace {

using platform::Json;
using platform::runUntilComplete;
using testing::FakeFirebaseBackend;
using testing::ScriptedResponse;

using diro::testing::failureOf;

// Members are built in declaration order and destroyed in reverse, so the service, which is given
// the clock's address and the account's controller, goes away before either of them. Keep service_
// last.
class StoreServiceTest : public ::testing::Test {
 protected:
  StoreServiceTest() {
    DiroStoreService::Dependencies dependencies;
    dependencies.clock = &clock_;
    // No owner is named here, and calls go through for the signed-in account. The last test names
    // a different owner and gets a refusal instead.
    service_ = std::make_unique<DiroStoreService>(account_.controller, std::nullopt, dependencies);
  }

  // Scripts one reply for one function, so a test that makes several calls has to script each of
  // them again.
  void answer(const char* function, ScriptedResponse reply) {
    account_.backend.scriptNext(function, std::move(reply));
  }
  // Takes the newest recorded call, so the function must have been called at least once before;
  // back() on an empty list is undefined.
  Json lastData(const char* function) { return account_.backend.calls(function).back().data; }

  accounts::testing::SignedInTestAccount account_;
  // The microsecond digits, 123456, reappear at the end of the idempotency keys below. Changing
  // this value means changing those expected keys too.
  platform::ManualClock clock_{std::chrono::system_clock::time_point(std::chrono::microseconds(1767225600123456))};
  std::unique_ptr<DiroStoreService> service_;
};

TEST_F(StoreServiceTest, RefusalsBecomeTheirSentences) {
  struct Case {
    const char* status;
    bool gift;
    std::string sentence;
    bool rejected;  // a definite refusal of the gift
  };
  // The backend sends the same text in each case, so the expected sentence shows whether it was
  // passed on or replaced. PERMISSION_DENIED on a gift, for instance, yields the general sentence.
  // INVALID_ARGUMENT on a gift keeps the backend's text yet does not count as a rejection, while
  // FAILED_PRECONDITION and NOT_FOUND do.
  const std::vector<Case> cases = {
      {"FAILED_PRECONDITION", false, "Not enough Rings for this item.", false},
      {"NOT_FOUND", false, "Not enough Rings for this item.", false},
      {"INVALID_ARGUMENT", false, "Not enough Rings for this item.", false},
      {"RESOURCE_EXHAUSTED", false, "Not enough Rings for this item.", false},
      {"UNAUTHENTICATED", false, "Sign in again to use Rewards.", false},
      {"UNAVAILABLE", false, "ZizaVori is temporarily unavailable. Please try again.", false},
      {"DEADLINE_EXCEEDED", false, "ZizaVori is temporarily unavailable. Please try again.", false},
      {"INTERNAL", false, "ZizaVori could not complete that securely. Please try again.", false},
      {"PERMISSION_DENIED", true, "ZizaVori could not complete that securely. Please try again.", false},
      {"INVALID_ARGUMENT", true, "Not enough Rings for this item.", false},
      {"FAILED_PRECONDITION", true, "Not enough Rings for this item.", true},
      {"NOT_FOUND", true, "Not enough Rings for this item.", true},
  };
  for (const Case& c : cases) {
    const char* function = c.gift ? "airdropDiroInventoryItem" : "purchaseDiroStoreItem";
    answer(function, FakeFirebaseBackend::callableError(c.status, "Not enough Rings for this item."));
    // Both start at the values that mean nothing was thrown. A call that wrongly succeeds leaves
    // the sentence empty and fails the comparison below.
    bool rejected = false;
    std::string sentence;
    try {
      if (c.gift) {
        runUntilComplete(service_->airdropInventory("chat-1", "key-1", "p1", 1, "friend"));
      } else {
        runUntilComplete(service_->purchase({"p1", "Candle", "Altar", "", 10}));
      }
    } catch (const DiroInventoryGiftRejected& error) {
      // This handler has to stand before the one for std::exception, which would otherwise catch
      // the rejection first and leave the flag false.
      rejected = true;
      sentence = error.what();
    } catch (const std::exception& error) {
      sentence = error.what();
    }
    EXPECT_EQ(sentence, c.sentence) << c.status << (c.gift ? " gift" : "");
    EXPECT_EQ(rejected, c.rejected) << c.status << (c.gift ? " gift" : "");
  }
  // Reading a single item turns NOT_FOUND into a FormatError, not a store sentence.
  answer("getDiroInventoryItem", FakeFirebaseBackend::callableError("NOT_FOUND", "Gone."));
  EXPECT_THROW(runUntilComplete(service_->loadInventoryItem("p1")), FormatError);
}

TEST_F(StoreServiceTest, StorePagesAreCheckedAndCleaned) {
  // One reply mixes usable and unusable rows. The balance 120.6 rounds to 121, the price given as
  // text "15" becomes 15, and ids and titles are trimmed. A missing title gets a default, but a
  // blank one drops the row, as do an empty id and an entry that is no object. That leaves p1 and
  // p2 of five. Categories lose the duplicate, the empty text and the number.
  const Json good = {{"ringCount", 120.6}, {"hasMore", true}, {"nextCursor", "abc_DEF-9"},
                     {"items", {{{"id", " p1 "}, {"title", " Candle "}, {"ringPrice", "15"}},
                                {{"id", "p2"}},
                                {{"id", ""}, {"title", "No id"}},
                                {{"id", "p3"}, {"title", "  "}},
                                "not an item"}},
                     {"categories", {" Books ", "Books", "", 7, "Music"}}};
  answer("listDiroStore", FakeFirebaseBackend::result(good));
  // The search text goes out trimmed, and the cursor of the previous page travels as afterId.
  DiroStoreSnapshot page = runUntilComplete(service_->loadPage("Books", "  lamp ", "cursor-1"));
  EXPECT_EQ(lastData("listDiroStore"),
            (Json{{"pageSize", 40}, {"afterId", "cursor-1"}, {"category", "Books"}, {"searchQuery", "lamp"}}));
  EXPECT_EQ(page.ringCount, 121);
  ASSERT_EQ(page.items.size(), 2u);
  EXPECT_EQ(page.items[0], (DiroStoreItem{"p1", "Candle", "", "", 15}));
  EXPECT_EQ(page.items[1].title, "ZizaVori item");
  EXPECT_EQ(page.categories, (std::vector<std::string>{"Books", "Music"}));
  EXPECT_EQ(page.nextCursor, "abc_DEF-9");

  // This reply has no categories member at all, which reads as an empty list and not as a failure.
  // A null cursor is right here because hasMore is false.
  answer("listDiroStore", FakeFirebaseBackend::result({{"ringCount", 0}, {"items", Json::array()},
                                                       {"hasMore", false}, {"nextCursor", nullptr}}));
  DiroStoreSnapshot categories = runUntilComplete(service_->loadCategories());
  EXPECT_EQ(lastData("listDiroStore"),
            (Json{{"pageSize", 40}, {"categoriesOnly", true}, {"includeCategories", true}}));
  EXPECT_FALSE(categories.nextCursor);
  EXPECT_TRUE(categories.categories.empty());

  struct Case {
    const char* label;
    std::function<void(Json&)> edit;
    const char* sentence;
  };
  // Each edit breaks one rule of the good reply. The cursor and hasMore must agree: more pages
  // need a cursor, and the last page must have none. A missing nextCursor member is a malformed
  // page, whereas a null one is merely a cursor that contradicts hasMore, so the sentences differ.
  const std::vector<Case> cases = {
      {"cursor with a slash", [](Json& r) { r["nextCursor"] = "a/b"; }, "The store page cursor is invalid."},
      {"cursor too long", [](Json& r) { r["nextCursor"] = std::string(161, 'a'); }, "The store page cursor is invalid."},
      {"no more but a cursor", [](Json& r) { r["hasMore"] = false; }, "The store page cursor is invalid."},
      {"more without cursor", [](Json& r) { r["nextCursor"] = nullptr; }, "The store page cursor is invalid."},
      {"no cursor member", [](Json& r) { r.erase("nextCursor"); }, "The store page was not confirmed."},
      {"negative balance", [](Json& r) { r["ringCount"] = -1; }, "The store page was not confirmed."},
      {"items not a list", [](Json& r) { r["items"] = Json::object(); }, "The store page was not confirmed."},
      {"hasMore as text", [](Json& r) { r["hasMore"] = "true"; }, "The store page was not confirmed."},
  };
  for (const Case& c : cases) {
    // A new copy for each case keeps earlier edits from piling up, so one fault alone explains
    // each failure.
    Json reply = good;
    c.edit(reply);
    answer("listDiroStore", FakeFirebaseBackend::result(reply));
    EXPECT_EQ(failureOf(service_->loadPage(std::nullopt, "")), c.sentence) << c.label;
  }
  // Without category, search text or cursor the request carries just the page size; the optional
  // members are left out, not sent as null or empty text.
  EXPECT_EQ(lastData("listDiroStore"), (Json{{"pageSize", 40}}));
  // A reply that is not an object at all fails earlier than the page checks and gets its own
  // sentence.
  answer("listDiroStore", FakeFirebaseBackend::result(Json::array()));
  EXPECT_EQ(failureOf(service_->loadPage(std::nullopt, "")), "ZizaVori returned an invalid response.");
}

TEST_F(StoreServiceTest, PurchasesAndOfferingsCarryAFreshCleanKey) {
  answer("purchaseDiroStoreItem", FakeFirebaseBackend::result({{"ringCount", 90}, {"inventoryId", "i1"}}));
  // The product id is sent untouched, while in the key its space and slash become underscores: "a
  // b/c" gives a_b_c, followed by the clock's microseconds. The title comes from the item passed
  // in, since the reply holds none.
  DiroStorePurchase bought = runUntilComplete(service_->purchase({"a b/c", "Lamp", "", "", 30}));
  EXPECT_EQ(bought.title, "Lamp");
  EXPECT_EQ(bought.ringCount, 90);
  EXPECT_EQ(lastData("purchaseDiroStoreItem"),
            (Json{{"productId", "a b/c"}, {"idempotencyKey", "diro_a_b_c_1767225600123456"}}));

  // A whole number written as 500.0 is accepted as 500; the loop below shows that 0.5 is refused.
  // Offering keys use the fixed word altar in place of the product id.
  answer("offerDiroInventoryItem",
         FakeFirebaseBackend::result({{"altarLevel", 2}, {"altarRings", 500.0}, {"offeringValue", 30}}));
  church::DiroOfferingProgress offered = runUntilComplete(service_->offerInventory("p1", 2));
  EXPECT_EQ(offered, (church::DiroOfferingProgress{2, 500, 30}));
  EXPECT_EQ(lastData("offerDiroInventoryItem"),
            (Json{{"productId", "p1"}, {"quantity", 2}, {"idempotencyKey", "diro_altar_1767225600123456"}}));
  // Progress is refused as a whole when one value is off: a level of 10000, a ring count of
  // 1000000, a fraction, or a missing offeringValue. Nothing is rounded or filled in here, unlike
  // in the inventory rows.
  for (Json progress : {Json{{"altarLevel", 10000}, {"altarRings", 1}, {"offeringValue", 1}},
                        Json{{"altarLevel", 1}, {"altarRings", 1000000}, {"offeringValue", 1}},
                        Json{{"altarLevel", 1}, {"altarRings", 0.5}, {"offeringValue", 1}},
                        Json{{"altarLevel", 1}, {"altarRings", 0}}}) {
    answer("offerDiroInventoryItem", FakeFirebaseBackend::result(progress));
    EXPECT_EQ(failureOf(service_->offerInventory("p1", 1)), "Offering progress was not confirmed.");
  }
}

TEST_F(StoreServiceTest, InventoryItemsAreReadLeniently) {
  // Quantities and prices are rounded, so "3" stays 3 and 2.5 becomes 3. Rows are dropped when the
  // quantity is not a number or is 0, or when the id is empty, which leaves p1 and p2. Missing
  // names and categories get defaults.
  answer("listDiroInventory",
         FakeFirebaseBackend::result(
             {{"items",
               {{{"id", "p1"}, {"quantity", "3"}, {"ringPrice", 2.5}},
                {{"id", "p2"}, {"quantity", 2.5}, {"name", ""}},
                {{"id", "p3"}, {"quantity", "x"}},
                {{"id", "p4"}, {"quantity", 0}},
                {{"id", ""}, {"quantity", 4}}}}}));
  std::vector<DiroStoreInventoryItem> items = runUntilComplete(service_->loadInventory());
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], (DiroStoreInventoryItem{"p1", "Inventory item", "ZizaVori", "", "", 3, 3}));
  EXPECT_EQ(items[1].quantity, 3);
  EXPECT_EQ(items[1].name, "");  // present but empty stays empty

  // An items member that is no list gives an empty inventory, where the same mistake in a store
  // page is a failure.
  answer("listDiroInventory", FakeFirebaseBackend::result({{"items", "none"}}));
  EXPECT_TRUE(runUntilComplete(service_->loadInventory()).empty());

  // The answer must be about the item that was asked for. A reply for p2 to a request for p1 is
  // refused even though it is well formed.
  answer("getDiroInventoryItem", FakeFirebaseBackend::result({{"id", "p2"}, {"quantity", 1}}));
  EXPECT_EQ(failureOf(service_->loadInventoryItem("p1")), "Inventory item changed.");

  // The inventory screen gets the same rows through its loaders.
  answer("listDiroInventory", FakeFirebaseBackend::result({{"items", {{{"id", "p1"}, {"quantity", 1}}}}}));
  answer("getDiroInventoryItem", FakeFirebaseBackend::result({{"id", "p1"}, {"quantity", 5}}));
  // The lambdas below hold this plain pointer, so the service must outlive the inventory built
  // from them. It does, being a fixture member while the inventory is local to the test.
  DiroStoreService* service = service_.get();
  desktop::DiroLiteInventoryInputs inventory = buildDiroInventory(
      [service] { return service->loadInventory(); }, [this] { return account_.controller->uid(); },
      account_.controller, "inventory-owner:" + account_.uid,
      [service](std::string id) { return service->loadInventoryItem(std::move(id)); },
      [service](std::string id, std::int64_t quantity) { return service->offerInventory(std::move(id), quantity); });
  auto records = runUntilComplete(inventory.loadItems());
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].category, "ZizaVori");
  // The list said 1 and the single-item reply says 5, so getting 5 proves that a reload asks the
  // backend again.
  EXPECT_EQ(runUntilComplete(inventory.reloadItem(records[0])).quantity, 5);
  EXPECT_EQ(inventory.key, "inventory-owner:" + account_.uid);
}

TEST_F(StoreServiceTest, AnOfferingIsRefusedOnlyByTheBackendsVerdict) {
  // What the page may say depends on it: a refusal left the inventory as it was; a lost,
  // late or unreadable answer may hide an offering that was made.
  struct Case {
    // A function and not a reply, because the last case arms the backend to lose its answer and
    // scripts none.
    std::function<void()> script;
    bool refused;
  };
  const std::vector<Case> cases = {
      {[this] { answer("offerDiroInventoryItem", FakeFirebaseBackend::callableError("FAILED_PRECONDITION", "Too few.")); }, true},
      {[this] { answer("offerDiroInventoryItem", FakeFirebaseBackend::callableError("NOT_FOUND", "Gone.")); }, true},
      {[this] { answer("offerDiroInventoryItem", FakeFirebaseBackend::callableError("PERMISSION_DENIED", "No.")); }, true},
      {[this] { answer("offerDiroInventoryItem", FakeFirebaseBackend::callableError("DEADLINE_EXCEEDED", "Late.")); }, false},
      {[this] { answer("offerDiroInventoryItem", FakeFirebaseBackend::callableError("UNAVAILABLE", "Down.")); }, false},
      {[this] { answer("offerDiroInventoryItem", FakeFirebaseBackend::callableError("INTERNAL", "Oops.")); }, false},
      {[this] { answer("offerDiroInventoryItem", FakeFirebaseBackend::result("not a map")); }, false},
      {[this] { account_.backend.loseNextReply("offerDiroInventoryItem"); }, false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // Scripting waits until the case's own turn, so just one prepared outcome is pending for the
    // call that follows.
    cases[i].script();
    bool refused = false;
    try {
      runUntilComplete(service_->offerInventory("p1", 1));
      // Without this, a call that succeeded would look the same as a failure that was not a
      // refusal, and the cases expecting false would pass.
      ADD_FAILURE() << "the offering went through";
    } catch (const desktop::DiroOfferingRefused&) {
      refused = true;
    } catch (const std::exception&) {
    }
    EXPECT_EQ(refused, cases[i].refused);
  }
  // A gift keeps its own, narrower verdicts.
  answer("airdropDiroInventoryItem", FakeFirebaseBackend::callableError("PERMISSION_DENIED", "No."));
  // The same PERMISSION_DENIED that refuses an offering is for a gift an ordinary StateError, not
  // a DiroInventoryGiftRejected.
  EXPECT_THROW(runUntilComplete(service_->airdropInventory("chat-1", "key-1", "p1", 1, "friend")), StateError);
}

TEST_F(StoreServiceTest, GiftsAreConfirmedByTheirReceipt) {
  // The receipt repeats the chat, recipient, product and quantity of the gift, and adds the ids of
  // what was created. The quantity 2.0 matches the 2 that was sent.
  const Json receipt = {{"status", "delivered"}, {"chatId", "chat-1"}, {"recipientUid", "friend"},
                        {"productId", "p1"}, {"quantity", 2.0}, {"inventoryId", "inv-9"},
                        {"messageId", "m-3"}};
  answer("airdropDiroInventoryItem", FakeFirebaseBackend::result(receipt));
  runUntilComplete(service_->airdropInventory("chat-1", "gift-key", "p1", 2, "friend"));
  EXPECT_EQ(lastData("airdropDiroInventoryItem"),
            (Json{{"chatId", "chat-1"}, {"recipientUid", "friend"}, {"productId", "p1"},
                  {"quantity", 2}, {"idempotencyKey", "gift-key"}}));

  // A successful reply is not enough: a missing message id, an empty inventory id, another status,
  // or a quantity or recipient that differs from the request leaves the gift unconfirmed.
  for (auto edit : std::vector<std::function<void(Json&)>>{
           [](Json& r) { r.erase("messageId"); }, [](Json& r) { r["inventoryId"] = ""; },
           [](Json& r) { r["quantity"] = 3; }, [](Json& r) { r["status"] = "queued"; },
           [](Json& r) { r["recipientUid"] = "stranger"; }}) {
    Json reply = receipt;
    edit(reply);
    answer("airdropDiroInventoryItem", FakeFirebaseBackend::result(reply));
    EXPECT_EQ(failureOf(service_->airdropInventory("chat-1", "gift-key", "p1", 2, "friend")),
              "The inventory gift receipt was not confirmed.");
  }
  // The count is taken before the call and compared after it, which shows that a quantity of 0 is
  // turned down without a request being sent.
  const std::size_t calls = account_.backend.calls("airdropDiroInventoryItem").size();
  EXPECT_EQ(failureOf(service_->airdropInventory("chat-1", "gift-key", "p1", 0, "friend")),
            "Choose a whole gift quantity.");
  EXPECT_EQ(account_.backend.calls("airdropDiroInventoryItem").size(), calls);
}

TEST_F(StoreServiceTest, AServiceForNobodyOrAnotherAccountCallsNothing) {
  // The controller is signed in, but as a different user than the one named here, so the service
  // refuses before it reaches the backend.
  DiroStoreService someoneElse(account_.controller, std::string("other-user"));
  EXPECT_EQ(failureOf(someoneElse.loadInventory()), DiroStoreService::kOwnerChanged);
  // This controller shares the fixture's backend, so a request made by either service would show
  // up in the counts at the end.
  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account_.backend, account_.config));
  DiroStoreService nobody(signedOut);
  EXPECT_FALSE(nobody.expectedUid());
  EXPECT_EQ(failureOf(nobody.loadPage(std::nullopt, "")), DiroStoreService::kOwnerChanged);
  EXPECT_EQ(failureOf(nobody.purchase({"p1", "Lamp", "", "", 1})), DiroStoreService::kOwnerChanged);
  signedOut->dispose();
  // Counts cannot be negative, so a sum of 0 means that none of the three functions was reached.
  EXPECT_EQ(account_.backend.requestCount("listDiroStore") + account_.backend.requestCount("listDiroInventory") +
                account_.backend.requestCount("purchaseDiroStoreItem"),
            0u);
}

}  // namespace
}  // namespace diro::rings
