#pragma once

#include <map>
#include <string>

namespace diro::wendril {

// Common misspellings (lowercase) and their corrections, built once per process.
const std::map<std::string, std::string>& Spellings();

}  // namespace diro::wendril
