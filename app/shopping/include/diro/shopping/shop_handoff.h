#pragma once

// OstrelShopHandoff: the shop screen's request to open one step on the merchant's own web site
// (a search with its text, the account, the plus page, the cart, orders, help or delivery).
// The home turns it into an address with WalmartHandoffPolicy::buildFromHandoff and opens it.
//
//   OstrelShopHandoff search("search", "warm coat");
//   OstrelShopHandoff orders("orders");

#include <diro/platform/json.h>

#include <optional>
#include <string>

namespace diro::shopping {

class OstrelShopHandoff {
 public:
  // ArgumentError on "kind" "Unsupported Shop handoff." for a kind outside "search", "account",
  // "plus", "cart", "orders", "help", "delivery"; on "handoff query" "Invalid or oversized
  // text." for a blank query, one over 256 UTF-16 units or one with a NUL; "A search handoff
  // requires a query." and "Only a search handoff may contain a query.".
  explicit OstrelShopHandoff(std::string kind, std::optional<std::string> query = std::nullopt);

  const std::string& kind() const { return kind_; }
  const std::optional<std::string>& query() const { return query_; }
  // {"kind", "query"} (null without a query).
  platform::OrderedJson toJson() const;

  bool operator==(const OstrelShopHandoff&) const = default;

 private:
  std::string kind_;
  std::optional<std::string> query_;
};

}  // namespace diro::shopping
