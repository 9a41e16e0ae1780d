#pragma once

// The control-character rule the lesson client and the saved-lesson store share. Control
// characters are single bytes in UTF-8, so a byte scan finds them all.

#include <algorithm>
#include <string_view>

namespace diro::media::detail {

// A code point U+0000 to U+001F or U+007F; with `allowLineBreaks`, tab, line feed and
// carriage return pass.
inline bool holdsControlCharacters(std::string_view text, bool allowLineBreaks) {
  return std::any_of(text.begin(), text.end(), [allowLineBreaks](char ch) {
    const auto c = static_cast<unsigned char>(ch);
    const bool lineBreak = c == '\t' || c == '\n' || c == '\r';
    return (c < 0x20 || c == 0x7F) && !(allowLineBreaks && lineBreak);
  });
}

}  // namespace diro::media::detail
