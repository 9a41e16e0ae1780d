#pragma once

// Trimming and lower-casing as the provider's texts and the packaged data need them: every
// Unicode white-space character counts (not only ASCII), one character at a time.

#include <cstddef>
#include <string>
#include <string_view>

namespace diro::rings::detail {

struct LeadingSpace {
  std::size_t characters = 0;  // white-space characters at the start
  std::size_t bytes = 0;       // their length in UTF-8
};

LeadingSpace leadingSpace(std::string_view text);
std::string_view trimText(std::string_view text);
// Unicode lower case of UTF-8 text.
std::string lowerCase(std::string_view text);
// Whether `text` contains a control character (U+0000..U+001F, U+007F).
bool hasControlCharacter(std::string_view text);

}  // namespace diro::rings::detail
