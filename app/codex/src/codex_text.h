#pragma once

// Text helpers of the library's records: case changes of whole texts and first letters
// (Unicode), and trimming of ASCII white space.

#include <string>

namespace diro::codex::detail {

std::string lowerCased(const std::string& text);
std::string upperCased(const std::string& text);
// The first character upper-cased, the rest as it is.
std::string firstUpper(const std::string& word);
std::string trimmed(const std::string& text);

}  // namespace diro::codex::detail
