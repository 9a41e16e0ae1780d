#include "utf16_offsets.h"

namespace diro::wendril {

bool Utf8ByteOffsetToUtf16(const std::string& text, uint64_t byteOffset, uint64_t* units) {
  return Utf16OffsetCounter(text).UnitsBefore(byteOffset, units);
}

bool Utf16OffsetCounter::UnitsBefore(uint64_t byteOffset, uint64_t* units) {
  if (units == nullptr || byteOffset > text_.size()) return false;
  if (byteOffset < position_) {
    position_ = 0;
    unitsBefore_ = 0;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text_.data());
  uint64_t position = position_;
  uint64_t count = unitsBefore_;
  while (position < byteOffset) {
    const unsigned char lead = bytes[position];
    uint64_t length = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80) {
      length = 1;
      codePoint = lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      codePoint = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      codePoint = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      codePoint = lead & 0x07u;
    } else {
      return false;
    }
    // The character must end at or before the offset (and inside the text).
    if (length > byteOffset - position) return false;
    for (uint64_t k = 1; k < length; ++k) {
      const unsigned char next = bytes[position + k];
      if ((next & 0xC0u) != 0x80u) return false;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    count += codePoint > 0xFFFF ? 2 : 1;
    position += length;
  }
  position_ = position;
  unitsBefore_ = count;
  *units = count;
  return true;
}

}  // namespace diro::wendril
