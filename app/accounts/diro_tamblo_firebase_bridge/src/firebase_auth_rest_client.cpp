/*
 * Talks to the Firebase identity and token endpoints and turns their replies into sessions and
 * identities. Each operation checks its input, builds a request and hands it to send(), which sets
 * the limits and lets only a JSON object from a 2xx reply through. Operations on an existing
 * session also compare the UID in the reply, so one account's tokens cannot replace another's.
 * Nothing is stored here; callers keep the returned session.
 */
#include <diro/accounts/firebase_auth_rest_client.h>
#include <diro/platform/text_helpers.h>

#include "firebase_auth_reply.h"
#include "text.h"

#include <diro/platform/errors.h>

namespace diro::accounts {
namespace {

// Identity replies are small; anything larger is not one.
constexpr std::size_t kIdentityReplyLimit = 1024 * 1024;

}  // namespace

FirebaseAuthRestClient::FirebaseAuthRestClient(FirebaseProjectConfig config,
                                               std::shared_ptr<platform::HttpClient> http,
                                               platform::Clock& clock,
                                               platform::Milliseconds timeout)
    : config_(std::move(config)), http_(std::move(http)), clock_(clock), timeout_(timeout) {}

// Overrides any timeout or size limit already set on the request. Error statuses leave as
// exceptions from decodeAuthReply(), so callers only have to check the members of a successful
// reply.
platform::Task<platform::Json> FirebaseAuthRestClient::send(platform::HttpRequest request) {
  request.timeout = timeout_;
  request.maxBodyBytes = kIdentityReplyLimit;
  // The client stays alive for the request even if this object goes first.
  std::shared_ptr<platform::HttpClient> http = http_;
  platform::HttpResponse reply = co_await http->send(std::move(request));
  co_return detail::decodeAuthReply(reply.status, reply.body);
}

// Serves both sign-in and registration, which differ only in the operation name. The address and
// password are checked before a request is made, so bad input fails without network traffic.
platform::Task<FirebaseSession> FirebaseAuthRestClient::emailPassword(std::string operation,
                                                                      std::string email,
                                                                      std::string password) {
  const std::string address = detail::trimmed(email);
  if (address.empty()) throw ArgumentError("Email is required.");
  // The password is sent exactly as typed; only its length in characters is checked.
  if (detail::characterCount(password) < 6) {
    throw ArgumentError("Firebase passwords require at least six characters.");
  }
  platform::Json body = {{"email", address}, {"password", password}, {"returnSecureToken", true}};
  platform::HttpRequest request =
      platform::HttpRequest::postJson(config_.identityToolkitEndpoint(operation), body);
  platform::Json reply = co_await send(std::move(request));
  // The clock is read after the reply has arrived, not when the request was sent.
  co_return FirebaseSession::fromAuthResponse(reply, clock_.now());
}

platform::Task<FirebaseSession> FirebaseAuthRestClient::signInWithEmailAndPassword(
    std::string email, std::string password) {
  co_return co_await emailPassword("signInWithPassword", std::move(email), std::move(password));
}

platform::Task<FirebaseSession> FirebaseAuthRestClient::registerWithEmailAndPassword(
    std::string email, std::string password) {
  co_return co_await emailPassword("signUp", std::move(email), std::move(password));
}

platform::Task<FirebaseIdentity> FirebaseAuthRestClient::lookup(std::string idToken) {
  if (idToken.empty()) throw ArgumentError("Token is required.");
  platform::HttpRequest request = platform::HttpRequest::postJson(
      config_.identityToolkitEndpoint("lookup"), platform::Json{{"idToken", idToken}});
  platform::Json reply = co_await send(std::move(request));
  auto users = reply.find("users");
  // The empty case is refused first, so the front() call below has an element to look at.
  if (users == reply.end() || !users->is_array() || users->empty()) {
    throw FormatError("Firebase lookup returned no user.");
  }
  // A lookup by one token must name one account; with several there would be no rule for choosing
  // between them.
  if (users->size() != 1 || !users->front().is_object()) {
    throw FormatError("Firebase lookup returned an invalid user.");
  }
  co_return FirebaseIdentity::fromAuthResponse(users->front());
}

// The returned session is built from the reply and replaces the one passed in. A reply that lacks
// session members throws FormatError, which registerWithUsername() catches in order to keep its
// earlier session.
platform::Task<FirebaseSession> FirebaseAuthRestClient::updateDisplayName(std::string name,
                                                                          FirebaseSession session) {
  const std::string displayName = detail::trimmed(name);
  if (displayName.empty()) throw ArgumentError("Name is required.");
  platform::Json body = {{"idToken", session.idToken},
                         {"displayName", displayName},
                         {"returnSecureToken", true}};
  platform::HttpRequest request =
      platform::HttpRequest::postJson(config_.identityToolkitEndpoint("update"), body);
  platform::Json reply = co_await send(std::move(request));
  FirebaseSession updated = FirebaseSession::fromAuthResponse(reply, clock_.now());
  // Compared before returning, so that a caller never saves tokens belonging to another account.
  if (updated.identity.uid != session.identity.uid) {
    throw StateError("Firebase changed UID while updating the DIRO name.");
  }
  co_return updated;
}

// Unlike the other operations this one sends a form rather than JSON, and its reply uses names
// such as user_id and id_token, so it is read here member by member.
platform::Task<FirebaseSession> FirebaseAuthRestClient::refresh(FirebaseSession session) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = config_.secureTokenEndpoint();
  request.contentType = "application/x-www-form-urlencoded";
  // The token is percent-encoded because a raw & would end the field and a raw + would be read as
  // a space.
  request.body = "grant_type=refresh_token&refresh_token=" + platform::diroUriStrictComponent(session.refreshToken);
  platform::Json reply = co_await send(std::move(request));

  // The member is optional, but if present it must name this project. Either the project's ID or
  // its number is accepted.
  if (auto project = detail::nonEmptyString(reply, "project_id")) {
    if (*project != config_.projectId && *project != config_.projectNumber) {
      throw StateError("Firebase refreshed a token for " + *project + " instead of " +
                       config_.projectId + ".");
    }
  }
  // Captures reply by reference, so it may be used only while this frame holds the reply.
  auto required = [&reply](const char* key) {
    std::optional<std::string> value = detail::nonEmptyString(reply, key);
    if (!value) throw FormatError("Firebase response did not contain " + std::string(key) + ".");
    return *value;
  };
  const std::string uid = required("user_id");
  // The UID is settled before the tokens are read, so a reply for another account yields no
  // session at all.
  if (uid != session.identity.uid) {
    throw StateError("Firebase token refresh changed UID from " + session.identity.uid + " to " +
                     uid + ".");
  }
  FirebaseSession refreshed;
  // The reply is read only for the UID and tokens, so email and display name carry over from the
  // old session. DiroIdentityCoordinator::restore() brings them up to date with a lookup.
  refreshed.identity = session.identity;
  refreshed.idToken = required("id_token");
  refreshed.refreshToken = required("refresh_token");
  refreshed.expiresAt = FirebaseSession::expiryFrom(reply, "expires_in", clock_.now());
  co_return refreshed;
}

}  // namespace diro::accounts
