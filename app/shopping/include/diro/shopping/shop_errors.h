#pragma once

// The kinds of failure the shop adds to the application's StateError, ArgumentError and
// FormatError: a plan file that could not be written safely, a wait that ran out, and an
// HTTP reply the shop cannot use.

#include <diro/platform/errors.h>

#include <stdexcept>
#include <string>

namespace diro::shopping {

using platform::FileSystemError;
using platform::TimeoutError;

class HttpStatusError : public std::runtime_error {
 public:
  HttpStatusError(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace diro::shopping
