/*
 * Holds the shopping plan, its items and the operations that describe a single change, as values
 * checked on construction and converted to and from JSON with a fixed key set. Each fromJson()
 * reads the members into a Fields struct and passes it to the constructor, which applies the
 * limits, so values built in code and values read from JSON obey the same rules. Items are checked
 * one by one before the plan checks the list as a whole.
 */
#include <diro/shopping/shop_records.h>

#include "shop_json.h"
#include "shop_text.h"

#include <diro/platform/errors.h>

#include <array>
#include <regex>
#include <set>

namespace diro::shopping {
namespace {

// fromJson() looks names up through these three tables, so a new enumerator needs an entry here as
// well as a case in its nameOf().
constexpr std::array kMerchants = {OstrelShopMerchant::walmart, OstrelShopMerchant::target,
                                   OstrelShopMerchant::homeDepot, OstrelShopMerchant::lowes,
                                   OstrelShopMerchant::bestBuy, OstrelShopMerchant::ebay};
constexpr std::array kStates = {OstrelShopPlanState::draft, OstrelShopPlanState::ready,
                                OstrelShopPlanState::opened, OstrelShopPlanState::complete};
constexpr std::array kTypes = {
    OstrelShopOperationType::addItem, OstrelShopOperationType::updateItem,
    OstrelShopOperationType::removeItem, OstrelShopOperationType::setBudgetNote,
    OstrelShopOperationType::markItemComplete};

// Item ids and mutation ids.
void checkIdentifier(const std::string& text, const std::string& label) {
  // The first character must be a letter or digit: "a:1" passes, ":a1" and "a 1" do not. The
  // pattern is compiled once, on first use.
  static const std::regex kIdentifier("^[A-Za-z0-9][A-Za-z0-9._:-]*$");
  const int length = detail::units(text);
  // The length is tested first, so the pattern never runs on more than 128 units.
  if (length < 1 || length > 128 || !std::regex_match(text, kIdentifier)) {
    throw ArgumentError(label, text, "Invalid identifier.");
  }
}

// Descriptions and notes: not blank, at most `limit` units untrimmed, no NUL; kept as given.
void checkBoundedText(const std::string& text, int limit, const std::string& label) {
  // find() searches the whole std::string and so sees a NUL in the middle, where a C string
  // function would stop.
  if (detail::isBlank(text) || detail::units(text) > limit ||
      text.find('\0') != std::string::npos) {
    throw ArgumentError(label, text, "Invalid or oversized text.");
  }
}

// An absent text is written as null and its key is kept, because fromJson() demands the exact key
// set.
OrderedJson optionalJson(const std::optional<std::string>& text) {
  return text ? OrderedJson(*text) : OrderedJson(nullptr);
}

}  // namespace

std::string_view nameOf(OstrelShopMerchant merchant) {
  // There is no default label, which lets the compiler warn when an enumerator has no case; the
  // return after the switch serves values outside the enumeration.
  switch (merchant) {
    case OstrelShopMerchant::walmart: return "walmart";
    case OstrelShopMerchant::target: return "target";
    case OstrelShopMerchant::homeDepot: return "homeDepot";
    case OstrelShopMerchant::lowes: return "lowes";
    case OstrelShopMerchant::bestBuy: return "bestBuy";
    case OstrelShopMerchant::ebay: return "ebay";
  }
  return "walmart";
}

std::string_view nameOf(OstrelShopPlanState state) {
  switch (state) {
    case OstrelShopPlanState::draft: return "draft";
    case OstrelShopPlanState::ready: return "ready";
    case OstrelShopPlanState::opened: return "opened";
    case OstrelShopPlanState::complete: return "complete";
  }
  return "draft";
}

std::string_view nameOf(OstrelShopOperationType type) {
  switch (type) {
    case OstrelShopOperationType::addItem: return "addItem";
    case OstrelShopOperationType::updateItem: return "updateItem";
    case OstrelShopOperationType::removeItem: return "removeItem";
    case OstrelShopOperationType::setBudgetNote: return "setBudgetNote";
    case OstrelShopOperationType::markItemComplete: return "markItemComplete";
  }
  return "addItem";
}

std::string_view nameOf(OstrelShopTab tab) {
  switch (tab) {
    case OstrelShopTab::products: return "products";
    case OstrelShopTab::recommendations: return "recommendations";
    case OstrelShopTab::walmart: return "walmart";
  }
  return "products";
}

// The prefixed form is not what JSON carries; toJson() uses the bare nameOf().
std::string toString(OstrelShopMerchant merchant) {
  return "OstrelShopMerchant." + std::string(nameOf(merchant));
}
std::string toString(OstrelShopPlanState state) {
  return "OstrelShopPlanState." + std::string(nameOf(state));
}
std::string toString(OstrelShopOperationType type) {
  return "OstrelShopOperationType." + std::string(nameOf(type));
}
std::string toString(OstrelShopTab tab) { return "OstrelShopTab." + std::string(nameOf(tab)); }

// ---- OstrelShopItem ----

OstrelShopItem::OstrelShopItem(Fields fields) : fields_(std::move(fields)) {
  // The checks read fields_, since the parameter has already been moved from. A throw here means
  // that no item comes into being.
  checkIdentifier(fields_.id, "item id");
  checkBoundedText(fields_.description, 160, "item description");
  // Both ends are allowed: 1 and 999 pass, 0 and 1000 are refused.
  if (fields_.quantity < 1 || fields_.quantity > 999) {
    throw ArgumentError("quantity", std::to_string(fields_.quantity), "Must be 1 through 999.");
  }
  // A missing note is fine, but one that is present must not be blank.
  if (fields_.substitutionNote) {
    checkBoundedText(*fields_.substitutionNote, 240, "substitution note");
  }
}

OstrelShopItem OstrelShopItem::fromJson(const OrderedJson& json) {
  // The key set is settled before any member is read. An item without a substitution note must
  // still carry the key, with null as its value.
  detail::requireExactKeys(json, "Shop item",
                           {"id", "description", "quantity", "substitutionNote", "complete"});
  Fields fields;
  fields.id = detail::requiredString(json, "id");
  fields.description = detail::requiredString(json, "description");
  fields.quantity = detail::requiredInt(json, "quantity");
  fields.substitutionNote = detail::optionalString(json, "substitutionNote");
  fields.complete = detail::requiredBool(json, "complete");
  return OstrelShopItem(std::move(fields));
}

OrderedJson OstrelShopItem::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["id"] = fields_.id;
  json["description"] = fields_.description;
  json["quantity"] = fields_.quantity;
  json["substitutionNote"] = optionalJson(fields_.substitutionNote);
  json["complete"] = fields_.complete;
  return json;
}

// Changes a copy and leaves this item as it is; the copy goes through the constructor and its
// checks again.
OstrelShopItem OstrelShopItem::withComplete(bool complete) const {
  Fields fields = fields_;
  fields.complete = complete;
  return OstrelShopItem(std::move(fields));
}

// Compares all five fields, so the same item before and after completion is unequal although its
// id is the same. Plans and operations build their own comparison on this.
bool OstrelShopItem::operator==(const OstrelShopItem& other) const {
  return fields_.id == other.fields_.id && fields_.description == other.fields_.description &&
         fields_.quantity == other.fields_.quantity &&
         fields_.substitutionNote == other.fields_.substitutionNote &&
         fields_.complete == other.fields_.complete;
}

// ---- OstrelShopPlan ----

OstrelShopPlan::OstrelShopPlan(Fields fields) : fields_(std::move(fields)) {
  if (fields_.version != 1) {
    throw ArgumentError("version", std::to_string(fields_.version),
                        "Only schema version 1 is supported.");
  }
  // Exactly kMaxItems items are still accepted.
  if (fields_.items.size() > kMaxItems) {
    throw ArgumentError("items", std::to_string(fields_.items.size()),
                        "At most 100 items are allowed.");
  }
  // Ids are compared exactly, case included: "milk" and "Milk" may stand in one plan, a second
  // "milk" makes insert() report false and the plan is refused.
  std::set<std::string> ids;
  for (const OstrelShopItem& item : fields_.items) {
    if (!ids.insert(item.id()).second) {
      throw ArgumentError("Shop item identifiers must be unique.");
    }
  }
  if (fields_.budgetNote) checkBoundedText(*fields_.budgetNote, 120, "budget note");
}

// Depends on the defaults of Fields passing the constructor's checks, version 1 among them; a
// changed default could make this throw.
OstrelShopPlan OstrelShopPlan::empty() { return OstrelShopPlan(Fields{}); }

OstrelShopPlan OstrelShopPlan::fromJson(const OrderedJson& json) {
  detail::requireExactKeys(json, "Shop plan",
                           {"version", "merchant", "state", "items", "budgetNote"});
  const OrderedJson& items = json.at("items");
  // Needed before the loop, because iterating a JSON object would walk its member values as if
  // they were list entries.
  if (!items.is_array()) throw FormatError("Shop plan items must be a list.");
  Fields fields;
  fields.version = detail::requiredInt(json, "version");
  fields.merchant = detail::enumByName(json, "merchant", "merchant", kMerchants);
  fields.state = detail::enumByName(json, "state", "plan state", kStates);
  fields.items.reserve(items.size());
  for (const OrderedJson& item : items) {
    // Each entry is fully checked as it is read, so a bad item is reported before a duplicate id
    // or an oversized list, which only the plan constructor looks for.
    fields.items.push_back(OstrelShopItem::fromJson(detail::requiredObject(item, "Shop item")));
  }
  fields.budgetNote = detail::optionalString(json, "budgetNote");
  return OstrelShopPlan(std::move(fields));
}

// Items are written in list order, and operator== depends on that order too: the same two items
// swapped make a different plan.
OrderedJson OstrelShopPlan::toJson() const {
  OrderedJson items = OrderedJson::array();
  for (const OstrelShopItem& item : fields_.items) items.push_back(item.toJson());
  OrderedJson json = OrderedJson::object();
  json["version"] = fields_.version;
  json["merchant"] = nameOf(fields_.merchant);
  json["state"] = nameOf(fields_.state);
  json["items"] = std::move(items);
  json["budgetNote"] = optionalJson(fields_.budgetNote);
  return json;
}

bool OstrelShopPlan::operator==(const OstrelShopPlan& other) const {
  return fields_.version == other.fields_.version && fields_.merchant == other.fields_.merchant &&
         fields_.state == other.fields_.state && fields_.items == other.fields_.items &&
         fields_.budgetNote == other.fields_.budgetNote;
}

// ---- OstrelShopOperation ----

OstrelShopOperation::OstrelShopOperation(Fields fields) : fields_(std::move(fields)) {
  checkIdentifier(fields_.mutationId, "mutation id");
  // Each type admits one kind of payload and refuses the others, so code handling an operation can
  // read the member that belongs to its type. An item needs no further check here, as its own
  // constructor has done that.
  switch (fields_.type) {
    case OstrelShopOperationType::addItem:
    case OstrelShopOperationType::updateItem:
      if (!fields_.item || fields_.itemId || fields_.budgetNote) {
        throw ArgumentError("This item mutation requires only an item.");
      }
      break;
    case OstrelShopOperationType::removeItem:
    case OstrelShopOperationType::markItemComplete:
      if (!fields_.itemId || fields_.item || fields_.budgetNote) {
        throw ArgumentError("This item mutation requires only an item id.");
      }
      // Reached only when itemId is present; dereferencing an empty optional would be undefined.
      checkIdentifier(*fields_.itemId, "item id");
      break;
    case OstrelShopOperationType::setBudgetNote:
      if (fields_.item || fields_.itemId) {
        throw ArgumentError("A budget mutation cannot contain an item.");
      }
      // The note may be absent for this type, and the operation then carries null. A note that is
      // present obeys the same limit of 120 as in the plan.
      if (fields_.budgetNote) checkBoundedText(*fields_.budgetNote, 120, "budget note");
      break;
  }
}

// Reads members without judging their combination, which is the constructor's part. A removeItem
// with itemId "a1" and null for item and budgetNote passes; with an item added it is still read,
// then refused.
OstrelShopOperation OstrelShopOperation::fromJson(const OrderedJson& json) {
  detail::requireExactKeys(json, "Shop operation",
                           {"mutationId", "type", "itemId", "item", "budgetNote"});
  Fields fields;
  fields.mutationId = detail::requiredString(json, "mutationId");
  fields.type = detail::enumByName(json, "type", "operation type", kTypes);
  fields.itemId = detail::optionalString(json, "itemId");
  const OrderedJson& item = json.at("item");
  // Null stands for no item; anything else must be a complete, valid one.
  if (!item.is_null()) {
    fields.item = OstrelShopItem::fromJson(detail::requiredObject(item, "operation item"));
  }
  fields.budgetNote = detail::optionalString(json, "budgetNote");
  return OstrelShopOperation(std::move(fields));
}

// Writes all five keys, with null for the payloads the type does not use, so that the output has
// the key set fromJson() demands.
OrderedJson OstrelShopOperation::toJson() const {
  OrderedJson json = OrderedJson::object();
  json["mutationId"] = fields_.mutationId;
  json["type"] = nameOf(fields_.type);
  json["itemId"] = optionalJson(fields_.itemId);
  json["item"] = fields_.item ? fields_.item->toJson() : OrderedJson(nullptr);
  json["budgetNote"] = optionalJson(fields_.budgetNote);
  return json;
}

// The mutation id counts as well: the same change under another id is a different operation.
bool OstrelShopOperation::operator==(const OstrelShopOperation& other) const {
  return fields_.mutationId == other.fields_.mutationId && fields_.type == other.fields_.type &&
         fields_.itemId == other.fields_.itemId && fields_.item == other.fields_.item &&
         fields_.budgetNote == other.fields_.budgetNote;
}

}  // namespace diro::shopping
