/*
 * Calls back with the number of whole periods since the start, using one single-shot timer after
 * another. Each wait is measured from the start time, so late wakeups do not add up, and periods
 * missed during a slow callback are skipped in the count.
 */
#include <diro/platform/periodic_timer.h>

#include <diro/platform/errors.h>

namespace diro::platform {

struct PeriodicTimer::State {
  Clock& clock;
  Milliseconds period;
  std::function<void(std::int64_t)> callback;
  std::chrono::steady_clock::time_point started;
  TimerHandle next;
  bool cancelled = false;
};

void PeriodicTimer::start(Clock& clock, Milliseconds period, std::function<void(std::int64_t)> callback) {
  if (period.count() <= 0) throw ArgumentError("period", std::to_string(period.count()), "Must be positive");
  cancel();
  state_ = std::make_shared<State>(State{clock, period, std::move(callback), clock.steadyNow(), {}, false});
  arm(state_);
}

void PeriodicTimer::arm(const std::shared_ptr<State>& state) {
  using std::chrono::duration_cast;
  const auto elapsed = duration_cast<Milliseconds>(state->clock.steadyNow() - state->started);
  const std::int64_t passed = elapsed / state->period;
  // With a period of 100 ms and 250 ms elapsed, passed is 2 and the wait is 100 * 3 - 250 = 50 ms.
  const Milliseconds wait = state->period * (passed + 1) - elapsed;
  // The state owns the timer handle; a strong pointer in the timer's closure could keep the state
  // alive through itself.
  std::weak_ptr<State> weak = state;
  state->next = state->clock.startTimer(wait, [weak] {
    std::shared_ptr<State> held = weak.lock();
    if (!held || held->cancelled) return;
    const auto now = duration_cast<Milliseconds>(held->clock.steadyNow() - held->started);
    held->callback(now / held->period);
    // The callback may have cancelled, restarted or destroyed the timer.
    if (!held->cancelled) arm(held);
  });
}

void PeriodicTimer::cancel() {
  if (!state_) return;
  // A callback in progress holds the state itself, so this flag is what stops it from arming
  // again.
  state_->cancelled = true;
  state_->next.cancel();
  state_.reset();
}

}  // namespace diro::platform
