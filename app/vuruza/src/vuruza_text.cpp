#include "vuruza_text.h"

#include <diro/platform/utf16_text.h>

#include <glib.h>

namespace diro::vuruza::detail {
namespace {

// White space as text fields trim it: Unicode spaces and separators, NEL and the byte-order
// mark.
bool isSpace(gunichar c) { return c == 0x85 || c == 0xFEFF || g_unichar_isspace(c); }

// The code point at `at`, and where the next one starts; an invalid byte reads as itself.
gunichar decodeAt(std::string_view text, std::size_t at, std::size_t& next) {
  const char* here = text.data() + at;
  gunichar c = g_utf8_get_char_validated(here, static_cast<gssize>(text.size() - at));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
    next = at + 1;
    return static_cast<gunichar>(static_cast<unsigned char>(*here)) | 0x80000000u;
  }
  next = static_cast<std::size_t>(g_utf8_next_char(here) - text.data());
  return c;
}

}  // namespace

bool isBlank(std::string_view text) { return trimmed(text).empty(); }

std::string trimmed(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = 0;
  bool seenContent = false;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t next = 0;
    gunichar c = decodeAt(text, at, next);
    if (!isSpace(c)) {
      if (!seenContent) start = at;
      seenContent = true;
      end = next;
    }
    at = next;
  }
  if (!seenContent) return {};
  return std::string(text.substr(start, end - start));
}

std::string firstUtf16Units(std::string_view text, int units) {
  if (units <= 0) return {};
  return std::string(text.substr(0, platform::byteOffsetOfUtf16(text, units)));
}

bool isUtf8(std::string_view bytes) {
  return g_utf8_validate_len(bytes.data(), bytes.size(), nullptr) != FALSE;
}

}  // namespace diro::vuruza::detail
