#pragma once

#include <string>

#include "diro_wendril/correction.h"

namespace diro::wendril {

class WordDictionary;

// The rule engine: one deterministic pass sequence over the text. `dictionary` may be null;
// the engine only reads through it.
Result Correct(const std::string& text, Context context, const WordDictionary* dictionary);

}  // namespace diro::wendril
