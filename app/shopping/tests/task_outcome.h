#pragma once

// Runs a task on its own so that a test can act while it waits, then read how it ended.

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace diro::shopping::testing {

template <class T>
struct TaskOutcome {
  std::optional<T> value;
  std::string failure;
  bool done = false;

  bool waitUntilDone(std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    return platform::pumpMainLoopUntil([this] { return done; }, bound);
  }
};

template <class T>
platform::Task<void> captureOutcome(platform::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome) {
  try {
    outcome->value = co_await std::move(task);
  } catch (const ArgumentError& error) {
    outcome->failure = error.message();
  } catch (const std::exception& error) {
    outcome->failure = error.what();
  }
  outcome->done = true;
}

// Starts `task` now.
template <class T>
std::shared_ptr<TaskOutcome<T>> startTask(platform::Task<T> task) {
  auto outcome = std::make_shared<TaskOutcome<T>>();
  platform::spawn(captureOutcome(std::move(task), outcome), "Test task");
  return outcome;
}

}  // namespace diro::shopping::testing
