/*
 * Describes a handoff to one of seven known destinations and turns it into JSON; the constructor
 * refuses invalid combinations, so toJson() needs no checks.
 */
#include <diro/shopping/shop_handoff.h>

#include "shop_text.h"

#include <diro/platform/errors.h>

#include <array>
#include <string_view>

namespace diro::shopping {
namespace {

constexpr std::array<std::string_view, 7> kKinds = {"search", "account", "plus", "cart",
                                                    "orders", "help",    "delivery"};

}  // namespace

OstrelShopHandoff::OstrelShopHandoff(std::string kind, std::optional<std::string> query)
    : kind_(std::move(kind)), query_(std::move(query)) {
  bool known = false;
  for (std::string_view name : kKinds) known = known || name == kind_;
  if (!known) throw ArgumentError("kind", kind_, "Unsupported Shop handoff.");
  // Applies to a query of any kind, so a blank query is reported as invalid text before the kind
  // is considered.
  if (query_ && (detail::isBlank(*query_) || detail::units(*query_) > 256 ||
                 query_->find('\0') != std::string::npos)) {
    throw ArgumentError("handoff query", *query_, "Invalid or oversized text.");
  }
  // Together these two checks mean that a query is present exactly when the kind is "search".
  if (kind_ == "search" && !query_) throw ArgumentError("A search handoff requires a query.");
  if (kind_ != "search" && query_) throw ArgumentError("Only a search handoff may contain a query.");
}

platform::OrderedJson OstrelShopHandoff::toJson() const {
  platform::OrderedJson json = platform::OrderedJson::object();
  json["kind"] = kind_;
  // The key is written even without a query, as null, so the object has the same two keys for all
  // kinds.
  json["query"] = query_ ? platform::OrderedJson(*query_) : platform::OrderedJson(nullptr);
  return json;
}

}  // namespace diro::shopping
