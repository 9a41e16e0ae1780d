#pragma once

// The two kinds of failure Vuruza adds to the application's StateError, ArgumentError and
// FormatError: a file that could not be read or written safely, and a wait that ran out.

#include <diro/platform/errors.h>

namespace diro::vuruza {

using platform::FileSystemError;
using platform::TimeoutError;

}  // namespace diro::vuruza
