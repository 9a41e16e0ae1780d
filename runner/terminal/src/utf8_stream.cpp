#include "utf8_stream.h"

#include <glib.h>

namespace diro::terminal {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD";

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes a character starting with `lead` needs; 0 for a byte that cannot start one.
std::size_t sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Where an unfinished character at the end of `text` begins, or text.size() when it ends
// on a boundary.
std::size_t unfinishedTail(const std::string& text) {
  const std::size_t size = text.size();
  const std::size_t lookBack = size < 3 ? size : 3;
  for (std::size_t back = 1; back <= lookBack; ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if (isContinuation(byte)) continue;
    const std::size_t needed = sequenceLength(byte);
    return needed > back ? size - back : size;
  }
  return size;
}

// The length of the invalid sequence at `bytes` (at most `available` bytes): a lead byte
// with the continuation bytes that could still have completed it, or one stray byte. The
// whole sequence becomes one U+FFFD.
std::size_t invalidSequenceLength(const unsigned char* bytes, std::size_t available) {
  const unsigned char lead = bytes[0];
  const std::size_t needed = sequenceLength(lead);
  if (needed < 2) return 1;
  // The second byte's range excludes overlong forms, surrogates and code points above U+10FFFF.
  unsigned char lowest = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  unsigned char highest = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  std::size_t length = 1;
  while (length < needed && length < available && bytes[length] >= lowest && bytes[length] <= highest) {
    lowest = 0x80;
    highest = 0xBF;
    ++length;
  }
  return length;
}

}  // namespace

std::string validUtf8(const std::string& bytes) {
  std::string text;
  text.reserve(bytes.size());
  const char* cursor = bytes.data();
  const char* const end = bytes.data() + bytes.size();
  while (cursor < end) {
    const gchar* validEnd = nullptr;
    g_utf8_validate_len(cursor, end - cursor, &validEnd);
    text.append(cursor, validEnd);
    cursor = validEnd;
    if (cursor >= end) break;
    if (*cursor == '\0') {
      text.push_back('\0');
      ++cursor;
      continue;
    }
    text.append(kReplacement);
    cursor += invalidSequenceLength(reinterpret_cast<const unsigned char*>(cursor), end - cursor);
  }
  return text;
}

std::string Utf8Stream::feed(const char* data, std::size_t size) {
  pending_.append(data, size);
  const std::size_t tail = unfinishedTail(pending_);
  std::string text = validUtf8(pending_.substr(0, tail));
  pending_.erase(0, tail);
  return text;
}

std::string Utf8Stream::flush() {
  std::string text = validUtf8(pending_);
  pending_.clear();
  return text;
}

}  // namespace diro::terminal
