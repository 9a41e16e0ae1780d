#include <diro/correction/wendril_text.h>

#include <glib.h>

namespace diro::correction {

std::u16string toUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    const gunichar character = g_utf8_get_char_validated(at, end - at);
    if (character == static_cast<gunichar>(-1) || character == static_cast<gunichar>(-2)) {
      units.push_back(u'\uFFFD');
      ++at;
      continue;
    }
    if (character >= 0x10000) {
      const gunichar offset = character - 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(character));
    }
    // A NUL character is one byte; g_utf8_next_char would read it as the end of a C string.
    at = character == 0 ? at + 1 : g_utf8_next_char(at);
  }
  return units;
}

std::size_t appendCharacterAt(std::u16string_view units, std::size_t at, std::string& out) {
  gunichar character = units[at];
  std::size_t width = 1;
  if (isHighSurrogate(units[at]) && at + 1 < units.size() && isLowSurrogate(units[at + 1])) {
    character = 0x10000 + ((units[at] - 0xD800) << 10) + (units[at + 1] - 0xDC00);
    width = 2;
  } else if (isHighSurrogate(units[at]) || isLowSurrogate(units[at])) {
    character = 0xFFFD;
  }
  char buffer[6];
  out.append(buffer, static_cast<std::size_t>(g_unichar_to_utf8(character, buffer)));
  return width;
}

std::string toUtf8(std::u16string_view units) {
  std::string text;
  text.reserve(units.size());
  for (std::size_t i = 0; i < units.size();) i += appendCharacterAt(units, i, text);
  return text;
}

bool isUtf16Boundary(std::u16string_view text, int offset) {
  if (offset < 0 || offset > static_cast<int>(text.size())) return false;
  if (offset == 0 || offset == static_cast<int>(text.size())) return true;
  return !(isHighSurrogate(text[offset - 1]) && isLowSurrogate(text[offset]));
}

}  // namespace diro::correction
