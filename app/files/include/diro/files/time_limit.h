#pragma once

// The files subsystem bounds its waits with the platform's time limit.

#include <diro/platform/time_limit.h>

namespace diro::files {

using DiroTimeLimitExceeded = platform::TimeLimitExceeded;
using platform::withTimeLimit;

}  // namespace diro::files
