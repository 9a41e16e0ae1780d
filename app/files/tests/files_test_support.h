#pragma once

// What the Dara file tests share: a task started now and awaited later, and a snapshot of a
// folder tree to prove that a failed operation left every byte where it was.

#include <diro/platform/errors.h>
#include <diro/platform/task.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace diro::files::testing {

inline constexpr std::chrono::milliseconds kBound{20000};

template <class T>
class Started {
 public:
  explicit Started(platform::Task<T> task)
      : state_(std::make_shared<platform::detail::CompletionState<T>>()) {
    platform::detail::driveToCompletion<T>(std::move(task), state_);
  }
  bool done() const { return state_->done; }
  bool finish() { return platform::pumpMainLoopUntil([this] { return state_->done; }, kBound); }
  // The failure's text once it ended, "" when it succeeded.
  std::string failure() {
    if (!finish()) return "still running";
    if (!state_->error) return "";
    try {
      std::rethrow_exception(state_->error);
    } catch (const std::exception& error) {
      return error.what();
    }
  }
  std::exception_ptr error() {
    finish();
    return state_->error;
  }
  T value() {
    finish();
    if (state_->error) std::rethrow_exception(state_->error);
    if constexpr (!std::is_void_v<T>) return *state_->value;
  }

 private:
  std::shared_ptr<platform::detail::CompletionState<T>> state_;
};

// The message of the task's failure, or "" when it succeeded.
template <class T>
std::string failureOf(platform::Task<T> task) {
  return Started<T>(std::move(task)).failure();
}

// As failureOf, prefixed by the error's kind ("format: ", "argument: ", "state: ", "other: ").
template <class T>
std::string kindedFailureOf(platform::Task<T> task) {
  std::exception_ptr error = Started<T>(std::move(task)).error();
  if (!error) return "";
  try {
    std::rethrow_exception(error);
  } catch (const FormatError& failure) {
    return std::string("format: ") + failure.what();
  } catch (const ArgumentError& failure) {
    return std::string("argument: ") + failure.what();
  } catch (const StateError& failure) {
    return std::string("state: ") + failure.what();
  } catch (const std::exception& failure) {
    return std::string("other: ") + failure.what();
  }
}

// Every entry below `root` (relative path -> "dir", "link:<target>" or the file's bytes).
std::map<std::string, std::string> treeSnapshot(const std::filesystem::path& root);

}  // namespace diro::files::testing
