#pragma once

// Performance lanes of an assistant transport: twenty named coordinators, each offering three
// guards for hot paths: compute a value once per key, share one pending operation among
// concurrent callers of a key, and refuse a payload over its byte budget.

#include <diro/platform/errors.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace diro::accounts {

class OstrelPerformanceCoordinator {
 public:
  // The value kept for `key`; `factory` runs only on the first call for it. Every call for
  // one key must ask for the same type.
  template <class T, class Factory>
  T initializeOnce(const std::string& key, Factory factory) {
    checkOpen();
    auto kept = kept_.find(key);
    if (kept == kept_.end()) kept = kept_.emplace(key, std::any(T(factory()))).first;
    return anyAs<T>(kept->second, key);
  }

  // The value of `operation`; while a flight for `key` runs, later callers wait for that same
  // flight (and see its failure). Nothing is kept once it ends. `copy`, when given, is applied
  // to the value each caller receives.
  template <class T>
  platform::Task<T> singleFlight(std::string key, std::function<platform::Task<T>()> operation,
                                 std::function<T(const T&)> copy = {}) {
    checkOpen();
    auto& slot = flights_[key];
    if (!slot.has_value()) slot = std::make_shared<platform::SharedPending<T>>();
    // Held by the call, so a close() that forgets the flight leaves its waiters their result.
    std::shared_ptr<platform::SharedPending<T>> pending =
        anyAs<std::shared_ptr<platform::SharedPending<T>>>(slot, key);
    return awaitFlight<T>(std::move(pending), std::move(operation), std::move(copy));
  }

  // ArgumentError naming "length" for a negative length; FormatError "Ostrel payload exceeds
  // its byte budget." above the budget.
  void checkByteLength(std::int64_t length, std::int64_t budget) const;

  // Forgets every kept value and pending flight; later operations fail. Idempotent.
  void close();
  bool isClosed() const { return closed_; }

 private:
  void checkOpen() const;

  template <class T>
  static T anyAs(const std::any& value, const std::string& key) {
    if (const T* typed = std::any_cast<T>(&value)) return *typed;
    throw ArgumentError("key: \"" + key + "\" is used with another type.");
  }

  template <class T>
  static platform::Task<T> awaitFlight(std::shared_ptr<platform::SharedPending<T>> pending,
                                       std::function<platform::Task<T>()> operation,
                                       std::function<T(const T&)> copy) {
    platform::Task<T> flight = pending->get([&operation] { return operation(); });
    T value = co_await std::move(flight);
    if (copy) co_return copy(value);
    co_return value;
  }

  std::map<std::string, std::any> kept_;
  std::map<std::string, std::any> flights_;
  bool closed_ = false;
};

class OstrelPerformanceRegistry {
 public:
  static constexpr std::array<std::string_view, 20> kLaneIds{
      "session",     "composer",      "history",        "diagnostics", "local-context",
      "transport",   "internet",      "conqueror",      "controls",    "sound",
      "images",      "serialization", "authentication", "retries",     "notifications",
      "scrolling",   "lifecycle",     "memory",         "startup",     "shutdown"};

  OstrelPerformanceRegistry();

  // ArgumentError naming "id" for an id outside the table.
  OstrelPerformanceCoordinator& lane(std::string_view id);
  // Closes every coordinator.
  void close();

 private:
  std::map<std::string, std::unique_ptr<OstrelPerformanceCoordinator>, std::less<>> lanes_;
};

}  // namespace diro::accounts
