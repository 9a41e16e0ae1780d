/*
 * Calls Firebase callable functions over HTTP with a bearer token and unwraps the reply envelope.
 * A call passes its checks, obtains a token, sends the request and returns the result member, or
 * data if there is none. Failures reported by the service become FirebaseCallableRestException,
 * whether they come with an error status or inside a 2xx reply. close() refuses further calls and
 * cancels those under way.
 */
#include <diro/accounts/firebase_callable_rest_client.h>

#include "text.h"

#include <diro/platform/errors.h>

namespace diro::accounts {

FirebaseCallableRestException::FirebaseCallableRestException(std::string status,
                                                             const std::string& message,
                                                             int httpStatus,
                                                             std::optional<platform::Json> details)
    : std::runtime_error(message),
      status_(std::move(status)),
      httpStatus_(httpStatus),
      details_(std::move(details)) {}

std::string FirebaseCallableRestException::toString() const {
  return "FirebaseCallableRestException(" + status_ + ", HTTP " + std::to_string(httpStatus_) +
         "): " + what();
}

// Starts from "internal" and the fallback message and replaces each only if the reply has a usable
// value, so an empty or non-object body still gives a complete exception. The status is rewritten
// in lower case with hyphens: "PERMISSION_DENIED" becomes "permission-denied".
FirebaseCallableRestException FirebaseCallableRestException::fromReply(
    const platform::Json& value, int httpStatus, const std::string& fallbackMessage) {
  std::string status = "internal";
  std::string message = fallbackMessage;
  std::optional<platform::Json> details;
  if (value.is_object()) {
    auto error = value.find("error");
    if (error != value.end() && error->is_object()) {
      if (auto named = detail::nonEmptyString(*error, "status")) {
        status = detail::lowerAscii(*named);
        for (char& c : status) {
          if (c == '_') c = '-';
        }
      }
      if (auto text = detail::nonEmptyString(*error, "message")) message = *text;
      auto found = error->find("details");
      // A null details member counts as absent, so details_ is set only when there is something to
      // read.
      if (found != error->end() && !found->is_null()) details = *found;
    }
  }
  return FirebaseCallableRestException(status, message, httpStatus, std::move(details));
}

// Accepts a letter followed by letters, digits or underscores, after trimming. The name becomes
// part of a URL, so characters such as / and ? must not get through. The explicit ASCII ranges
// keep the answer independent of the locale.
bool isValidCallableName(std::string_view functionName) {
  const std::string name = detail::trimmed(functionName);
  if (name.empty()) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name.front())) return false;
  for (char c : name) {
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// Callers must go on with the returned name, not their own text: " sync_1 " is valid but comes
// back as "sync_1".
std::string requireCallableName(std::string_view functionName) {
  if (!isValidCallableName(functionName)) throw ArgumentError("Callable function name is invalid.");
  return detail::trimmed(functionName);
}

FirebaseCallableRestClient::FirebaseCallableRestClient(FirebaseProjectConfig config,
                                                       TokenSource tokenSource,
                                                       std::shared_ptr<platform::HttpClient> http,
                                                       platform::Milliseconds timeout)
    : config_(std::move(config)),
      tokenSource_(std::move(tokenSource)),
      http_(std::move(http)),
      timeout_(timeout) {}

// Appends the name as it is, so it expects one that requireCallableName() has returned.
std::string FirebaseCallableRestClient::functionUrl(std::string_view functionName) const {
  return config_.functionsOrigin + "/" + std::string(functionName);
}

void FirebaseCallableRestClient::close() {
  // The flag is set before the cancellation, so code that runs because of the cancel already finds
  // the client closed.
  closed_ = true;
  closing_.cancel();
}

platform::Task<platform::Json> FirebaseCallableRestClient::call(std::string functionName,
                                                                platform::Json data,
                                                                std::optional<std::string> idToken,
                                                                platform::CancellationToken stop) {
  const std::string name = requireCallableName(functionName);
  // Checked per call, so that a signed-out controller can exist in a build without a key.
  config_.validate();
  // No data (a default Json, as `{}` makes) is an empty argument object.
  if (data.is_null()) data = platform::Json::object();
  if (!data.is_object()) throw ArgumentError("Callable data must be a JSON object.");
  if (closed_) throw StateError("The backend function client is closed.");

  std::string token;
  // A token passed by the caller takes precedence, even a blank one: it does not fall back to the
  // token source but ends in the sign-in error below.
  if (idToken) {
    token = detail::trimmed(*idToken);
  } else if (tokenSource_) {
    std::string fresh = co_await tokenSource_();
    token = detail::trimmed(fresh);
  }
  if (token.empty()) throw StateError("Sign in is required to use this Firebase service.");
  // Asked a second time because close() may have run while the token source was awaited. The
  // caller's stop is tested here for the same reason, before anything is sent.
  if (closed_) throw StateError("The backend function client is closed.");
  stop.throwIfCancelled();

  platform::HttpRequest request =
      platform::HttpRequest::postJson(functionUrl(name), platform::Json{{"data", std::move(data)}});
  request.headers.set("Accept", "application/json");
  request.headers.set("Authorization", "Bearer " + token);
  request.timeout = timeout_;
  // Either the caller's stop or close() ends the request; the links live on this frame, so
  // neither can cancel a request that has already ended.
  platform::CancellationSource ending;
  // Each callback holds its own copy of the source, and the two registrations must stay in scope
  // until the reply is in.
  platform::CancellationRegistration onClose = closing_.token().onCancel([ending]() mutable { ending.cancel(); });
  platform::CancellationRegistration onStop = stop.onCancel([ending]() mutable { ending.cancel(); });
  request.cancel = ending.token();
  // The client stays alive for the request even if this object goes first.
  std::shared_ptr<platform::HttpClient> http = http_;
  platform::HttpResponse reply = co_await http->send(std::move(request));

  std::optional<platform::Json> value = detail::parseJsonOrNothing(reply.body);
  // A body that is not JSON becomes null, so an error page with a failing status still reaches
  // fromReply() and gets the fallback text.
  const platform::Json body = value.value_or(platform::Json());
  if (!reply.ok()) {
    throw FirebaseCallableRestException::fromReply(body, reply.status,
                                                   "Firebase callable " + name + " failed.");
  }
  if (!body.is_object()) throw FormatError("Firebase callable returned an invalid response.");
  auto error = body.find("error");
  // An error member of null means success; any other value fails the call despite the 2xx status.
  if (error != body.end() && !error->is_null()) {
    throw FirebaseCallableRestException::fromReply(body, reply.status,
                                                   "Firebase callable returned an error.");
  }
  // Presence decides, not content: a null result is returned as null, and data is looked at only
  // when result is missing.
  if (auto result = body.find("result"); result != body.end()) co_return *result;
  if (auto payload = body.find("data"); payload != body.end()) co_return *payload;
  throw FormatError("Firebase callable response contained neither result nor data.");
}

}  // namespace diro::accounts
