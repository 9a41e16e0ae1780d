#pragma once

// Calls the project's named backend functions as the signed-in user: a POST of {"data": ...}
// to the function's name under the functions origin, the identity token as a bearer token.
// The reply's "result" (else its "data") is the value.

#include <diro/accounts/firebase_http.h>
#include <diro/accounts/firebase_project_config.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/http.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace diro::accounts {

// The failure of a backend function. `status` is the reply's error status in lower case with
// "-" for "_" ("failed-precondition"), or "internal"; what() is the message.
class FirebaseCallableRestException : public std::runtime_error {
 public:
  FirebaseCallableRestException(std::string status, const std::string& message, int httpStatus,
                                std::optional<platform::Json> details = std::nullopt);

  const std::string& status() const { return status_; }
  std::string message() const { return what(); }
  int httpStatus() const { return httpStatus_; }
  const std::optional<platform::Json>& details() const { return details_; }
  // "FirebaseCallableRestException(<status>, HTTP <httpStatus>): <message>"
  std::string toString() const;

  // The exception a reply value describes: its "error" object's status, message and details,
  // else status "internal" and `fallbackMessage`.
  static FirebaseCallableRestException fromReply(const platform::Json& value, int httpStatus,
                                                 const std::string& fallbackMessage);

 private:
  std::string status_;
  int httpStatus_;
  std::optional<platform::Json> details_;
};

// True when the trimmed `functionName` is a letter followed by letters, digits and "_".
bool isValidCallableName(std::string_view functionName);
// ArgumentError "Callable function name is invalid." unless it is; returns the trimmed name.
std::string requireCallableName(std::string_view functionName);

class FirebaseCallableRestClient {
 public:
  using TokenSource = std::function<platform::Task<std::string>()>;

  FirebaseCallableRestClient(FirebaseProjectConfig config, TokenSource tokenSource,
                             std::shared_ptr<platform::HttpClient> http,
                             platform::Milliseconds timeout = FirebaseTimeouts().callable);

  // The function's decoded result (null for none). `data` must be a JSON object (null stands
  // for an empty one). With
  // `idToken` the token source is not asked. StateError when the configuration has no API key.
  // Cancelling `stop` ends the request on the wire at once (OperationCancelled), as close() does.
  platform::Task<platform::Json> call(std::string functionName, platform::Json data,
                                      std::optional<std::string> idToken = std::nullopt,
                                      platform::CancellationToken stop = {});

  // Ends every call in flight and refuses new ones.
  void close();

  // functionsOrigin + "/" + the name.
  std::string functionUrl(std::string_view functionName) const;

 private:
  FirebaseProjectConfig config_;
  TokenSource tokenSource_;
  std::shared_ptr<platform::HttpClient> http_;
  platform::Milliseconds timeout_;
  platform::CancellationSource closing_;
  bool closed_ = false;
};

}  // namespace diro::accounts
