#pragma once

// The Jobs service of a signed-in test account, bound as the shell binds it: backend functions
// go through the account's controller for its user id, and the service is current while that
// user is the signed-in one.

#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/jobs/jobs_service.h>

namespace diro::testing {

inline jobs::DiroJobsService signedInJobsService(const accounts::testing::SignedInTestAccount& account) {
  auto controller = account.controller;
  const std::string uid = account.uid;
  return jobs::DiroJobsService(
      uid,
      [controller, uid](std::string name, platform::Json data) {
        return controller->callAuthenticatedForUid(uid, std::move(name), std::move(data));
      },
      [controller, uid] { return controller->uid() == uid; });
}

}  // namespace diro::testing
