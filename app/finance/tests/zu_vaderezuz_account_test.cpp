/*
 * Checks that an account stays bound to one uid and asks a callback who is signed in whenever its
 * activity is queried, then checks the same binding when it comes from an auth controller.
 */
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/finance/zu_vaderezuz_account.h>

#include <gtest/gtest.h>

namespace diro::finance {
namespace {

TEST(ZuVaderezuzAccount, ActiveOnlyWhileTheSameUserIsSignedIn) {
  std::optional<std::string> signedIn = "user-1";
  // The callback captures signedIn by reference, so later assignments reach the same account
  // without building a new one.
  ZuVaderezuzAccount account("user-1", [&] { return signedIn; });
  EXPECT_TRUE(account.active());
  signedIn.reset();
  EXPECT_FALSE(account.active()) << "signed out";
  signedIn = "user-2";
  EXPECT_FALSE(account.active()) << "another user";
  signedIn = "user-1";
  EXPECT_TRUE(account.active()) << "the same user again";

  signedIn = "";
  ZuVaderezuzAccount nobody("", [&] { return signedIn; });
  EXPECT_FALSE(nobody.active()) << "an empty uid never matches, not even an empty one";
}

TEST(ZuVaderezuzAccount, FromAuthBindsTheSignedInUser) {
  accounts::testing::SignedInTestAccount signedInAccount;
  auto account = ZuVaderezuzAccount::fromAuth(signedInAccount.controller);
  EXPECT_EQ(account->uid(), signedInAccount.uid);
  EXPECT_TRUE(account->active());
  EXPECT_EQ(account->controller(), signedInAccount.controller);

  auto signedOut = accounts::DiroAuthController::signedOut(
      accounts::testing::fakeBackendDependencies(signedInAccount.backend, signedInAccount.config));
  // Binding while signed out gives an empty uid instead of failing, and such an account is
  // inactive.
  auto madeWhileSignedOut = ZuVaderezuzAccount::fromAuth(signedOut);
  EXPECT_EQ(madeWhileSignedOut->uid(), "");
  EXPECT_FALSE(madeWhileSignedOut->active());
  signedOut->dispose();
}

}  // namespace
}  // namespace diro::finance
