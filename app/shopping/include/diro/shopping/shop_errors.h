#pragma once

// The kinds of failure the shop adds to the application's StateError, ArgumentError and
// FormatError: a plan file that could not be written safely, a wait that ran out, and an
// HTTP reply the shop cannot use.

#include <stdexcept>
#include <string>

namespace diro::shopping {

class FileSystemError : public std::runtime_error {
 public:
  explicit FileSystemError(const std::string& message) : std::runtime_error(message) {}
};

class TimeoutError : public std::runtime_error {
 public:
  explicit TimeoutError(const std::string& message) : std::runtime_error(message) {}
};

class HttpStatusError : public std::runtime_error {
 public:
  HttpStatusError(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace diro::shopping
