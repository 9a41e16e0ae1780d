/*
 * Drives the restore of a saved session through success, an unreachable service, a refusal and
 * disposal, and checks what is left in memory, on disk and on the timer list. Most tests save a
 * session first, start a controller, then step the manual clock and compare notification and
 * request counts. The life given to a saved token steers the path: 60 seconds forces a token
 * refresh before the account lookup, 3600 seconds goes straight to the lookup. One test calls the
 * identity coordinator directly, without a controller.
 */
#include "controller_fixture.h"

#include <diro/accounts/encrypted_file_firebase_session_store.h>
#include <diro/accounts/firebase_auth_rest_client.h>
#include <diro/platform/errors.h>
#include <diro/testing/captured_log.h>
#include <diro/testing/fixture_tree.h>

#include <glib.h>

#include <cstdlib>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using diro::testing::fileMode;
namespace fs = std::filesystem;

using ControllerRestoreTest = ControllerTest;

// Having nothing to restore is a final answer, not a failure: the controller announces restoring,
// then signedOut, and leaves no retry timer behind.
TEST_F(ControllerRestoreTest, WithoutASavedSessionStartUpEndsSignedOutAfterOneAttempt) {
  auto auth = startController(std::make_shared<MemoryFirebaseSessionStore>());
  EXPECT_EQ(auth->status(), DiroAuthStatus::restoring);
  pumpUntil([&] { return notifications_ == 2; });
  EXPECT_EQ(auth->status(), DiroAuthStatus::signedOut);
  EXPECT_EQ(seen_, (std::vector{DiroAuthStatus::restoring, DiroAuthStatus::signedOut}));
  EXPECT_EQ(auth->uid(), std::nullopt);
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  // Drains once more so that a late third notification would still be counted.
  platform::drainMainLoop();
  EXPECT_EQ(notifications_, 2);
}

TEST_F(ControllerRestoreTest, UnreachableServiceIsRetriedOnScheduleUntilItComesBack) {
  const std::string uid = addUser("ada");
  backend_.setOffline(true);
  // The token is good for an hour, so no refresh comes first and the lookup count equals the
  // number of attempts.
  auto auth = startController(storeWith(savedSession(uid, 3600s)));

  auto attempts = [&] { return backend_.requestCount("lookup"); };
  auto expectAttempt = [&](std::size_t attempt) {
    // A failed attempt notifies twice, restoring and then error, so the third attempt is over when
    // the count reaches 6.
    pumpUntil([&] { return notifications_ == static_cast<int>(2 * attempt); });
    EXPECT_EQ(attempts(), attempt);
    EXPECT_EQ(auth->status(), DiroAuthStatus::error);
    EXPECT_EQ(auth->message(), "Connecting to Firebase\u2026");
    EXPECT_EQ(auth->uid(), std::nullopt) << "not known until the service confirms it";
  };
  // Waits just short of `pause` (nothing happens), then the rest (the next attempt starts).
  auto waitFor = [&](std::chrono::milliseconds pause, std::size_t attempt) {
    // Splitting the pause pins the schedule to the millisecond: for 2000 ms the clock moves 1999
    // ms with no new lookup, then 1 ms more, which must start the attempt.
    clock_.advance(pause - 1ms);
    platform::drainMainLoop();
    EXPECT_EQ(attempts(), attempt - 1);
    clock_.advance(1ms);
    expectAttempt(attempt);
  };

  expectAttempt(1);
  waitFor(1000ms, 2);
  waitFor(2000ms, 3);
  waitFor(4000ms, 4);
  // After the fourth attempt, every 30 seconds.
  waitFor(30000ms, 5);
  waitFor(30000ms, 6);

  backend_.setOffline(false);
  clock_.advance(30000ms);
  pumpUntil([&] { return auth->status() == DiroAuthStatus::signedIn; });
  EXPECT_EQ(auth->uid(), uid);
  EXPECT_EQ(auth->message(), std::nullopt);
  // Six failed attempts give 12 notifications, and the successful seventh adds restoring and
  // signedIn.
  EXPECT_EQ(notifications_, 14);
  EXPECT_EQ(clock_.pendingTimers(), 0u);
}

TEST_F(ControllerRestoreTest, SignInIsSavedPrivatelyAndRestoredByTheNextRun) {
  const std::string uid = addUser("ada");
  auto first = startController(fileStore());
  pumpUntil([&] { return first->status() == DiroAuthStatus::signedOut; });
  ASSERT_TRUE(platform::runUntilComplete(first->signIn("ada", kPassword)));

  // Octal modes: the directory is open to its owner alone, and the two files can be read and
  // written by the owner alone.
  EXPECT_EQ(fileMode(storeDirectory()), 0700);
  EXPECT_EQ(fileMode(storeDirectory() / EncryptedFileFirebaseSessionStore::kSessionFile), 0600);
  EXPECT_EQ(fileMode(storeDirectory() / EncryptedFileFirebaseSessionStore::kKeyFile), 0600);

  auto second = startController(fileStore());
  pumpUntil([&] { return second->status() == DiroAuthStatus::signedIn; });
  EXPECT_EQ(second->uid(), uid);
  EXPECT_EQ(second->username(), "ada");
  // The same token in both controllers shows that the second took it from the file instead of
  // signing in again.
  EXPECT_EQ(second->session()->idToken, first->session()->idToken);
  // This one lookup belongs to the second controller: the first had no saved session to check, and
  // its sign-in made no lookup.
  EXPECT_EQ(backend_.requestCount("lookup"), 1u);
  EXPECT_EQ(backend_.requestCount("token"), 0u) << "a usable token is not refreshed";

  // A lookup that names another account drops the saved session.
  backend_.scriptNext("lookup", ScriptedResponse::json(Json{{"users", {{{"localId", "intruder"}}}}}));
  auto third = startController(fileStore());
  pumpUntil([&] { return third->status() == DiroAuthStatus::error; });
  EXPECT_EQ(third->message(), "Your saved session could not be verified.");
  EXPECT_EQ(third->session(), std::nullopt);
  // A mismatched account deletes the file, whereas a refused refresh token leaves it in place, as
  // a later test checks.
  EXPECT_FALSE(fs::exists(storeDirectory() / EncryptedFileFirebaseSessionStore::kSessionFile));
}

// A dropped connection, a 5xx or a 429 says nothing about the session itself, so the controller
// must report an error yet keep the session in memory and in the store. In the lookup cases the
// token refresh succeeds first and the identity check after it fails.
TEST_F(ControllerRestoreTest, AnUnreachableOrOverloadedServiceDuringARoutineRefreshKeepsTheSession) {
  struct Case {
    const char* operation;
    ScriptedResponse reply;
  };
  ScriptedResponse dropped;
  dropped.dropConnection = true;
  const Case cases[] = {
      {"token", dropped},
      {"lookup", dropped},
      {"token", ScriptedResponse::text("<html>Service Unavailable</html>", 503, "text/html")},
      {"token", FakeFirebaseBackend::identityError("INTERNAL_ERROR", 500)},
      {"token", FakeFirebaseBackend::identityError("TOO_MANY_ATTEMPTS_TRY_LATER", 429)},
      {"lookup", FakeFirebaseBackend::identityError("BACKEND_ERROR", 503)},
  };
  int user = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.reply.status));
    // A new account name for every case, because the backend and its accounts last for the whole
    // loop.
    const std::string name = "user" + std::to_string(++user);
    const std::string uid = addUser(name);
    auto store = std::make_shared<MemoryFirebaseSessionStore>();
    auto auth = signedOutController(store);
    // Signed in with a token that is already due for a refresh.
    backend_.setTokenLifetime(60s);
    ASSERT_TRUE(platform::runUntilComplete(auth->signIn(name, kPassword)));
    backend_.setTokenLifetime(3600s);

    // Scripts a single reply, so the retry further down gets the fake's ordinary answer.
    backend_.scriptNext(c.operation, c.reply);
    try {
      platform::runUntilComplete(auth->requireIdToken());
      ADD_FAILURE() << "a token without a refresh";
    } catch (const FormatError& error) {
      EXPECT_STREQ(error.what(), "Firebase connection is not available yet.");
    }
    EXPECT_EQ(auth->status(), DiroAuthStatus::error);
    EXPECT_EQ(auth->message(), "Connecting to Firebase\u2026");
    EXPECT_EQ(auth->uid(), uid) << "the session stays for the run";
    EXPECT_TRUE(platform::runUntilComplete(store->load()).has_value());

    // The retry half a minute later gets through.
    clock_.advance(30000ms);
    pumpUntil([&] { return auth->status() == DiroAuthStatus::signedIn; });
    EXPECT_EQ(auth->uid(), uid);
    EXPECT_TRUE(auth->session()->isUsableAt(clock_.now()));
    // Ends this controller before the next case, which advances the same clock again.
    auth->dispose();
  }
}

TEST_F(ControllerRestoreTest, ARefusedRefreshTokenDropsTheSessionButNotTheFile) {
  const std::string uid = addUser("ada");
  auto store = fileStore();
  // With 60 seconds left the restore must refresh first, which is where the revoked token is
  // refused.
  const FirebaseSession saved = savedSession(uid, 60s);
  platform::runUntilComplete(store->save(saved));
  backend_.revokeTokens(uid);

  auto logged = std::make_unique<diro::testing::CapturedLog>(G_LOG_LEVEL_MESSAGE);
  auto auth = startController(store);
  pumpUntil([&] { return notifications_ == 2; });
  // The lines are copied out before the capture is destroyed; the assertions then run with the
  // capture already ended.
  const std::vector<std::string> lines = logged->lines;
  logged.reset();
  // The log names the kind of failure only, never a token or the request.
  EXPECT_EQ(lines, std::vector<std::string>{
                        "[DIRO Auth] saved-session restore failed: FirebaseAuthRestException"});

  EXPECT_EQ(auth->status(), DiroAuthStatus::error);
  EXPECT_EQ(auth->message(), "Your saved session could not be verified.");
  EXPECT_EQ(auth->session(), std::nullopt);
  EXPECT_TRUE(fs::exists(storeDirectory() / EncryptedFileFirebaseSessionStore::kSessionFile));
  // The refusal ends the restore before the account lookup.
  EXPECT_EQ(backend_.requestCount("lookup"), 0u);
}

// A restore takes the identity from the lookup but keeps the saved token, and writes the combined
// session back to the store.
TEST_F(ControllerRestoreTest, TheRestoredSessionCarriesTheLookedUpIdentity) {
  const std::string uid = addUser("ada");
  auto store = std::make_shared<MemoryFirebaseSessionStore>();
  DiroIdentityCoordinator coordinator(
      std::make_shared<FirebaseAuthRestClient>(config_, backend_.httpClientFactory()(), clock_),
      store, clock_);
  const FirebaseSession saved = savedSession(uid, 3600s);
  platform::runUntilComplete(store->save(saved));
  // The name was changed on another device since this session was saved.
  backend_.account(uid)->displayName = "Ada L.";
  auto restored = platform::runUntilComplete(coordinator.restore());
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->session.identity.displayName, "Ada L.");
  EXPECT_EQ(restored->session.idToken, saved.idToken);
  EXPECT_EQ(platform::runUntilComplete(store->load()), restored->session);

  // Another account behind the token: the saved session is forgotten.
  backend_.scriptNext("lookup", ScriptedResponse::json(Json{{"users", {{{"localId", "intruder"}}}}}));
  try {
    platform::runUntilComplete(coordinator.restore());
    ADD_FAILURE() << "restored";
  } catch (const StateError& error) {
    // The coordinator throws its own detailed text here; a controller shows its user a general
    // message for the same mismatch.
    EXPECT_STREQ(error.what(), "Restored Firebase identity did not match the securely stored UID.");
  }
  EXPECT_EQ(platform::runUntilComplete(store->load()), std::nullopt);
}

TEST_F(ControllerRestoreTest, CreateRefusesAConfigurationWithoutKeyOrApplicationId) {
  struct Case {
    std::string apiKey;
    std::string appId;
    std::string messagePart;
  };
  // Each row spoils one value and leaves the other usable, so the error can be traced to it. A key
  // of one space counts as absent, just like an empty application id.
  const Case cases[] = {
      {" ", "app", "DIRO_FIREBASE_API_KEY"},
      {"key", "", "Missing DIRO_FIREBASE_APP_ID for the DIRO Linux app registration."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.messagePart);
    DiroAuthDependencies broken = dependencies(std::make_shared<MemoryFirebaseSessionStore>());
    broken.config.apiKey = c.apiKey;
    broken.config.appId = c.appId;
    try {
      // The refusal has to come as an exception from create() itself, not later as a status.
      DiroAuthController::create(broken);
      ADD_FAILURE() << "created";
    } catch (const StateError& error) {
      EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
    }
  }
  // Lets queued work run first, so that a request started in spite of the exception would show in
  // the count.
  platform::drainMainLoop();
  EXPECT_EQ(backend_.server().requests().size(), 0u);
}

// Runs with HOME set to `home` (nothing: unset) from the working directory `directory`, and
// puts both back.
class ScopedHomeAndDirectory {
 public:
  ScopedHomeAndDirectory(const char* home, const fs::path& directory)
      : directory_(fs::current_path()) {
    // Copied into a string because the pointer from getenv may stop being valid once setHome()
    // changes the variable.
    if (const char* previous = std::getenv("HOME")) home_ = previous;
    setHome(home);
    fs::current_path(directory);
  }
  // The working directory and HOME belong to the whole process, so both must be put back even when
  // an assertion leaves the test early.
  ~ScopedHomeAndDirectory() {
    fs::current_path(directory_);
    setHome(home_ ? home_->c_str() : nullptr);
  }

 private:
  // A null pointer removes the variable, while an empty string sets it to empty; the test below
  // needs these as two different cases.
  static void setHome(const char* home) {
    if (home) {
      ::setenv("HOME", home, 1);
    } else {
      ::unsetenv("HOME");
    }
  }
  // Empty when HOME was not set at all, in which case the destructor unsets it again.
  std::optional<std::string> home_;
  fs::path directory_;
};

TEST_F(ControllerRestoreTest, WithoutAHomeASignInLastsOnlyForTheRun) {
  addUser("ada");
  // The cast gives the list one element type; a bare nullptr beside string literals would not
  // compile.
  for (const char* home : {static_cast<const char*>(nullptr), "", " \t"}) {
    SCOPED_TRACE(home ? "\"" + std::string(home) + "\"" : "unset");
    // From the empty home directory: a session written to a relative path would land there.
    ScopedHomeAndDirectory scope(home, home_.path());
    // No store is passed, so the controller has to cope with the unusable HOME by itself.
    auto first = startController(nullptr);
    pumpUntil([&] { return first->status() == DiroAuthStatus::signedOut; });
    EXPECT_TRUE(platform::runUntilComplete(first->signIn("ada", kPassword)));
    EXPECT_EQ(first->status(), DiroAuthStatus::signedIn);
    EXPECT_TRUE(fs::is_empty(home_.path())) << "written to disk";

    auto next = startController(nullptr);
    pumpUntil([&] { return next->status() != DiroAuthStatus::restoring; });
    // A second controller finds nothing, so the first one's session was held for that controller
    // alone.
    EXPECT_EQ(next->status(), DiroAuthStatus::signedOut);
  }
}

TEST_F(ControllerRestoreTest, ARefusedSessionIsTriedFourTimesAtStartUpAndThenLeft) {
  const std::string uid = addUser("ada");
  const FirebaseSession saved = savedSession(uid, 60s);
  backend_.revokeTokens(uid);
  auto auth = startController(storeWith(saved));
  for (int attempt = 1; attempt <= 4; ++attempt) {
    SCOPED_TRACE(attempt);
    // The shift doubles the pause: 1000 ms before attempt 2, 2000 ms before attempt 3 and 4000 ms
    // before attempt 4.
    if (attempt > 1) clock_.advance(std::chrono::milliseconds(1000 << (attempt - 2)));
    pumpUntil([&] { return notifications_ == 2 * attempt; });
    EXPECT_EQ(backend_.requestCount("token"), static_cast<std::size_t>(attempt));
    EXPECT_EQ(auth->status(), DiroAuthStatus::error);
    EXPECT_EQ(auth->message(), "Your saved session could not be verified.");
  }
  // No 30-second retry follows a refusal.
  EXPECT_EQ(clock_.pendingTimers(), 0u);
  // A minute would cover two of the 30-second pauses used for an unreachable service.
  clock_.advance(60000ms);
  platform::drainMainLoop();
  EXPECT_EQ(backend_.requestCount("token"), 4u);
}

TEST_F(ControllerRestoreTest, AfterDisposeNoRetryFiresAndNoRestoreChangesAnything) {
  const std::string uid = addUser("ada");
  backend_.setOffline(true);
  auto auth = startController(storeWith(savedSession(uid, 3600s)));
  // The first attempt has failed by now, so a retry is scheduled when dispose() is called.
  pumpUntil([&] { return notifications_ == 2; });
  auth->dispose();
  clock_.advance(60000ms);
  platform::drainMainLoop();
  EXPECT_EQ(backend_.requestCount("lookup"), 1u);
  EXPECT_EQ(clock_.pendingTimers(), 0u);

  // A restore in flight when the controller goes changes nothing and tells nobody.
  backend_.setOffline(false);
  backend_.setDelay("lookup", 200ms);
  auto late = startController(storeWith(savedSession(uid, 3600s)));
  // The count includes the first controller's lookup, so 2 means that the second controller's
  // request has arrived and is waiting out its delay.
  pumpUntil([&] { return backend_.requestCount("lookup") == 2; });
  const int before = notifications_;
  late->dispose();
  // The condition is never true, so the loop runs for the full 400 ms, twice the reply's delay,
  // and the late answer has time to arrive.
  platform::pumpMainLoopUntil([] { return false; }, 400ms);
  EXPECT_EQ(late->status(), DiroAuthStatus::restoring);
  EXPECT_EQ(late->session(), std::nullopt);
  EXPECT_EQ(notifications_, before);
}

}  // namespace
}  // namespace diro::accounts
