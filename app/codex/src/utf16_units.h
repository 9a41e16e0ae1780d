#pragma once

// UTF-16 views of UTF-8 text: the library counts positions and lengths in UTF-16 code units.

#include <diro/platform/utf16_text.h>

#include <string>
#include <string_view>

namespace diro::codex::detail {

using platform::toUtf16;

inline std::string toUtf8(std::u16string_view units) { return platform::fromUtf16(units); }
inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
// The UTF-16 length of the first `bytes` bytes of `text` (a character boundary).
inline int unitsBefore(std::string_view text, std::size_t bytes) {
  return platform::utf16OffsetOfByte(text, bytes);
}

}  // namespace diro::codex::detail
