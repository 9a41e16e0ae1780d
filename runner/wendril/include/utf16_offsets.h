#pragma once

#include <cstdint>
#include <string>

namespace diro::wendril {

// The number of UTF-16 code units before `byteOffset` in the UTF-8 `text`. False when `units`
// is null, the offset lies beyond the text or inside a character, or the bytes before it are
// not strict UTF-8.
bool Utf8ByteOffsetToUtf16(const std::string& text, uint64_t byteOffset, uint64_t* units);

}  // namespace diro::wendril
