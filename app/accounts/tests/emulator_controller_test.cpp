#include "emulator_fixture.h"

#include <diro/accounts/diro_username.h>

namespace diro::accounts {
namespace {

using namespace std::chrono_literals;

TEST_F(EmulatorTest, RegisterSignInAndRefusedCredentials) {
  const std::string username = freshUsername("ada");
  auto first = registered("@" + username, "Ada Lovelace");
  ASSERT_EQ(first->status(), DiroAuthStatus::signedIn);
  const std::string uid = first->uid().value_or("");
  EXPECT_FALSE(uid.empty());
  EXPECT_EQ(first->username(), username);
  // The recovery answers went to the backend with the new account's token.
  const auto questions = requestsTo("/setDiroRecoveryQuestions");
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0].json()["data"],
            (Json{{"username", username}, {"firstPet", "Rex"}, {"firstJob", "Clerk"}}));

  struct Case {
    const char* name;
    std::string username;
    std::string password;
    bool registering;
    const char* message;
  };
  const Case cases[] = {
      {"wrong password", username, "not-the-password", false,
       "The username or password is not correct."},
      {"unknown account", freshUsername("nobody"), kPassword, false,
       "The username or password is not correct."},
      {"taken username", username, kPassword, true, "That username already has a DIRO account."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto auth = signedOutController();
    const bool done =
        c.registering
            ? runUntilComplete(auth->registerAccount("Someone", c.username, c.password, "a", "b"))
            : runUntilComplete(auth->signIn(c.username, c.password));
    EXPECT_FALSE(done);
    EXPECT_EQ(auth->status(), DiroAuthStatus::error);
    EXPECT_EQ(auth->message(), c.message);
    EXPECT_EQ(auth->uid(), std::nullopt);
  }

  auto again = signedOutController();
  ASSERT_TRUE(runUntilComplete(again->signIn(" @" + username, kPassword)))
      << again->message().value_or("");
  EXPECT_EQ(again->uid(), uid);
  EXPECT_EQ(again->session()->identity.email, DiroUsername::firebaseEmail(username));
}

TEST_F(EmulatorTest, RecoverySetsTheNewPassword) {
  const std::string username = freshUsername("grace");
  registered(username);

  auto auth = signedOutController();
  EXPECT_FALSE(runUntilComplete(auth->recover(username, "second-password", "Rex", "Pilot")));
  EXPECT_EQ(auth->message(), "Those answers do not match.");

  ASSERT_TRUE(runUntilComplete(auth->recover(username, "second-password", " Rex ", "Clerk")))
      << auth->message().value_or("");
  EXPECT_EQ(auth->status(), DiroAuthStatus::signedIn);
  // The recovery request carries no token.
  const auto recoveries = requestsTo("/recoverDiroPassword");
  ASSERT_EQ(recoveries.size(), 2u);
  EXPECT_FALSE(recoveries[1].headers.contains("Authorization"));

  auto old = signedOutController();
  EXPECT_FALSE(runUntilComplete(old->signIn(username, kPassword)));
  EXPECT_EQ(old->message(), "The username or password is not correct.");
  auto fresh = signedOutController();
  EXPECT_TRUE(runUntilComplete(fresh->signIn(username, "second-password")));
  EXPECT_EQ(fresh->uid(), auth->uid());
}

TEST_F(EmulatorTest, SecondControllerRestoresTheEncryptedSessionUntilTheAccountIsGone) {
  const std::string username = freshUsername("alan");
  registered(username, "Alan Turing");
  auto first = signedOutController(fileStore());
  ASSERT_TRUE(runUntilComplete(first->signIn(username, kPassword)));

  auto second = startController(fileStore());
  pumpUntil([&] { return second->status() != DiroAuthStatus::restoring; });
  ASSERT_EQ(second->status(), DiroAuthStatus::signedIn) << second->message().value_or("");
  EXPECT_EQ(second->uid(), first->uid());
  // The restore looked the account up: the name given at registration is there.
  EXPECT_EQ(second->session()->identity.displayName, "Alan Turing");
  EXPECT_EQ(second->session()->identity.providerIds, std::vector<std::string>{"password"});

  // The session ends (there is no sign-out) when the service no longer knows the account.
  auto http = front_->httpClientFactory()();
  auto removal = platform::HttpRequest::postJson(config_.identityToolkitEndpoint("delete"),
                                                 Json{{"idToken", first->session()->idToken}});
  ASSERT_EQ(runUntilComplete(http->send(std::move(removal))).status, 200);
  auto third = startController(fileStore());
  pumpUntil([&] { return third->status() != DiroAuthStatus::restoring; });
  EXPECT_EQ(third->status(), DiroAuthStatus::error);
  EXPECT_EQ(third->message(), "Your saved session could not be verified.");
  EXPECT_EQ(third->session(), std::nullopt);
}

TEST_F(EmulatorTest, ExpiringTokenIsRefreshedBeforeUse) {
  auto auth = registered(freshUsername("edsger"));
  const FirebaseSession before = *auth->session();
  // 100 seconds before expiry a token is no longer usable.
  clock_.advance(std::chrono::duration_cast<platform::Milliseconds>(
      before.expiresAt - clock_.now() - 100s));

  const std::string token = runUntilComplete(auth->requireIdToken());
  EXPECT_EQ(requestsTo("/v1/token").size(), 1u);
  EXPECT_EQ(auth->status(), DiroAuthStatus::signedIn);
  EXPECT_EQ(auth->uid(), before.identity.uid);
  EXPECT_EQ(auth->session()->idToken, token);
  EXPECT_EQ(auth->session()->expiresAt, clock_.now() + 3600s);
  // The refreshed token is accepted by the functions.
  Json echoed = runUntilComplete(auth->callAuthenticated("echo", Json::object()));
  EXPECT_EQ(echoed["uid"], before.identity.uid);
}

}  // namespace
}  // namespace diro::accounts
