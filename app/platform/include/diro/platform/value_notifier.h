#pragma once

// ValueNotifier<T>: one value whose listeners are told when it changes to a different value.

#include <diro/platform/change_notifier.h>

#include <utility>

namespace diro::platform {

template <class T>
class ValueNotifier : public ChangeNotifier {
 public:
  explicit ValueNotifier(T value) : value_(std::move(value)) {}

  const T& value() const { return value_; }

  // Stores `value` and notifies the listeners when it differs from the current one.
  void setValue(T value) {
    if (value_ == value) return;
    value_ = std::move(value);
    notifyListeners();
  }

 private:
  T value_;
};

}  // namespace diro::platform
