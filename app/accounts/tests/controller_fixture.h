/*
 * Wires session controllers to one fake backend and one hand-moved clock, and records what they
 * announce. A test adds accounts, prepares a store, then asks for a controller that either
 * restores at start-up or begins signed out; both kinds go through dependencies() and watch().
 * Backend, clock and notification records are shared by the controllers of a test, so counts add
 * up across them. Time moves through clock_, and pumpUntil() waits for the outcome.
 */
#pragma once

// A session controller against the loopback fake backend, on a manual clock, with a private
// home directory for the saved session.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/diro_username.h>
#include <diro/accounts/tamblo_session_store.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_firebase_backend.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace diro::accounts {

class ControllerTest : public ::testing::Test {
 protected:
  using Json = platform::Json;
  using ScriptedResponse = diro::testing::ScriptedResponse;
  using FakeFirebaseBackend = diro::testing::FakeFirebaseBackend;

  static constexpr const char* kPassword = "secret-password";

  ControllerTest() : config_(testing::testProjectConfig()), backend_(testing::fakeHostsFor(config_)) {}

  // Disposes while clock_, backend_ and the records still exist, then drains the loop so that work
  // already queued runs before the members go.
  ~ControllerTest() override {
    for (auto& controller : controllers_) controller->dispose();
    platform::drainMainLoop();
  }

  DiroAuthDependencies dependencies(std::shared_ptr<FirebaseSessionStore> store) {
    DiroAuthDependencies result = testing::fakeBackendDependencies(backend_, config_);
    result.store = std::move(store);
    // Handed over by address: clock_ is declared before controllers_, so it is destroyed after
    // them.
    result.clock = &clock_;
    // Read at this point, so a test that changes timeouts_ must do so before it asks for a
    // controller.
    result.timeouts = timeouts_;
    return result;
  }

  // A start-up controller; its notifications are counted from the start.
  std::shared_ptr<DiroAuthController> startController(std::shared_ptr<FirebaseSessionStore> store) {
    auto controller = DiroAuthController::create(dependencies(std::move(store)));
    watch(controller);
    return controller;
  }

  std::shared_ptr<DiroAuthController> signedOutController(
      std::shared_ptr<FirebaseSessionStore> store = std::make_shared<MemoryFirebaseSessionStore>()) {
    auto controller = DiroAuthController::signedOut(dependencies(std::move(store)));
    watch(controller);
    return controller;
  }

  void watch(const std::shared_ptr<DiroAuthController>& controller) {
    controllers_.push_back(controller);
    // The listener holds a plain pointer and so does not own its controller; controllers_ keeps
    // that alive and, declared before subscriptions_, is destroyed after it.
    DiroAuthController* raw = controller.get();
    subscriptions_.push_back(controller->listen([this, raw] {
      ++notifications_;
      seen_.push_back(raw->status());
    }));
  }

  // The encrypted store in the private home directory.
  std::shared_ptr<FirebaseSessionStore> fileStore() const {
    return TambloSessionStore::create({home_.path().string()});
  }
  std::filesystem::path storeDirectory() const { return home_.path() / ".local/share/diro"; }

  std::string addUser(const std::string& username) {
    return backend_.addAccount(DiroUsername::firebaseEmail(username), kPassword);
  }

  // A session as a sign-in `age` ago would have saved it, valid for `life` from now.
  FirebaseSession savedSession(const std::string& uid, std::chrono::seconds life) {
    // The uid must come from addUser(): the account pointer is used unchecked below.
    auto tokens = backend_.issueTokens(uid);
    FirebaseSession session;
    session.identity.uid = uid;
    session.identity.email = backend_.account(uid)->email;
    session.idToken = tokens.idToken;
    session.refreshToken = tokens.refreshToken;
    session.expiresAt = clock_.now() + life;
    return session;
  }

  std::shared_ptr<FirebaseSessionStore> storeWith(const FirebaseSession& session) {
    auto store = std::make_shared<MemoryFirebaseSessionStore>();
    platform::runUntilComplete(store->save(session));
    return store;
  }

  void pumpUntil(const std::function<bool()>& condition) {
    // A failed ASSERT leaves just this helper: the test is marked as failed but goes on with its
    // next line.
    ASSERT_TRUE(platform::pumpMainLoopUntil(condition, std::chrono::milliseconds(10000)));
  }

  FirebaseProjectConfig config_;
  FakeFirebaseBackend backend_;
  platform::ManualClock clock_;
  FirebaseTimeouts timeouts_;
  diro::testing::TemporaryDirectory home_{"diro-accounts-home"};
  int notifications_ = 0;
  std::vector<DiroAuthStatus> seen_;
  std::vector<std::shared_ptr<DiroAuthController>> controllers_;
  std::vector<platform::Subscription> subscriptions_;
};

}  // namespace diro::accounts
