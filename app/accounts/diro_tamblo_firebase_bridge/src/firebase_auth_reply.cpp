/*
 * Sorts an identity reply by its status: a 2xx body must be a JSON object, and any other status
 * becomes an exception even if its body is unreadable.
 */
#include "firebase_auth_reply.h"

#include "text.h"

#include <diro/accounts/firebase_auth_exception.h>
#include <diro/platform/errors.h>

namespace diro::accounts::detail {

platform::Json decodeAuthReply(int status, std::string_view body) {
  std::optional<platform::Json> value = parseJsonOrNothing(body);
  if (status >= 200 && status <= 299) {
    if (!value || !value->is_object()) throw FormatError("Firebase returned invalid JSON.");
    return std::move(*value);
  }
  std::string code = "HTTP_" + std::to_string(status);
  std::string message = "Firebase Authentication request failed.";
  if (value && value->is_object()) {
    auto error = value->find("error");
    if (error != value->end() && error->is_object()) {
      if (auto text = nonEmptyString(*error, "message")) {
        message = *text;
        // The code is the part before the separator: "WEAK_PASSWORD : too short" gives
        // "WEAK_PASSWORD", while the message keeps the full text. Without a separator both are the
        // same.
        const auto separator = message.find(" : ");
        code = separator == std::string::npos ? message : message.substr(0, separator);
      }
    }
  }
  throw FirebaseAuthRestException(code, message, status);
}

}  // namespace diro::accounts::detail
