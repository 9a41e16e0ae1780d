/*
 * Turns the service's JSON replies into product, cart and cart-change values, and refuses a reply
 * that departs from the exact shape expected. A cart change result hands its snapshot to the cart
 * parser, which hands each offer to the product parser, so an offer in a cart meets the same rules
 * as one sent alone. Objects are returned only after their checks have passed. A parsed result can
 * then tell whether it confirms a wanted offer and quantity.
 */
#include <diro/browser/ostrel_product_snapshot.h>

#include <diro/browser/browser_protocol.h>
#include <diro/platform/errors.h>

#include <glib.h>

#include <array>
#include <set>

namespace diro::browser {

using platform::Json;

namespace {

constexpr const char* kUnverifiedProduct = "Unverified product summary";
constexpr const char* kUnverifiedCart = "Unverified cart summary";
// Counted in bytes of compact JSON. With 50 items this leaves about 655 bytes for each, so a cart
// of long names can fail here although every item is valid alone.
constexpr std::size_t kLargestCart = 32768;

[[noreturn]] void unverifiedProduct() { throw FormatError(kUnverifiedProduct); }
[[noreturn]] void unverifiedCart() { throw FormatError(kUnverifiedCart); }

const std::array<const char*, 11>& snapshotKeys() {
  static const std::array<const char*, 11> keys{
      "merchant", "productId", "productUrl",     "name",     "pack",   "unitsPerPack",
      "purchaseType", "unitPriceMinor", "currency", "seller", "fulfillmentMethod"};
  return keys;
}

// The equal size together with every key being present rules out extra members, as long as the
// listed keys are distinct.
template <std::size_t N>
bool hasExactly(const Json& value, const std::array<const char*, N>& keys) {
  if (!value.is_object() || value.size() != N) return false;
  for (const char* key : keys) {
    if (!value.contains(key)) return false;
  }
  return true;
}

// Not empty once trimmed, at most 512 code points as sent, and no character of the general
// category C (control, format, surrogate, private use, unassigned).
bool passesTextRule(const Json& value) {
  if (!value.is_string()) return false;
  const std::string& text = value.get_ref<const std::string&>();
  // Must come first: g_utf8_next_char and g_utf8_get_char rely on valid UTF-8 and could step past
  // the end on a cut-off sequence. An embedded NUL also fails here.
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return false;
  std::size_t codePoints = 0;
  bool visible = false;
  for (const char* at = text.data(); at < text.data() + text.size(); at = g_utf8_next_char(at)) {
    const gunichar c = g_utf8_get_char(at);
    switch (g_unichar_type(c)) {
      case G_UNICODE_CONTROL:
      case G_UNICODE_FORMAT:
      case G_UNICODE_UNASSIGNED:
      case G_UNICODE_PRIVATE_USE:
      case G_UNICODE_SURROGATE:
        return false;
      default:
        break;
    }
    // Spaces are allowed but do not count as visible, so a text made only of them is refused at
    // the end, as is an empty one.
    if (!g_unichar_isspace(c)) visible = true;
    ++codePoints;
  }
  return visible && codePoints <= 512;
}

// The pack's count: 1 for "Single", else the number of "^([1-9][0-9]?) Pack$".
std::optional<int> packCount(const std::string& pack) {
  if (pack == "Single") return 1;
  const std::size_t space = pack.find(' ');
  // The space may stand at index 1 or 2, which limits the count to two digits: "12 Pack" goes on,
  // "100 Pack" has it at index 3 and is refused.
  if (space == std::string::npos || space == 0 || space > 2 || pack.substr(space) != " Pack") {
    return std::nullopt;
  }
  // The first digit may not be 0, so "06 Pack" is refused, and stoi below only sees 1 to 99.
  if (pack[0] < '1' || pack[0] > '9' || (space == 2 && (pack[1] < '0' || pack[1] > '9'))) {
    return std::nullopt;
  }
  return std::stoi(pack.substr(0, space));
}

// The caller keeps the number as text, since 20 digits can exceed what 64 bits hold. Leading zeros
// pass.
bool digits(const std::string& text, std::size_t most) {
  if (text.empty() || text.size() > most) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Throws unless the value is a string of minimum to 128 characters from A-Z, a-z, 0-9, _ and -.
std::string cartToken(const Json& value, std::size_t minimum = 1) {
  if (!value.is_string()) unverifiedCart();
  const std::string& text = value.get_ref<const std::string&>();
  if (text.size() < minimum || text.size() > 128) unverifiedCart();
  for (char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
          c == '-')) {
      unverifiedCart();
    }
  }
  return text;
}

template <std::size_t N>
const Json& cartMap(const Json& value, const std::array<const char*, N>& keys) {
  if (!hasExactly(value, keys)) unverifiedCart();
  return value;
}

}  // namespace

std::string ostrelMerchantSeller() { return DIRO_BROWSER_MERCHANT_SELLER; }
std::string ostrelMerchantItemPrefix() { return DIRO_BROWSER_MERCHANT_ITEM_PREFIX; }

OstrelProductSnapshotRef OstrelProductSnapshot::parse(const Json& reply) {
  if (!reply.is_object() || reply.size() != 2 || !reply.contains("protocol") ||
      reply.at("protocol") != "ostrel.product.v1" || !reply.contains("snapshot") ||
      !reply.at("snapshot").is_object()) {
    unverifiedProduct();
  }
  const Json& snapshot = reply.at("snapshot");
  if (!hasExactly(snapshot, snapshotKeys())) unverifiedProduct();
  // Every text is checked before the lambda below reads it, because get_ref throws a different
  // exception on a value that is not a string. The two numbers are left to wholeNumber.
  for (const char* key : snapshotKeys()) {
    const std::string_view name(key);
    if (name == "unitsPerPack" || name == "unitPriceMinor") continue;
    if (!passesTextRule(snapshot.at(key))) unverifiedProduct();
  }
  auto text = [&](const char* key) -> const std::string& {
    return snapshot.at(key).get_ref<const std::string&>();
  };
  const std::optional<int> count = packCount(text("pack"));
  if (!count) unverifiedProduct();
  const std::optional<std::int64_t> units = wholeNumber(snapshot.at("unitsPerPack"));
  const std::optional<std::int64_t> price = wholeNumber(snapshot.at("unitPriceMinor"));
  const std::string& fulfillment = text("fulfillmentMethod");
  // The fields must also agree with each other: "6 Pack" needs unitsPerPack 6, and productUrl must
  // be the item prefix followed by exactly productId. The tests for an absent units or price stand
  // before the reads of their values.
  if (text("merchant") != "walmart" || text("currency") != "USD" ||
      text("purchaseType") != "one_time" || text("seller") != ostrelMerchantSeller() ||
      !digits(text("productId"), 20) ||
      text("productUrl") != ostrelMerchantItemPrefix() + text("productId") || !units ||
      *units != *count || !price || *price <= 0 || *price > 100000000 ||
      (fulfillment != "pickup" && fulfillment != "delivery" && fulfillment != "shipping")) {
    unverifiedProduct();
  }
  std::shared_ptr<OstrelProductSnapshot> made(new OstrelProductSnapshot());
  // Only the fields that can differ between accepted snapshots are kept; toJson writes the fixed
  // ones again.
  made->productId_ = text("productId");
  made->name_ = text("name");
  made->pack_ = text("pack");
  made->unitsPerPack_ = static_cast<int>(*units);
  made->unitPriceMinor_ = *price;
  made->fulfillmentMethod_ = fulfillment;
  return made;
}

platform::OrderedJson OstrelProductSnapshot::toJson() const {
  platform::OrderedJson json = platform::OrderedJson::object();
  json["merchant"] = "walmart";
  json["productId"] = productId_;
  json["productUrl"] = productUrl();
  json["name"] = name_;
  json["pack"] = pack_;
  json["unitsPerPack"] = unitsPerPack_;
  json["purchaseType"] = "one_time";
  json["unitPriceMinor"] = unitPriceMinor_;
  json["currency"] = "USD";
  json["seller"] = ostrelMerchantSeller();
  json["fulfillmentMethod"] = fulfillmentMethod_;
  return json;
}

bool OstrelProductSnapshot::operator==(const OstrelProductSnapshot& other) const {
  return productId_ == other.productId_ && name_ == other.name_ && pack_ == other.pack_ &&
         unitsPerPack_ == other.unitsPerPack_ && unitPriceMinor_ == other.unitPriceMinor_ &&
         fulfillmentMethod_ == other.fulfillmentMethod_;
}

OstrelCartSnapshotRef OstrelCartSnapshot::parse(const Json& reply) {
  static const std::array<const char*, 3> keys{"protocol", "snapshot", "orderPlaced"};
  cartMap(reply, keys);
  // Only a reply that says no order was placed is accepted.
  if (reply.at("protocol") != "ostrel.cart.v1" || !reply.at("orderPlaced").is_boolean() ||
      reply.at("orderPlaced").get<bool>()) {
    unverifiedCart();
  }
  return fromSnapshot(reply.at("snapshot"));
}

OstrelCartSnapshotRef OstrelCartSnapshot::fromSnapshot(const Json& value) {
  static const std::array<const char*, 5> keys{"merchant", "currency", "cartId", "revision", "items"};
  static const std::array<const char*, 2> itemKeys{"offer", "quantity"};
  cartMap(value, keys);
  if (value.at("merchant") != "walmart" || value.at("currency") != "USD") unverifiedCart();
  // Both tokens are checked but not kept; the cart object holds only its items.
  cartToken(value.at("cartId"));
  cartToken(value.at("revision"));
  const Json& items = value.at("items");
  if (!items.is_array() || items.size() > 50) unverifiedCart();
  std::shared_ptr<OstrelCartSnapshot> cart(new OstrelCartSnapshot());
  std::set<std::string> seen;
  for (const Json& element : items) {
    cartMap(element, itemKeys);
    const std::optional<std::int64_t> quantity = wholeNumber(element.at("quantity"));
    if (!quantity || *quantity < 1 || *quantity > 99) unverifiedCart();
    // The offer is put in the envelope the product parser expects. A bad offer therefore fails
    // with the product message, not the cart one.
    OstrelProductSnapshotRef offer =
        OstrelProductSnapshot::parse(Json{{"protocol", "ostrel.product.v1"}, {"snapshot", element.at("offer")}});
    // One product may appear once, whatever its pack or quantity. The id is copied into the set
    // before offer is moved on the next line.
    if (!seen.insert(offer->productId()).second) unverifiedCart();
    cart->items_.push_back(OstrelCartItem{std::move(offer), static_cast<int>(*quantity)});
  }
  // Compact JSON: the size does not depend on the order of the keys.
  if (value.dump(-1, ' ', false, Json::error_handler_t::strict).size() > kLargestCart) unverifiedCart();
  return cart;
}

OstrelCartResultRef OstrelCartResult::parse(const Json& reply) {
  static const std::array<const char*, 5> keys{"protocol", "operationId", "status", "snapshot",
                                               "orderPlaced"};
  cartMap(reply, keys);
  if (reply.at("protocol") != "ostrel.cart.v1" || reply.at("status") != "quantity_verified" ||
      !reply.at("orderPlaced").is_boolean() || reply.at("orderPlaced").get<bool>()) {
    unverifiedCart();
  }
  std::shared_ptr<OstrelCartResult> result(new OstrelCartResult());
  result->operationId_ = cartToken(reply.at("operationId"), 16);
  result->snapshot_ = OstrelCartSnapshot::fromSnapshot(reply.at("snapshot"));
  return result;
}

// True only for the same operation and an item with the exact quantity and offer. Other items are
// ignored; the same offer held at 3 when 2 was wanted gives false.
bool OstrelCartResult::verifies(std::string_view operationId, const OstrelProductSnapshot& offer,
                                int quantity) const {
  if (operationId_ != operationId) return false;
  const platform::OrderedJson wanted = offer.toJson();
  for (const OstrelCartItem& item : snapshot_->items()) {
    if (item.quantity != quantity) continue;
    const platform::OrderedJson held = item.offer->toJson();
    bool same = true;
    for (const auto& [key, expected] : wanted.items()) {
      if (!held.contains(key) || held.at(key) != expected) {
        same = false;
        break;
      }
    }
    if (same) return true;
  }
  return false;
}

}  // namespace diro::browser
