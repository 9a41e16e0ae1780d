#include "fitness_text.h"

#include <cstdint>

namespace diro::wellbeing::detail {
namespace {

// The code point at `at` (advancing it); an invalid byte stands for itself.
std::uint32_t nextCodePoint(std::string_view text, std::size_t& at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || at + static_cast<std::size_t>(length) > text.size()) {
    ++at;
    return lead;
  }
  std::uint32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(at + static_cast<std::size_t>(i));
    if ((next & 0xC0) != 0x80) {
      ++at;
      return lead;
    }
    point = (point << 6) | (next & 0x3F);
  }
  at += static_cast<std::size_t>(length);
  return point;
}

bool isSpace(std::uint32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0xFEFF;
}

// Characters from U+E000 to U+FFFF are single units above every surrogate, so they sort after
// the characters written with surrogate pairs.
std::uint32_t utf16Rank(std::uint32_t c) { return c >= 0xE000 && c <= 0xFFFF ? c + 0x200000 : c; }

}  // namespace

bool isBlank(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    if (!isSpace(nextCodePoint(text, at))) return false;
  }
  return true;
}

bool utf16Less(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const std::uint32_t x = utf16Rank(nextCodePoint(a, i));
    const std::uint32_t y = utf16Rank(nextCodePoint(b, j));
    if (x != y) return x < y;
  }
  return i >= a.size() && j < b.size();
}

}  // namespace diro::wellbeing::detail
