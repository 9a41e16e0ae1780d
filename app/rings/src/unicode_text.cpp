/*
 * Trims Unicode white space, lower-cases text and looks for control characters, decoding UTF-8
 * with GLib. trimText removes the prefix that leadingSpace measures, then walks back from the end.
 * A byte that cannot be decoded counts as a character that is not white space, so trimming stops
 * there.
 */
#include "unicode_text.h"

#include <glib.h>

#include <memory>

namespace diro::rings::detail {
namespace {

bool isSpace(gunichar c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

// The character starting at `at` and its length; an invalid byte is one character of its own.
std::pair<gunichar, std::size_t> decodeAt(std::string_view text, std::size_t at) {
  const char* start = text.data() + at;
  const gssize left = static_cast<gssize>(text.size() - at);
  gunichar c = g_utf8_get_char_validated(start, left);
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return {0xFFFD, 1};
  return {c, static_cast<std::size_t>(g_utf8_next_char(start) - start)};
}

}  // namespace

LeadingSpace leadingSpace(std::string_view text) {
  LeadingSpace result;
  while (result.bytes < text.size()) {
    auto [c, length] = decodeAt(text, result.bytes);
    if (!isSpace(c)) break;
    result.bytes += length;
    ++result.characters;
  }
  return result;
}

std::string_view trimText(std::string_view text) {
  text.remove_prefix(leadingSpace(text).bytes);
  // Step back one character at a time from the end.
  std::size_t end = text.size();
  while (end > 0) {
    std::size_t start = end - 1;
    // Goes back over at most three continuation bytes to the lead byte. With E2 80 83 (U+2003) as
    // the last of 5 bytes, start moves from 4 to 2, the length is 3, and end becomes 2.
    while (start > 0 && end - start < 4 &&
           (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    auto [c, length] = decodeAt(text, start);
    if (start + length != end) break;  // not one whole character: not white space
    if (!isSpace(c)) break;
    end = start;
  }
  return text.substr(0, end);
}

std::string lowerCase(std::string_view text) {
  std::unique_ptr<gchar, decltype(&g_free)> lowered(
      g_utf8_strdown(text.data(), static_cast<gssize>(text.size())), &g_free);
  return lowered ? std::string(lowered.get()) : std::string(text);
}

bool hasControlCharacter(std::string_view text) {
  // Bytes suffice: in UTF-8 each byte of a longer character is 0x80 or above.
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) return true;
  }
  return false;
}

}  // namespace diro::rings::detail
