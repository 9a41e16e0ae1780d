/*
 * Trims white space off both ends of a UTF-8 view by decoding one character at a time, and returns
 * a narrower view of the same bytes without copying, so the caller's buffer must outlive the
 * result.
 */
#include "blank_text.h"

#include <glib.h>

namespace diro::messenger::detail {
namespace {

bool isSpace(gunichar c) { return c == 0xFEFF || g_unichar_isspace(c); }

// The length in bytes of the white space at the start of `text` (invalid UTF-8 is kept).
std::size_t leadingSpace(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const char* here = text.data() + at;
    gunichar c = g_utf8_get_char_validated(here, static_cast<gssize>(text.size() - at));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isSpace(c)) break;
    at = static_cast<std::size_t>(g_utf8_next_char(here) - text.data());
  }
  return at;
}

std::size_t trailingSpace(std::string_view text) {
  std::size_t end = text.size();
  while (end > 0) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte: for U+3000, stored as E3 80
    // 80, start goes from end - 1 to end - 3.
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    gunichar c = g_utf8_get_char_validated(text.data() + start, static_cast<gssize>(end - start));
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2) || !isSpace(c)) break;
    end = start;
  }
  return text.size() - end;
}

}  // namespace

std::string_view trimmedView(std::string_view text) {
  text.remove_prefix(leadingSpace(text));
  text.remove_suffix(trailingSpace(text));
  return text;
}

}  // namespace diro::messenger::detail
