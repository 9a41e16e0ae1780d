#pragma once

// Text rules shared by the Vuruza records, the client and the calendar file: blank and
// trimmed texts (Unicode white space), lengths and cuts in UTF-16 code units.

#include <string>
#include <string_view>

namespace diro::vuruza::detail {

// True when the text holds no character other than white space.
bool isBlank(std::string_view text);
// The text without white space at either end.
std::string trimmed(std::string_view text);
// The first `units` UTF-16 code units of the text; a cut that would split a surrogate pair
// ends before it, so the result is always valid UTF-8.
std::string firstUtf16Units(std::string_view text, int units);
// Whether the bytes are well-formed UTF-8.
bool isUtf8(std::string_view bytes);

}  // namespace diro::vuruza::detail
