#pragma once

// A value that arrives once, awaited by any number of coroutines on the main loop. The
// waiters resume at a later main-loop iteration, never inside the call that completed it.

#include <diro/platform/main_loop.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace diro::devices::detail {

template <class T>
class OneShot {
 public:
  OneShot() : state_(std::make_shared<State>()) {}

  bool completed() const { return state_->value.has_value(); }

  // Completes it unless it already has; returns whether this call completed it.
  bool tryComplete(T value) {
    if (state_->value) return false;
    state_->value.emplace(std::move(value));
    auto waiting = std::move(state_->waiting);
    state_->waiting.clear();
    for (auto awaiting : waiting) {
      platform::postToMainLoop([awaiting] { awaiting.resume(); }, true);
    }
    return true;
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<typename OneShot::State> state) : state_(std::move(state)) {}
    bool await_ready() const noexcept { return state_->value.has_value(); }
    void await_suspend(std::coroutine_handle<> awaiting) { state_->waiting.push_back(awaiting); }
    T await_resume() const { return *state_->value; }

   private:
    std::shared_ptr<typename OneShot::State> state_;
  };

  Awaiter operator co_await() const { return Awaiter(state_); }

  struct State {
    std::optional<T> value;
    std::vector<std::coroutine_handle<>> waiting;
  };

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::devices::detail
