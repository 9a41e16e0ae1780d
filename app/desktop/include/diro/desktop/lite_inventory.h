#pragma once

// What the inventory screen of the desktop shells is built with: its rows, the loaders that
// fill and refresh them, the offer action with a quantity from 1 to the quantity held, the
// signed-in user it belongs to and a key that names the owner (another owner rebuilds it).
// The screen itself (diro/desktop/pages/lite_inventory_page.h) takes these inputs.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/church/offering_progress.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::desktop {

// One row of the inventory screen.
struct DiroInventoryRecord {
  std::string id;  // the product id
  std::string name;
  std::string category;
  std::string details;
  std::int64_t quantity = 0;
  std::string thumbnailUrl;
  std::int64_t ringPrice = 0;

  bool operator==(const DiroInventoryRecord&) const = default;
};

// The backend answered that an offering was not made (a refusal, not a lost or unreadable
// reply): the inventory is known to be unchanged. Any other failure of `offer` leaves open
// whether the offering went through.
class DiroOfferingRefused : public FormatError {
 public:
  explicit DiroOfferingRefused(const std::string& message) : FormatError(message) {}
};

struct DiroLiteInventoryInputs {
  std::function<platform::Task<std::vector<DiroInventoryRecord>>()> loadItems;
  std::function<platform::Task<church::DiroOfferingProgress>(DiroInventoryRecord, std::int64_t quantity)> offer;
  std::function<platform::Task<DiroInventoryRecord>(DiroInventoryRecord)> reloadItem;
  std::function<std::optional<std::string>()> currentUid;
  std::shared_ptr<accounts::DiroAuthController> auth;
  std::string key;
};

}  // namespace diro::desktop
