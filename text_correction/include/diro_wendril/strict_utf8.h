#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace diro::wendril {

// Decodes the character at `position` of `text` as strict UTF-8 (no overlong form, no encoded
// surrogate, nothing above U+10FFFF, not cut off by the end of `text`). Returns its length in
// bytes and sets `codePoint`, or returns 0 when no valid character starts there. Header-only,
// so that the runner's offset conversion decodes exactly as the library validates.
inline std::size_t DecodeStrictUtf8(std::string_view text, std::size_t position, uint32_t& codePoint) noexcept {
  if (position >= text.size()) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + position;
  const unsigned char lead = bytes[0];
  std::size_t length = 0;
  uint32_t value = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  if (length > text.size() - position) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((bytes[k] & 0xC0u) != 0x80u) return 0;
    value = (value << 6) | (bytes[k] & 0x3Fu);
  }
  constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return length;
}

}  // namespace diro::wendril
