/*
 * Walks the text one decoded sequence at a time and stops at the first offset where the decoder
 * returns length zero.
 */
#include "utf8_validation.h"

#include "diro_wendril/strict_utf8.h"

namespace diro::wendril {

bool IsStrictUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    uint32_t codePoint = 0;
    const std::size_t length = DecodeStrictUtf8(text, i, codePoint);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

}  // namespace diro::wendril
