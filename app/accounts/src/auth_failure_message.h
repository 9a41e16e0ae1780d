#pragma once

#include <exception>
#include <string>

namespace diro::accounts::detail {

// The sentence an action (sign-in, registration, recovery) shows for its failure.
std::string actionFailureMessage(std::exception_ptr failure);

// True when a restore failed for want of the service rather than because the saved session
// was refused: no connection, a time-out, or the service answering that it is unavailable or
// overloaded (5xx, 429). The restore is then retried and the session kept.
bool isConnectionFailure(std::exception_ptr failure);

// The failure's type name for logs; never its text, which could carry request details.
std::string errorTypeName(std::exception_ptr failure);

}  // namespace diro::accounts::detail
