#pragma once

// Waits the community client needs beyond a single co_await: a task bounded by a time-out on
// an injectable clock, and a group of tasks awaited as a whole.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace diro::accounts::detail {

// The time-out of a bounded wait passed.
class OnlineWaitTimedOut : public std::runtime_error {
 public:
  OnlineWaitTimedOut() : std::runtime_error("The wait timed out.") {}
};

template <class T>
struct BoundedWait {
  platform::Completer<void> finished;
  std::optional<T> value;
  std::exception_ptr error;
};

template <class T>
platform::detail::Detached runBounded(platform::Task<T> work, std::shared_ptr<BoundedWait<T>> wait) {
  try {
    T value = co_await std::move(work);
    wait->value.emplace(std::move(value));
  } catch (...) {
    wait->error = std::current_exception();
  }
  wait->finished.tryComplete();
}

// `work`'s result, or OnlineWaitTimedOut once `limit` has passed on `clock` (the work then
// goes on by itself and its result is dropped).
template <class T>
platform::Task<T> withinTimeLimit(platform::Task<T> work, platform::Clock& clock,
                                  platform::Milliseconds limit) {
  auto wait = std::make_shared<BoundedWait<T>>();
  runBounded(std::move(work), wait);
  platform::TimerHandle timer;
  if (!wait->finished.isCompleted()) {
    timer = clock.startTimer(limit, [wait] { wait->finished.tryComplete(); });
  }
  co_await wait->finished;
  if (wait->error) std::rethrow_exception(wait->error);
  if (!wait->value) throw OnlineWaitTimedOut();
  co_return std::move(*wait->value);
}

template <class T>
struct GroupWait {
  platform::Completer<void> finished;
  std::vector<std::optional<T>> values;
  std::exception_ptr firstError;
  std::size_t remaining = 0;
};

template <class T>
platform::detail::Detached runMember(platform::Task<T> work, std::shared_ptr<GroupWait<T>> group,
                                     std::size_t index) {
  try {
    T value = co_await std::move(work);
    group->values[index].emplace(std::move(value));
  } catch (...) {
    if (!group->firstError) group->firstError = std::current_exception();
  }
  if (--group->remaining == 0) group->finished.tryComplete();
}

// Runs the tasks together and waits until every one has ended; their results in order, or
// the first failure once all have ended.
template <class T>
platform::Task<std::vector<T>> awaitAll(std::vector<platform::Task<T>> tasks) {
  auto group = std::make_shared<GroupWait<T>>();
  group->values.resize(tasks.size());
  group->remaining = tasks.size();
  if (tasks.empty()) co_return std::vector<T>{};
  for (std::size_t i = 0; i < tasks.size(); ++i) runMember(std::move(tasks[i]), group, i);
  co_await group->finished;
  if (group->firstError) std::rethrow_exception(group->firstError);
  std::vector<T> results;
  results.reserve(group->values.size());
  for (auto& value : group->values) results.push_back(std::move(*value));
  co_return results;
}

}  // namespace diro::accounts::detail
