#pragma once

// The saved session record: one JSON object {uid, email, emailVerified, displayName,
// providerIds, idToken, refreshToken, expiresAt} in this order.

#include <diro/accounts/firebase_session.h>
#include <diro/platform/json.h>

#include <string>
#include <string_view>

namespace diro::accounts {

class SecretToolFirebaseSessionStore {
 public:
  static std::string encode(const FirebaseSession& session);
  // FormatError "Stored Firebase session is missing <member>." for a missing, non-string or
  // empty required member; FormatError for an expiry that does not parse.
  static FirebaseSession decode(const platform::Json& record);
  static std::string requiredString(const platform::Json& record, std::string_view key);
};

}  // namespace diro::accounts
