#include "dirav_test_fixture.h"

#include <diro/accounts/firebase_callable_rest_client.h>
#include <diro/testing/fake_firebase_backend.h>

namespace diro::protection {
namespace {

using diro::testing::FakeFirebaseBackend;

TEST(DiravTargetTest, IdentitiesNameTargetsOnlyOfTheSignedInUser) {
  const std::string longId(128, 'a');
  struct Case {
    std::string identity;
    std::optional<DiroDiravTarget> target;
  };
  const std::vector<Case> cases = {
      {"alice:local:f1767225600000000_42", DiroDiravTarget{"local", "f1767225600000000_42"}},
      {"alice:cloud:" + longId, DiroDiravTarget{"cloud", longId}},
      {"alice:shared:vesh_ab-12", DiroDiravTarget{"shared", "vesh_ab-12"}},
      {"bob:local:f1_2", std::nullopt},                 // another account's file
      {"alice:local:f1_2:extra", std::nullopt},         // four parts
      {"alice:vault:f1_2", std::nullopt},               // another kind
      {"alice:cloud:" + longId + "a", std::nullopt},    // an id of 129 characters
      {"alice:cloud:", std::nullopt},                   // an empty id
      {"alice:cloud:a.b", std::nullopt},                // a character outside the id's set
      {"alice:local", std::nullopt},                    // two parts
      {"", std::nullopt},
      {"Alice:local:f1_2", std::nullopt},               // the user id compares exactly
  };
  for (const Case& c : cases) {
    if (c.target) {
      EXPECT_EQ(DiroDiravTarget::fromIdentity(c.identity, "alice"), *c.target) << c.identity;
    } else {
      try {
        DiroDiravTarget::fromIdentity(c.identity, "alice");
        ADD_FAILURE() << c.identity << " was accepted";
      } catch (const FormatError& error) {
        EXPECT_STREQ(error.what(), "Sign in to the account that protected this file.") << c.identity;
      }
    }
  }
  EXPECT_THROW(DiroDiravTarget::fromIdentity("alice:local:f1_2", ""), FormatError);
  EXPECT_EQ(DiroDiravTarget({"cloud", "profile"}).toJson(), (Json{{"kind", "cloud"}, {"id", "profile"}}));
}

TEST_F(DiravTest, AClientIsBoundToTheUserSignedInWhenItWasMade) {
  EXPECT_EQ(client_->uid(), uid());
  EXPECT_NO_THROW(client_->check());

  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(account_.backend, account_.config));
  try {
    DiroDiravClient::auth(signedOut, dependencies());
    ADD_FAILURE() << "a client without a user";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), "Sign in to use Dirav.");
  }
  signedOut->dispose();

  // Another user on the same session: the client still speaks only for the first, so it stops.
  switchUser();
  EXPECT_THROW(client_->check(), StateError);
  EXPECT_EQ(failureOf(client_->request("status", {"local", "f1_2"})), "Account changed.");
  EXPECT_TRUE(dirav_.frames().empty()) << "nothing is sent for another user";
  EXPECT_EQ(DiroDiravClient::auth(account_.controller, dependencies())->uid(), *account_.controller->uid());
}

TEST_F(DiravTest, FramesCarryTheOperationTargetAndPayloadThroughTheDiravFunction) {
  account_.backend.scriptNext("diroDirav", FakeFirebaseBackend::result({{"setup", false}}));
  EXPECT_EQ(run(client_->request("vaultProfile", {"cloud", "profile"})), (Json{{"setup", false}}));

  // A payload cannot stand in for the frame's own members.
  run(client_->request("status", {"local", "f1_2"},
                       {{"operation", "unlock"}, {"target", "elsewhere"}, {"note", 1}}));
  const std::vector<Json> frames = dirav_.frames();
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0], (Json{{"operation", "vaultProfile"}, {"target", {{"kind", "cloud"}, {"id", "profile"}}}}));
  EXPECT_EQ(frames[1],
            (Json{{"operation", "status"}, {"target", {{"kind", "local"}, {"id", "f1_2"}}}, {"note", 1}}));
  const auto calls = account_.backend.calls("diroDirav");
  EXPECT_EQ(calls.at(1).uid, uid()) << "sent as the bound user";
}

TEST_F(DiravTest, RepliesThatAreNoMapsAndRefusalsReachTheCaller) {
  for (const Json& reply : {Json::array({1, 2}), Json("text"), Json(), Json(7)}) {
    account_.backend.scriptNext("diroDirav", FakeFirebaseBackend::result(reply));
    EXPECT_EQ(failureOf(client_->request("status", {"cloud", "file1"})), "Dirav service unavailable.")
        << reply.dump();
  }
  account_.backend.scriptNext("diroDirav", FakeFirebaseBackend::callableError("PERMISSION_DENIED", "Not yours."));
  try {
    run(client_->request("status", {"cloud", "file1"}));
    ADD_FAILURE() << "a refusal was accepted";
  } catch (const accounts::FirebaseCallableRestException& error) {
    EXPECT_EQ(error.status(), "permission-denied");
    EXPECT_EQ(error.message(), "Not yours.");
  }
}

TEST_F(DiravTest, AReplyThatComesBackAfterTheAccountChangedIsNotHandedOut) {
  account_.backend.afterEach("diroDirav", [this](const auto&) { signOut(); });
  EXPECT_EQ(failureOf(client_->request("status", {"cloud", "file1"})), "Account changed.");
  EXPECT_EQ(dirav_.frames().size(), 1u) << "the request itself went out";
}

}  // namespace
}  // namespace diro::protection
