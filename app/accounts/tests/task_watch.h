#pragma once

// Runs a task on its own and records how it ended, so a test can start several and look at
// each one's outcome after driving the clock.

#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts::testing {

template <class T>
struct TaskWatch {
  bool done = false;
  std::optional<T> value;
  std::string error;  // the failure's text
  std::exception_ptr failure;
};

template <class T>
platform::Task<void> recordOutcome(platform::Task<T> task, std::shared_ptr<TaskWatch<T>> watch) {
  try {
    watch->value.emplace(co_await std::move(task));
  } catch (const std::exception& error) {
    watch->error = error.what();
    watch->failure = std::current_exception();
  }
  watch->done = true;
}

template <class T>
std::shared_ptr<TaskWatch<T>> watchTask(platform::Task<T> task) {
  auto watch = std::make_shared<TaskWatch<T>>();
  platform::spawn(recordOutcome<T>(std::move(task), watch), "watched task");
  return watch;
}

// Whether the task failed with an error of kind E.
template <class E>
bool failedWith(const std::exception_ptr& failure) {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const E&) {
    return true;
  } catch (...) {
  }
  return false;
}

// Lets every posted step run (completions are delivered in a later main-loop step).
inline void settle() { platform::drainMainLoop(); }

template <class T>
bool finishes(const std::shared_ptr<TaskWatch<T>>& watch) {
  return platform::pumpMainLoopUntil([&] { return watch->done; }, std::chrono::seconds(10));
}

}  // namespace diro::accounts::testing
