#include "controller_fixture.h"

#include <diro/testing/fake_firebase_backend.h>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;
using diro::testing::FakeAccount;
using diro::testing::FakeCallableRequest;
using platform::runUntilComplete;

// A restore that is still waiting for the service when the user signs in to (or creates)
// another account must not bring the older account back, on disk or in memory.
class ControllerRaceTest : public ControllerTest {
 protected:
  ControllerRaceTest() {
    backend_.function("setDiroRecoveryQuestions",
                      [](const FakeCallableRequest&) { return FakeFirebaseBackend::result(nullptr); });
  }

  std::optional<std::string> uidOnDisk() {
    auto saved = runUntilComplete(fileStore()->load());
    if (!saved) return std::nullopt;
    return saved->identity.uid;
  }

  // With the restore waiting for the held reply of `operation`: signs in to (or registers)
  // `newer`, then lets the held reply through and waits for the restore to end.
  void actWhileTheRestoreWaits(const std::shared_ptr<DiroAuthController>& auth,
                               const std::string& operation, const std::string& newer,
                               bool registers) {
    pumpUntil([&] { return backend_.heldCount(operation) == 1; });
    const bool acted =
        registers ? runUntilComplete(auth->registerAccount("Bea", newer, kPassword, "Rex", "Baker"))
                  : runUntilComplete(auth->signIn(newer, kPassword));
    ASSERT_TRUE(acted);
    ASSERT_EQ(backend_.release(operation), 1u);
    // Joins the restore in flight (or, were it over, restores what is saved now).
    runUntilComplete(auth->restore());
    platform::drainMainLoop();
  }

  // Starts signing in to `username`, whose reply the fake holds until release(); `done` gets
  // the result.
  void startHeldSignIn(const std::shared_ptr<DiroAuthController>& auth, const std::string& username,
                       std::optional<bool>& done) {
    backend_.holdNext("signInWithPassword");
    platform::spawn([](std::shared_ptr<DiroAuthController> auth, std::string username,
                       std::optional<bool>& done) -> platform::Task<void> {
      done = co_await auth->signIn(std::move(username), kPassword);
    }(auth, username, done));
    pumpUntil([&] { return backend_.heldCount("signInWithPassword") == 1; });
  }
};

TEST_F(ControllerRaceTest, ASignInOrRegistrationDuringARestoreKeepsTheNewerSession) {
  struct Case {
    const char* name;
    const char* heldOperation;
    std::chrono::seconds savedLife;  // under two minutes: refreshed first
    bool offlineFirst;               // the held request is the retry after a lost connection
    bool refreshRefused;             // the older restore would end by dropping the session
    bool registers;
  };
  const Case cases[] = {
      {"token refresh, then sign-in", "token", 60s, false, false, false},
      {"token refresh, then registration", "token", 60s, false, false, true},
      {"refused refresh, then sign-in", "token", 60s, false, true, false},
      {"offline retry, then sign-in", "lookup", 3600s, true, false, false},
      {"offline retry, then registration", "lookup", 3600s, true, false, true},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ++index;
    const std::string older = addUser("older" + std::to_string(index));
    const std::string newerName = "newer" + std::to_string(index);
    if (!c.registers) addUser(newerName);
    runUntilComplete(fileStore()->save(savedSession(older, c.savedLife)));
    if (c.refreshRefused) backend_.revokeTokens(older);

    std::shared_ptr<DiroAuthController> auth;
    if (c.offlineFirst) {
      backend_.setOffline(true);
      auth = startController(fileStore());
      pumpUntil([&] { return auth->status() == DiroAuthStatus::error; });
      backend_.setOffline(false);
      backend_.holdNext(c.heldOperation);
      clock_.advance(1000ms);  // the start-up sequence's second attempt
    } else {
      backend_.holdNext(c.heldOperation);
      auth = startController(fileStore());
    }
    actWhileTheRestoreWaits(auth, c.heldOperation, newerName, c.registers);

    const FakeAccount* newer = backend_.accountByEmail(DiroUsername::firebaseEmail(newerName));
    ASSERT_NE(newer, nullptr);
    EXPECT_EQ(auth->uid(), newer->uid);
    EXPECT_EQ(auth->status(), DiroAuthStatus::signedIn);
    EXPECT_EQ(auth->message(), std::nullopt);
    EXPECT_EQ(uidOnDisk(), newer->uid);
    EXPECT_EQ(seen_.back(), DiroAuthStatus::signedIn);
    EXPECT_EQ(clock_.pendingTimers(), 0u) << "no retry and no further start-up attempt";
    auth->dispose();
    platform::drainMainLoop();
  }
}

TEST_F(ControllerRaceTest, ARestoreAskedForDuringASignInChangesNothing) {
  const std::string ada = addUser("ada");
  const std::string bea = addUser("bea");
  auto store = std::make_shared<MemoryFirebaseSessionStore>();
  runUntilComplete(store->save(savedSession(ada, 3600s)));
  auto auth = signedOutController(store);

  std::optional<bool> signedIn;
  startHeldSignIn(auth, "bea", signedIn);
  seen_.clear();
  runUntilComplete(auth->restore());
  EXPECT_TRUE(seen_.empty()) << "the restore did not start";
  EXPECT_EQ(backend_.requestCount("lookup"), 0u);

  backend_.release("signInWithPassword");
  pumpUntil([&] { return signedIn.has_value(); });
  EXPECT_TRUE(*signedIn);
  EXPECT_EQ(auth->uid(), bea);
  EXPECT_EQ(runUntilComplete(store->load())->identity.uid, bea);
}

TEST_F(ControllerRaceTest, TheLaterOfTwoSignInsOwnsTheSession) {
  addUser("ada");
  const std::string bea = addUser("bea");
  auto store = std::make_shared<MemoryFirebaseSessionStore>();
  auto auth = signedOutController(store);

  std::optional<bool> first;
  startHeldSignIn(auth, "ada", first);
  EXPECT_TRUE(runUntilComplete(auth->signIn("bea", kPassword)));
  backend_.release("signInWithPassword");
  pumpUntil([&] { return first.has_value(); });

  EXPECT_FALSE(*first) << "the earlier sign-in was superseded";
  EXPECT_EQ(auth->uid(), bea);
  EXPECT_EQ(auth->status(), DiroAuthStatus::signedIn);
  EXPECT_EQ(auth->message(), std::nullopt);
  EXPECT_EQ(runUntilComplete(store->load())->identity.uid, bea);
}

}  // namespace
}  // namespace diro::accounts
