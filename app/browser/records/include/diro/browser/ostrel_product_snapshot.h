#pragma once

// The verified product and cart summaries of merchant mode: the only form in which product and
// cart data pass from the browser service into the application. Every reader is strict (exact
// key sets, fixed constants, bounded texts and numbers); a reply that fails any check yields
// no record, only FormatError "Unverified product summary" or "Unverified cart summary".
// Records are immutable and shared by reference: the session accepts a cart change only for
// the very product snapshot object it holds.

#include <diro/platform/json.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace diro::browser {

// The merchant profile (build settings): its seller name and the address prefix of its item
// pages (ending in "/ip/").
std::string ostrelMerchantSeller();
std::string ostrelMerchantItemPrefix();

class OstrelProductSnapshot;
using OstrelProductSnapshotRef = std::shared_ptr<const OstrelProductSnapshot>;

// One offer of the merchant.
class OstrelProductSnapshot {
 public:
  // A product reply {"protocol": "ostrel.product.v1", "snapshot": {eleven keys}}.
  static OstrelProductSnapshotRef parse(const platform::Json& reply);

  const std::string& productId() const { return productId_; }
  const std::string& name() const { return name_; }
  const std::string& pack() const { return pack_; }
  int unitsPerPack() const { return unitsPerPack_; }
  std::int64_t unitPriceMinor() const { return unitPriceMinor_; }
  const std::string& fulfillmentMethod() const { return fulfillmentMethod_; }
  std::string productUrl() const { return ostrelMerchantItemPrefix() + productId_; }

  // The eleven keys in wire order; parsing it again gives an equal snapshot.
  platform::OrderedJson toJson() const;
  bool operator==(const OstrelProductSnapshot& other) const;

 private:
  OstrelProductSnapshot() = default;
  std::string productId_;
  std::string name_;
  std::string pack_;
  int unitsPerPack_ = 0;
  std::int64_t unitPriceMinor_ = 0;
  std::string fulfillmentMethod_;
};

struct OstrelCartItem {
  OstrelProductSnapshotRef offer;
  int quantity = 0;
};

class OstrelCartSnapshot;
using OstrelCartSnapshotRef = std::shared_ptr<const OstrelCartSnapshot>;

// The merchant cart: 0 to 50 items with pairwise different products, in the service's order.
class OstrelCartSnapshot {
 public:
  // A cart reply {"protocol": "ostrel.cart.v1", "snapshot", "orderPlaced": false}.
  static OstrelCartSnapshotRef parse(const platform::Json& reply);
  // The inner cart object, shared with the result reader.
  static OstrelCartSnapshotRef fromSnapshot(const platform::Json& value);

  const std::vector<OstrelCartItem>& items() const { return items_; }

 private:
  OstrelCartSnapshot() = default;
  std::vector<OstrelCartItem> items_;
};

class OstrelCartResult;
using OstrelCartResultRef = std::shared_ptr<const OstrelCartResult>;

// The answer to a quantity change or a reconcile: the operation it answers and the cart after.
class OstrelCartResult {
 public:
  static OstrelCartResultRef parse(const platform::Json& reply);

  const std::string& operationId() const { return operationId_; }
  const OstrelCartSnapshotRef& snapshot() const { return snapshot_; }

  // True when it answers `operationId` and its cart holds exactly `offer` (every member of its
  // wire form) in `quantity`.
  bool verifies(std::string_view operationId, const OstrelProductSnapshot& offer, int quantity) const;

 private:
  OstrelCartResult() = default;
  std::string operationId_;
  OstrelCartSnapshotRef snapshot_;
};

}  // namespace diro::browser
