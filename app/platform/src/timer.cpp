/*
 * Runs callbacks once after a delay, timed either by GLib's default main context or by a clock
 * that moves only when advance() is called. Both kinds hand out a TimerHandle over a small control
 * object that can cancel the timer or tell whether it is still pending. The coroutine delay() is
 * built on whichever clock it is given and races that clock's timer against a cancellation token.
 * Timers do not repeat, so a periodic tick has to be started again after each firing.
 */
#include <diro/platform/timer.h>
#include <diro/platform/tick_timer.h>

#include <glib.h>

#include <limits>

namespace diro::platform {
namespace {

class MainLoopTimer final : public detail::TimerControl {
 public:
  explicit MainLoopTimer(std::function<void()> callback) : callback_(std::move(callback)) {}
  ~MainLoopTimer() override { cancel(); }

  void start(Milliseconds delay, bool onSharedSecond = false) {
    auto count = delay.count() < 0 ? 0 : delay.count();
    // Clamped before the casts below, which would otherwise wrap a very long delay into a short
    // one.
    if (count > std::numeric_limits<guint>::max()) count = std::numeric_limits<guint>::max();
    // The seconds form lets GLib fire several timers in one wake-up, at the price of precision.
    // The division drops any remainder (1500 becomes 1), so callers pass whole seconds.
    source_ = onSharedSecond ? g_timeout_source_new_seconds(static_cast<guint>(count / 1000))
                             : g_timeout_source_new(static_cast<guint>(count));
    // The source holds a bare `this`; the cancel() in the destructor keeps it from firing into a
    // freed object.
    g_source_set_callback(source_, &MainLoopTimer::fire, this, nullptr);
    g_source_attach(source_, g_main_context_default());
  }

  void cancel() override {
    if (source_) {
      g_source_destroy(source_);
      g_source_unref(source_);
      source_ = nullptr;
    }
    callback_ = nullptr;
  }

  bool active() const override { return source_ != nullptr; }

 private:
  static gboolean fire(gpointer data) {
    auto* self = static_cast<MainLoopTimer*>(data);
    // Cleared before the callback runs, so active() is already false in it and a cancel() from it
    // leaves the source alone. The context holds its own reference until this function returns.
    g_source_unref(self->source_);
    self->source_ = nullptr;
    // The callback may drop the handle and with it this object.
    auto callback = std::move(self->callback_);
    self->callback_ = nullptr;
    if (callback) callback();
    return G_SOURCE_REMOVE;
  }

  std::function<void()> callback_;
  GSource* source_ = nullptr;
};

}  // namespace

TimerHandle startMainLoopTimer(Milliseconds delay, std::function<void()> callback) {
  auto timer = std::make_shared<MainLoopTimer>(std::move(callback));
  timer->start(delay);
  return TimerHandle(std::move(timer));
}

TimerHandle startTickTimer(Clock& clock, Milliseconds period, std::function<void()> callback) {
  // 2000 ms qualifies; 500 and 1500 do not. A clock that is not a SystemClock uses its own timers,
  // so a ManualClock still controls its ticks.
  const bool wholeSeconds = period.count() >= 1000 && period.count() % 1000 == 0;
  if (!wholeSeconds || dynamic_cast<SystemClock*>(&clock) == nullptr) {
    return clock.startTimer(period, std::move(callback));
  }
  auto timer = std::make_shared<MainLoopTimer>(std::move(callback));
  timer->start(period, /*onSharedSecond=*/true);
  return TimerHandle(std::move(timer));
}

std::chrono::system_clock::time_point SystemClock::now() const {
  return std::chrono::system_clock::now();
}

std::chrono::steady_clock::time_point SystemClock::steadyNow() const {
  return std::chrono::steady_clock::now();
}

TimerHandle SystemClock::startTimer(Milliseconds delay, std::function<void()> callback) {
  return startMainLoopTimer(delay, std::move(callback));
}

Clock& systemClock() {
  static SystemClock clock;
  return clock;
}

class ManualClock::State {
 public:
  using Key = std::pair<Milliseconds, std::uint64_t>;

  std::chrono::system_clock::time_point start;
  Milliseconds elapsed{0};
  std::uint64_t nextSequence = 0;
  // Ordered by due time, then by sequence: two timers due at 100 ms run in the order they were
  // started.
  std::map<Key, std::function<void()>> timers;
};

namespace {

// Refers to the state weakly, so a handle that outlives the clock reads as inactive and its
// cancel() does nothing.
class ManualTimer final : public detail::TimerControl {
 public:
  ManualTimer(std::weak_ptr<ManualClock::State> state, ManualClock::State::Key key)
      : state_(std::move(state)), key_(key) {}
  void cancel() override {
    if (auto state = state_.lock()) state->timers.erase(key_);
  }
  bool active() const override {
    auto state = state_.lock();
    return state && state->timers.count(key_) > 0;
  }

 private:
  std::weak_ptr<ManualClock::State> state_;
  ManualClock::State::Key key_;
};

}  // namespace

ManualClock::ManualClock(std::chrono::system_clock::time_point start)
    : state_(std::make_shared<State>()) {
  state_->start = start;
}

std::chrono::system_clock::time_point ManualClock::now() const {
  return state_->start + state_->elapsed;
}

std::chrono::steady_clock::time_point ManualClock::steadyNow() const {
  return std::chrono::steady_clock::time_point() + state_->elapsed;
}

TimerHandle ManualClock::startTimer(Milliseconds delay, std::function<void()> callback) {
  if (delay.count() < 0) delay = Milliseconds(0);
  State::Key key{state_->elapsed + delay, state_->nextSequence++};
  state_->timers.emplace(key, std::move(callback));
  return TimerHandle(std::make_shared<ManualTimer>(state_, key));
}

// With timers due at 100 and 250, advance(300) from zero runs them at elapsed 100 and 250, then
// stops at 300. A 50 ms timer started by the first callback is due at 150 and runs in the same
// call.
void ManualClock::advance(Milliseconds step) {
  auto state = state_;  // a callback may destroy this clock
  const Milliseconds target = state->elapsed + step;
  while (!state->timers.empty() && state->timers.begin()->first.first <= target) {
    auto next = state->timers.begin();
    state->elapsed = next->first.first;
    auto callback = std::move(next->second);
    // Erased before the call, so the callback may itself start or cancel timers, and its own
    // handle already reads as inactive.
    state->timers.erase(next);
    if (callback) callback();
  }
  state->elapsed = target;
}

std::size_t ManualClock::pendingTimers() const { return state_->timers.size(); }

namespace {

// Resumes the waiting coroutine once: when the timer fires, or on the main loop when the
// token is cancelled (cancellation may come from any thread).
class DelayAwaiter {
 public:
  DelayAwaiter(Clock& clock, Milliseconds duration, CancellationToken cancel)
      : clock_(clock), duration_(duration), cancel_(std::move(cancel)),
        shared_(std::make_shared<Shared>()) {}

  bool await_ready() const { return false; }

  void await_suspend(std::coroutine_handle<> awaiting) {
    shared_->awaiting = awaiting;
    // Weak, so a timer or cancellation that comes after the coroutine frame is gone finds nothing
    // to resume.
    std::weak_ptr<Shared> weak = shared_;
    timer_ = clock_.startTimer(duration_, [weak] {
      if (auto shared = weak.lock()) shared->resumeOnce(false);
    });
    registration_ = cancel_.onCancel([weak] {
      postToMainLoop([weak] {
        if (auto shared = weak.lock()) shared->resumeOnce(true);
      });
    });
  }

  void await_resume() {
    // Whichever side resumed the coroutine, the other is withdrawn here before a cancellation is
    // thrown.
    timer_.cancel();
    registration_.reset();
    if (shared_->cancelled) throw OperationCancelled();
  }

 private:
  struct Shared {
    std::coroutine_handle<> awaiting;
    bool resumed = false;
    bool cancelled = false;
    void resumeOnce(bool byCancel) {
      // The timer and a posted cancellation can both arrive; the first one decides the outcome.
      if (resumed) return;
      resumed = true;
      cancelled = byCancel;
      awaiting.resume();
    }
  };

  Clock& clock_;
  Milliseconds duration_;
  CancellationToken cancel_;
  std::shared_ptr<Shared> shared_;
  TimerHandle timer_;
  CancellationRegistration registration_;
};

}  // namespace

Task<void> delay(Clock& clock, Milliseconds duration, CancellationToken cancel) {
  cancel.throwIfCancelled();
  DelayAwaiter awaiter(clock, duration, cancel);
  co_await awaiter;
}

}  // namespace diro::platform
