/*
 * Connects callbacks to a GCancellable and lets them be withdrawn again. A token's onCancel()
 * wraps the callback in a mutex-guarded slot shared by the signal handler and the returned
 * registration. Cancelling fires the slot; resetting, destroying or overwriting the registration
 * empties it. The slot also records that it fired, because the registration must then leave the
 * handler connected. A token without a cancellable counts as not cancelled.
 */
#include <diro/platform/cancellation.h>

#include <diro/platform/errors.h>

#include <atomic>
#include <mutex>

namespace diro::platform {

class CancellationRegistration::Slot {
 public:
  explicit Slot(std::function<void()> callback) : callback_(std::move(callback)) {}

  void fire() {
    std::function<void()> callback;
    {
      // The callback is moved out under the lock and called after its release, so it may reset its
      // own registration, which takes the same mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      fired_ = true;
      callback = std::move(callback_);
      callback_ = nullptr;
    }
    if (callback) callback();
  }
  // True when the callback already ran (or is running): disconnecting then would wait for
  // the handler, which deadlocks when done from inside it.
  bool fired() {
    std::lock_guard<std::mutex> lock(mutex_);
    return fired_;
  }
  void drop() {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = nullptr;
  }

 private:
  std::mutex mutex_;
  bool fired_ = false;
  std::function<void()> callback_;
};

namespace {

void onCancelled(GCancellable*, gpointer data) {
  (*static_cast<std::shared_ptr<CancellationRegistration::Slot>*>(data))->fire();
}

// Deletes just the heap-held shared_ptr that the handler was given; the slot lives on while a
// registration still shares it.
void deleteSlot(gpointer data) {
  delete static_cast<std::shared_ptr<CancellationRegistration::Slot>*>(data);
}

}  // namespace

bool CancellationToken::isCancelled() const {
  return cancellable_ && g_cancellable_is_cancelled(cancellable_.get());
}

void CancellationToken::throwIfCancelled() const {
  if (isCancelled()) throw OperationCancelled();
}

CancellationRegistration CancellationToken::onCancel(std::function<void()> callback) const {
  if (!cancellable_) return {};
  auto slot = std::make_shared<CancellationRegistration::Slot>(std::move(callback));
  // g_cancellable_connect runs the callback at once when already cancelled.
  gulong handler = g_cancellable_connect(
      cancellable_.get(), G_CALLBACK(onCancelled),
      new std::shared_ptr<CancellationRegistration::Slot>(slot), deleteSlot);
  // The handler is 0 when the cancellable was already cancelled, and reset() then has nothing to
  // disconnect.
  return CancellationRegistration(cancellable_, handler, std::move(slot));
}

CancellationSource::CancellationSource()
    : cancellable_(GObjectRef<GCancellable>::adopt(g_cancellable_new())) {}

CancellationToken CancellationSource::token() const { return CancellationToken(cancellable_); }

void CancellationSource::cancel() { g_cancellable_cancel(cancellable_.get()); }

bool CancellationSource::isCancelled() const {
  return g_cancellable_is_cancelled(cancellable_.get());
}

CancellationRegistration::CancellationRegistration(GObjectRef<GCancellable> cancellable,
                                                   gulong handler, std::shared_ptr<Slot> slot)
    : cancellable_(std::move(cancellable)), handler_(handler), slot_(std::move(slot)) {}

CancellationRegistration::CancellationRegistration(CancellationRegistration&& other) noexcept
    : cancellable_(std::move(other.cancellable_)),
      handler_(std::exchange(other.handler_, 0)),
      slot_(std::move(other.slot_)) {}

CancellationRegistration& CancellationRegistration::operator=(
    CancellationRegistration&& other) noexcept {
  if (this != &other) {
    // Withdraws the callback held so far; otherwise its handler would stay connected with no
    // registration left to remove it.
    reset();
    cancellable_ = std::move(other.cancellable_);
    handler_ = std::exchange(other.handler_, 0);
    slot_ = std::move(other.slot_);
  }
  return *this;
}

CancellationRegistration::~CancellationRegistration() { reset(); }

void CancellationRegistration::reset() {
  if (slot_) {
    // Emptied first, so a cancellation arriving between here and the disconnect finds no callback
    // to run.
    slot_->drop();
    if (handler_ != 0 && !slot_->fired()) g_cancellable_disconnect(cancellable_.get(), handler_);
  }
  handler_ = 0;
  slot_.reset();
  cancellable_.reset();
}

}  // namespace diro::platform
