#pragma once

// Callback<Args...>: a callable that compares by identity. Scopes hand callbacks down to the
// pages below them and tell their dependants when a callback changed; two copies of one
// Callback are equal, two callbacks made apart are not, even from the same code.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace diro::ui {

template <class... Args>
class Callback {
 public:
  Callback() = default;
  template <class F, class = std::enable_if_t<std::is_invocable_v<F&, Args...> &&
                                              !std::is_same_v<std::decay_t<F>, Callback>>>
  Callback(F function)  // NOLINT: implicit, so a lambda can be passed where a callback is taken
      : function_(std::make_shared<const std::function<void(Args...)>>(std::move(function))) {}

  explicit operator bool() const { return function_ != nullptr; }
  // Does nothing when empty.
  void operator()(Args... args) const {
    if (function_) (*function_)(std::forward<Args>(args)...);
  }
  bool operator==(const Callback& other) const { return function_ == other.function_; }

 private:
  std::shared_ptr<const std::function<void(Args...)>> function_;
};

}  // namespace diro::ui
