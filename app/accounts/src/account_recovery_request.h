#pragma once

#include <diro/accounts/firebase_http.h>
#include <diro/accounts/firebase_project_config.h>
#include <diro/platform/json.h>
#include <diro/platform/task.h>

namespace diro::accounts::detail {

// The one backend function called without a token: "recoverDiroPassword" with
// {"data": recovery}, on a client of its own. FirebaseCallableRestException
// {"recovery-failed", ...} when the service refuses.
platform::Task<void> requestAccountRecovery(FirebaseProjectConfig config,
                                            HttpClientFactory makeClient,
                                            platform::Milliseconds timeout,
                                            platform::Json recovery);

}  // namespace diro::accounts::detail
