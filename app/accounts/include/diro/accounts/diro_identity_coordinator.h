#pragma once

// The identity pipeline under the session controller: joins the identity client and the
// saved session store.

#include <diro/accounts/firebase_auth_rest_client.h>
#include <diro/accounts/firebase_session_store.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {

struct DiroIdentityResult {
  FirebaseSession session;
};

// Called after every wait of an operation; it throws (GuardLost) once a newer operation owns
// the session, so the older one stops before it saves or clears anything. Empty: no check.
using SessionCheck = std::function<void()>;

class DiroIdentityCoordinator {
 public:
  DiroIdentityCoordinator(std::shared_ptr<FirebaseAuthRestClient> identity,
                          std::shared_ptr<FirebaseSessionStore> store, platform::Clock& clock);

  // The saved session, refreshed when it is no longer usable, checked with a lookup and saved
  // again; nothing when none is saved. StateError (and the store cleared) when the looked-up
  // account is another one.
  platform::Task<std::optional<DiroIdentityResult>> restore(SessionCheck stillCurrent = {});
  platform::Task<DiroIdentityResult> signIn(std::string email, std::string password,
                                            SessionCheck stillCurrent = {});
  platform::Task<DiroIdentityResult> signInWithUsername(std::string username, std::string password,
                                                        SessionCheck stillCurrent = {});
  platform::Task<DiroIdentityResult> registerWithUsername(std::string name, std::string password,
                                                          std::string username,
                                                          SessionCheck stillCurrent = {});

  FirebaseSessionStore& store() { return *store_; }

 private:
  std::shared_ptr<FirebaseAuthRestClient> identity_;
  std::shared_ptr<FirebaseSessionStore> store_;
  platform::Clock& clock_;
};

}  // namespace diro::accounts
