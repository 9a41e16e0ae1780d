#pragma once

// The two kinds of failure Vuruza adds to the application's StateError, ArgumentError and
// FormatError: a file that could not be read or written safely, and a wait that ran out.

#include <stdexcept>
#include <string>

namespace diro::vuruza {

class FileSystemError : public std::runtime_error {
 public:
  explicit FileSystemError(const std::string& message) : std::runtime_error(message) {}
};

class TimeoutError : public std::runtime_error {
 public:
  explicit TimeoutError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace diro::vuruza
