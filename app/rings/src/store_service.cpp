/*
 * Sends store and inventory requests to the callable backend and turns the JSON replies into typed
 * values. Each request goes through call(), which checks the account before and after and
 * translates backend errors into exceptions that carry a sentence for the user. Display fields are
 * read leniently, with defaults, while the paging fields of a store page and the receipt of a gift
 * must match exactly or the reply is rejected. buildDiroInventory binds such loaders and offers to
 * the inputs of the desktop inventory, converting items to records on the way.
 */
#include <diro/rings/store_service.h>

#include "unicode_text.h"

#include <cmath>
#include <exception>
#include <limits>
#include <set>

namespace diro::rings {
namespace {

using platform::Json;
using platform::Task;

constexpr const char* kInvalidResponse = "ZizaVori returned an invalid response.";

// The member as trimmed text; `fallback` when it is absent or null.
std::string text(const Json& map, const char* key, const std::string& fallback) {
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return fallback;
  // A member of another type is kept as its JSON text, so 12 reads as "12". A blank string gives
  // an empty text rather than the fallback, which is how callers can still drop it.
  const std::string raw = found->is_string() ? found->get<std::string>() : found->dump();
  return std::string(detail::trimText(raw));
}

// A number rounded (halves away from zero); anything else read as a decimal integer; 0 when
// it does not read.
std::int64_t integer(const Json& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return 0;
  if (found->is_number_integer()) return found->get<std::int64_t>();
  if (found->is_number_float()) {
    const double value = std::round(found->get<double>());
    // The bound lies just under the largest 64-bit integer, about 9.22e18, so the cast below
    // cannot overflow. 2.5 becomes 3 and -2.5 becomes -3.
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18) return 0;
    return static_cast<std::int64_t>(value);
  }
  // Other types go through their JSON text: "+7" gives 7, while "2.5", true and "7 rings" each
  // contain something other than digits and give 0.
  const std::string raw(detail::trimText(found->is_string() ? found->get<std::string>() : found->dump()));
  std::size_t at = 0;
  if (at < raw.size() && (raw[at] == '+' || raw[at] == '-')) ++at;
  // An empty text or a sign on its own.
  if (at == raw.size()) return 0;
  for (std::size_t i = at; i < raw.size(); ++i) {
    if (raw[i] < '0' || raw[i] > '9') return 0;
  }
  // Only digits are left by now, so what can still fail is a number too large for 64 bits.
  try {
    return std::stoll(raw);
  } catch (const std::exception&) {
    return 0;
  }
}

// Returns its argument by reference. A caller passing a temporary has to copy the result within
// the same statement, as `Json reply = requireMap(co_await ...)` does.
const Json& requireMap(const Json& reply) {
  if (!reply.is_object()) throw FormatError(kInvalidResponse);
  return reply;
}

bool isCursor(const Json& value) {
  if (!value.is_string()) return false;
  const std::string& cursor = value.get_ref<const std::string&>();
  if (cursor.empty() || cursor.size() > 160) return false;
  for (char c : cursor) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Strict about the page as a whole and lenient about its entries: a bad count, list or cursor
// throws, whereas a malformed item or category is skipped and the rest of the page is kept.
DiroStoreSnapshot snapshotFrom(const Json& reply) {
  requireMap(reply);
  auto ringCount = reply.find("ringCount");
  auto items = reply.find("items");
  auto hasMore = reply.find("hasMore");
  if (ringCount == reply.end() || !ringCount->is_number() || !std::isfinite(ringCount->get<double>()) ||
      ringCount->get<double>() < 0 || items == reply.end() || !items->is_array() ||
      hasMore == reply.end() || !hasMore->is_boolean() || !reply.contains("nextCursor")) {
    throw FormatError("The store page was not confirmed.");
  }
  // The key was checked above even though its value may be null, because reading an absent key
  // from a const object with [] is undefined.
  const Json& cursor = reply["nextCursor"];
  const bool more = hasMore->get<bool>();
  // The two fields have to agree: a page with more to come needs a usable cursor, and the last
  // page needs an explicit null.
  if (more ? !isCursor(cursor) : !cursor.is_null()) {
    throw FormatError("The store page cursor is invalid.");
  }
  DiroStoreSnapshot snapshot;
  snapshot.ringCount = integer(reply, "ringCount");
  for (const Json& entry : *items) {
    if (!entry.is_object()) continue;
    DiroStoreItem item;
    item.productId = text(entry, "id", "");
    item.title = text(entry, "title", "ZizaVori item");
    item.category = text(entry, "category", "");
    item.thumbnailUrl = text(entry, "thumbnailUrl", "");
    item.ringPrice = integer(entry, "ringPrice");
    // The default title covers only an absent or null one. A title of blanks trims to nothing, and
    // the item is left out.
    if (!item.productId.empty() && !item.title.empty()) snapshot.items.push_back(std::move(item));
  }
  auto categories = reply.find("categories");
  if (categories != reply.end() && categories->is_array()) {
    std::set<std::string> seen;
    for (const Json& category : *categories) {
      if (!category.is_string()) continue;
      std::string name(detail::trimText(category.get<std::string>()));
      // Compared after trimming, so " Books" and "Books" count once; the order of first appearance
      // is kept.
      if (!name.empty() && seen.insert(name).second) snapshot.categories.push_back(name);
    }
  }
  if (more) snapshot.nextCursor = cursor.get<std::string>();
  return snapshot;
}

bool sameText(const Json& reply, const char* key, const std::string& expected) {
  auto found = reply.find(key);
  return found != reply.end() && found->is_string() && found->get<std::string>() == expected;
}

bool nonEmptyText(const Json& reply, const char* key) {
  auto found = reply.find(key);
  return found != reply.end() && found->is_string() && !found->get_ref<const std::string&>().empty();
}

// Takes the task by value so that the coroutine frame owns it while suspended.
Task<std::vector<desktop::DiroInventoryRecord>> recordsOf(
    Task<std::vector<DiroStoreInventoryItem>> loading) {
  std::vector<DiroStoreInventoryItem> items = co_await std::move(loading);
  std::vector<desktop::DiroInventoryRecord> records;
  records.reserve(items.size());
  for (const DiroStoreInventoryItem& item : items) records.push_back(item.toRecord());
  co_return records;
}

Task<desktop::DiroInventoryRecord> recordOf(Task<DiroStoreInventoryItem> loading) {
  DiroStoreInventoryItem item = co_await std::move(loading);
  co_return item.toRecord();
}

// Statuses with which the backend turns an offering down before changing anything; the others
// (a deadline, an unavailable or failing server) say nothing about whether it was made.
bool refusesOffering(const std::string& status) {
  static const std::set<std::string> refusals = {"failed-precondition", "not-found", "invalid-argument",
                                                 "resource-exhausted", "unauthenticated",
                                                 "permission-denied", "already-exists", "out-of-range"};
  return refusals.contains(status);
}

}  // namespace

// Never rejects an entry: a missing id becomes empty and an unreadable quantity 0, and the callers
// decide whether such an item is usable.
DiroStoreInventoryItem DiroStoreInventoryItem::fromMap(const Json& map) {
  DiroStoreInventoryItem item;
  item.id = text(map, "id", "");
  item.name = text(map, "name", "Inventory item");
  item.category = text(map, "category", "ZizaVori");
  item.details = text(map, "details", "");
  item.thumbnailUrl = text(map, "thumbnailUrl", "");
  item.quantity = integer(map, "quantity");
  item.ringPrice = integer(map, "ringPrice");
  return item;
}

// The values are matched by position and several are plain texts, so swapping two of them would
// still compile.
desktop::DiroInventoryRecord DiroStoreInventoryItem::toRecord() const {
  return {id, name, category, details, quantity, thumbnailUrl, ringPrice};
}

// Binds the service to one account: the given uid, or else the one signed in now. The fallback
// reads the member auth_, since the parameter has been moved from, so auth_ has to be declared
// before expectedUid_.
DiroStoreService::DiroStoreService(std::shared_ptr<accounts::DiroAuthController> auth,
                                   std::optional<std::string> expectedUid, Dependencies dependencies)
    : auth_(std::move(auth)),
      expectedUid_(expectedUid ? std::move(expectedUid) : auth_->uid()),
      dependencies_(dependencies) {}

// Throws as well when no uid was known at construction, so call() may dereference expectedUid_
// after it.
void DiroStoreService::checkOwner() const {
  if (!expectedUid_ || auth_->uid() != expectedUid_) throw StateError(kOwnerChanged);
}

// The second owner check discards a reply that arrives after the account has changed, even if the
// backend has carried out the request. `refusals` selects how a refusal is reported; exceptions
// other than the callable one pass through untranslated.
Task<Json> DiroStoreService::call(std::string functionName, Json data, Refusals refusals) {
  checkOwner();
  std::exception_ptr translated;
  bool refusedOffering = false;
  Json reply;
  try {
    reply = co_await auth_->callAuthenticatedForUid(*expectedUid_, std::move(functionName),
                                                    std::move(data));
  } catch (const accounts::FirebaseCallableRestException& error) {
    const std::string& status = error.status();
    const bool inventoryGift = refusals == Refusals::gift;
    // Worked out here because `status` refers into the exception, which is gone after the handler.
    refusedOffering = refusesOffering(status);
    // Comes first so that a gift refused with these two statuses gets its own type; for other
    // requests they fall through to the FormatError branch below.
    if (inventoryGift && (status == "failed-precondition" || status == "not-found")) {
      translated = std::make_exception_ptr(DiroInventoryGiftRejected(error.message()));
    } else if (status == "unauthenticated") {
      translated = std::make_exception_ptr(StateError("Sign in again to use Rewards."));
    } else if (status == "failed-precondition" || status == "not-found" ||
               status == "invalid-argument" || status == "resource-exhausted") {
      translated = std::make_exception_ptr(FormatError(error.message()));
    } else if (status == "unavailable" || status == "deadline-exceeded") {
      translated = std::make_exception_ptr(
          StateError("ZizaVori is temporarily unavailable. Please try again."));
    } else {
      translated = std::make_exception_ptr(
          StateError("ZizaVori could not complete that securely. Please try again."));
    }
  }
  // Changes the type but keeps the sentence. An offering refused with "not-found" carries the
  // backend's message, one refused with "permission-denied" the general sentence, and both arrive
  // as DiroOfferingRefused. "unavailable" stays a StateError, because the offering may have been
  // made.
  if (translated && refusals == Refusals::offering && refusedOffering) {
    try {
      // Rethrown only to read the sentence back out of the exception_ptr.
      std::rethrow_exception(translated);
    } catch (const std::exception& sentence) {
      translated = std::make_exception_ptr(desktop::DiroOfferingRefused(sentence.what()));
    }
  }
  if (translated) std::rethrow_exception(translated);
  checkOwner();
  co_return reply;
}

// Appends the clock's microseconds and replaces whatever is not an ASCII letter, digit, '_' or
// '-'. The prefix "diro_a.b_" at 1000 microseconds gives "diro_a_b_1000". Calls at different
// microseconds get different keys.
std::string DiroStoreService::idempotencyKey(const std::string& prefix) const {
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          dependencies_.clock->now().time_since_epoch())
                          .count();
  std::string key = prefix + std::to_string(micros);
  for (char& c : key) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '_' || c == '-';
    if (!ok) c = '_';
  }
  return key;
}

// Optional filters are left out of the request when unset, and so is a search of blanks only.
Task<DiroStoreSnapshot> DiroStoreService::loadPage(std::optional<std::string> category,
                                                   std::string searchQuery,
                                                   std::optional<std::string> afterId) {
  Json data = Json::object();
  data["pageSize"] = kPageSize;
  if (afterId) data["afterId"] = *afterId;
  if (category) data["category"] = *category;
  const std::string query(detail::trimText(searchQuery));
  if (!query.empty()) data["searchQuery"] = query;
  Json reply = co_await call("listDiroStore", std::move(data));
  co_return snapshotFrom(reply);
}

// Uses the same parser as loadPage, so this reply too must contain ringCount, items, hasMore and
// nextCursor, although the request asks for categories only.
Task<DiroStoreSnapshot> DiroStoreService::loadCategories() {
  Json data = Json::object();
  data["pageSize"] = kPageSize;
  data["categoriesOnly"] = true;
  data["includeCategories"] = true;
  Json reply = co_await call("listDiroStore", std::move(data));
  co_return snapshotFrom(reply);
}

Task<DiroStorePurchase> DiroStoreService::purchase(DiroStoreItem item) {
  Json data = Json::object();
  data["productId"] = item.productId;
  data["idempotencyKey"] = idempotencyKey("diro_" + item.productId + "_");
  Json reply = requireMap(co_await call("purchaseDiroStoreItem", std::move(data)));
  // The title of the requested item stands in when the reply has none.
  co_return DiroStorePurchase{text(reply, "title", item.title), integer(reply, "ringCount")};
}

Task<std::vector<DiroStoreInventoryItem>> DiroStoreService::loadInventory() {
  Json reply = requireMap(co_await call("listDiroInventory", Json::object()));
  std::vector<DiroStoreInventoryItem> items;
  auto list = reply.find("items");
  // A reply without a list counts as an empty inventory, not as an error.
  if (list == reply.end() || !list->is_array()) co_return items;
  for (const Json& entry : *list) {
    if (!entry.is_object()) continue;
    DiroStoreInventoryItem item = DiroStoreInventoryItem::fromMap(entry);
    // Entries that are used up or have no id are not shown.
    if (!item.id.empty() && item.quantity > 0) items.push_back(std::move(item));
  }
  co_return items;
}

Task<DiroStoreInventoryItem> DiroStoreService::loadInventoryItem(std::string productId) {
  Json data = Json::object();
  data["productId"] = productId;
  Json reply = requireMap(co_await call("getDiroInventoryItem", std::move(data)));
  DiroStoreInventoryItem item = DiroStoreInventoryItem::fromMap(reply);
  // The reply's id has been trimmed and the comparison is exact, so a productId with outer spaces
  // never matches.
  if (item.id != productId) throw StateError("Inventory item changed.");
  co_return item;
}

Task<church::DiroOfferingProgress> DiroStoreService::offerInventory(std::string productId,
                                                                   std::int64_t quantity) {
  Json data = Json::object();
  data["productId"] = productId;
  data["quantity"] = quantity;
  data["idempotencyKey"] = idempotencyKey("diro_altar_");
  // Refusals::offering lets the caller tell an offering that was turned down from one whose
  // outcome is unknown.
  Json reply = requireMap(co_await call("offerDiroInventoryItem", std::move(data), Refusals::offering));
  co_return church::DiroOfferingProgress::fromMap(reply);
}

// The key comes from the caller, unlike in purchase() and offerInventory(), so a repeated attempt
// can carry the same one.
Task<void> DiroStoreService::airdropInventory(std::string chatId, std::string idempotencyKey,
                                              std::string productId, std::int64_t quantity,
                                              std::string recipientUid) {
  if (quantity < 1) throw ArgumentError("Choose a whole gift quantity.");
  Json data = Json::object();
  data["chatId"] = chatId;
  data["recipientUid"] = recipientUid;
  data["productId"] = productId;
  data["quantity"] = quantity;
  data["idempotencyKey"] = idempotencyKey;
  Json reply = requireMap(co_await call("airdropDiroInventoryItem", std::move(data), Refusals::gift));
  auto given = reply.find("quantity");
  // The receipt has to repeat the request field by field and name both created ids. The quantity
  // is compared as a double, so 2 and 2.0 both confirm a gift of 2. A mismatch throws after the
  // backend has answered, so the error doesn't prove that nothing was given.
  const bool confirmed = sameText(reply, "status", "delivered") && sameText(reply, "chatId", chatId) &&
                         sameText(reply, "recipientUid", recipientUid) &&
                         sameText(reply, "productId", productId) && given != reply.end() &&
                         given->is_number() &&
                         given->get<double>() == static_cast<double>(quantity) &&
                         nonEmptyText(reply, "inventoryId") && nonEmptyText(reply, "messageId");
  if (!confirmed) throw FormatError("The inventory gift receipt was not confirmed.");
}

// The lambdas hold their own copies of the functions and are not coroutines themselves: the task
// they start is moved into recordsOf or recordOf, so no suspended frame refers to their captures.
desktop::DiroLiteInventoryInputs buildDiroInventory(
    std::function<Task<std::vector<DiroStoreInventoryItem>>()> loadInventory,
    std::function<std::optional<std::string>()> currentUid,
    std::shared_ptr<accounts::DiroAuthController> auth, std::string key,
    std::function<Task<DiroStoreInventoryItem>(std::string)> loadItem,
    std::function<Task<church::DiroOfferingProgress>(std::string, std::int64_t)> offer) {
  desktop::DiroLiteInventoryInputs inventory;
  inventory.loadItems = [loadInventory] { return recordsOf(loadInventory()); };
  // Only the id of the record is used, so an outdated record still names the right item.
  inventory.offer = [offer](desktop::DiroInventoryRecord record, std::int64_t quantity) {
    return offer(record.id, quantity);
  };
  inventory.reloadItem = [loadItem](desktop::DiroInventoryRecord record) {
    return recordOf(loadItem(record.id));
  };
  inventory.currentUid = std::move(currentUid);
  inventory.auth = std::move(auth);
  inventory.key = std::move(key);
  return inventory;
}

}  // namespace diro::rings
