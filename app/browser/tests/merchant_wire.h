#pragma once

// The merchant's records as the browser service sends them: an offer, the product and cart
// replies and the answer to a cart change, for tests that script the service or read replies.

#include <diro/browser/ostrel_product_snapshot.h>
#include <diro/platform/json.h>

#include <cstdint>
#include <string>

namespace diro::browser::testing {

inline platform::Json merchantOffer(const std::string& productId = "123456", std::int64_t price = 1299,
                                    const std::string& name = "Oat Milk") {
  return platform::Json{{"merchant", "walmart"},
                        {"productId", productId},
                        {"productUrl", ostrelMerchantItemPrefix() + productId},
                        {"name", name},
                        {"pack", "12 Pack"},
                        {"unitsPerPack", 12},
                        {"purchaseType", "one_time"},
                        {"unitPriceMinor", price},
                        {"currency", "USD"},
                        {"seller", ostrelMerchantSeller()},
                        {"fulfillmentMethod", "pickup"}};
}

inline platform::Json productReply(const platform::Json& offer) {
  return platform::Json{{"protocol", "ostrel.product.v1"}, {"snapshot", offer}};
}

// The cart object of the replies; `items` holds {"offer", "quantity"} objects.
inline platform::Json merchantCart(const platform::Json& items) {
  return platform::Json{{"merchant", "walmart"}, {"currency", "USD"}, {"cartId", "cart_1"},
                        {"revision", "r-7"},     {"items", items}};
}

inline platform::Json cartReply(const platform::Json& items) {
  return platform::Json{{"protocol", "ostrel.cart.v1"}, {"snapshot", merchantCart(items)}, {"orderPlaced", false}};
}

inline platform::Json cartResultReply(const std::string& operationId, const platform::Json& items) {
  return platform::Json{{"protocol", "ostrel.cart.v1"}, {"operationId", operationId},
                        {"status", "quantity_verified"}, {"snapshot", merchantCart(items)},
                        {"orderPlaced", false}};
}

}  // namespace diro::browser::testing
