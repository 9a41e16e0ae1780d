#pragma once

// The time-out of the assistant's local waits (a helper's reply line, the preparation of a
// question): a wait that ran past its bound. The job deadline of the API engine has its own
// error, DiroApiDeadlineExceeded.

#include <stdexcept>
#include <string>

namespace diro::accounts {

class OstrelTimeoutError : public std::runtime_error {
 public:
  explicit OstrelTimeoutError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace diro::accounts
