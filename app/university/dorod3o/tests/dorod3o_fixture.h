#pragma once

// A signed-in account and the loopback Dorod 3O Brain that knows its tokens, with a manual
// clock for the engine's deadline and the token wait; sessions opened as the Science Center
// opens them.

#include <diro/university/dorod3o/dorod3o_session.h>

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/testing/fake_dorod3o_brain.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace diro::university::test {

using Brain = diro::testing::FakeDorod3oBrain;

class Dorod3oAccount {
 public:
  // What the engine's clients and its clock are in these tests.
  Dorod3oClient::Dependencies dependencies() { return {.clock = &clock, .httpClientFactory = brain.apiClientFactory()}; }
  std::shared_ptr<Dorod3oSession> open() { return openDorod3oSession(account.controller, dependencies()); }

  // Another user signs in on the same controller.
  void signInAsAnother(const std::string& username = "bea") {
    account.backend.addAccount(accounts::DiroUsername::firebaseEmail(username),
                               accounts::testing::SignedInTestAccount::kPassword);
    ASSERT_TRUE(platform::runUntilComplete(
        account.controller->signIn(username, accounts::testing::SignedInTestAccount::kPassword)));
    platform::drainMainLoop();
  }

  static Dorod3oScenario scenario(double ph = 7.4) {
    return Dorod3oScenario("White blood cell", "Bloodstream", 37, ph, 40, false);
  }

  accounts::testing::SignedInTestAccount account;
  Brain brain{dorod3oServiceHost(),
              [this](const std::string& token) { return account.backend.uidForIdToken(token); }};
  platform::ManualClock clock;
};

}  // namespace diro::university::test
