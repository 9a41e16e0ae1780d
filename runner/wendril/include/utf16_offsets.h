#pragma once

#include <cstdint>
#include <string>

namespace diro::wendril {

// The number of UTF-16 code units before `byteOffset` in the UTF-8 `text`. False when `units`
// is null, the offset lies beyond the text or inside a character, or the bytes before it are
// not strict UTF-8.
bool Utf8ByteOffsetToUtf16(const std::string& text, uint64_t byteOffset, uint64_t* units);

// The same conversion for many offsets of one text. It resumes from the last offset it
// converted, so offsets asked in ascending order (the engine's edits) cost one walk over the
// text in all instead of one walk each.
class Utf16OffsetCounter {
 public:
  explicit Utf16OffsetCounter(const std::string& text) : text_(text) {}

  bool UnitsBefore(uint64_t byteOffset, uint64_t* units);

 private:
  const std::string& text_;
  // A character boundary of the text, with everything before it strict UTF-8.
  uint64_t position_ = 0;
  uint64_t unitsBefore_ = 0;
};

}  // namespace diro::wendril
