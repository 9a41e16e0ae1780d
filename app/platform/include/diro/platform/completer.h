#pragma once

// Completer<T>: a result that completes once, which tasks await and callbacks follow. Copies
// share the same result.
//
//   Completer<void> stopped;                      // in the one who finishes the work
//   ...; stopped.tryComplete();
//   co_await stopped;                             // in a Task: resumes once it completed
//
// Waiting coroutines, then callbacks, run in one high-priority main-loop step after completion
// (the toolkit's microtask), never inside the call that completed it. A coroutine destroyed
// while it waits is forgotten: its awaiter takes it off the list, so it is never resumed.

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>

#include <algorithm>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace diro::platform {

namespace detail {

// The value slot of a completer: a T, or nothing at all for Completer<void>.
template <class T>
struct CompleterValue {
  std::optional<T> value;
  const T& get() const { return *value; }
  void set(T given) { value.emplace(std::move(given)); }
};

template <>
struct CompleterValue<void> {
  void get() const {}
};

// What then() takes: a callback of the value, or of nothing for Completer<void>.
template <class T>
struct CompleterCallback {
  using type = std::function<void(const T&)>;
};

template <>
struct CompleterCallback<void> {
  using type = std::function<void()>;
};

template <class T>
struct CompleterState : std::enable_shared_from_this<CompleterState<T>> {
  using Callback = typename CompleterCallback<T>::type;

  bool completed = false;
  CompleterValue<T> value;
  // One entry per suspended awaiter; the awaiter removes its own when it goes away.
  std::vector<std::shared_ptr<std::coroutine_handle<>>> waiters;
  std::vector<Callback> callbacks;
  bool deliveryScheduled = false;

  void deliverLater() {
    if (deliveryScheduled) return;
    deliveryScheduled = true;
    postToMainLoop(
        [self = this->shared_from_this()] {
          self->deliveryScheduled = false;
          // Each resumed coroutine may end others that wait here, so the list is re-read.
          while (!self->waiters.empty()) {
            std::shared_ptr<std::coroutine_handle<>> next = self->waiters.front();
            self->waiters.erase(self->waiters.begin());
            next->resume();
          }
          std::vector<Callback> callbacks = std::move(self->callbacks);
          self->callbacks.clear();
          for (Callback& callback : callbacks) {
            if constexpr (std::is_void_v<T>) {
              callback();
            } else {
              callback(self->value.get());
            }
          }
        },
        /*highPriority=*/true);
  }

  void markCompleted() {
    completed = true;
    if (!waiters.empty() || !callbacks.empty()) deliverLater();
  }
};

}  // namespace detail

template <class T>
class Completer {
  using State = detail::CompleterState<T>;

 public:
  using Callback = typename State::Callback;

  // A fresh completer that has not completed.
  Completer() : state_(std::make_shared<State>()) {}

  bool isCompleted() const { return state_->completed; }

  // Completes it unless it already has; returns whether this call completed it.
  template <class U = T>
    requires(!std::is_void_v<U>)
  bool tryComplete(U value) {
    if (state_->completed) return false;
    state_->value.set(std::move(value));
    state_->markCompleted();
    return true;
  }
  template <class U = T>
    requires std::is_void_v<U>
  bool tryComplete() {
    if (state_->completed) return false;
    state_->markCompleted();
    return true;
  }

  // As tryComplete; throws StateError when it has already completed.
  template <class U = T>
    requires(!std::is_void_v<U>)
  void complete(U value) {
    if (!tryComplete(std::move(value))) throw StateError("This result has already completed.");
  }
  template <class U = T>
    requires std::is_void_v<U>
  void complete() {
    if (!tryComplete()) throw StateError("This result has already completed.");
  }

  // The value; throws StateError while it has not completed.
  template <class U = T>
    requires(!std::is_void_v<U>)
  const U& value() const {
    if (!state_->completed) throw StateError("This result has not completed yet.");
    return state_->value.get();
  }

  // Calls `callback` (with the value) in a later step once it has completed.
  void then(Callback callback) const {
    state_->callbacks.push_back(std::move(callback));
    if (state_->completed) state_->deliverLater();
  }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<State> state) : state_(std::move(state)) {}
    Awaiter(const Awaiter&) = delete;
    Awaiter& operator=(const Awaiter&) = delete;
    ~Awaiter() {
      if (waiter_) std::erase(state_->waiters, waiter_);
    }
    bool await_ready() const noexcept { return state_->completed; }
    void await_suspend(std::coroutine_handle<> awaiting) {
      waiter_ = std::make_shared<std::coroutine_handle<>>(awaiting);
      state_->waiters.push_back(waiter_);
    }
    decltype(auto) await_resume() const {
      if constexpr (std::is_void_v<T>) {
        return;
      } else {
        return T(state_->value.get());
      }
    }

   private:
    std::shared_ptr<State> state_;
    std::shared_ptr<std::coroutine_handle<>> waiter_;
  };

  Awaiter operator co_await() const { return Awaiter(state_); }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace diro::platform
