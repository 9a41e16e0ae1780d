/*
 * Builds an identity from one account object of a Firebase reply, in which only the UID is
 * required and the other members fall back to empty values.
 */
#include <diro/accounts/firebase_identity.h>

#include "text.h"

#include <diro/platform/errors.h>

namespace diro::accounts {

FirebaseIdentity FirebaseIdentity::fromAuthResponse(const platform::Json& reply) {
  std::optional<std::string> uid = detail::nonEmptyString(reply, "localId");
  if (!uid) throw FormatError("Firebase response did not contain localId.");
  FirebaseIdentity identity;
  identity.uid = *uid;
  identity.email = detail::nonEmptyString(reply, "email").value_or("");
  auto verified = reply.find("emailVerified");
  // Anything but a JSON true counts as unverified, including a missing member or the text "true".
  identity.emailVerified = verified != reply.end() && verified->is_boolean() && verified->get<bool>();
  identity.displayName = detail::nonEmptyString(reply, "displayName");
  auto providers = reply.find("providerUserInfo");
  if (providers != reply.end() && providers->is_array()) {
    for (const platform::Json& provider : *providers) {
      // Entries without a provider ID are skipped, not treated as errors.
      if (auto id = detail::nonEmptyString(provider, "providerId")) identity.providerIds.push_back(*id);
    }
  }
  return identity;
}

}  // namespace diro::accounts
