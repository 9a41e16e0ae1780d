#pragma once

// WeakIdentityCache: values derived from an object, looked up by that object's identity (never
// by equality), kept only while the object lives and never keeping it alive. Expired entries
// are dropped on the next look-up.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace diro::platform {

template <class Key, class Value>
class WeakIdentityCache {
 public:
  explicit WeakIdentityCache(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // The value stored for this very object, or `make(*key)` stored and returned. `make` runs
  // outside the cache's lock and may use other caches.
  std::shared_ptr<const Value> obtain(const std::shared_ptr<const Key>& key,
                                      const std::function<std::shared_ptr<const Value>(const Key&)>& make) {
    {
      std::lock_guard lock(mutex_);
      dropExpired();
      if (auto found = entries_.find(key); found != entries_.end() && found->second.object == key.get()) {
        return found->second.value;
      }
    }
    auto value = make(*key);
    std::lock_guard lock(mutex_);
    auto [at, inserted] = entries_.try_emplace(std::weak_ptr<const Key>(key), Entry{key.get(), value});
    if (!inserted && at->second.object == key.get()) return at->second.value;
    return value;
  }

  // How many objects have a value now.
  std::size_t size() {
    std::lock_guard lock(mutex_);
    dropExpired();
    return entries_.size();
  }

 private:
  struct Entry {
    const Key* object;
    std::shared_ptr<const Value> value;
  };

  void dropExpired() {
    for (auto it = entries_.begin(); it != entries_.end();) {
      it = it->first.expired() ? entries_.erase(it) : std::next(it);
    }
  }

  std::string name_;
  std::mutex mutex_;
  // Keyed by the owner block, which stays reserved while the weak reference exists, so a new
  // object never takes the place of a dead one.
  std::map<std::weak_ptr<const Key>, Entry, std::owner_less<std::weak_ptr<const Key>>> entries_;
};

}  // namespace diro::platform
