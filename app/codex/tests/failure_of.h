#pragma once

// The message a task fails with when run to its end, or "" when it succeeds.

#include <diro/platform/task.h>

#include <exception>
#include <string>

namespace diro::codex::tests {

template <class T>
std::string failureOf(platform::Task<T> task) {
  try {
    platform::runUntilComplete(std::move(task));
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace diro::codex::tests
