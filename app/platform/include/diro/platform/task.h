#pragma once

// Task<T>: a lazily started C++20 coroutine. Everything in the application runs on the GLib
// main loop of the main thread, so a task is resumed there: by the GLib callback that
// completes what it waits for, or by the main loop when a worker thread posts its result.
//
//   Task<int> answer();
//   Task<void> caller() { int value = co_await answer(); ... }
//
// A task starts when it is awaited, or when it is handed to spawn() (fire and forget).
// An exception escapes to the awaiting coroutine. Tests run a task to completion with
// runUntilComplete(), which pumps the main loop with a bound.

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>

#include <chrono>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace diro::platform {

template <class T>
class Task;

namespace detail {

class PromiseBase {
 public:
  class FinalAwaiter {
   public:
    FinalAwaiter() noexcept = default;
    bool await_ready() const noexcept { return false; }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> finished) noexcept {
      std::coroutine_handle<> next = finished.promise().continuation_;
      if (next) return next;
      return std::noop_coroutine();
    }
    void await_resume() const noexcept {}
  };

  std::suspend_always initial_suspend() const noexcept { return {}; }
  FinalAwaiter final_suspend() const noexcept { return FinalAwaiter(); }
  void unhandled_exception() noexcept { error_ = std::current_exception(); }

  std::coroutine_handle<> continuation_;
  std::exception_ptr error_;
};

template <class T>
class Promise : public PromiseBase {
 public:
  Task<T> get_return_object() noexcept;
  template <class U>
  void return_value(U&& value) {
    value_.emplace(std::forward<U>(value));
  }
  T takeResult() {
    if (error_) std::rethrow_exception(error_);
    if (!value_) throw StateError("A task finished without a value.");
    return std::move(*value_);
  }

 private:
  std::optional<T> value_;
};

template <>
class Promise<void> : public PromiseBase {
 public:
  Task<void> get_return_object() noexcept;
  void return_void() const noexcept {}
  void takeResult() {
    if (error_) std::rethrow_exception(error_);
  }
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using value_type = T;

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { destroy(); }

  // True when the task holds a coroutine that has not been awaited yet or is running.
  bool valid() const noexcept { return static_cast<bool>(handle_); }
  bool done() const noexcept { return handle_ && handle_.done(); }

  class Awaiter {
   public:
    explicit Awaiter(std::coroutine_handle<promise_type> handle) noexcept : handle_(handle) {}
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
      handle_.promise().continuation_ = awaiting;
      return handle_;
    }
    T await_resume() {
      if (!handle_) throw StateError("An empty task was awaited.");
      return handle_.promise().takeResult();
    }

   private:
    std::coroutine_handle<promise_type> handle_;
  };

  Awaiter operator co_await() && noexcept { return Awaiter(handle_); }
  Awaiter operator co_await() & noexcept { return Awaiter(handle_); }

 private:
  friend class detail::Promise<T>;
  explicit Task(std::coroutine_handle<promise_type> handle) noexcept : handle_(handle) {}
  void destroy() noexcept {
    if (handle_) {
      handle_.destroy();
      handle_ = {};
    }
  }

  std::coroutine_handle<promise_type> handle_;
};

namespace detail {

template <class T>
Task<T> Promise<T>::get_return_object() noexcept {
  return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object() noexcept {
  return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

// An eagerly started coroutine that frees itself when it ends; the base of spawn().
class Detached {
 public:
  class promise_type {
   public:
    Detached get_return_object() const noexcept { return Detached(); }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_never final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() const noexcept { std::terminate(); }
  };
};

void logEscapedException(const std::string& label, std::exception_ptr error) noexcept;

template <class T>
class CompletionState {
 public:
  bool done = false;
  std::optional<T> value;
  std::exception_ptr error;
};

template <>
class CompletionState<void> {
 public:
  bool done = false;
  std::exception_ptr error;
};

template <class T>
Detached driveToCompletion(Task<T> task, std::shared_ptr<CompletionState<T>> state) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      T value = co_await std::move(task);
      state->value.emplace(std::move(value));
    }
  } catch (...) {
    state->error = std::current_exception();
  }
  state->done = true;
}

}  // namespace detail

// Starts `task` now and lets it run on its own. An exception that escapes it is logged with
// `label`, never lost silently and never thrown into the main loop.
void spawn(Task<void> task, std::string label = "Background step");

// Runs `task` to completion by pumping the main loop, at most `bound` long. Returns its value
// or rethrows its exception; throws StateError when the bound passes first.
template <class T>
T runUntilComplete(Task<T> task,
                   std::chrono::milliseconds bound = std::chrono::milliseconds(10000)) {
  auto state = std::make_shared<detail::CompletionState<T>>();
  detail::driveToCompletion<T>(std::move(task), state);
  if (!pumpMainLoopUntil([&state] { return state->done; }, bound)) {
    throw StateError("The task did not finish within " + std::to_string(bound.count()) +
                     " ms.");
  }
  if (state->error) std::rethrow_exception(state->error);
  if constexpr (!std::is_void_v<T>) return std::move(*state->value);
}

}  // namespace diro::platform
