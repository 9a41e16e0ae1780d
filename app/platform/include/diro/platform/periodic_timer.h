#pragma once

// A repeating timer on a Clock that counts whole periods: every firing hands the callback the
// number of periods since start(), measured on the clock's monotonic time. A firing that comes
// late (a busy main loop) reports every period that passed, so a caller can catch up:
//
//   timer.start(clock, Milliseconds(50), [this](std::int64_t ticks) {
//     const std::int64_t elapsed = (ticks - seen_) * 50;
//     seen_ = ticks;
//     ...
//   });
//
// The callback may cancel or restart the timer, or destroy it.

#include <diro/platform/timer.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace diro::platform {

class PeriodicTimer {
 public:
  PeriodicTimer() = default;
  PeriodicTimer(const PeriodicTimer&) = delete;
  PeriodicTimer& operator=(const PeriodicTimer&) = delete;
  ~PeriodicTimer() { cancel(); }

  // Cancels any running timer and starts anew; `period` must be positive (ArgumentError).
  void start(Clock& clock, Milliseconds period, std::function<void(std::int64_t ticks)> callback);
  void cancel();
  bool active() const { return state_ != nullptr; }

 private:
  struct State;
  static void arm(const std::shared_ptr<State>& state);
  std::shared_ptr<State> state_;
};

}  // namespace diro::platform
