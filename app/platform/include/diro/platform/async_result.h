#pragma once

// Awaiting a GIO asynchronous call: the start function receives the GAsyncReadyCallback and
// its data; the coroutine resumes (on the main loop) with the GAsyncResult for the matching
// _finish call.
//
//   AsyncResultAwaiter call([&](GAsyncReadyCallback done, gpointer data) {
//     g_input_stream_read_bytes_async(stream, size, G_PRIORITY_DEFAULT, cancellable, done, data);
//   });
//   GAsyncResult* result = co_await call;

#include <diro/platform/gobject_ref.h>
#include <diro/platform/suspended_coroutine.h>

#include <gio/gio.h>

#include <coroutine>
#include <functional>
#include <memory>

namespace diro::platform::detail {

class AsyncResultAwaiter {
 public:
  using Start = std::function<void(GAsyncReadyCallback, gpointer)>;
  explicit AsyncResultAwaiter(Start start) : start_(std::move(start)) {}
  AsyncResultAwaiter(const AsyncResultAwaiter&) = delete;
  AsyncResultAwaiter& operator=(const AsyncResultAwaiter&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    // The call's callback gets the pending result, not this awaiter: the coroutine may be
    // destroyed before the call ends (whoever owns it cancels the call with it).
    pending_ = std::make_shared<Pending>();
    pending_->link = suspended_.suspend(awaiting);
    start_(&AsyncResultAwaiter::completed, new std::shared_ptr<Pending>(pending_));
  }
  GAsyncResult* await_resume() const noexcept { return pending_->result.get(); }

 private:
  struct Pending {
    ResumeLink link;
    GObjectRef<GAsyncResult> result;
  };

  static void completed(GObject*, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<Pending>> held(static_cast<std::shared_ptr<Pending>*>(data));
    std::shared_ptr<Pending> pending = *held;
    if (!pending->link.waiting()) return;
    pending->result = GObjectRef<GAsyncResult>::share(result);
    pending->link.resume();
  }

  Start start_;
  std::shared_ptr<Pending> pending_;
  SuspendedCoroutine suspended_;
};

// Owns a GError and frees it.
class GErrorHolder {
 public:
  GErrorHolder() = default;
  GErrorHolder(const GErrorHolder&) = delete;
  GErrorHolder& operator=(const GErrorHolder&) = delete;
  ~GErrorHolder() {
    if (error_) g_error_free(error_);
  }
  GError** out() { return &error_; }
  GError* get() const { return error_; }
  explicit operator bool() const { return error_ != nullptr; }
  const char* message() const { return error_ ? error_->message : ""; }
  bool matches(GQuark domain, int code) const {
    return error_ && g_error_matches(error_, domain, code);
  }

 private:
  GError* error_ = nullptr;
};

}  // namespace diro::platform::detail
