#pragma once

// A task started now whose end the test waits for later, so that several can run at once and
// the test can act while they wait (a held reply, a chunk not yet sent).
//
//   auto first = startTask(shelfA->setFavorite(a, true));
//   auto second = startTask(shelfB->setFavorite(b, true));
//   ASSERT_TRUE(first.finish() && second.finish());

#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

namespace diro::testing {

template <class T>
struct StartedTask {
  std::shared_ptr<platform::detail::CompletionState<T>> state;

  bool done() const { return state->done; }
  // Pumps the main loop until the task ends (at most ten seconds).
  bool finish() const {
    return platform::pumpMainLoopUntil([state = state] { return state->done; },
                                       std::chrono::seconds(10));
  }
  // The message the task failed with, or "" when it succeeded or has not ended.
  std::string failure() const {
    if (!state->error) return "";
    try {
      std::rethrow_exception(state->error);
    } catch (const std::exception& error) {
      return error.what();
    }
  }
};

template <class T>
StartedTask<T> startTask(platform::Task<T> task) {
  auto state = std::make_shared<platform::detail::CompletionState<T>>();
  platform::detail::driveToCompletion<T>(std::move(task), state);
  return {state};
}

}  // namespace diro::testing
