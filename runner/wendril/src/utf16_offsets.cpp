/*
 * Converts UTF-8 byte offsets to UTF-16 offsets by decoding forward from a saved boundary; the
 * free function uses a throwaway counter that starts at zero.
 */
#include "utf16_offsets.h"

#include <string_view>

#include "diro_wendril/strict_utf8.h"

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
  // A character must end at or before the offset, so decoding sees only the text before it.
  const std::string_view before = std::string_view(text_).substr(0, byteOffset);
  // Works on copies, so a failed conversion leaves the saved boundary valid for the next call.
  uint64_t position = position_;
  uint64_t count = unitsBefore_;
  while (position < byteOffset) {
    uint32_t codePoint = 0;
    const std::size_t length = DecodeStrictUtf8(before, position, codePoint);
    if (length == 0) return false;
    // A code point above U+FFFF takes a surrogate pair: F0 9F 98 80 adds 4 to the position but 2
    // to the count.
    count += codePoint > 0xFFFF ? 2 : 1;
    position += length;
  }
  position_ = position;
  unitsBefore_ = count;
  *units = count;
  return true;
}

}  // namespace diro::wendril
