/*
 * Keeps the device store and the cloud in step for one account. Public calls wrap their work in a
 * step and hand it to serial_, and the step holds a shared pointer to the object so that it lives
 * until the work ends. A change is stored on the device first and then sent, oldest first; each
 * receipt brings the cloud's plan, onto which the store replays what is left. The account is
 * checked again after waiting, since the user may have switched meanwhile.
 */
#include <diro/shopping/shop_sync.h>

#include <diro/platform/errors.h>

namespace diro::shopping {

using platform::Task;

std::shared_ptr<DiroOstrelShopSync> DiroOstrelShopSync::create(
    std::shared_ptr<DiroOstrelShopStore> store, std::shared_ptr<DiroOstrelShopCloud> cloud,
    std::string ownerUid, DiroOstrelShopAccountProbe currentAccount) {
  return std::make_shared<DiroOstrelShopSync>(Private(), std::move(store), std::move(cloud),
                                              std::move(ownerUid), std::move(currentAccount));
}

DiroOstrelShopSync::DiroOstrelShopSync(Private, std::shared_ptr<DiroOstrelShopStore> store,
                                       std::shared_ptr<DiroOstrelShopCloud> cloud,
                                       std::string ownerUid,
                                       DiroOstrelShopAccountProbe currentAccount)
    : store_(std::move(store)),
      cloud_(std::move(cloud)),
      ownerUid_(std::move(ownerUid)),
      currentAccount_(std::move(currentAccount)) {}

// Needs three things to agree: the store's owner, this object's owner and the account the probe
// reports now. A missing probe or no signed-in account counts as a change and throws.
void DiroOstrelShopSync::requireCurrentAccount() const {
  const std::optional<std::string> current = currentAccount_ ? currentAccount_() : std::nullopt;
  if (store_->ownerUid() != ownerUid_ || !current || *current != ownerUid_) {
    throw StateError(kOstrelShopAccountChanged);
  }
}

Task<DiroOstrelShopSnapshot> DiroOstrelShopSync::initialize() {
  auto step = [self = shared_from_this()] { return initializeStep(self); };
  return serial_.run(std::move(step));
}

Task<DiroOstrelShopSnapshot> DiroOstrelShopSync::enqueue(OstrelShopOperation operation) {
  auto step = [self = shared_from_this(), operation = std::move(operation)] {
    return enqueueStep(self, operation);
  };
  return serial_.run(std::move(step));
}

Task<DiroOstrelShopSnapshot> DiroOstrelShopSync::initializeStep(
    std::shared_ptr<DiroOstrelShopSync> self) {
  self->requireCurrentAccount();
  Task<DiroOstrelShopSnapshot> loading = self->store_->load();
  // Read before the cloud is asked, so there is an answer to give when the fetch or the rebase
  // fails.
  DiroOstrelShopSnapshot device = co_await std::move(loading);
  bool rebased = false;
  try {
    Task<OstrelShopPlan> fetching = self->cloud_->load();
    OstrelShopPlan plan = co_await std::move(fetching);
    // The fetch may have taken long enough for the account to change; without this check the plan
    // would still be written to the store.
    self->requireCurrentAccount();
    Task<void> replacing = self->store_->replaceFromCloud(std::move(plan));
    co_await std::move(replacing);
    rebased = true;
  } catch (...) {
    // Offline, refused, malformed, not rebasable or another account: the device copy stands.
  }
  if (!rebased) {
    // The catch above also swallows an account change, so the check is repeated before the device
    // copy is handed out.
    self->requireCurrentAccount();
    co_return device;
  }
  // Runs outside the try, so a failure to send reaches the caller; changes not yet acknowledged
  // remain in the store.
  Task<DiroOstrelShopSnapshot> flushing = flush(self);
  co_return co_await std::move(flushing);
}

Task<DiroOstrelShopSnapshot> DiroOstrelShopSync::enqueueStep(
    std::shared_ptr<DiroOstrelShopSync> self, OstrelShopOperation operation) {
  self->requireCurrentAccount();
  // Stored before any sending and outside the try: if the store refuses the change, the caller
  // gets the error and nothing goes to the cloud.
  Task<DiroOstrelShopSnapshot> queuing = self->store_->enqueue(std::move(operation));
  co_await std::move(queuing);
  std::optional<DiroOstrelShopSnapshot> sent;
  try {
    Task<DiroOstrelShopSnapshot> flushing = flush(self);
    sent = co_await std::move(flushing);
  } catch (...) {
    // Not sent: the change stays queued for the next step.
  }
  if (sent) co_return std::move(*sent);
  self->requireCurrentAccount();
  // Loaded afresh because flush() may have got part of the way: with three changes queued and the
  // second send failing, the store now holds two.
  Task<DiroOstrelShopSnapshot> loading = self->store_->load();
  co_return co_await std::move(loading);
}

// Each pass either removes at least the acknowledged change or throws, so a queue of three needs
// at most three sends. If a pass fails after the cloud has applied a change, that change stays
// queued and goes out again with the same mutation ID.
Task<DiroOstrelShopSnapshot> DiroOstrelShopSync::flush(std::shared_ptr<DiroOstrelShopSync> self) {
  Task<DiroOstrelShopSnapshot> loading = self->store_->load();
  DiroOstrelShopSnapshot snapshot = co_await std::move(loading);
  std::vector<OstrelShopOperation> dropped;
  // The queue is taken from the latest snapshot each time: an acknowledgement may have
  // dropped later changes that no longer apply.
  while (!snapshot.pendingOperations.empty()) {
    const OstrelShopOperation next = snapshot.pendingOperations.front();
    self->requireCurrentAccount();
    Task<DiroOstrelShopCloudReceipt> sending = self->cloud_->apply(next);
    DiroOstrelShopCloudReceipt receipt = co_await std::move(sending);
    self->requireCurrentAccount();
    // The ID comes from the receipt, not from `next`; the store throws if it is not pending, which
    // ends the loop.
    Task<DiroOstrelShopSnapshot> acknowledging =
        self->store_->acknowledge(receipt.appliedMutationId, std::move(receipt.plan));
    snapshot = co_await std::move(acknowledging);
    // Each acknowledgement reports only its own drops, so they are gathered here; otherwise the
    // final snapshot would show just the last round's.
    for (OstrelShopOperation& operation : snapshot.droppedOperations) {
      dropped.push_back(std::move(operation));
    }
  }
  snapshot.droppedOperations = std::move(dropped);
  co_return snapshot;
}

}  // namespace diro::shopping
