#pragma once

// DiroOstrelShopCloud reaches the two backend functions that hold the cloud copy of one
// owner's plan ("getOstrelShopPlan", "applyOstrelShopMutation") through the account's
// authenticated call, checks that the owner is still the one signed in before each call and
// after each reply, and reads the replies strictly.
//
//   DiroOstrelShopCloud cloud(
//       [auth](std::string name, Json data) { return auth->callAuthenticated(name, data); },
//       uid, [auth] { return auth->uid(); });
//   OstrelShopPlan plan = co_await cloud.load();

#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/shopping/shop_records.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::shopping {

inline constexpr const char* kOstrelShopProtocol = "ostrel.shop.v1";
inline constexpr const char* kOstrelShopAccountChanged = "Ostrel Shop account changed.";

// The account controller's authenticated backend call: (function name, data) -> the result.
using DiroOstrelShopBackendCall =
    std::function<platform::Task<platform::Json>(std::string, platform::Json)>;
// The id of the account signed in now, or nothing.
using DiroOstrelShopAccountProbe = std::function<std::optional<std::string>()>;

struct DiroOstrelShopCloudReceipt {
  std::string appliedMutationId;
  OstrelShopPlan plan;
};

class DiroOstrelShopCloud {
 public:
  DiroOstrelShopCloud(DiroOstrelShopBackendCall call, std::string ownerUid,
                      DiroOstrelShopAccountProbe currentAccount);

  const std::string& ownerUid() const { return ownerUid_; }

  // The cloud's plan.
  platform::Task<OstrelShopPlan> load();
  // Sends one operation; the plan the cloud holds after applying it (or after finding it
  // applied already).
  platform::Task<DiroOstrelShopCloudReceipt> apply(OstrelShopOperation operation);

  // StateError kOstrelShopAccountChanged unless the probe names the owner.
  void requireCurrentAccount() const;

 private:
  DiroOstrelShopBackendCall call_;
  std::string ownerUid_;
  DiroOstrelShopAccountProbe currentAccount_;
};

}  // namespace diro::shopping
