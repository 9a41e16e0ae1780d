#pragma once

// UTF-16 views of UTF-8 text: the library counts positions and lengths in UTF-16 code units.

#include <string>
#include <string_view>

namespace diro::codex::detail {

std::u16string toUtf16(std::string_view text);
std::string toUtf8(std::u16string_view units);
inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
// The UTF-16 length of the first `bytes` bytes of `text` (a character boundary).
int unitsBefore(std::string_view text, std::size_t bytes);

}  // namespace diro::codex::detail
