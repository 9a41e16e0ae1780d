/*
 * Converts between UTF-8 and UTF-16 and counts code units; input that cannot be converted becomes
 * U+FFFD instead of an error.
 */
#include "utf16_units.h"

#include <glib.h>

namespace diro::codex::detail {

std::u16string toUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    gunichar c = g_utf8_get_char_validated(at, end - at);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      // Not UTF-8 (the JSON decoder refuses such text, so this is never library text).
      units.push_back(0xFFFD);
      ++at;
      continue;
    }
    if (c >= 0x10000) {
      // For example, U+1D11E leaves 0xD11E, which splits into 0x34 and 0x11E and gives the pair
      // D834 DD1E.
      c -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(c));
    }
    at = g_utf8_next_char(at);
  }
  return units;
}

std::string toUtf8(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  char buffer[6];
  for (std::size_t i = 0; i < units.size(); ++i) {
    gunichar c = units[i];
    if (isHighSurrogate(units[i]) && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      // Joins a surrogate pair and steps over its second half; a surrogate without its partner
      // becomes U+FFFD below.
      c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    text.append(buffer, g_unichar_to_utf8(c, buffer));
  }
  return text;
}

int unitsBefore(std::string_view text, std::size_t bytes) {
  int units = 0;
  for (std::size_t i = 0; i < bytes && i < text.size(); ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    // Continuation bytes add nothing, so each character is counted at its lead byte; four-byte
    // characters start at 0xF0 and need two units.
    if ((byte & 0xC0) == 0x80) continue;
    units += byte >= 0xF0 ? 2 : 1;
  }
  return units;
}

}  // namespace diro::codex::detail
