#pragma once

// Bounding a wait: withTimeLimit(task, clock, limit, what) resumes with the task's result, or
// throws TimeLimitExceeded once `limit` has passed on `clock` first. The task itself is not
// stopped: it runs on to its end and its late result is dropped, so whatever it uses must stay
// alive on its own (hand it shared ownership).

#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace diro::platform {

class TimeLimitExceeded : public std::runtime_error {
 public:
  explicit TimeLimitExceeded(const std::string& message) : std::runtime_error(message) {}
};

namespace detail {

template <class T>
struct RaceOutcome {
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
  std::exception_ptr error;
};

template <class T>
detail::Detached driveRace(Task<T> task,
                                     Completer<std::shared_ptr<RaceOutcome<T>>> done) {
  auto outcome = std::make_shared<RaceOutcome<T>>();
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
      outcome->value.emplace(true);
    } else {
      T value = co_await std::move(task);
      outcome->value.emplace(std::move(value));
    }
  } catch (...) {
    outcome->error = std::current_exception();
  }
  done.tryComplete(outcome);
}

}  // namespace detail

template <class T>
Task<T> withTimeLimit(Task<T> task, Clock& clock,
                                Milliseconds limit, std::string what) {
  using Outcome = detail::RaceOutcome<T>;
  Completer<std::shared_ptr<Outcome>> done;
  detail::driveRace<T>(std::move(task), done);
  TimerHandle timer;
  if (!done.isCompleted()) {
    timer = clock.startTimer(limit, [done, what]() mutable {
      auto late = std::make_shared<Outcome>();
      late->error = std::make_exception_ptr(TimeLimitExceeded(what));
      done.tryComplete(late);
    });
  }
  std::shared_ptr<Outcome> outcome = co_await done;
  timer.cancel();
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (!std::is_void_v<T>) co_return std::move(*outcome->value);
}

}  // namespace diro::platform
