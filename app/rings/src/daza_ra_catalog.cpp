/*
 * Searches loosely structured catalog JSON for products and turns their details into short text
 * lines. dazaRaCatalog() collects whole product objects, dazaRaReviewFacts() collects lines for
 * known keys, and dazaRaFactValue() flattens a nested value into one string. Limits on depth and
 * count bound the recursion, and input beyond them is dropped without an error.
 */
#include <diro/rings/daza_ra_catalog.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace diro::rings {
namespace {

using platform::OrderedJson;

constexpr std::size_t kListFacts = 40;
constexpr int kValueDepth = 5;
constexpr std::size_t kValueListEntries = 40;
constexpr std::size_t kValueObjectMembers = 30;

constexpr std::array<std::string_view, 21> kFactKeys = {
    "name",     "product_name", "description", "terms",           "redemption_instructions",
    "restrictions", "currency", "denominations", "packages",      "price",
    "prices",   "fees",         "payment_methods", "country",     "package_values",
    "min",      "max",          "amount",        "value",         "package_value",
    "face_value"};

bool isFactKey(std::string_view key) {
  return std::find(kFactKeys.begin(), kFactKeys.end(), key) != kFactKeys.end();
}

std::string blanked(std::string key) {
  std::replace(key.begin(), key.end(), '_', ' ');
  return key;
}

std::string scalarText(const OrderedJson& value) {
  // dump() would put quotes around a string, so strings are read directly; a number such as 42
  // becomes "42".
  return value.is_string() ? value.get<std::string>() : value.dump();
}

void collectProducts(const OrderedJson& value, int depth, std::vector<OrderedJson>& into) {
  // Each call adds at most one product after this check, so the list cannot pass its limit.
  if (depth > kDazaRaCatalogDepth || into.size() >= kDazaRaCatalogProducts) return;
  if (value.is_array()) {
    for (const OrderedJson& entry : value) collectProducts(entry, depth + 1, into);
  } else if (value.is_object()) {
    const bool named = (value.contains("name") && value["name"].is_string()) ||
                       (value.contains("product_name") && value["product_name"].is_string());
    if (named && !dazaRaProductId(value).empty()) {
      into.push_back(value);
      // A product is taken whole and not searched further, so packages inside it with their own
      // name and id are not listed as products.
      return;
    }
    for (const auto& [key, member] : value.items()) collectProducts(member, depth + 1, into);
  }
}

void collectFacts(const OrderedJson& value, int depth, std::vector<std::string>& into) {
  if (depth > kDazaRaFactDepth || into.size() >= kDazaRaFactLines) return;
  if (value.is_array()) {
    std::size_t seen = 0;
    for (const OrderedJson& entry : value) {
      if (seen++ >= kListFacts) break;
      collectFacts(entry, depth + 1, into);
    }
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      // Checked for each member because this loop adds lines itself.
      if (into.size() >= kDazaRaFactLines) return;
      if (isFactKey(key)) {
        // A known key ends the descent and becomes one line: {"face_value": {"min": 5, "max": 10}}
        // gives "face value: min 5; max 10". Other keys are followed only into objects and arrays,
        // so their plain values are left out.
        const std::string text = dazaRaFactValue(member);
        if (!text.empty()) into.push_back(blanked(key) + ": " + text);
      } else if (member.is_object() || member.is_array()) {
        collectFacts(member, depth + 1, into);
      }
    }
  }
}

}  // namespace

std::string dazaRaProductId(const OrderedJson& product) {
  if (!product.is_object()) return "";
  for (const char* key : {"product_id", "id", "slug"}) {
    auto found = product.find(key);
    // The first key that is not null decides: {"product_id": null, "id": 42} gives "42".
    if (found != product.end() && !found->is_null()) return scalarText(*found);
  }
  return "";
}

std::string dazaRaProductName(const OrderedJson& product) {
  if (!product.is_object()) return "";
  for (const char* key : {"name", "product_name"}) {
    auto found = product.find(key);
    if (found != product.end() && found->is_string()) return found->get<std::string>();
  }
  return "";
}

std::vector<OrderedJson> dazaRaCatalog(const OrderedJson& value, int depth) {
  std::vector<OrderedJson> products;
  collectProducts(value, depth, products);
  return products;
}

std::vector<std::string> dazaRaReviewFacts(const OrderedJson& value, int depth) {
  std::vector<std::string> facts;
  collectFacts(value, depth, facts);
  return facts;
}

std::string dazaRaFactValue(const OrderedJson& value, int depth) {
  if (depth > kValueDepth || value.is_null()) return "";
  if (value.is_string() || value.is_number() || value.is_boolean()) return scalarText(value);
  std::vector<std::string> parts;
  if (value.is_array()) {
    std::size_t seen = 0;
    for (const OrderedJson& entry : value) {
      // Counts entries read, including those that yield no text, while the object limit below
      // counts the parts kept.
      if (seen++ >= kValueListEntries) break;
      std::string text = dazaRaFactValue(entry, depth + 1);
      if (!text.empty()) parts.push_back(std::move(text));
    }
  } else if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if (parts.size() >= kValueObjectMembers) break;
      // A member without text still adds its key, so null under "min" leaves "min" followed by a
      // space.
      parts.push_back(blanked(key) + " " + dazaRaFactValue(member, depth + 1));
    }
  } else {
    return "";
  }
  std::string joined;
  for (const std::string& part : parts) joined += (joined.empty() ? "" : "; ") + part;
  return joined;
}

}  // namespace diro::rings
