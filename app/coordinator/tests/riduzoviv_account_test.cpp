// A run as the session object hands it over: the signed-in user and its identity token.

#include <diro/accounts/testing/signed_in_test_account.h>

#include <gtest/gtest.h>

#include "riduzoviv_harness.h"

namespace diro::coordinator {
namespace {

using accounts::testing::SignedInTestAccount;

TEST(RiduzovivAccount, RunsWithTheSessionsIdentityToken) {
  SignedInTestAccount account;
  testing::RiduzovivHarness phone;
  phone.uid = account.uid;
  phone.reopenStore();
  auto controller = account.controller;
  phone.signedInUid = [controller] { return controller->uid(); };
  phone.idToken = [controller] { return controller->requireIdToken(); };
  phone.coordinator.answer("status", {{"state", "completed"}, {"report", "Ready"}});

  EXPECT_EQ(phone.run("r1", "A journal."), "Ready");
  const std::string sent = phone.coordinator.requests().at(0).token;
  EXPECT_EQ(sent, account.controller->session()->idToken);

  // Another account's client stops before anything is sent.
  phone.uid = "someone-else";
  phone.reopenStore();
  EXPECT_EQ(phone.failureOf("r2", "A journal."), "Your Riduzoviv session ended. Reopen it to continue.");
  EXPECT_EQ(phone.coordinator.requests().size(), 1u);
}

}  // namespace
}  // namespace diro::coordinator
