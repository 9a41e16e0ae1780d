#pragma once

#include <diro/platform/json.h>

#include <string_view>

namespace diro::accounts::detail {

// The JSON object of a 2xx identity reply (FormatError "Firebase returned invalid JSON."
// otherwise); for any other status, FirebaseAuthRestException with the service's error code
// and message, or "HTTP_<status>" and "Firebase Authentication request failed.".
platform::Json decodeAuthReply(int status, std::string_view body);

}  // namespace diro::accounts::detail
