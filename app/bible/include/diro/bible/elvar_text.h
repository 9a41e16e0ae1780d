#pragma once

// Text helpers of the Elvar model, over ICU; the study workspace matches texts the same way.

#include <string>
#include <string_view>

namespace diro::bible::detail {

// Removes Unicode white space (and the byte-order mark) from both ends of UTF-8 text.
std::string_view trimWhitespace(std::string_view text);
// The language-independent (root locale) Unicode lower-case mapping of UTF-8 text.
std::string lowerCase(std::string_view text);
// UTF-8 text in UTF-16, an ill-formed sequence as U+FFFD.
std::u16string utf16Of(std::string_view text);

}  // namespace diro::bible::detail
