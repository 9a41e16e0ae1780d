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

#include <gio/gio.h>

#include <coroutine>
#include <functional>

namespace diro::platform::detail {

class AsyncResultAwaiter {
 public:
  using Start = std::function<void(GAsyncReadyCallback, gpointer)>;
  explicit AsyncResultAwaiter(Start start) : start_(std::move(start)) {}
  AsyncResultAwaiter(const AsyncResultAwaiter&) = delete;
  AsyncResultAwaiter& operator=(const AsyncResultAwaiter&) = delete;

  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting) {
    awaiting_ = awaiting;
    start_(&AsyncResultAwaiter::completed, this);
  }
  GAsyncResult* await_resume() const noexcept { return result_.get(); }

 private:
  static void completed(GObject*, GAsyncResult* result, gpointer data) {
    auto* self = static_cast<AsyncResultAwaiter*>(data);
    self->result_ = GObjectRef<GAsyncResult>::share(result);
    self->awaiting_.resume();
  }

  Start start_;
  std::coroutine_handle<> awaiting_;
  GObjectRef<GAsyncResult> result_;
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
