#pragma once

// The shopping plan's value records: a plan of at most 100 items for one merchant, its items,
// and the operations that change it. Every constructor checks its rules (ArgumentError with
// the field's label, the fixed sentence and the value); every reader first checks the exact
// key set and the JSON types (FormatError) and then constructs, so a record read from JSON has
// passed both. toJson writes every key, in order, with null for an absent optional value.
//
//   OstrelShopItem milk({.id = "milk", .description = "Oat milk", .quantity = 2});
//   OstrelShopOperation add({.mutationId = "m-1", .type = OstrelShopOperationType::addItem,
//                            .item = milk});
//   OrderedJson wire = add.toJson();

#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::shopping {

using platform::OrderedJson;

enum class OstrelShopMerchant { walmart, target, homeDepot, lowes, bestBuy, ebay };
// opened is read and kept but never derived on the device.
enum class OstrelShopPlanState { draft, ready, opened, complete };
enum class OstrelShopOperationType { addItem, updateItem, removeItem, setBudgetNote, markItemComplete };
// The shop screen's tabs in display order.
enum class OstrelShopTab { products, recommendations, walmart };

// A member's exact name ("homeDepot").
std::string_view nameOf(OstrelShopMerchant merchant);
std::string_view nameOf(OstrelShopPlanState state);
std::string_view nameOf(OstrelShopOperationType type);
std::string_view nameOf(OstrelShopTab tab);
// The text form: the enumeration's name, a full stop and the member's ("OstrelShopPlanState.ready").
std::string toString(OstrelShopMerchant merchant);
std::string toString(OstrelShopPlanState state);
std::string toString(OstrelShopOperationType type);
std::string toString(OstrelShopTab tab);

class OstrelShopItem {
 public:
  struct Fields {
    std::string id;
    std::string description;
    long long quantity = 0;
    std::optional<std::string> substitutionNote;
    bool complete = false;
  };
  // ArgumentError "item id" / "item description" / "quantity" / "substitution note".
  explicit OstrelShopItem(Fields fields);
  // FormatError for shape and types, then the constructor's rules.
  static OstrelShopItem fromJson(const OrderedJson& json);
  OrderedJson toJson() const;

  const std::string& id() const { return fields_.id; }
  const std::string& description() const { return fields_.description; }
  int quantity() const { return static_cast<int>(fields_.quantity); }
  const std::optional<std::string>& substitutionNote() const { return fields_.substitutionNote; }
  bool complete() const { return fields_.complete; }
  // The same item with `complete` set.
  OstrelShopItem withComplete(bool complete) const;

  bool operator==(const OstrelShopItem& other) const;

 private:
  Fields fields_;
};

class OstrelShopPlan {
 public:
  static constexpr std::size_t kMaxItems = 100;

  struct Fields {
    long long version = 1;
    OstrelShopMerchant merchant = OstrelShopMerchant::walmart;
    OstrelShopPlanState state = OstrelShopPlanState::draft;
    std::vector<OstrelShopItem> items;
    std::optional<std::string> budgetNote;
  };
  // ArgumentError "version", "items", the unique-id error, "budget note".
  explicit OstrelShopPlan(Fields fields);
  // {version 1, walmart, draft, no items, no budget note}.
  static OstrelShopPlan empty();
  static OstrelShopPlan fromJson(const OrderedJson& json);
  OrderedJson toJson() const;

  int version() const { return static_cast<int>(fields_.version); }
  OstrelShopMerchant merchant() const { return fields_.merchant; }
  OstrelShopPlanState state() const { return fields_.state; }
  const std::vector<OstrelShopItem>& items() const { return fields_.items; }
  const std::optional<std::string>& budgetNote() const { return fields_.budgetNote; }

  bool operator==(const OstrelShopPlan& other) const;

 private:
  Fields fields_;
};

class OstrelShopOperation {
 public:
  struct Fields {
    std::string mutationId;
    OstrelShopOperationType type = OstrelShopOperationType::addItem;
    std::optional<std::string> itemId;
    std::optional<OstrelShopItem> item;
    std::optional<std::string> budgetNote;
  };
  // ArgumentError "mutation id", then the shape rules of the type.
  explicit OstrelShopOperation(Fields fields);
  static OstrelShopOperation fromJson(const OrderedJson& json);
  OrderedJson toJson() const;

  const std::string& mutationId() const { return fields_.mutationId; }
  OstrelShopOperationType type() const { return fields_.type; }
  const std::optional<std::string>& itemId() const { return fields_.itemId; }
  const std::optional<OstrelShopItem>& item() const { return fields_.item; }
  const std::optional<std::string>& budgetNote() const { return fields_.budgetNote; }

  bool operator==(const OstrelShopOperation& other) const;

 private:
  Fields fields_;
};

}  // namespace diro::shopping
