#pragma once

#include <diro/accounts/firebase_identity.h>
#include <diro/platform/json.h>

#include <chrono>
#include <string>
#include <string_view>

namespace diro::accounts {

using SystemTime = std::chrono::system_clock::time_point;

// A signed-in session: the identity, its identity token (the bearer token of backend
// requests), the refresh token and the identity token's expiry. Immutable; a refresh or a
// name change makes a new one.
struct FirebaseSession {
  FirebaseIdentity identity;
  std::string idToken;
  std::string refreshToken;
  SystemTime expiresAt;

  // The token is refreshed two minutes before it expires.
  static constexpr std::chrono::seconds kRefreshMargin{120};

  // False when a token is missing; else true while `time` + 120 s is before expiresAt.
  bool isUsableAt(SystemTime time) const;

  // Tokens are never shown.
  std::string toString() const;

  // The expiry of a reply's `key` ("expiresIn" or "expires_in": a positive decimal string or
  // integer of seconds) counted from `now`; FormatError
  // "Firebase response did not contain a valid <key>." otherwise.
  static SystemTime expiryFrom(const platform::Json& reply, std::string_view key, SystemTime now);

  // A session from a sign-in, sign-up or update reply.
  static FirebaseSession fromAuthResponse(const platform::Json& reply, SystemTime now);

  bool operator==(const FirebaseSession&) const = default;
};

// ISO-8601 in UTC with fractional seconds and "Z"; parsing accepts any offset and converts it.
std::string formatUtcTime(SystemTime time);
// FormatError for text that is not an ISO-8601 date and time.
SystemTime parseUtcTime(std::string_view text);

}  // namespace diro::accounts
