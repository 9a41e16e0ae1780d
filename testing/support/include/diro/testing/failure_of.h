#pragma once

// The message a task fails with when run to its end (at most ten seconds of the main loop),
// or "" when it succeeds.
//
//   EXPECT_EQ(failureOf(store.save("")), "Write a title first.");

#include <diro/platform/task.h>

#include <exception>
#include <string>

namespace diro::testing {

template <class T>
std::string failureOf(platform::Task<T> task) {
  try {
    platform::runUntilComplete(std::move(task));
    return "";
  } catch (const std::exception& error) {
    return error.what();
  }
}

}  // namespace diro::testing
