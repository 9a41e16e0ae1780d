#pragma once

#include <stdexcept>
#include <string>

namespace diro::accounts {

// A refusal by the identity or secure-token service. `code` is the service's error code
// ("EMAIL_EXISTS") or "HTTP_" followed by the status; what() is the message.
class FirebaseAuthRestException : public std::runtime_error {
 public:
  FirebaseAuthRestException(std::string code, const std::string& message, int httpStatus);

  const std::string& code() const { return code_; }
  std::string message() const { return what(); }
  int httpStatus() const { return httpStatus_; }
  // "FirebaseAuthRestException(<code>, HTTP <status>): <message>"
  std::string toString() const;

 private:
  std::string code_;
  int httpStatus_;
};

}  // namespace diro::accounts
