#pragma once

// Positions in a text for editing. Texts are held as UTF-8 (as GTK holds them), but every
// position that fields, controllers and the correction layer exchange counts UTF-16 code
// units, so that an emoji is two units wherever the text is measured.

#include <cstddef>
#include <string>
#include <string_view>

namespace diro::platform {

// The UTF-16 length of the UTF-8 `text`. A byte that does not start a well-formed character
// (overlong forms, encoded surrogates and values past U+10FFFF are not) counts as one unit.
int utf16Length(std::string_view text);

// The UTF-16 offset of the byte offset `byteOffset` (clamped to the text; an offset inside a
// character counts as that character's start).
int utf16OffsetOfByte(std::string_view text, std::size_t byteOffset);

// The byte offset of the UTF-16 offset `units` (clamped to 0 and the text's length; an offset
// between the two units of a surrogate pair falls back to the start of its character).
std::size_t byteOffsetOfUtf16(std::string_view text, int units);

// The UTF-16 offset of character number `characters` (as GTK counts positions in an entry).
int utf16OffsetOfCharacter(std::string_view text, int characters);
// The character number (GTK's position) of the UTF-16 offset `units`, rounded down inside a
// surrogate pair.
int characterOfUtf16Offset(std::string_view text, int units);

// The UTF-16 code units of the UTF-8 `text`; a byte that does not start a well-formed
// character becomes U+FFFD, one unit, as utf16Length counts it.
std::u16string toUtf16(std::string_view text);
// The UTF-8 text of `units`; a lone surrogate becomes U+FFFD.
std::string fromUtf16(std::u16string_view units);

}  // namespace diro::platform
