#pragma once

// DiroOstrelShopSync keeps one owner's plan on the device and in the cloud in step. Its steps
// run one at a time in call order: each sends the queued operations oldest first, one at a
// time, acknowledging each in the store (which rebases the rest on the plan the cloud
// returned), and falls back to the device copy whenever the cloud cannot be reached, so a
// local change is never lost. Every step stops with "Ostrel Shop account changed." as soon as
// the owner is no longer the one signed in: before each request, after each reply and before
// each write.
//
//   auto sync = DiroOstrelShopSync::create(store, cloud, uid, [auth] { return auth->uid(); });
//   DiroOstrelShopSnapshot shown = co_await sync->initialize();
//   shown = co_await sync->enqueue(addMilk);

#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>
#include <diro/shopping/shop_cloud.h>
#include <diro/shopping/shop_store.h>

#include <memory>
#include <string>

namespace diro::shopping {

class DiroOstrelShopSync : public std::enable_shared_from_this<DiroOstrelShopSync> {
 public:
  static std::shared_ptr<DiroOstrelShopSync> create(std::shared_ptr<DiroOstrelShopStore> store,
                                                    std::shared_ptr<DiroOstrelShopCloud> cloud,
                                                    std::string ownerUid,
                                                    DiroOstrelShopAccountProbe currentAccount);

  // Brings the device copy up to date with the cloud and sends what is queued; the device
  // snapshot as it was when the cloud's plan cannot be had or rebased on.
  platform::Task<DiroOstrelShopSnapshot> initialize();
  // Records one change on the device and tries to send it; the device snapshot, with the
  // change still queued, when sending fails.
  platform::Task<DiroOstrelShopSnapshot> enqueue(OstrelShopOperation operation);

  // Public for make_shared only; use create().
  struct Private {
    explicit Private() = default;
  };
  DiroOstrelShopSync(Private, std::shared_ptr<DiroOstrelShopStore> store,
                     std::shared_ptr<DiroOstrelShopCloud> cloud, std::string ownerUid,
                     DiroOstrelShopAccountProbe currentAccount);

 private:
  static platform::Task<DiroOstrelShopSnapshot> initializeStep(
      std::shared_ptr<DiroOstrelShopSync> self);
  static platform::Task<DiroOstrelShopSnapshot> enqueueStep(std::shared_ptr<DiroOstrelShopSync> self,
                                                            OstrelShopOperation operation);
  static platform::Task<DiroOstrelShopSnapshot> flush(std::shared_ptr<DiroOstrelShopSync> self);
  // StateError kOstrelShopAccountChanged unless the store, this engine and the probe agree.
  void requireCurrentAccount() const;

  std::shared_ptr<DiroOstrelShopStore> store_;
  std::shared_ptr<DiroOstrelShopCloud> cloud_;
  std::string ownerUid_;
  DiroOstrelShopAccountProbe currentAccount_;
  platform::SerialQueue serial_;
};

}  // namespace diro::shopping
