#pragma once

// The session controller and the backend function client against the hosted backend's own
// emulators (testing/emulators): one pair of emulators per test program, a forwarding front
// per test, the production URLs unchanged.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_session_store.h>
#include <diro/accounts/tamblo_session_store.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/testing/emulator_front.h>
#include <diro/testing/firebase_emulators.h>
#include <diro/testing/temporary_directory.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace diro::accounts {

class EmulatorTest : public ::testing::Test {
 protected:
  using Json = platform::Json;

  static constexpr const char* kPassword = "first-password";

  static void SetUpTestSuite() {
    try {
      emulators_ = std::make_unique<diro::testing::FirebaseEmulators>(
          diro::testing::FirebaseEmulatorOptions{
              DIRO_EMULATOR_PACKAGES, DIRO_EMULATOR_FUNCTIONS,
              "demo-orvonix-" + std::to_string(getpid())});
    } catch (const std::exception& error) {
      startFailure_ = error.what();
    }
  }
  static void TearDownTestSuite() { emulators_.reset(); }

  void SetUp() override {
    // A failure to start fails every test with the emulators' own words.
    ASSERT_TRUE(emulators_) << startFailure_;
    config_ = emulatorConfig(emulators_->projectId());
    front_ = std::make_unique<diro::testing::EmulatorFront>(
        *emulators_, testing::fakeHostsFor(config_), config_.functionsRegion);
  }

  void TearDown() override {
    for (auto& controller : controllers_) controller->dispose();
    controllers_.clear();
    platform::drainMainLoop();
  }

  // The build's origins for the emulators' demo project.
  static FirebaseProjectConfig emulatorConfig(const std::string& projectId) {
    FirebaseProjectConfig config = testing::testProjectConfig();
    config.projectId = projectId;
    // The Authentication emulator names every project by this number in token refresh
    // replies, as the hosted service names a project by its own number.
    config.projectNumber = "12345";
    config.functionsOrigin =
        "https://" + config.functionsRegion + "-" + projectId + ".cloudfunctions.net";
    return config;
  }

  DiroAuthDependencies dependencies(std::shared_ptr<FirebaseSessionStore> store) {
    DiroAuthDependencies result;
    result.config = config_;
    result.store = std::move(store);
    result.makeHttpClient = front_->httpClientFactory();
    result.clock = &clock_;
    result.timeouts = timeouts_;
    return result;
  }

  std::shared_ptr<DiroAuthController> signedOutController(
      std::shared_ptr<FirebaseSessionStore> store = std::make_shared<MemoryFirebaseSessionStore>()) {
    return keep(DiroAuthController::signedOut(dependencies(std::move(store))));
  }
  std::shared_ptr<DiroAuthController> startController(std::shared_ptr<FirebaseSessionStore> store) {
    return keep(DiroAuthController::create(dependencies(std::move(store))));
  }
  std::shared_ptr<DiroAuthController> keep(std::shared_ptr<DiroAuthController> controller) {
    controllers_.push_back(controller);
    return controller;
  }

  // The encrypted session file in this test's home directory.
  std::shared_ptr<FirebaseSessionStore> fileStore() const {
    return TambloSessionStore::create({home_.path().string()});
  }

  // A username no other test of this run has used (the emulators keep their accounts).
  static std::string freshUsername(const std::string& stem) {
    static int serial = 0;
    return stem + "-" + std::to_string(++serial);
  }

  // A signed-in controller of a new account.
  std::shared_ptr<DiroAuthController> registered(const std::string& username,
                                                 const std::string& name = "Test Person") {
    auto auth = signedOutController();
    EXPECT_TRUE(runUntilComplete(auth->registerAccount(name, username, kPassword, "Rex", "Clerk")))
        << auth->message().value_or("");
    return auth;
  }

  std::vector<diro::testing::RecordedRequest> requestsTo(const std::string& path) const {
    std::vector<diro::testing::RecordedRequest> matching;
    for (const auto& request : front_->requests()) {
      if (request.path == path) matching.push_back(request);
    }
    return matching;
  }

  template <class T>
  static T runUntilComplete(platform::Task<T> task) {
    // The emulators start a worker on a function's first call, which takes a while.
    return platform::runUntilComplete(std::move(task), std::chrono::milliseconds(60000));
  }

  void pumpUntil(const std::function<bool()>& condition) {
    ASSERT_TRUE(platform::pumpMainLoopUntil(condition, std::chrono::milliseconds(60000)));
  }

  static inline std::unique_ptr<diro::testing::FirebaseEmulators> emulators_;
  static inline std::string startFailure_;

  FirebaseProjectConfig config_;
  std::unique_ptr<diro::testing::EmulatorFront> front_;
  platform::ManualClock clock_{std::chrono::system_clock::now()};
  FirebaseTimeouts timeouts_;
  diro::testing::TemporaryDirectory home_{"diro-emulator-home"};
  std::vector<std::shared_ptr<DiroAuthController>> controllers_;
};

}  // namespace diro::accounts
