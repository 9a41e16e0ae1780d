#pragma once

// The sentences of the backend clients' failures (identity refusals, backend function
// errors), added to the application's failure table so every page that shows a failure of
// these clients says the same. The session controller adds them when it is made; adding
// them again changes nothing.

#include <diro/platform/failure_messages.h>

namespace diro::accounts {

void addAccountsFailureMessages(
    platform::FailureMessages& messages = platform::FailureMessages::shared());

}  // namespace diro::accounts
