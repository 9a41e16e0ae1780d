// The plan records: every rule of the readers and constructors, and write-then-read equality.

#include <diro/platform/errors.h>
#include <diro/shopping/shop_records.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diro::shopping {
namespace {

// The keys stand in the order the item writer uses, because the round-trip check compares dumped
// text. The id is pasted in unescaped, so it must not hold quotes or backslashes; cases with odd
// ids go through itemWith, which assigns the value instead.
OrderedJson itemJson(std::string id = "milk") {
  return OrderedJson::parse(R"({"id":")" + id +
                            R"(","description":"Oat milk","quantity":2,"substitutionNote":null,"complete":false})");
}

// With no argument this is a valid draft plan with no items, so a case that changes one value
// tests one rule.
OrderedJson planJson(OrderedJson items = OrderedJson::array()) {
  OrderedJson plan = OrderedJson::parse(
      R"({"version":1,"merchant":"walmart","state":"draft","items":[],"budgetNote":null})");
  // The key already exists, so the assignment keeps its place between state and budgetNote and the
  // dumped text still matches the writer's key order.
  plan["items"] = std::move(items);
  return plan;
}

// Passing nullptr for a JSON parameter yields a JSON null, not a missing key. All five keys are
// therefore present, and a case that needs one absent has to erase it afterwards.
OrderedJson operationJson(std::string type, OrderedJson itemId, OrderedJson item,
                          OrderedJson budgetNote = nullptr) {
  // Keys are kept in insertion order, so these assignments must follow the order toJson writes;
  // otherwise the dump comparison of the valid cases fails.
  OrderedJson operation = OrderedJson::object();
  operation["mutationId"] = "m-1";
  operation["type"] = std::move(type);
  operation["itemId"] = std::move(itemId);
  operation["item"] = std::move(item);
  operation["budgetNote"] = std::move(budgetNote);
  return operation;
}

// "" when `read` succeeded, else the failure's message (ArgumentError without its name).
std::string failureOf(const std::function<void()>& read) {
  // The prefix tells the two layers apart: "format" for a wrong JSON shape or type, "argument" for
  // a value that breaks a record rule. An exception of another type is not caught here and fails
  // the test.
  try {
    read();
  } catch (const ArgumentError& error) {
    return "argument: " + error.message();
  } catch (const FormatError& error) {
    return std::string("format: ") + error.what();
  }
  return "";
}

// The JSON is built by a callable, so a case is constructed inside the loop, under the trace that
// names it.
struct ReadCase {
  const char* name;
  std::function<OrderedJson()> json;
  std::string expected;  // "" for a valid record
};

std::string repeated(char c, int count) { return std::string(static_cast<std::size_t>(count), c); }

// Starts from a valid item and sets one key, then wraps it in a one-item plan, since items are
// tested through the plan reader. A new key is appended; an existing one is replaced in place.
OrderedJson itemWith(const char* key, OrderedJson value) {
  OrderedJson item = itemJson();
  item[key] = std::move(value);
  return planJson(OrderedJson::array({item}));
}

// The same key may be replaced or added: "version" changes a value, while "extra" makes a sixth
// key and so breaks the shape.
OrderedJson planWith(const char* key, OrderedJson value) {
  OrderedJson plan = planJson();
  plan[key] = std::move(value);
  return plan;
}

// The ids run from i0 to i(count-1), so they are distinct and the uniqueness rule cannot be the
// reason a large plan is refused.
OrderedJson manyItems(int count) {
  OrderedJson items = OrderedJson::array();
  for (int i = 0; i < count; ++i) items.push_back(itemJson("i" + std::to_string(i)));
  return planJson(items);
}

TEST(ShopRecordsTest, PlanReaderAppliesTheShapeTypeAndRuleChecksInOrder) {
  // Limits are tested on both sides: 100 items pass and 101 fail, quantity 1 and 999 pass while 0
  // and 1000 fail. Numbers are judged by JSON type first, so 2.0 and 2e0 are format errors
  // although their value is whole, while the largest 64-bit unsigned number counts as an integer
  // and fails on range. Strings also pass two layers: an empty one is a format error, a blank or
  // overlong one an argument error.
  const std::vector<ReadCase> cases = {
      {"empty plan", [] { return planJson(); }, ""},
      {"no budgetNote key", [] { OrderedJson p = planJson(); p.erase("budgetNote"); return p; },
       "format: Shop plan has an invalid shape."},
      {"extra key", [] { return planWith("extra", 1); }, "format: Shop plan has an invalid shape."},
      {"items not a list", [] { return planWith("items", OrderedJson::object()); },
       "format: Shop plan items must be a list."},
      {"version 2", [] { return planWith("version", 2); },
       "argument: Only schema version 1 is supported."},
      {"version 1.0", [] { return planWith("version", 1.0); }, "format: version must be an integer."},
      {"merchant Walmart", [] { return planWith("merchant", "Walmart"); },
       "format: Unsupported merchant."},
      {"merchant 3", [] { return planWith("merchant", 3); }, "format: Invalid merchant."},
      {"other merchant", [] { return planWith("merchant", "homeDepot"); }, ""},
      {"state opened", [] { return planWith("state", "opened"); }, ""},
      {"state unknown", [] { return planWith("state", "open"); }, "format: Unsupported plan state."},
      {"item not an object", [] { return planJson(OrderedJson::array({"milk"})); },
       "format: Shop item must be an object."},
      {"100 items", [] { return manyItems(100); }, ""},
      {"101 items", [] { return manyItems(101); }, "argument: At most 100 items are allowed."},
      {"duplicate ids", [] { return planJson(OrderedJson::array({itemJson("a"), itemJson("a")})); },
       "argument: Shop item identifiers must be unique."},
      {"budget note 120", [] { return planWith("budgetNote", repeated('b', 120)); }, ""},
      {"budget note 121", [] { return planWith("budgetNote", repeated('b', 121)); },
       "argument: Invalid or oversized text."},
      {"empty budget note", [] { return planWith("budgetNote", ""); },
       "format: budgetNote must be null or a non-empty string."},
      // Items.
      {"quantity 2.0", [] { return itemWith("quantity", 2.0); }, "format: quantity must be an integer."},
      {"quantity 2e0", [] { return OrderedJson::parse(R"({"version":1,"merchant":"walmart","state":"ready","items":[{"id":"a","description":"d","quantity":2e0,"substitutionNote":null,"complete":false}],"budgetNote":null})"); },
       "format: quantity must be an integer."},
      {"quantity 0", [] { return itemWith("quantity", 0); }, "argument: Must be 1 through 999."},
      {"quantity 1000", [] { return itemWith("quantity", 1000); }, "argument: Must be 1 through 999."},
      {"quantity 1", [] { return itemWith("quantity", 1); }, ""},
      {"quantity 999", [] { return itemWith("quantity", 999); }, ""},
      {"quantity huge", [] { return itemWith("quantity", 18446744073709551615ull); },
       "argument: Must be 1 through 999."},
      {"description 160", [] { return itemWith("description", repeated('d', 160)); }, ""},
      {"description 160 units of two bytes",
       [] {
         // Each character here takes two bytes in UTF-8 but one UTF-16 unit. The text is 320 bytes
         // long and still passes, so the limit of 160 does not count bytes.
         std::string text;
         for (int i = 0; i < 160; ++i) text += "\u00e9";
         return itemWith("description", text);
       },
       ""},
      {"description 161", [] { return itemWith("description", repeated('d', 161)); },
       "argument: Invalid or oversized text."},
      {"description of 80 astral characters (160 units)",
       [] {
         // Each of these characters lies outside the basic plane and takes two UTF-16 units. The
         // loop makes 81 of them, which is 162 units and over 160, although 81 code points would
         // fit; the limit therefore counts units, not code points.
         std::string text;
         for (int i = 0; i < 81; ++i) text += "\U0001F34E";
         return itemWith("description", text);
       },
       "argument: Invalid or oversized text."},
      {"description blank", [] { return itemWith("description", "   "); },
       "argument: Invalid or oversized text."},
      {"description no-break spaces", [] { return itemWith("description", "\u00a0\u3000"); },
       "argument: Invalid or oversized text."},
      {"description with NUL", [] { return itemWith("description", std::string("a\0b", 3)); },
       "argument: Invalid or oversized text."},
      {"description spaced", [] { return itemWith("description", " eggs "); }, ""},
      {"description empty", [] { return itemWith("description", ""); },
       "format: description must be a non-empty string."},
      {"id one letter", [] { return itemWith("id", "a"); }, ""},
      {"id 128", [] { return itemWith("id", repeated('a', 128)); }, ""},
      {"id 129", [] { return itemWith("id", repeated('a', 129)); }, "argument: Invalid identifier."},
      {"id hyphen first", [] { return itemWith("id", "-a"); }, "argument: Invalid identifier."},
      {"id with space", [] { return itemWith("id", "a b"); }, "argument: Invalid identifier."},
      {"id with a line end", [] { return itemWith("id", "a\n"); }, "argument: Invalid identifier."},
      {"id empty", [] { return itemWith("id", ""); }, "format: id must be a non-empty string."},
      {"id punctuation", [] { return itemWith("id", "a._:-9"); }, ""},
      {"complete as 0", [] { return itemWith("complete", 0); }, "format: complete must be a boolean."},
      {"substitution note 240", [] { return itemWith("substitutionNote", repeated('s', 240)); }, ""},
      {"substitution note 241", [] { return itemWith("substitutionNote", repeated('s', 241)); },
       "argument: Invalid or oversized text."},
      {"item extra key",
       [] {
         // itemWith("price", 1) would build the same plan. The item carries a sixth key, and the
         // reader refuses it rather than ignoring it.
         OrderedJson item = itemJson();
         item["price"] = 1;
         return planJson(OrderedJson::array({item}));
       },
       "format: Shop item has an invalid shape."},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Built once per case and kept, because the same value is both the reader's input and the text
    // the writer's output is compared with.
    const OrderedJson json = c.json();
    EXPECT_EQ(failureOf([&] { OstrelShopPlan::fromJson(json); }), c.expected);
    // An empty expectation marks a valid record, and only those go on to the round trip.
    if (c.expected.empty()) {
      const OstrelShopPlan plan = OstrelShopPlan::fromJson(json);
      // Comparing text is stricter than comparing values: it also catches reordered keys, a
      // dropped null or a trimmed string. The description " eggs " shows that outer spaces
      // survive.
      EXPECT_EQ(plan.toJson().dump(), json.dump()) << "keys in order, nothing changed";
      // Reading the written form again checks the record's own equality, which the text comparison
      // does not touch.
      EXPECT_EQ(OstrelShopPlan::fromJson(plan.toJson()), plan);
    }
  }
}

TEST(ShopRecordsTest, OperationReaderChecksTheShapeOfEachType) {
  // The type decides which of the other fields may be non-null. addItem and updateItem take only
  // an item, and an update names its target through the id inside that item, so itemId stays null.
  // removeItem and markItemComplete take only itemId. setBudgetNote takes no item or itemId, and a
  // null note is valid there because it clears the note. A forbidden combination is an argument
  // error; a missing key or a wrong JSON type is a format error.
  const std::vector<ReadCase> cases = {
      {"addItem", [] { return operationJson("addItem", nullptr, itemJson()); }, ""},
      {"updateItem", [] { return operationJson("updateItem", nullptr, itemJson()); }, ""},
      {"addItem with itemId", [] { return operationJson("addItem", "milk", itemJson()); },
       "argument: This item mutation requires only an item."},
      {"addItem without item", [] { return operationJson("addItem", nullptr, nullptr); },
       "argument: This item mutation requires only an item."},
      {"updateItem with budget", [] { return operationJson("updateItem", nullptr, itemJson(), "b"); },
       "argument: This item mutation requires only an item."},
      {"removeItem", [] { return operationJson("removeItem", "milk", nullptr); }, ""},
      {"markItemComplete", [] { return operationJson("markItemComplete", "milk", nullptr); }, ""},
      {"removeItem with item", [] { return operationJson("removeItem", "milk", itemJson()); },
       "argument: This item mutation requires only an item id."},
      {"markItemComplete bad id", [] { return operationJson("markItemComplete", "-x", nullptr); },
       "argument: Invalid identifier."},
      {"setBudgetNote null clears", [] { return operationJson("setBudgetNote", nullptr, nullptr); }, ""},
      {"setBudgetNote", [] { return operationJson("setBudgetNote", nullptr, nullptr, "Under $40"); }, ""},
      {"setBudgetNote with item id", [] { return operationJson("setBudgetNote", "milk", nullptr); },
       "argument: A budget mutation cannot contain an item."},
      {"setBudgetNote 121", [] { return operationJson("setBudgetNote", nullptr, nullptr, repeated('b', 121)); },
       "argument: Invalid or oversized text."},
      {"item not an object", [] { return operationJson("addItem", nullptr, "milk"); },
       "format: operation item must be an object."},
      {"type not a member", [] { return operationJson("1", nullptr, nullptr); },
       "format: Unsupported operation type."},
      {"type as number", [] { OrderedJson o = operationJson("x", nullptr, nullptr); o["type"] = 1; return o; },
       "format: Invalid operation type."},
      {"bad mutation id", [] { OrderedJson o = operationJson("removeItem", "a", nullptr); o["mutationId"] = "m 1"; return o; },
       "argument: Invalid identifier."},
      {"missing key", [] { OrderedJson o = operationJson("removeItem", "a", nullptr); o.erase("item"); return o; },
       "format: Shop operation has an invalid shape."},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const OrderedJson json = c.json();
    // The reader's result is discarded, as this line looks only at the failure; valid cases are
    // read again below.
    EXPECT_EQ(failureOf([&] { OstrelShopOperation::fromJson(json); }), c.expected);
    if (c.expected.empty()) {
      const OstrelShopOperation operation = OstrelShopOperation::fromJson(json);
      // Fields that are null for the type must be written as null, not left out, or the text would
      // differ from the five-key input.
      EXPECT_EQ(operation.toJson().dump(), json.dump());
      EXPECT_EQ(OstrelShopOperation::fromJson(operation.toJson()), operation);
    }
  }
}

// Built directly, without JSON, a record still enforces its rules, and the error carries a label
// for the field next to the message. failureOf leaves that label out, so these cases catch the
// error themselves.
TEST(ShopRecordsTest, ConstructorsNameTheFieldAndTheValue) {
  try {
    OstrelShopItem({.id = "a", .description = "d", .quantity = 0});
    // Reached only if the constructor accepted the value. FAIL records the failure and returns
    // from the test, so the later constructors are then not tried.
    FAIL();
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.name(), "quantity");
    // The rejected value is held as text, hence "0" in quotes.
    EXPECT_EQ(error.invalidValue(), "0");
    EXPECT_EQ(error.message(), "Must be 1 through 999.");
  }
  try {
    // The JSON reader stops an empty item id with a format error; here the identifier rule itself
    // has to refuse the empty string.
    OstrelShopOperation({.mutationId = "", .type = OstrelShopOperationType::removeItem, .itemId = "a"});
    FAIL();
  } catch (const ArgumentError& error) {
    // The label is worded "mutation id", unlike the JSON key mutationId.
    EXPECT_EQ(error.name(), "mutation id");
    EXPECT_EQ(error.message(), "Invalid identifier.");
  }
  // A budget note is checked with its own label.
  try {
    // One space is not empty, so this reaches the rule against blank text.
    OstrelShopPlan({.budgetNote = " "});
    FAIL();
  } catch (const ArgumentError& error) {
    EXPECT_EQ(error.name(), "budget note");
  }
  // toString puts the type name before the member, so its result is not the word stored in JSON,
  // which is plain "ready".
  EXPECT_EQ(toString(OstrelShopPlanState::ready), "OstrelShopPlanState.ready");
  EXPECT_EQ(toString(OstrelShopTab::walmart), "OstrelShopTab.walmart");
  // The default plan must match planJson() to the character.
  EXPECT_EQ(OstrelShopPlan::empty().toJson().dump(),
            R"({"version":1,"merchant":"walmart","state":"draft","items":[],"budgetNote":null})");
}

}  // namespace
}  // namespace diro::shopping
