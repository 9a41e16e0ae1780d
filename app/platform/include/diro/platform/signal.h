#pragma once

// Signal<Args...>: an event stream. Subscribers are called in order of subscription, at once,
// on the main loop; their Subscription unsubscribes when it goes away.
//
//   Signal<CallSnapshot> calls;
//   Subscription s = calls.subscribe([&](const CallSnapshot& snapshot) { ... });
//   calls.emit(snapshot);

#include <diro/platform/listener_list.h>

#include <functional>
#include <memory>

namespace diro::platform {

template <class... Args>
class Signal {
 public:
  Signal() : listeners_(std::make_shared<detail::ListenerList<Args...>>()) {}
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;
  ~Signal() { listeners_->close(); }

  Subscription subscribe(std::function<void(const Args&...)> subscriber) {
    ListenerId id = listeners_->add(std::move(subscriber));
    return Subscription(listeners_, id);
  }

  void emit(const Args&... args) { listeners_->notify(args...); }

  bool hasSubscribers() const { return !listeners_->empty(); }

 private:
  std::shared_ptr<detail::ListenerList<Args...>> listeners_;
};

}  // namespace diro::platform
