#pragma once

// Texts in text correction are held as UTF-8 (as fields hold them) while every offset that
// corrections exchange counts UTF-16 code units, as the runner answers. These helpers move
// between the two and answer where an edit may start or end.

#include <diro/platform/utf16_text.h>

#include <string>
#include <string_view>

namespace diro::correction {

// The UTF-16 units of the UTF-8 `text`. A byte that does not start a well-formed character
// becomes one U+FFFD, so the length agrees with platform::utf16Length.
using platform::toUtf16;
// The UTF-8 form of `units`; a surrogate without its partner becomes U+FFFD.
inline std::string toUtf8(std::u16string_view units) { return platform::fromUtf16(units); }
// Appends the UTF-8 form of the character at unit `at` of `units` to `out` and answers how
// many units it took (2 for a surrogate pair).
std::size_t appendCharacterAt(std::u16string_view units, std::size_t at, std::string& out);

inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
inline bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether an edit may start or end at `offset`: inside the text (both ends included) and not
// between the two halves of a surrogate pair.
bool isUtf16Boundary(std::u16string_view text, int offset);

}  // namespace diro::correction
