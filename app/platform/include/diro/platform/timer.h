#pragma once

// Timers. A TimerHandle cancels its timer when destroyed or cancelled. Long timers go
// through a Clock so that tests use a ManualClock and advance it instead of sleeping.

#include <diro/platform/cancellation.h>
#include <diro/platform/task.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace diro::platform {

using Milliseconds = std::chrono::milliseconds;

namespace detail {
class TimerControl {
 public:
  virtual ~TimerControl() = default;
  virtual void cancel() = 0;
  virtual bool active() const = 0;
};
}  // namespace detail

class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<detail::TimerControl> control)
      : control_(std::move(control)) {}
  TimerHandle(TimerHandle&&) noexcept = default;
  TimerHandle& operator=(TimerHandle&& other) noexcept {
    if (this != &other) {
      cancel();
      control_ = std::move(other.control_);
    }
    return *this;
  }
  TimerHandle(const TimerHandle&) = delete;
  TimerHandle& operator=(const TimerHandle&) = delete;
  ~TimerHandle() { cancel(); }

  void cancel() {
    if (control_) control_->cancel();
    control_.reset();
  }
  // True while the timer is waiting to fire.
  bool active() const { return control_ && control_->active(); }

 private:
  std::shared_ptr<detail::TimerControl> control_;
};

// A GLib timeout on the main loop: `callback` runs once after `delay`.
[[nodiscard]] TimerHandle startMainLoopTimer(Milliseconds delay, std::function<void()> callback);

class Clock {
 public:
  virtual ~Clock() = default;
  // Wall-clock time, for expiry dates and time stamps.
  virtual std::chrono::system_clock::time_point now() const = 0;
  // Monotonic time, for measuring intervals.
  virtual std::chrono::steady_clock::time_point steadyNow() const = 0;
  // Runs `callback` once on the main loop after `delay` unless the handle is cancelled first.
  [[nodiscard]] virtual TimerHandle startTimer(Milliseconds delay,
                                               std::function<void()> callback) = 0;
};

// The real clock with GLib timeouts.
class SystemClock final : public Clock {
 public:
  std::chrono::system_clock::time_point now() const override;
  std::chrono::steady_clock::time_point steadyNow() const override;
  TimerHandle startTimer(Milliseconds delay, std::function<void()> callback) override;
};

// The process-wide system clock.
Clock& systemClock();

// A clock for tests: time stands still until advance() moves it; timers that fall due fire
// in order of their due time, inside advance().
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::chrono::system_clock::time_point start =
                           std::chrono::system_clock::time_point(std::chrono::seconds(1767225600)));
  std::chrono::system_clock::time_point now() const override;
  std::chrono::steady_clock::time_point steadyNow() const override;
  TimerHandle startTimer(Milliseconds delay, std::function<void()> callback) override;

  void advance(Milliseconds step);
  // The number of timers waiting to fire.
  std::size_t pendingTimers() const;

  class State;

 private:
  std::shared_ptr<State> state_;
};

// Waits `duration` on `clock`; throws OperationCancelled when `cancel` fires first.
Task<void> delay(Clock& clock, Milliseconds duration, CancellationToken cancel = {});

}  // namespace diro::platform
