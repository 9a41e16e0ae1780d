#pragma once

// A Dirav client of a signed-in user ("tester") against the loopback fake backend and its Dirav
// service, both on one manual clock.

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/platform/errors.h>
#include <diro/platform/timer.h>
#include <diro/protection/dirav_client.h>
#include <diro/protection/dirav_opening.h>
#include <diro/protection/dirav_verification.h>
#include <diro/testing/fake_dirav_service.h>
#include <diro/testing/started_task.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::protection {

using diro::testing::FakeDiravPolicy;
using diro::testing::FakeDiravService;
using diro::testing::FakeDiravTarget;
using diro::testing::ScriptedResponse;
using platform::Json;

class DiravTest : public ::testing::Test {
 protected:
  DiravTest() : client_(DiroDiravClient::auth(account_.controller, dependencies())) {}
  ~DiravTest() override { platform::drainMainLoop(); }

  DiroDiravDependencies dependencies() {
    DiroDiravDependencies dependencies;
    dependencies.config = account_.config;
    dependencies.clock = &clock_;
    dependencies.makeHttpClient = account_.backend.httpClientFactory();
    return dependencies;
  }

  template <class T>
  T run(platform::Task<T> task) {
    return platform::runUntilComplete(std::move(task), std::chrono::seconds(60));
  }

  // The message `task` fails with, or "succeeded".
  template <class T>
  std::string failureOf(platform::Task<T> task) {
    try {
      run(std::move(task));
    } catch (const std::exception& error) {
      return error.what();
    }
    return "succeeded";
  }

  // The session stops being signed in: a sign-in with a wrong password leaves it busy, then
  // failed.
  void signOut() { signIns_.push_back(diro::testing::startTask(account_.controller->signIn("tester", "wrong"))); }

  // Another user signs in on the same session object.
  void switchUser() {
    account_.backend.addAccount(accounts::DiroUsername::firebaseEmail("other"), "another password");
    ASSERT_TRUE(run(account_.controller->signIn("other", "another password")));
  }

  // Three questions with their answers.
  static std::vector<std::pair<std::string, std::string>> questions() {
    return {{"First pet?", "Rex"}, {"First street?", "Elm Road"}, {"First teacher?", "Ms Ada"}};
  }
  static FakeDiravPolicy passwordPolicy() {
    FakeDiravPolicy policy;
    policy.layers = {1};
    policy.password = "correct horse battery";
    policy.questions = questions();
    return policy;
  }
  // The proof that passes passwordPolicy().
  static Json passwordProof() {
    return {{"password", "correct horse battery"},
            {"answers", {"Rex", "Elm Road", "Ms Ada"}},
            {"room", {{"sector", 1}, {"wing", 1}, {"hallway", 1}, {"door", 1}}}};
  }

  // A protected cloud file of `plain` and the reply of its successful unlock.
  Json unlockedCloudFile(const std::string& plain, const std::string& id = "file1") {
    const FakeDiravTarget target{"cloud", id};
    dirav_.putCloudFile(uid(), target, plain);
    dirav_.protect(uid(), target, passwordPolicy());
    Json reply = run(client_->request("unlock", {"cloud", id}, {{"proof", passwordProof()}}));
    EXPECT_EQ(reply.value("allowed", false), true) << reply.dump();
    return reply;
  }

  // A verification that answers passwordPolicy() rightly, or cancels while `cancel` is set;
  // every status it is given goes to `seen`.
  DiroDiravVerifier rightAnswers(const bool& cancel, std::vector<Json>& seen) {
    return [this, &cancel, &seen](std::shared_ptr<DiroDiravClient> client, DiroDiravTarget target,
                                  Json status) -> platform::Task<std::optional<Json>> {
      seen.push_back(status);
      if (cancel) co_return std::nullopt;
      auto verification = DiroDiravVerification::create(client, target, status, clock_, platform::DiroLocalTimeZone());
      verification->password = "correct horse battery";
      verification->answers = {"Rex", "Elm Road", "Ms Ada"};
      std::optional<Json> unlocked = co_await verification->unlock();
      co_return unlocked;
    };
  }

  const std::string& uid() const { return account_.uid; }

  accounts::testing::SignedInTestAccount account_;
  platform::ManualClock clock_;
  FakeDiravService dirav_{account_.backend, clock_};
  std::shared_ptr<DiroDiravClient> client_;
  std::vector<diro::testing::StartedTask<bool>> signIns_;
};

}  // namespace diro::protection
