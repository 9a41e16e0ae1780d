#pragma once

// DiroStoreService: the client of the ZizaVori store of Ring items and of the user's
// inventory, bound to one user id for its whole life. Each operation is one backend call for
// that user; the owner is checked before and after it ("The inventory account changed.
// Reopen your inventory."), the backend's refusals become the sentences below, and every reply
// is checked before anything is shown.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/church/offering_progress.h>
#include <diro/desktop/lite_inventory.h>
#include <diro/platform/errors.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::rings {

struct DiroStoreItem {
  std::string productId;
  std::string title;
  std::string category;
  std::string thumbnailUrl;
  std::int64_t ringPrice = 0;
  bool operator==(const DiroStoreItem&) const = default;
};

struct DiroStoreSnapshot {
  std::int64_t ringCount = 0;
  std::vector<DiroStoreItem> items;
  std::vector<std::string> categories;
  std::optional<std::string> nextCursor;
};

struct DiroStorePurchase {
  std::string title;
  std::int64_t ringCount = 0;  // the balance after the purchase
};

struct DiroStoreInventoryItem {
  std::string id;  // the product id
  std::string name;
  std::string category;
  std::string details;
  std::string thumbnailUrl;
  std::int64_t quantity = 0;
  std::int64_t ringPrice = 0;

  static DiroStoreInventoryItem fromMap(const platform::Json& map);
  desktop::DiroInventoryRecord toRecord() const;
  bool operator==(const DiroStoreInventoryItem&) const = default;
};

// The backend refused a gift for certain (it did not happen); its message is the backend's own.
class DiroInventoryGiftRejected : public FormatError {
 public:
  explicit DiroInventoryGiftRejected(const std::string& message) : FormatError(message) {}
};

struct DiroStoreServiceDependencies {
  // The time in the idempotency keys of purchases and offerings.
  platform::Clock* clock = &platform::systemClock();
};

class DiroStoreService {
 public:
  using Dependencies = DiroStoreServiceDependencies;

  static constexpr int kPageSize = 40;
  static constexpr const char* kOwnerChanged = "The inventory account changed. Reopen your inventory.";

  // Bound to `expectedUid`, else to whoever is signed in now (nobody: every operation fails).
  DiroStoreService(std::shared_ptr<accounts::DiroAuthController> auth,
                   std::optional<std::string> expectedUid = std::nullopt,
                   Dependencies dependencies = {});

  platform::Task<DiroStoreSnapshot> loadPage(std::optional<std::string> category,
                                             std::string searchQuery,
                                             std::optional<std::string> afterId = std::nullopt);
  platform::Task<DiroStoreSnapshot> loadCategories();
  platform::Task<DiroStorePurchase> purchase(DiroStoreItem item);
  platform::Task<std::vector<DiroStoreInventoryItem>> loadInventory();
  platform::Task<DiroStoreInventoryItem> loadInventoryItem(std::string productId);
  // A refusal by the backend (the request was judged and turned down) is a
  // desktop::DiroOfferingRefused; a time-out, a lost connection or an unreadable reply is not,
  // since the offering may have been made.
  platform::Task<church::DiroOfferingProgress> offerInventory(std::string productId, std::int64_t quantity);
  // Completes once the backend confirms the gift; DiroInventoryGiftRejected when it refused.
  platform::Task<void> airdropInventory(std::string chatId, std::string idempotencyKey,
                                        std::string productId, std::int64_t quantity,
                                        std::string recipientUid);

  const std::optional<std::string>& expectedUid() const { return expectedUid_; }

 private:
  void checkOwner() const;
  // Which replies count as the backend's definite refusal of the operation.
  enum class Refusals { none, gift, offering };
  platform::Task<platform::Json> call(std::string functionName, platform::Json data,
                                      Refusals refusals = Refusals::none);
  std::string idempotencyKey(const std::string& prefix) const;

  std::shared_ptr<accounts::DiroAuthController> auth_;
  std::optional<std::string> expectedUid_;
  Dependencies dependencies_;
};

// The inventory screen wired to a store service's operations: rows from `loadInventory`,
// refreshed through `loadItem`, offered through `offer`.
desktop::DiroLiteInventoryInputs buildDiroInventory(
    std::function<platform::Task<std::vector<DiroStoreInventoryItem>>()> loadInventory,
    std::function<std::optional<std::string>()> currentUid,
    std::shared_ptr<accounts::DiroAuthController> auth, std::string key,
    std::function<platform::Task<DiroStoreInventoryItem>(std::string)> loadItem,
    std::function<platform::Task<church::DiroOfferingProgress>(std::string, std::int64_t)> offer);

}  // namespace diro::rings
