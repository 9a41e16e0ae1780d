#pragma once

// The listener list behind ChangeNotifier and Signal, and the Subscription that removes a
// listener when it goes out of scope.
//
// Listeners may add or remove listeners, or destroy the list's owner, while they are being
// called: a notification calls the listeners that were present when it started, skips those
// removed meanwhile and stops when the owner is closed. A listener that throws is reported
// and the others are still called, so one faulty listener never silences the rest.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace diro::platform {

using ListenerId = std::uint64_t;

namespace detail {

class ListenerRegistry {
 public:
  virtual ~ListenerRegistry() = default;
  virtual void remove(ListenerId id) = 0;
};

// Logs an exception that escaped a listener; defined in listener_list.cpp.
void reportListenerError(std::exception_ptr error) noexcept;

template <class... Args>
class ListenerList final : public ListenerRegistry,
                           public std::enable_shared_from_this<ListenerList<Args...>> {
 public:
  using Callback = std::function<void(const Args&...)>;

  ListenerId add(Callback callback) {
    ListenerId id = ++lastId_;
    entries_.push_back(Entry{id, std::make_shared<Callback>(std::move(callback))});
    return id;
  }

  void remove(ListenerId id) override {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->id != id || !it->callback) continue;
      if (depth_ > 0) {
        // The notification in progress indexes this vector; blank the entry and compact later.
        it->callback.reset();
        needsCompaction_ = true;
      } else {
        entries_.erase(it);
      }
      return;
    }
  }

  void notify(const Args&... args) {
    // Keeps the list alive even when a listener destroys the owner.
    auto self = this->shared_from_this();
    ++depth_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && !closed_; ++i) {
      std::shared_ptr<Callback> callback = entries_[i].callback;
      if (!callback) continue;
      try {
        (*callback)(args...);
      } catch (...) {
        reportListenerError(std::current_exception());
      }
    }
    --depth_;
    if (depth_ == 0 && needsCompaction_) {
      std::erase_if(entries_, [](const Entry& entry) { return !entry.callback; });
      needsCompaction_ = false;
    }
  }

  bool empty() const {
    for (const Entry& entry : entries_) {
      if (entry.callback) return false;
    }
    return true;
  }

  // The owner is gone: no listener is called any more and every one is released.
  void close() {
    closed_ = true;
    if (depth_ == 0) {
      entries_.clear();
    } else {
      for (Entry& entry : entries_) entry.callback.reset();
      needsCompaction_ = true;
    }
  }

  bool closed() const { return closed_; }

 private:
  struct Entry {
    ListenerId id;
    // Shared so that a listener that removes itself keeps running with its captures intact.
    std::shared_ptr<Callback> callback;
  };

  std::vector<Entry> entries_;
  ListenerId lastId_ = 0;
  int depth_ = 0;
  bool needsCompaction_ = false;
  bool closed_ = false;
};

}  // namespace detail

// Removes its listener when destroyed or cancelled. Outliving the notifier or signal is safe.
class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::ListenerRegistry> registry, ListenerId id)
      : registry_(std::move(registry)), id_(id) {}
  Subscription(Subscription&& other) noexcept
      : registry_(std::move(other.registry_)), id_(std::exchange(other.id_, 0)) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      registry_ = std::move(other.registry_);
      id_ = std::exchange(other.id_, 0);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto registry = registry_.lock(); registry && id_ != 0) registry->remove(id_);
    registry_.reset();
    id_ = 0;
  }
  bool active() const { return id_ != 0 && !registry_.expired(); }

 private:
  std::weak_ptr<detail::ListenerRegistry> registry_;
  ListenerId id_ = 0;
};

}  // namespace diro::platform
