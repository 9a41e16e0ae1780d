/*
 * Carries a failed identity request as an error code, a message and the HTTP status, and can print
 * all three as one line for diagnostics.
 */
#include <diro/accounts/firebase_auth_exception.h>

namespace diro::accounts {

FirebaseAuthRestException::FirebaseAuthRestException(std::string code, const std::string& message,
                                                     int httpStatus)
    : std::runtime_error(message), code_(std::move(code)), httpStatus_(httpStatus) {}

std::string FirebaseAuthRestException::toString() const {
  return "FirebaseAuthRestException(" + code_ + ", HTTP " + std::to_string(httpStatus_) +
         "): " + what();
}

}  // namespace diro::accounts
