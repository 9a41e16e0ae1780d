#pragma once

// Text rules the shop shares: lengths in UTF-16 code units, trimming of white space as the
// records define it, and the ASCII view its patterns are matched on.

#include <string>
#include <string_view>

namespace diro::shopping::detail {

// Length in UTF-16 code units.
int units(std::string_view text);
// The text without leading and trailing white space (ASCII and Unicode white space).
std::string trimmed(std::string_view text);
bool isBlank(std::string_view text);
// True when the bytes are well-formed UTF-8.
bool isUtf8(std::string_view text);
// One ASCII character per code point, for patterns with ASCII \b, \d and \w and Unicode \s:
// ASCII stays as it is, other white space becomes a tab and every other character a DEL,
// which is neither a word character nor white space.
std::string asciiPatternView(std::string_view text);

// Whether the text holds a control character (U+0000 to U+001F or U+007F).
bool hasControlCharacter(std::string_view text);
// Whether the text looks like a link: "http:", "https:", "file:" or "javascript:" after a word
// boundary, or "//", anywhere, in any case.
bool looksLikeLink(std::string_view text);
// The text with every run of white space made one space (nothing trimmed).
std::string collapsedWhiteSpace(std::string_view text);

}  // namespace diro::shopping::detail
