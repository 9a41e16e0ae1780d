#pragma once

#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::accounts {

// The signed-in account as the identity service describes it.
struct FirebaseIdentity {
  std::string uid;  // never empty
  std::string email;  // empty when the service sent none
  bool emailVerified = false;
  std::optional<std::string> displayName;  // absent when missing or empty
  std::vector<std::string> providerIds;

  // Reads an identity reply (sign-in, sign-up, update or one lookup entry). FormatError
  // "Firebase response did not contain localId." without a usable uid.
  static FirebaseIdentity fromAuthResponse(const platform::Json& reply);

  bool operator==(const FirebaseIdentity&) const = default;
};

}  // namespace diro::accounts
