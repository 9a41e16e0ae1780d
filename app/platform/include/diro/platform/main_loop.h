#pragma once

// The application's one event loop: the GLib main loop on the default main context, owned by
// the main thread.

#include <diro/platform/suspended_coroutine.h>

#include <chrono>
#include <coroutine>
#include <functional>

namespace diro::platform {

// Runs `step` on the main loop at a later iteration. Safe to call from any thread.
// `highPriority` runs it before ordinary events (the toolkit's "microtask").
void postToMainLoop(std::function<void()> step, bool highPriority = false);

// Pumps the main loop until `predicate` holds or `bound` passes; returns the predicate's last
// value. For tests and for the few places that must wait synchronously.
bool pumpMainLoopUntil(const std::function<bool()>& predicate, std::chrono::milliseconds bound);

// Runs every event that is ready now, without blocking.
void drainMainLoop();

// `co_await yieldToMainLoop();` lets other ready events run and resumes at a later iteration.
// A coroutine destroyed before that iteration is not resumed.
class YieldToMainLoop {
 public:
  explicit YieldToMainLoop(bool highPriority) noexcept : highPriority_(highPriority) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> awaiting);
  void await_resume() const noexcept {}

 private:
  bool highPriority_;
  detail::SuspendedCoroutine suspended_;
};

inline YieldToMainLoop yieldToMainLoop(bool highPriority = false) {
  return YieldToMainLoop(highPriority);
}

}  // namespace diro::platform
