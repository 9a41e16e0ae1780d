#pragma once

// The product brief's words: the meaning keywords of a brief (lower-cased words of at least
// three letters, apostrophes and hyphens after the first; common words dropped; each once; at
// most twenty), and the whole-number reading of the plan quantity field.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::shopping {

std::vector<std::string> ostrelShopMeaningKeywords(std::string_view brief);
// The trimmed text as a whole number (an optional sign, then digits), or none.
std::optional<long long> ostrelShopWholeNumber(std::string_view text);

}  // namespace diro::shopping
