#pragma once

// RouteResult: the one-time result of a route (or of what stands for one, such as a tab).
// Copies share the same result. It completes once, with a value or with nothing (an empty
// std::any: the route was removed, replaced or disposed, or popped without a value).
//
//   std::any answer = co_await navigator.push(route);            // in a Task coroutine
//   std::optional<bool> confirmed = co_await dialogResult.as<bool>();
//   result.then([](const std::any& value) { ... });                // without a coroutine
//
// Waiting coroutines and callbacks run in a microtask after completion, never inside the
// navigator operation that completed it. A coroutine destroyed while it waits is forgotten.

#include <diro/platform/completer.h>
#include <diro_engine/errors.h>

#include <any>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace diro::ui {

// The value of a completed result as a T: nothing for an empty result; throws StateError
// when it holds another type.
template <class T>
std::optional<T> resultAs(const std::any& value) {
  if (!value.has_value()) return std::nullopt;
  if (const T* typed = std::any_cast<T>(&value)) return *typed;
  throw StateError("A route completed with a result of another type than the one expected.");
}

// A one-time completion of a route; for any other one-shot result use platform::Completer.
class RouteResult {
 public:
  // A fresh result that has not completed.
  RouteResult();

  bool isCompleted() const;
  // Throws StateError when it has already completed.
  void complete(std::any value = {});
  // Completes it unless it already has; returns whether this call completed it.
  bool tryComplete(std::any value = {});
  // The value; throws StateError while it has not completed.
  const std::any& value() const;

  // Calls `callback` with the value in a microtask once it has completed.
  void then(std::function<void(const std::any&)> callback) const;

  using Awaiter = platform::Completer<std::any>::Awaiter;

  template <class T>
  class TypedAwaiter {
   public:
    explicit TypedAwaiter(const platform::Completer<std::any>& completer)
        : inner_(completer.operator co_await()) {}
    bool await_ready() const noexcept { return inner_.await_ready(); }
    void await_suspend(std::coroutine_handle<> awaiting) { inner_.await_suspend(awaiting); }
    std::optional<T> await_resume() const { return resultAs<T>(inner_.await_resume()); }

   private:
    Awaiter inner_;
  };

  Awaiter operator co_await() const { return completer_.operator co_await(); }
  // Awaits the value as a T (see resultAs).
  template <class T>
  TypedAwaiter<T> as() const {
    return TypedAwaiter<T>(completer_);
  }

 private:
  platform::Completer<std::any> completer_;
};

}  // namespace diro::ui
