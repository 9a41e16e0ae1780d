/*
 * Holds the signed-in account and moves its status through restoring, busy, signed in, signed out
 * and error. Restores load the saved session, while sign-in, registration and recovery are actions
 * that replace it. Each action begins a new lifetime generation, which voids the tickets of older
 * work; a coroutine therefore checks its ticket after waiting and before it changes the session or
 * status. Coroutines also hold a shared pointer to the controller while they are suspended.
 * Backend calls take their token from the session and restore it first when it is no longer
 * usable.
 */
#include <diro/accounts/diro_auth_controller.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/failure_messages.h>
#include <diro/accounts/firebase_auth_rest_client.h>
#include <diro/accounts/tamblo_session_store.h>
#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>

#include "account_recovery_request.h"
#include "auth_failure_message.h"
#include "text.h"

#include <glib.h>

namespace diro::accounts {
namespace {

// Counts a running action for as long as its coroutine frame lives.
class RunningAction {
 public:
  // A count and not a flag, because a newer action can begin while an older one is still
  // unwinding; the older one's end must not make the controller look idle.
  explicit RunningAction(int& running) : running_(running) { ++running_; }
  ~RunningAction() { --running_; }
  RunningAction(const RunningAction&) = delete;
  RunningAction& operator=(const RunningAction&) = delete;

 private:
  int& running_;
};

}  // namespace

std::shared_ptr<DiroAuthController> DiroAuthController::create(DiroAuthDependencies dependencies) {
  // Throws on a bad configuration before a store or controller is made.
  dependencies.config.validate(true);
  std::shared_ptr<FirebaseSessionStore> store = dependencies.store;
  if (!store) store = TambloSessionStore::create();
  auto controller = std::make_shared<DiroAuthController>(Private(), std::move(dependencies),
                                                         std::move(store),
                                                         DiroAuthStatus::restoring);
  // Started from the main loop, so that whoever created the controller can listen first and
  // sees every change of the start-up restore.
  std::weak_ptr<DiroAuthController> weak = controller;
  platform::postToMainLoop([weak] {
    if (auto self = weak.lock()) self->startStartupRestore();
  });
  return controller;
}

std::shared_ptr<DiroAuthController> DiroAuthController::signedOut(
    DiroAuthDependencies dependencies) {
  std::shared_ptr<FirebaseSessionStore> store = dependencies.store;
  if (!store) store = std::make_shared<MemoryFirebaseSessionStore>();
  // No start-up restore is posted here, and without a given store the session is kept in memory
  // only.
  return std::make_shared<DiroAuthController>(Private(), std::move(dependencies), std::move(store),
                                              DiroAuthStatus::signedOut);
}

DiroAuthController::DiroAuthController(Private, DiroAuthDependencies dependencies,
                                       std::shared_ptr<FirebaseSessionStore> store,
                                       DiroAuthStatus initial)
    : config_(std::move(dependencies.config)),
      clock_(dependencies.clock ? dependencies.clock : &platform::systemClock()),
      timeouts_(dependencies.timeouts),
      makeHttpClient_(std::move(dependencies.makeHttpClient)),
      status_(initial) {
  addAccountsFailureMessages();
  // Uses the config_ member, since the constructor's argument has been moved from by now.
  auto identity = std::make_shared<FirebaseAuthRestClient>(
      config_, makeHttpClient(makeHttpClient_), *clock_, timeouts_.identity);
  coordinator_ = std::make_unique<DiroIdentityCoordinator>(std::move(identity), std::move(store),
                                                           *clock_);
  // The callable client asks this controller for tokens. It is only ever called from this
  // controller's own operations, which keep the controller alive while they run.
  callable_ = std::make_unique<FirebaseCallableRestClient>(
      config_,
      [this]() -> platform::Task<std::string> { return requireIdToken(); },
      makeHttpClient(makeHttpClient_), timeouts_.callable);
}

DiroAuthController::~DiroAuthController() = default;

std::optional<std::string> DiroAuthController::uid() const {
  if (!session_) return std::nullopt;
  return session_->identity.uid;
}

std::optional<std::string> DiroAuthController::username() const {
  if (!session_) return std::nullopt;
  // The username is not stored separately; it is derived from the account's email address.
  return DiroUsername::fromFirebaseEmail(session_->identity.email);
}

void DiroAuthController::notify() {
  // Coroutines may resume after disposal, when listeners must not be called any more.
  if (!disposed()) notifyListeners();
}

// ---- Restores -------------------------------------------------------------------------------

platform::Task<void> DiroAuthController::restore() {
  auto self = shared_from_this();
  // While an action runs, whatever a restore found would be replaced by the action's session.
  if (disposed() || actionsRunning_ > 0) co_return;
  // A named task: g++ 12 destroys a lambda temporary inside co_await twice.
  auto start = [self] { return self->runSavedIdentityRestore(); };
  platform::Task<bool> shared = restoreInFlight_.get(start);
  co_await std::move(shared);
}

platform::Task<bool> DiroAuthController::runSavedIdentityRestore() {
  auto self = shared_from_this();
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // This run replaces a pending retry; if it fails to connect as well, it schedules the next one.
  retryTimer_.cancel();
  status_ = DiroAuthStatus::restoring;
  notify();

  std::optional<DiroIdentityResult> result;
  std::exception_ptr failure;
  try {
    result = co_await coordinator_->restore(checkOf(ticket));
  } catch (...) {
    failure = std::current_exception();
  }
  // Disposed, or an action started meanwhile: its session stays and it reports its own end.
  if (!ticket.holds()) co_return false;

  if (!failure) {
    // No result without a failure means that nothing was saved, which is a normal signed-out state
    // and not an error.
    session_ = result ? std::optional<FirebaseSession>(result->session) : std::nullopt;
    status_ = result ? DiroAuthStatus::signedIn : DiroAuthStatus::signedOut;
    message_.reset();
    notify();
    co_return true;
  }
  g_message("[DIRO Auth] saved-session restore failed: %s",
            detail::errorTypeName(failure).c_str());
  status_ = DiroAuthStatus::error;
  // A connection failure says nothing about the saved session, so the session in memory stays and
  // a retry is set. Other failures drop that session and set no timer, though the start-up
  // sequence may still try again.
  if (detail::isConnectionFailure(failure)) {
    message_ = "Connecting to Firebase\u2026";
    scheduleRetry();
  } else {
    session_.reset();
    message_ = "Your saved session could not be verified.";
  }
  notify();
  co_return false;
}

void DiroAuthController::scheduleRetry() {
  // The timer holds the controller weakly, so a pending retry does not keep it alive.
  std::weak_ptr<DiroAuthController> weak = weak_from_this();
  retryTimer_ = clock().startTimer(kRetryInterval, [weak] {
    auto self = weak.lock();
    if (!self || self->disposed()) return;
    platform::spawn(self->restore(), "[DIRO Auth] saved-session retry");
  });
}

void DiroAuthController::startStartupRestore() {
  if (disposed() || startupRunning_) return;
  startupRunning_ = true;
  platform::spawn(runStartupSequence(shared_from_this()), "[DIRO Auth] start-up restore");
}

platform::Task<void> DiroAuthController::runStartupSequence(std::shared_ptr<DiroAuthController> self) {
  // Once the user signs in, registers or recovers, the saved session no longer matters.
  const platform::LifetimeTicket ticket = self->lifetime_.ticket();
  for (int attempt = 1; attempt <= kStartupAttempts && ticket.holds(); ++attempt) {
    co_await self->restore();
    const DiroAuthStatus status = self->status_;
    // Signed in and signed out are both final answers; another status, normally error, leads to
    // the next attempt. There is no pause after the last one.
    if (!ticket.holds() || status == DiroAuthStatus::signedIn ||
        status == DiroAuthStatus::signedOut || attempt == kStartupAttempts) {
      break;
    }
    // 1, 2 and 4 seconds after attempts 1, 2 and 3.
    const platform::Milliseconds pause(1000 << (attempt - 1));
    bool cancelled = false;
    try {
      // Ends at once when an action starts or the controller is disposed.
      platform::Task<void> waiting = platform::delay(self->clock(), pause, ticket.token());
      co_await std::move(waiting);
    } catch (const platform::OperationCancelled&) {
      cancelled = true;
    }
    if (cancelled) break;
  }
  self->startupRunning_ = false;
}

// ---- Tokens and backend calls ---------------------------------------------------------------

platform::Task<std::string> DiroAuthController::requireIdToken() {
  auto self = shared_from_this();
  // restore() does not report failure by throwing, so the session is tested again afterwards. When
  // it is still missing or expired, for example because the network is down, the caller gets the
  // error below.
  if (!session_ || !session_->isUsableAt(clock().now())) co_await restore();
  if (session_ && session_->isUsableAt(clock().now())) co_return session_->idToken;
  throw FormatError("Firebase connection is not available yet.");
}

platform::Task<std::string> DiroAuthController::requireIdTokenForUid(std::string uid) {
  auto self = shared_from_this();
  const std::string wanted = detail::trimmed(uid);
  // Signed out counts as a mismatch too, because an empty uid() differs from any text.
  if (wanted.empty() || this->uid() != wanted) {
    throw StateError("The signed-in account changed before the request.");
  }
  std::string token = co_await requireIdToken();
  // Waiting for the token may have run a restore or let an action finish, either of which can put
  // another account in session_.
  if (this->uid() != wanted) throw StateError("The signed-in account changed during the request.");
  co_return token;
}

platform::Task<platform::Json> DiroAuthController::callAuthenticated(std::string functionName,
                                                                     platform::Json data) {
  // The token callback inside callable_ uses a plain this pointer, so the frame must hold the
  // controller until the call returns.
  auto self = shared_from_this();
  co_return co_await callable_->call(std::move(functionName), std::move(data));
}

platform::Task<platform::Json> DiroAuthController::callAuthenticatedForUid(
    std::string uid, std::string functionName, platform::Json data, platform::CancellationToken stop) {
  auto self = shared_from_this();
  // A malformed name is refused before any token is fetched, as the plain call does.
  std::string name = requireCallableName(functionName);
  stop.throwIfCancelled();
  std::string token = co_await requireIdTokenForUid(std::move(uid));
  // The token checked against the uid is handed over directly, so a later change of account cannot
  // switch the call to another user.
  co_return co_await callable_->call(std::move(name), std::move(data), std::move(token), std::move(stop));
}

// ---- Actions --------------------------------------------------------------------------------

platform::LifetimeTicket DiroAuthController::beginAction() {
  // Must come before the ticket is taken: it voids the tickets of running restores and older
  // actions, and the new ticket then belongs to this action.
  lifetime_.nextGeneration();
  status_ = DiroAuthStatus::busy;
  message_.reset();
  notify();
  return lifetime_.ticket();
}

SessionCheck DiroAuthController::checkOf(const platform::LifetimeTicket& ticket) {
  // The coordinator calls this during its own steps, so an overtaken action can stop inside them.
  return [ticket] { ticket.check(); };
}

bool DiroAuthController::finishAction(std::exception_ptr failure) {
  if (failure) {
    status_ = DiroAuthStatus::error;
    // The session is left alone here; endOtherAccount() has already decided whether it stays.
    message_ = detail::actionFailureMessage(failure);
    notify();
    return false;
  }
  status_ = DiroAuthStatus::signedIn;
  notify();
  return true;
}

platform::Task<void> DiroAuthController::endOtherAccount(std::optional<std::string> requested) {
  // Keeps the session when the name was invalid, when nobody is signed in, or when the same
  // account was asked for. Signed in as "anna", a failed attempt for "ben" ends anna's session,
  // while a mistyped password for "anna" does not.
  if (!requested || !session_ || username() == requested) co_return;
  // Dropped before the wait, so that no call can use the other account while the store is being
  // cleared.
  session_.reset();
  try {
    co_await coordinator_->store().clear();
  } catch (...) {
    // A next start then finds the old session again; nothing else is lost.
    g_message("[DIRO Auth] the saved session could not be cleared: %s",
              detail::errorTypeName(std::current_exception()).c_str());
  }
}

platform::Task<bool> DiroAuthController::signIn(std::string username, std::string password) {
  auto self = shared_from_this();
  if (disposed()) co_return false;
  // Declared after self, so it is destroyed first and the counter it refers to still exists.
  RunningAction running(actionsRunning_);
  const platform::LifetimeTicket ticket = beginAction();
  std::exception_ptr failure;
  std::optional<std::string> requested;
  try {
    // Stays empty when normalizing throws, which tells endOtherAccount() to leave the current
    // session in place.
    requested = DiroUsername::normalize(username);
    DiroIdentityResult result = co_await coordinator_->signInWithUsername(
        *requested, std::move(password), checkOf(ticket));
    // A newer action owns the session by now, so this late result must not overwrite it. False
    // here means overtaken, with no message set.
    if (!ticket.holds()) co_return false;
    session_ = result.session;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ticket.holds()) co_return false;
  // Done outside the handler because C++ does not allow co_await inside a catch block.
  if (failure) co_await endOtherAccount(requested);
  // Clearing the store may have waited, so the ticket is checked once more before the status
  // changes.
  if (!ticket.holds()) co_return false;
  co_return finishAction(failure);
}

platform::Task<bool> DiroAuthController::registerAccount(std::string name, std::string username,
                                                         std::string password,
                                                         std::string firstPet,
                                                         std::string firstJob) {
  auto self = shared_from_this();
  if (disposed()) co_return false;
  RunningAction running(actionsRunning_);
  const platform::LifetimeTicket ticket = beginAction();
  std::exception_ptr failure;
  std::optional<std::string> requested;
  try {
    std::string normalized = DiroUsername::normalize(username);
    requested = normalized;
    DiroIdentityResult result = co_await coordinator_->registerWithUsername(
        detail::trimmed(name), std::move(password), normalized, checkOf(ticket));
    if (!ticket.holds()) co_return false;
    // Set before the recovery questions are sent. If that call fails, username() already equals
    // the requested name, so endOtherAccount() keeps the new session.
    session_ = result.session;
    platform::Json questions = {{"username", normalized},
                                {"firstPet", detail::trimmed(firstPet)},
                                {"firstJob", detail::trimmed(firstJob)}};
    // The account exists from here on; a failed call leaves it signed in but reports failure.
    co_await callable_->call("setDiroRecoveryQuestions", std::move(questions),
                             result.session.idToken);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ticket.holds()) co_return false;
  if (failure) co_await endOtherAccount(requested);
  if (!ticket.holds()) co_return false;
  co_return finishAction(failure);
}

platform::Task<bool> DiroAuthController::recover(std::string username, std::string newPassword,
                                                 std::string firstPet, std::string firstJob) {
  auto self = shared_from_this();
  if (disposed()) co_return false;
  RunningAction running(actionsRunning_);
  const platform::LifetimeTicket ticket = beginAction();
  std::exception_ptr failure;
  std::optional<std::string> requested;
  try {
    std::string normalized = DiroUsername::normalize(username);
    requested = normalized;
    // The password is copied into the request, not moved, because the sign-in below needs it
    // again.
    platform::Json recovery = {{"username", normalized},
                               {"firstPet", detail::trimmed(firstPet)},
                               {"firstJob", detail::trimmed(firstJob)},
                               {"newPassword", newPassword}};
    co_await detail::requestAccountRecovery(config_, makeHttpClient_, timeouts_.recovery,
                                            std::move(recovery));
    // Being overtaken here skips the sign-in but does not undo the recovery request that has
    // already completed.
    if (!ticket.holds()) co_return false;
    DiroIdentityResult result = co_await coordinator_->signInWithUsername(
        std::move(normalized), std::move(newPassword), checkOf(ticket));
    if (!ticket.holds()) co_return false;
    session_ = result.session;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!ticket.holds()) co_return false;
  if (failure) co_await endOtherAccount(requested);
  if (!ticket.holds()) co_return false;
  co_return finishAction(failure);
}

// ---- Lifecycle ------------------------------------------------------------------------------

void DiroAuthController::dispose() {
  if (disposed()) return;
  // Ended first, so that coroutines woken by the steps below find their tickets void and leave the
  // state alone.
  lifetime_.end();
  retryTimer_.cancel();
  callable_->close();
  platform::ChangeNotifier::dispose();
}

}  // namespace diro::accounts
