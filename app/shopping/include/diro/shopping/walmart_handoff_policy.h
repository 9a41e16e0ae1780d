#pragma once

// WalmartHandoffPolicy: the only addresses of the merchant's public web site the shop builds or
// accepts: https, the merchant host (a build setting), one of six fixed paths, and a query only
// for a search, whose text is normalised and checked. Every refusal is an exception with a
// fixed sentence, and nothing is opened then.
//
//   std::string address = WalmartHandoffPolicy::build(WalmartHandoffKind::search, "oat milk");
//   // "https://www.walmart.com/search?q=oat+milk"
//   WalmartHandoffPolicy::validate(address);   // the address, or a FormatError

#include <diro/shopping/shop_handoff.h>

#include <optional>
#include <string>
#include <string_view>

namespace diro::shopping {

enum class WalmartHandoffKind { search, account, plus, cart, orders, help, delivery };

std::string_view nameOf(WalmartHandoffKind kind);
// "WalmartHandoffKind.search".
std::string toString(WalmartHandoffKind kind);

inline constexpr const char* kWalmartSearchQueryRequired = "A safe Walmart search query is required.";
inline constexpr const char* kWalmartOnlySearchHasQuery = "Only a Walmart search may contain a query.";
inline constexpr const char* kWalmartUnknownHandoff = "Unknown Walmart handoff.";
inline constexpr const char* kWalmartDestinationNotApproved = "The Walmart destination is not approved.";
inline constexpr const char* kWalmartEncodedPath = "Encoded Walmart paths are not approved.";
inline constexpr const char* kWalmartPathNotApproved = "The Walmart path is not approved.";
inline constexpr const char* kWalmartTakesNoQuery = "This Walmart destination takes no query.";
inline constexpr const char* kWalmartSearchQueryInvalid = "The Walmart search query is invalid.";
inline constexpr const char* kWalmartSearchQueryUnsafe = "The Walmart search query is unsafe.";

class WalmartHandoffPolicy {
 public:
  // The host name of the merchant's public web site (a build setting).
  static std::string merchantHost();
  // The path a kind opens ("/orders" for delivery, as for orders).
  static std::string_view pathOf(WalmartHandoffKind kind);

  // The approved address of `kind`. ArgumentError kWalmartSearchQueryRequired for a search
  // without a safe text, kWalmartOnlySearchHasQuery for a query on another kind.
  static std::string build(WalmartHandoffKind kind, const std::optional<std::string>& query = std::nullopt);
  // The kind named exactly `name` ("search"); FormatError kWalmartUnknownHandoff otherwise.
  static WalmartHandoffKind kindNamed(std::string_view name);
  // build() for the handoff's kind and query.
  static std::string buildFromHandoff(const OstrelShopHandoff& handoff);
  // `address` when it is approved; FormatError with the first rule it breaks otherwise.
  static std::string validate(const std::string& address);
};

}  // namespace diro::shopping
