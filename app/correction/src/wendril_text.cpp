/*
 * Handles surrogate pairs when walking or cutting UTF-16 text, so that a character outside the
 * basic plane is kept whole.
 */
#include <diro/correction/wendril_text.h>

#include <glib.h>

namespace diro::correction {

// Returns the units consumed, for the caller to step by. D83D DE00 gives U+1F600 and 2; a lone
// surrogate becomes U+FFFD and gives 1. `at` must be below the size.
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

bool isUtf16Boundary(std::u16string_view text, int offset) {
  if (offset < 0 || offset > static_cast<int>(text.size())) return false;
  if (offset == 0 || offset == static_cast<int>(text.size())) return true;
  return !(isHighSurrogate(text[offset - 1]) && isLowSurrogate(text[offset]));
}

}  // namespace diro::correction
