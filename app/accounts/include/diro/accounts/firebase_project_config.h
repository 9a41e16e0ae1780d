#pragma once

// The backend project this build talks to. Every value is a build setting (CMake cache values
// of app/accounts); build() returns them. Tests make their own with the same fields.

#include <string>
#include <string_view>

namespace diro::accounts {

struct FirebaseProjectConfig {
  std::string projectId;
  // The project's public web API key, sent as the `key` query parameter of identity requests.
  std::string apiKey;
  // The application id registered for the Linux app.
  std::string appId;
  // The numeric form of the project id; a token refresh reply may name the project by it.
  std::string projectNumber;
  // HTTPS origins ("https://host") of the identity, token and function services.
  std::string identityOrigin;
  std::string secureTokenOrigin;
  std::string functionsOrigin;
  std::string functionsRegion;
  // HTTPS origin of the document database's REST service.
  std::string firestoreOrigin;
  // HTTPS origin of the object storage's REST service, and the project's bucket there.
  std::string storageOrigin;
  std::string storageBucket;

  // The settings of this build.
  static const FirebaseProjectConfig& build();

  // StateError when the API key (or, with `requireAppId`, the application id) is missing.
  void validate(bool requireAppId = false) const;

  // identityOrigin + "/v1/accounts:" + operation + "?key=" + API key.
  std::string identityToolkitEndpoint(std::string_view operation) const;
  // secureTokenOrigin + "/v1/token?key=" + API key.
  std::string secureTokenEndpoint() const;
  // firestoreOrigin + "/v1/projects/<project id>/databases/(default)/documents".
  std::string documentsRoot() const;
  // "projects/<project id>/databases/(default)/documents": the prefix of every document name.
  std::string documentsName() const;

  // Never shows the API key.
  std::string toString() const;
};

}  // namespace diro::accounts
