#pragma once

// The one route to the hosted identity service (identity-toolkit v1) and its secure-token
// service. Network failures pass through as platform HttpError; refusals are
// FirebaseAuthRestException; malformed replies FormatError; argument errors come before any
// request; uid and project mismatches are StateError. Nothing here stores anything.

#include <diro/accounts/firebase_http.h>
#include <diro/accounts/firebase_project_config.h>
#include <diro/accounts/firebase_session.h>
#include <diro/platform/http.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <memory>
#include <string>

namespace diro::accounts {

class FirebaseAuthRestClient {
 public:
  FirebaseAuthRestClient(FirebaseProjectConfig config, std::shared_ptr<platform::HttpClient> http,
                         platform::Clock& clock,
                         platform::Milliseconds timeout = FirebaseTimeouts().identity);

  platform::Task<FirebaseSession> signInWithEmailAndPassword(std::string email,
                                                             std::string password);
  platform::Task<FirebaseSession> registerWithEmailAndPassword(std::string email,
                                                               std::string password);
  platform::Task<FirebaseIdentity> lookup(std::string idToken);
  platform::Task<FirebaseSession> updateDisplayName(std::string name, FirebaseSession session);
  // A new session with new tokens and the old identity; the caller re-reads the identity.
  platform::Task<FirebaseSession> refresh(FirebaseSession session);

  const FirebaseProjectConfig& config() const { return config_; }

 private:
  platform::Task<FirebaseSession> emailPassword(std::string operation, std::string email,
                                                std::string password);
  platform::Task<platform::Json> send(platform::HttpRequest request);

  FirebaseProjectConfig config_;
  std::shared_ptr<platform::HttpClient> http_;
  platform::Clock& clock_;
  platform::Milliseconds timeout_;
};

}  // namespace diro::accounts
