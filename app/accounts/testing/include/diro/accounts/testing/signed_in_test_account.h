#pragma once

// A signed-in user for tests: a loopback fake backend and a session controller signed in to
// one of its accounts, the session kept in memory. Faking a backend function takes a line:
//
//   SignedInTestAccount account;
//   account.backend.function("listDiroStore", [](const FakeCallableRequest&) {
//     return FakeFirebaseBackend::result({{"items", Json::array()}});
//   });
//   Json items = runUntilComplete(account.controller->callAuthenticated("listDiroStore", {}));

#include <diro/accounts/diro_auth_controller.h>
#include <diro/accounts/firebase_project_config.h>
#include <diro/testing/fake_firebase_backend.h>

#include <memory>
#include <string>

namespace diro::accounts::testing {

// The build's origins and project with a test API key and application id.
FirebaseProjectConfig testProjectConfig();
// The fake's host names, key and project for `config`.
diro::testing::FakeFirebaseHosts fakeHostsFor(const FirebaseProjectConfig& config);
// Dependencies that reach `backend` only, with the session in memory.
DiroAuthDependencies fakeBackendDependencies(const diro::testing::FakeFirebaseBackend& backend,
                                             const FirebaseProjectConfig& config);

class SignedInTestAccount {
 public:
  static constexpr const char* kPassword = "correct horse";

  explicit SignedInTestAccount(std::string username = "tester");
  ~SignedInTestAccount();
  SignedInTestAccount(const SignedInTestAccount&) = delete;
  SignedInTestAccount& operator=(const SignedInTestAccount&) = delete;

  FirebaseProjectConfig config;
  diro::testing::FakeFirebaseBackend backend;
  std::shared_ptr<DiroAuthController> controller;
  std::string uid;
};

}  // namespace diro::accounts::testing
