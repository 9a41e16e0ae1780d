/*
 * Checks how a caller gets an ID token: at once while it is usable, after a refresh when it is
 * close to expiry, or as an exception when none can be had. Tests sign in under a short token
 * lifetime and then raise it, so the first request must refresh and the refreshed token lasts.
 * Held, dropped and delayed token replies open the window in which accounts change or callers pile
 * up.
 */
#include "controller_fixture.h"

#include <diro/platform/errors.h>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using platform::runUntilComplete;

using ControllerTokenTest = ControllerTest;

TEST_F(ControllerTokenTest, ATokenAboutToExpireIsRefreshedFirst) {
  addUser("ada");
  auto auth = signedOutController();
  // 90 seconds is still valid time, but too little for the controller, which refreshes before
  // handing the token out.
  backend_.setTokenLifetime(90s);
  ASSERT_TRUE(runUntilComplete(auth->signIn("ada", kPassword)));
  const std::string old = auth->session()->idToken;
  backend_.setTokenLifetime(3600s);
  // Forgets the notifications of the sign-in, so that the list below holds the refresh alone.
  seen_.clear();

  const std::string token = runUntilComplete(auth->requireIdToken());
  EXPECT_NE(token, old);
  EXPECT_EQ(token, auth->session()->idToken);
  EXPECT_EQ(backend_.requestCount("token"), 1u);
  EXPECT_EQ(seen_, (std::vector{DiroAuthStatus::restoring, DiroAuthStatus::signedIn}));

  // A usable token is handed out without any request or change.
  EXPECT_EQ(runUntilComplete(auth->requireIdToken()), token);
  EXPECT_EQ(backend_.requestCount("token"), 1u);
  EXPECT_EQ(seen_.size(), 2u);
}

TEST_F(ControllerTokenTest, WithoutASessionNoTokenIsAvailable) {
  auto auth = signedOutController();
  try {
    runUntilComplete(auth->requireIdToken());
    ADD_FAILURE() << "a token without a session";
  } catch (const FormatError& error) {
    EXPECT_STREQ(error.what(), "Firebase connection is not available yet.");
  }
  EXPECT_EQ(auth->status(), DiroAuthStatus::signedOut);
}

TEST_F(ControllerTokenTest, ATokenForAUserChecksTheAccountBeforeAndAfterTheWait) {
  const std::string ada = addUser("ada");
  const std::string bea = addUser("bea");
  auto auth = signedOutController();
  backend_.setTokenLifetime(60s);
  ASSERT_TRUE(runUntilComplete(auth->signIn("ada", kPassword)));
  backend_.setTokenLifetime(3600s);

  // An empty uid, a blank one and another account's uid are all refused before a token request is
  // made.
  for (const std::string& other : std::vector<std::string>{"", "   ", bea}) {
    try {
      runUntilComplete(auth->requireIdTokenForUid(other));
      ADD_FAILURE() << "accepted " << other;
    } catch (const StateError& error) {
      EXPECT_STREQ(error.what(), "The signed-in account changed before the request.");
    }
  }
  EXPECT_EQ(backend_.requestCount("token"), 0u);

  // Bea signs in while Ada's refresh is still on its way (and then fails).
  ScriptedResponse dropped;
  dropped.dropConnection = true;
  backend_.scriptNext("token", dropped);
  // Both settings apply to the same next request: it is held first, and its connection drops once
  // released.
  backend_.holdNext("token");
  std::optional<std::string> failure;
  auto request = [&]() -> platform::Task<void> {
    try {
      // The padding must be ignored, otherwise this call would fail at once with the other
      // message.
      co_await auth->requireIdTokenForUid("  " + ada + " ");
    } catch (const StateError& error) {
      failure = error.what();
    }
  };
  bool done = false;
  auto tracked = [&]() -> platform::Task<void> {
    co_await request();
    done = true;
  };
  platform::spawn(tracked());
  pumpUntil([&] { return backend_.heldCount("token") == 1; });
  EXPECT_TRUE(runUntilComplete(auth->signIn("bea", kPassword)));
  backend_.release("token");
  pumpUntil([&] { return done; });
  // The account change is reported in place of the dropped connection, so the caller learns that
  // its request no longer fits the session.
  EXPECT_EQ(failure, "The signed-in account changed during the request.");
  EXPECT_EQ(auth->uid(), bea);

  EXPECT_EQ(runUntilComplete(auth->requireIdTokenForUid(bea)), auth->session()->idToken);
}

TEST_F(ControllerTokenTest, AStalledTokenRequestEndsAndDoesNotHoldLaterRequests) {
  // Long enough for the stalled request to reach a busy test machine's fake service, well
  // short of the bound below.
  timeouts_.identity = 1500ms;
  addUser("ada");
  auto auth = signedOutController();
  backend_.setTokenLifetime(60s);
  ASSERT_TRUE(runUntilComplete(auth->signIn("ada", kPassword)));
  backend_.setTokenLifetime(3600s);
  backend_.setDelay("token", 60000ms);

  // Two callers share the one stalled restore; both are released by its time-out.
  int failures = 0;
  auto caller = [&]() -> platform::Task<void> {
    try {
      co_await auth->requireIdToken();
    } catch (const FormatError&) {
      ++failures;
    }
  };
  platform::spawn(caller());
  platform::spawn(caller());
  // Real time is measured because the time-out of 1.5 seconds does not follow clock_, which nobody
  // advances here.
  const auto started = std::chrono::steady_clock::now();
  pumpUntil([&] { return failures == 2; });
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // One request for two failures proves that the second caller joined the restore in flight.
  EXPECT_EQ(backend_.requestCount("token"), 1u);
  EXPECT_EQ(auth->status(), DiroAuthStatus::error);
  EXPECT_EQ(auth->message(), "Connecting to Firebase\u2026");

  // The next request starts afresh once the service answers again.
  backend_.setDelay("token", 0ms);
  const std::string token = runUntilComplete(auth->requireIdToken());
  EXPECT_EQ(token, auth->session()->idToken);
  EXPECT_EQ(auth->status(), DiroAuthStatus::signedIn);
}

}  // namespace
}  // namespace diro::accounts
