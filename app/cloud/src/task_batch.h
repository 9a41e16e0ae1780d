#pragma once

// Waiting for a batch of tasks that run at the same time.

#include <diro/platform/completer.h>
#include <diro/platform/task.h>

#include <exception>
#include <memory>
#include <vector>

namespace diro::cloud {

namespace detail {

struct BatchState {
  std::vector<bool> results;
  std::exception_ptr error;
  std::size_t left = 0;
  platform::Completer<void> done;
};

inline platform::detail::Detached runInBatch(platform::Task<bool> task, std::shared_ptr<BatchState> state,
                                             std::size_t index) {
  try {
    const bool result = co_await std::move(task);
    state->results[index] = result;
  } catch (...) {
    if (!state->error) state->error = std::current_exception();
  }
  if (--state->left == 0) state->done.tryComplete();
}

}  // namespace detail

// Starts every task at once and resumes when all have ended, with their results in order, or
// with the first failure.
inline platform::Task<std::vector<bool>> diroAllOf(std::vector<platform::Task<bool>> tasks) {
  auto state = std::make_shared<detail::BatchState>();
  state->results.assign(tasks.size(), false);
  state->left = tasks.size();
  if (tasks.empty()) co_return state->results;
  for (std::size_t i = 0; i < tasks.size(); ++i) detail::runInBatch(std::move(tasks[i]), state, i);
  platform::Completer<void> done = state->done;
  co_await done;
  if (state->error) std::rethrow_exception(state->error);
  co_return state->results;
}

}  // namespace diro::cloud
