#pragma once

// Cancellation: a CancellationSource is held by whoever may cancel; the CancellationToken it
// hands out is passed down to the waits it should stop. Built on GCancellable, so a token can
// be given straight to GIO and libsoup calls.

#include <diro/platform/gobject_ref.h>

#include <gio/gio.h>

#include <functional>
#include <memory>

namespace diro::platform {

class CancellationRegistration;

class CancellationToken {
 public:
  // A token that is never cancelled.
  CancellationToken() = default;

  bool isCancelled() const;
  // Throws OperationCancelled when cancelled.
  void throwIfCancelled() const;
  // Calls `callback` once when the token is cancelled (at once when it already is), on the
  // thread that cancels. Keep the registration alive as long as the callback may run.
  [[nodiscard]] CancellationRegistration onCancel(std::function<void()> callback) const;
  // The GCancellable behind the token, or null for a token that never cancels.
  GCancellable* gCancellable() const { return cancellable_.get(); }

 private:
  friend class CancellationSource;
  explicit CancellationToken(GObjectRef<GCancellable> cancellable)
      : cancellable_(std::move(cancellable)) {}
  GObjectRef<GCancellable> cancellable_;
};

class CancellationSource {
 public:
  CancellationSource();
  CancellationToken token() const;
  void cancel();
  bool isCancelled() const;

 private:
  GObjectRef<GCancellable> cancellable_;
};

class CancellationRegistration {
 public:
  CancellationRegistration() = default;
  CancellationRegistration(CancellationRegistration&& other) noexcept;
  CancellationRegistration& operator=(CancellationRegistration&& other) noexcept;
  CancellationRegistration(const CancellationRegistration&) = delete;
  CancellationRegistration& operator=(const CancellationRegistration&) = delete;
  ~CancellationRegistration();

  void reset();

  class Slot;

 private:
  friend class CancellationToken;
  CancellationRegistration(GObjectRef<GCancellable> cancellable, gulong handler,
                           std::shared_ptr<Slot> slot);
  GObjectRef<GCancellable> cancellable_;
  gulong handler_ = 0;
  std::shared_ptr<Slot> slot_;
};

}  // namespace diro::platform
