#pragma once

// The application's error vocabulary is shared with the engine, so the platform reuses the
// engine's types instead of defining twins: `diro::StateError`, `diro::ArgumentError`,
// `diro::FormatError`.
#include <diro_engine/errors.h>

#include <stdexcept>
#include <string>

namespace diro::platform {

// A wait that was cancelled through its CancellationToken.
class OperationCancelled : public std::runtime_error {
 public:
  OperationCancelled() : std::runtime_error("The operation was cancelled.") {}
  explicit OperationCancelled(const std::string& message) : std::runtime_error(message) {}
};

// A file that could not be read or written safely (the message says which and why).
class FileSystemError : public std::runtime_error {
 public:
  explicit FileSystemError(const std::string& message) : std::runtime_error(message) {}
};

// A wait that ran out before its answer came.
class TimeoutError : public std::runtime_error {
 public:
  explicit TimeoutError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace diro::platform
