#pragma once

// DiroAuthController: the application-wide session object. It restores the saved identity at
// start-up (retrying while the service cannot be reached), keeps the identity token fresh,
// signs in, creates accounts, recovers passwords and makes authenticated backend function
// calls for every other subsystem. Listeners are notified at the start and at the end of
// every restore and every action. There is no sign-out.
//
//   auto auth = DiroAuthController::create();          // starts restoring
//   auto subscription = auth->listen([&] { rebuild(); });
//   Json stores = co_await auth->callAuthenticatedForUid(uid, "listDiroStore", Json::object());

#include <diro/accounts/diro_identity_coordinator.h>
#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/accounts/firebase_http.h>
#include <diro/accounts/firebase_project_config.h>
#include <diro/accounts/firebase_session.h>
#include <diro/accounts/firebase_session_store.h>
#include <diro/platform/cancellation.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/json.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/platform/change_notifier.h>

#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {

enum class DiroAuthStatus { restoring, signedIn, signedOut, busy, error };

// What a controller is made with; every member has the production default.
struct DiroAuthDependencies {
  FirebaseProjectConfig config = FirebaseProjectConfig::build();
  // Nothing: TambloSessionStore::create() (create) or a memory store (signedOut).
  std::shared_ptr<FirebaseSessionStore> store;
  // Nothing: plain platform clients.
  HttpClientFactory makeHttpClient;
  // Nothing: the system clock. The clock must outlive the controller.
  platform::Clock* clock = nullptr;
  FirebaseTimeouts timeouts;
};

class DiroAuthController : public platform::ChangeNotifier,
                           public std::enable_shared_from_this<DiroAuthController> {
 public:
  // The start-up controller: validates the configuration (StateError for a missing API key or
  // application id), opens the saved session store and starts the start-up restore from the
  // main loop (listeners added right after creation see all of it).
  static std::shared_ptr<DiroAuthController> create(DiroAuthDependencies dependencies = {});
  // A controller that is signed out, keeps its session in memory and never restores at
  // start-up.
  static std::shared_ptr<DiroAuthController> signedOut(DiroAuthDependencies dependencies = {});

  // At most four start-up restores, 1, 2 and 4 s apart; while the service cannot be reached
  // after that, a restore every 30 s.
  static constexpr int kStartupAttempts = 4;
  static constexpr platform::Milliseconds kRetryInterval{30000};

  ~DiroAuthController() override;

  std::optional<std::string> uid() const;
  std::optional<std::string> username() const;
  DiroAuthStatus status() const { return status_; }
  const std::optional<FirebaseSession>& session() const { return session_; }
  const std::optional<std::string>& message() const { return message_; }
  const FirebaseProjectConfig& configuration() const { return config_; }
  // What makes this controller's clients (empty: plain platform clients), for the clients of
  // the same project that a page makes for itself.
  const HttpClientFactory& httpClientFactory() const { return makeHttpClient_; }

  // Completes when the shared restore has finished; never fails.
  platform::Task<void> restore();
  // Starts the start-up sequence (at most four restores, 1, 2 and 4 s apart) unless one runs.
  void startStartupRestore();

  // A usable identity token, restoring the saved session first when there is none or it is
  // about to expire; FormatError "Firebase connection is not available yet." otherwise.
  platform::Task<std::string> requireIdToken();
  // The token of exactly that user; StateError when the account changed before or during.
  platform::Task<std::string> requireIdTokenForUid(std::string uid);

  platform::Task<platform::Json> callAuthenticated(std::string functionName, platform::Json data);
  // Cancelling `stop` ends the call on the wire at once (OperationCancelled); a token fetch it
  // waits for goes on for the others who share it.
  platform::Task<platform::Json> callAuthenticatedForUid(std::string uid, std::string functionName,
                                                         platform::Json data,
                                                         platform::CancellationToken stop = {});

  // The actions return false on failure and leave the reason in message(). The latest action
  // owns the session: a restore or an earlier action that finishes after it changes nothing,
  // on disk or in memory, and returns false without a message; a restore asked for while an
  // action runs completes at once without a change. An action for another account than the
  // signed-in one that fails ends the old account's session too, in memory and on disk: the
  // user set out to leave it, and nothing may go on as that account while the controller says
  // that the sign-in failed. (A username that is refused before anything is asked leaves it.)
  platform::Task<bool> signIn(std::string username, std::string password);
  // ("register" is a reserved word in C++.)
  platform::Task<bool> registerAccount(std::string name, std::string username,
                                       std::string password, std::string firstPet,
                                       std::string firstJob);
  platform::Task<bool> recover(std::string username, std::string newPassword,
                               std::string firstPet, std::string firstJob);

  // Ends the controller: no retry fires, restores that finish later change nothing, the
  // backend function client closes and the listeners are released. Idempotent. (It hides
  // ChangeNotifier::dispose, which would only release the listeners.)
  void dispose();

  // Public for make_shared only; use create() or signedOut().
  struct Private {
    explicit Private() = default;
  };
  DiroAuthController(Private, DiroAuthDependencies dependencies,
                     std::shared_ptr<FirebaseSessionStore> store, DiroAuthStatus initial);

 private:
  platform::Task<bool> runSavedIdentityRestore();
  static platform::Task<void> runStartupSequence(std::shared_ptr<DiroAuthController> self);
  void scheduleRetry();
  // Starts an action: every operation that started before it stops at its next check.
  platform::LifetimeTicket beginAction();
  bool finishAction(std::exception_ptr failure);
  // After a failed action for `requested` (a normalized username): ends the session when it is
  // still another account's.
  platform::Task<void> endOtherAccount(std::optional<std::string> requested);
  static SessionCheck checkOf(const platform::LifetimeTicket& ticket);
  bool disposed() const { return lifetime_.ended(); }
  void notify();
  platform::Clock& clock() const { return *clock_; }

  FirebaseProjectConfig config_;
  platform::Clock* clock_;
  FirebaseTimeouts timeouts_;
  HttpClientFactory makeHttpClient_;
  std::unique_ptr<DiroIdentityCoordinator> coordinator_;
  std::unique_ptr<FirebaseCallableRestClient> callable_;

  std::optional<FirebaseSession> session_;
  DiroAuthStatus status_;
  std::optional<std::string> message_;
  platform::TimerHandle retryTimer_;
  platform::SharedPending<bool> restoreInFlight_;
  bool startupRunning_ = false;
  int actionsRunning_ = 0;
  // Ends at dispose(), and moves to a new generation when an action starts. Restores and
  // actions take a ticket when they start and apply their result only while it holds, so an
  // older session never replaces a newer one.
  platform::Lifetime lifetime_;
};

}  // namespace diro::accounts
