/*
 * Converts between UTF-8 text and UTF-16, and translates positions in a UTF-8 string between
 * bytes, UTF-16 units and characters. The functions that read UTF-8 walk from the start with
 * stepAt(), so they agree on where characters begin and how malformed bytes count. Each call is
 * therefore linear in the text it passes over. A position inside a character is rounded down to
 * that character's start.
 */
#include <diro/platform/utf16_text.h>

#include <algorithm>
#include <cstdint>

namespace diro::platform {
namespace {

// The length in bytes of the character at `at` and its UTF-16 units. Only well-formed UTF-8
// makes a character (no overlong form, no encoded surrogate, nothing above U+10FFFF, as GLib
// validates it); any other byte is one character of one unit, so every walk always makes
// progress and no malformed sequence ever turns into a character it only resembles.
struct Step {
  std::size_t bytes;
  int units;
};

// Needs `at` to be below text.size(). Bytes that cannot lead a sequence, such as 0x80 or 0xC1,
// keep length 1 and skip the loop, as ASCII does.
Step stepAt(std::string_view text, std::size_t at) {
  const auto lead = static_cast<std::uint8_t>(text[at]);
  std::size_t length = 1;
  // The range of the second byte, which rules out overlong forms, surrogates and values past
  // U+10FFFF; later bytes are plain continuation bytes.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  // A sequence cut off by the end of the text counts byte by byte.
  if (at + length > text.size()) return {1, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<std::uint8_t>(text[at + i]);
    if (i == 1 ? (next < low || next > high) : (next & 0xC0) != 0x80) return {1, 1};
  }
  // Four-byte sequences are the characters above U+FFFF, which take a surrogate pair.
  return {length, length == 4 ? 2 : 1};
}

}  // namespace

int utf16Length(std::string_view text) {
  int units = 0;
  for (std::size_t at = 0; at < text.size();) {
    Step step = stepAt(text, at);
    at += step.bytes;
    units += step.units;
  }
  return units;
}

int utf16OffsetOfByte(std::string_view text, std::size_t byteOffset) {
  byteOffset = std::min(byteOffset, text.size());
  int units = 0;
  for (std::size_t at = 0; at < text.size();) {
    Step step = stepAt(text, at);
    // In "a😀" the emoji covers bytes 1 to 4, so offsets 1 to 4 all give 1 unit and offset 5 gives
    // 3.
    if (at + step.bytes > byteOffset) break;
    at += step.bytes;
    units += step.units;
  }
  return units;
}

std::size_t byteOffsetOfUtf16(std::string_view text, int units) {
  std::size_t at = 0;
  int seen = 0;
  while (at < text.size()) {
    Step step = stepAt(text, at);
    // Never splits a surrogate pair: in "a😀", 2 units give byte 1 and 3 units give byte 5. A
    // negative count gives 0, and one past the end gives the text's size.
    if (seen + step.units > units) break;
    at += step.bytes;
    seen += step.units;
  }
  return at;
}

int utf16OffsetOfCharacter(std::string_view text, int characters) {
  int units = 0;
  std::size_t at = 0;
  // A count past the end gives the length of the whole text; zero or less gives 0.
  for (int i = 0; i < characters && at < text.size(); ++i) {
    Step step = stepAt(text, at);
    at += step.bytes;
    units += step.units;
  }
  return units;
}

int characterOfUtf16Offset(std::string_view text, int units) {
  int characters = 0;
  int seen = 0;
  for (std::size_t at = 0; at < text.size();) {
    Step step = stepAt(text, at);
    // A character counts only when all its units fit, so an offset between two surrogates leaves
    // that character out.
    if (seen + step.units > units) break;
    at += step.bytes;
    seen += step.units;
    ++characters;
  }
  return characters;
}

std::u16string toUtf16(std::string_view text) {
  std::u16string units;
  // Enough for any input, since no character has more units than bytes.
  units.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const Step step = stepAt(text, at);
    const auto lead = static_cast<std::uint8_t>(text[at]);
    // Stays U+FFFD for a malformed byte, one unit as stepAt() counts it, so the result's size
    // equals utf16Length(text).
    char32_t c = 0xFFFD;
    if (step.bytes == 1) {
      if (lead < 0x80) c = lead;
    } else {
      // Keeps the payload bits of the lead byte: E2 82 AC starts as 0x2, then becomes 0x82 and
      // 0x20AC.
      c = lead & (0xFF >> (step.bytes + 1));
      for (std::size_t i = 1; i < step.bytes; ++i) {
        c = (c << 6) | (static_cast<std::uint8_t>(text[at + i]) & 0x3F);
      }
    }
    if (c >= 0x10000) {
      // U+1F600 leaves 0xF600, whose upper bits 0x3D and lower ten bits 0x200 give D83D DE00.
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
    at += step.bytes;
  }
  return units;
}

std::string fromUtf16(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  auto append = [&text](char32_t c) {
    if (c < 0x80) {
      text.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      text.push_back(static_cast<char>(0xC0 | (c >> 6)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      text.push_back(static_cast<char>(0xE0 | (c >> 12)));
      text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      text.push_back(static_cast<char>(0xF0 | (c >> 18)));
      text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  };
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char16_t unit = units[i];
    // Only a high surrogate directly followed by a low one is joined, and the extra ++i skips the
    // second half. A surrogate left alone becomes U+FFFD, because UTF-8 may not encode it.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      append(0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      append(0xFFFD);
    } else {
      append(unit);
    }
  }
  return text;
}

}  // namespace diro::platform
