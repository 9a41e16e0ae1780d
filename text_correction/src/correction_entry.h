#pragma once

#include <string>

#include "diro_wendril/correction.h"

namespace diro::wendril {

// The public entry's work: validation, the choice of dictionary and the engine. Unlike the
// exported Correct, it lets exceptions (out of memory, a failing lock) out to its caller.
Result CorrectWithBundledDictionary(const std::string& text, Context context);

}  // namespace diro::wendril
