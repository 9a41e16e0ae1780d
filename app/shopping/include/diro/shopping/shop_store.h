#pragma once

// DiroOstrelShopStore keeps one owner's shopping plan on the device with the queue of changes
// the cloud has not confirmed yet, in one JSON file per owner (named by the SHA-256 of the
// owner id, under $XDG_DATA_HOME/diro/ostrel-shop or ~/.local/share/diro/ostrel-shop). The
// local plan is always the last plan known from the cloud with the queued operations applied
// in order. It caches nothing: every call reads the file again, and a change replaces the
// file whole (a temporary file beside it, mode 600 from its creation, renamed over it).
//
// Calls must not overlap; the sync engine runs them one after another.
//
//   auto store = DiroOstrelShopStore::onDevice(uid);
//   DiroOstrelShopSnapshot snapshot = co_await store->enqueue(addMilk);

#include <diro/platform/task.h>
#include <diro/shopping/shop_records.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::shopping {

struct DiroOstrelShopSnapshot {
  OstrelShopPlan plan = OstrelShopPlan::empty();
  // Oldest first.
  std::vector<OstrelShopOperation> pendingOperations;
  // Set by acknowledge() only: the queued changes that no longer applied to the plan the
  // cloud returned and were dropped from the queue, oldest first.
  std::vector<OstrelShopOperation> droppedOperations;
};

struct DiroOstrelShopStoreDependencies {
  // Reads an environment variable (XDG_DATA_HOME, HOME); the process environment when none.
  std::function<std::optional<std::string>(const std::string&)> environment;
};

class DiroOstrelShopStore {
 public:
  static constexpr std::size_t kMaxPending = 100;

  // Checks the owner id (ArgumentError "ownerUid") and works out the file (StateError without
  // an absolute data directory). Touches no file.
  static std::shared_ptr<DiroOstrelShopStore> onDevice(
      std::string ownerUid, DiroOstrelShopStoreDependencies dependencies = {});

  const std::string& ownerUid() const { return ownerUid_; }
  const std::filesystem::path& path() const { return path_; }

  // The saved snapshot; the empty plan with no queue when there is no file (nothing written).
  platform::Task<DiroOstrelShopSnapshot> load();
  // Applies one new operation, queues it and writes.
  platform::Task<DiroOstrelShopSnapshot> enqueue(OstrelShopOperation operation);
  // Takes an operation the cloud applied off the queue and rebases the rest on the cloud's
  // plan; a later operation that no longer applies to it is dropped and listed in the
  // snapshot's droppedOperations.
  platform::Task<DiroOstrelShopSnapshot> acknowledge(std::string appliedMutationId,
                                                     OstrelShopPlan plan);
  // Rebases the whole queue on a plan loaded from the cloud and writes.
  platform::Task<void> replaceFromCloud(OstrelShopPlan plan);

  // `plan` with `operation` applied and the state derived again; `plan` is left as it was.
  // ArgumentError or StateError when the operation does not apply to it.
  static OstrelShopPlan apply(const OstrelShopPlan& plan, const OstrelShopOperation& operation);

  // Public for make_shared only; use onDevice().
  struct Private {
    explicit Private() = default;
  };
  DiroOstrelShopStore(Private, std::string ownerUid, std::filesystem::path path);

 private:
  DiroOstrelShopSnapshot read() const;
  void write(const OstrelShopPlan& plan, const std::vector<OstrelShopOperation>& pending) const;

  std::string ownerUid_;
  std::filesystem::path path_;
};

}  // namespace diro::shopping
