#pragma once

// Failures of the assistant's clients besides StateError, ArgumentError and FormatError: a
// refusing HTTP status, and the time-out of a local wait (a helper's reply line, the
// preparation of a question). The job deadline of the API engine has its own error,
// DiroApiDeadlineExceeded.

#include <stdexcept>
#include <string>

namespace diro::accounts {

// The assistant backend answered with a status the request does not accept.
class OstrelHttpError : public std::runtime_error {
 public:
  OstrelHttpError(int status, const std::string& message)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

class OstrelTimeoutError : public std::runtime_error {
 public:
  explicit OstrelTimeoutError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace diro::accounts
