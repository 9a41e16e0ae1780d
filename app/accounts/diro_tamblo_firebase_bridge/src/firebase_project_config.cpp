#include <diro/accounts/firebase_project_config.h>
#include <diro/platform/text_helpers.h>

#include "text.h"

#include <diro/platform/errors.h>

namespace diro::accounts {

const FirebaseProjectConfig& FirebaseProjectConfig::build() {
  static const FirebaseProjectConfig config{
      DIRO_FIREBASE_PROJECT_ID,          DIRO_FIREBASE_API_KEY,
      DIRO_FIREBASE_APP_ID,              DIRO_FIREBASE_PROJECT_NUMBER,
      DIRO_FIREBASE_IDENTITY_ORIGIN,     DIRO_FIREBASE_SECURE_TOKEN_ORIGIN,
      DIRO_FIREBASE_FUNCTIONS_ORIGIN,    DIRO_FIREBASE_FUNCTIONS_REGION,
      DIRO_FIREBASE_FIRESTORE_ORIGIN,    DIRO_FIREBASE_STORAGE_ORIGIN,
      DIRO_FIREBASE_STORAGE_BUCKET,
  };
  return config;
}

void FirebaseProjectConfig::validate(bool requireAppId) const {
  if (detail::trimmed(apiKey).empty()) {
    throw StateError(
        "Missing DIRO_FIREBASE_API_KEY. Supply the DIRO Linux web app API key as a build-time "
        "definition (-DDIRO_FIREBASE_API_KEY=...); never use an administrator service-account "
        "key.");
  }
  if (requireAppId && detail::trimmed(appId).empty()) {
    throw StateError("Missing DIRO_FIREBASE_APP_ID for the DIRO Linux app registration.");
  }
}

std::string FirebaseProjectConfig::identityToolkitEndpoint(std::string_view operation) const {
  return identityOrigin + "/v1/accounts:" + std::string(operation) +
         "?key=" + platform::diroUriStrictComponent(apiKey);
}

std::string FirebaseProjectConfig::secureTokenEndpoint() const {
  return secureTokenOrigin + "/v1/token?key=" + platform::diroUriStrictComponent(apiKey);
}

std::string FirebaseProjectConfig::documentsName() const {
  return "projects/" + projectId + "/databases/(default)/documents";
}

std::string FirebaseProjectConfig::documentsRoot() const {
  return firestoreOrigin + "/v1/" + documentsName();
}

std::string FirebaseProjectConfig::toString() const {
  return "FirebaseProjectConfig(projectId: " + projectId + ", appId: " + appId +
         ", apiKey: [redacted])";
}

}  // namespace diro::accounts
