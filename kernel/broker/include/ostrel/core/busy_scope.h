#pragma once

namespace ostrel::core::detail {

// Holds an operation's `busy` flag for its duration and clears it on every way out, exceptions
// included. A re-entrant call never builds one: it must leave the flag to the outer call.
class BusyScope {
 public:
  explicit BusyScope(bool& busy) noexcept : busy_(busy) { busy_ = true; }
  ~BusyScope() { busy_ = false; }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  bool& busy_;
};

}  // namespace ostrel::core::detail
