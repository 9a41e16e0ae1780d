/*
 * Joins the identity client to the session store, so that a session is saved once the service has
 * answered for it. Each entry point awaits the service, runs the caller's check, and only then
 * writes to the store. A restored session is also looked up again and must still belong to the
 * saved UID. Username entry points first turn the name into an account address and then work as
 * email ones.
 */
#include <diro/accounts/diro_identity_coordinator.h>

#include <diro/accounts/diro_username.h>
#include <diro/platform/errors.h>

namespace diro::accounts {
namespace {

// The check has no result to read: it stops the operation by throwing. An empty function means the
// caller wants no check. It runs again after service calls because the caller's state may change
// while the coroutine is suspended.
void check(const SessionCheck& stillCurrent) {
  if (stillCurrent) stillCurrent();
}

}  // namespace

DiroIdentityCoordinator::DiroIdentityCoordinator(std::shared_ptr<FirebaseAuthRestClient> identity,
                                                 std::shared_ptr<FirebaseSessionStore> store,
                                                 platform::Clock& clock)
    : identity_(std::move(identity)), store_(std::move(store)), clock_(clock) {}

platform::Task<std::optional<DiroIdentityResult>> DiroIdentityCoordinator::restore(
    SessionCheck stillCurrent) {
  std::optional<FirebaseSession> saved = co_await store_->load();
  check(stillCurrent);
  if (!saved) co_return std::nullopt;
  FirebaseSession current = *saved;
  if (!current.isUsableAt(clock_.now())) {
    current = co_await identity_->refresh(current);
    check(stillCurrent);
  }
  FirebaseIdentity identity = co_await identity_->lookup(current.idToken);
  check(stillCurrent);
  // Clearing comes before the throw, so the mismatched session is not left for the next restore.
  if (identity.uid != saved->identity.uid) {
    co_await store_->clear();
    throw StateError("Restored Firebase identity did not match the securely stored UID.");
  }
  // The identity is the one just looked up, while the tokens may come from the refresh, so the
  // saved record has to be replaced.
  FirebaseSession verified{identity, current.idToken, current.refreshToken, current.expiresAt};
  co_await store_->save(verified);
  co_return DiroIdentityResult{verified};
}

platform::Task<DiroIdentityResult> DiroIdentityCoordinator::signIn(std::string email,
                                                                   std::string password,
                                                                   SessionCheck stillCurrent) {
  FirebaseSession session =
      co_await identity_->signInWithEmailAndPassword(std::move(email), std::move(password));
  check(stillCurrent);
  co_await store_->save(session);
  co_return DiroIdentityResult{session};
}

platform::Task<DiroIdentityResult> DiroIdentityCoordinator::signInWithUsername(
    std::string username, std::string password, SessionCheck stillCurrent) {
  std::string email = DiroUsername::firebaseEmail(username);
  co_return co_await signIn(std::move(email), std::move(password), std::move(stillCurrent));
}

platform::Task<DiroIdentityResult> DiroIdentityCoordinator::registerWithUsername(
    std::string name, std::string password, std::string username, SessionCheck stillCurrent) {
  const std::string email = DiroUsername::firebaseEmail(username);
  std::optional<FirebaseSession> session;
  // A flag carries the outcome out of the handler because C++ does not allow co_await inside a
  // catch block.
  bool incompleteReply = false;
  try {
    session = co_await identity_->registerWithEmailAndPassword(email, password);
  } catch (const FormatError&) {
    // The account may exist although the reply lacked its members: sign in to it instead.
    incompleteReply = true;
  }
  check(stillCurrent);
  if (incompleteReply) {
    session = co_await identity_->signInWithEmailAndPassword(email, password);
    check(stillCurrent);
  }

  bool named = true;
  FirebaseSession result = *session;
  // An unreadable reply to the naming step does not undo the registration: the session from before
  // it is kept. Other errors leave here before anything is saved.
  try {
    result = co_await identity_->updateDisplayName(name, *session);
  } catch (const FormatError&) {
    named = false;
  }
  check(stillCurrent);
  if (!named) result = *session;
  co_await store_->save(result);
  co_return DiroIdentityResult{result};
}

}  // namespace diro::accounts
