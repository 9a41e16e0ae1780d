#pragma once

// SpeechSharedFuture<T>: work started at once whose outcome (value or failure) every caller
// may await, as often as it likes; voice typing hands the future of a running start, stop,
// cancel or initialisation to repeated callers. Copies share the same work; two futures are
// equal when they are the same work.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <variant>

namespace diro::correction::detail {

template <class T>
class SpeechSharedFuture {
  using Stored = std::conditional_t<std::is_void_v<T>, std::monostate, T>;
  struct State {
    platform::Completer<void> finished;
    std::optional<Stored> value;
    std::exception_ptr error;
  };

 public:
  SpeechSharedFuture() = default;

  // Starts `work` now; it runs to its end even when nobody waits for it.
  static SpeechSharedFuture start(platform::Task<T> work) {
    SpeechSharedFuture future;
    future.state_ = std::make_shared<State>();
    drive(std::move(work), future.state_);
    return future;
  }

  bool valid() const { return static_cast<bool>(state_); }
  bool done() const { return state_ && state_->finished.isCompleted(); }

  // The work's value, or its failure rethrown.
  platform::Task<T> wait() const { return waitFor(state_); }

  bool operator==(const SpeechSharedFuture& other) const { return state_ == other.state_; }

 private:
  static platform::detail::Detached drive(platform::Task<T> work, std::shared_ptr<State> state) {
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(work);
        state->value.emplace();
      } else {
        T value = co_await std::move(work);
        state->value.emplace(std::move(value));
      }
    } catch (...) {
      state->error = std::current_exception();
    }
    state->finished.tryComplete();
  }

  static platform::Task<T> waitFor(std::shared_ptr<State> state) {
    co_await state->finished;
    if (state->error) std::rethrow_exception(state->error);
    if constexpr (!std::is_void_v<T>) co_return *state->value;
  }

  std::shared_ptr<State> state_;
};

// Waits for `future` and ignores its failure.
template <class T>
platform::Task<void> waitIgnoringFailure(SpeechSharedFuture<T> future) {
  if (!future.valid()) co_return;
  try {
    co_await future.wait();
  } catch (...) {
  }
}

}  // namespace diro::correction::detail
