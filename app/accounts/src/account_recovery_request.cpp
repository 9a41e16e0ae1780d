#include "account_recovery_request.h"

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/platform/errors.h>

#include "text.h"

namespace diro::accounts::detail {

platform::Task<void> requestAccountRecovery(FirebaseProjectConfig config,
                                            HttpClientFactory makeClient,
                                            platform::Milliseconds timeout,
                                            platform::Json recovery) {
  std::shared_ptr<platform::HttpClient> client = makeHttpClient(makeClient);
  platform::HttpRequest request = platform::HttpRequest::postJson(
      config.functionsOrigin + "/recoverDiroPassword", platform::Json{{"data", std::move(recovery)}});
  request.timeout = timeout;
  platform::HttpResponse reply = co_await client->send(std::move(request));

  std::optional<platform::Json> value = parseJsonOrNothing(reply.body);
  if (!value) throw FormatError("Account recovery could not be verified.");
  const bool accepted = reply.ok() && value->is_object() &&
                        (!value->contains("error") || (*value)["error"].is_null());
  if (accepted) co_return;  // the result itself is not used
  std::string message = "Account recovery could not be verified.";
  if (value->is_object()) {
    auto error = value->find("error");
    if (error != value->end() && error->is_object()) {
      if (auto text = nonEmptyString(*error, "message")) message = *text;
    }
  }
  throw FirebaseCallableRestException("recovery-failed", message, reply.status);
}

}  // namespace diro::accounts::detail
