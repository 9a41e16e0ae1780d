#pragma once

#include <cstddef>
#include <string>

namespace diro::terminal {

// Turns a stream of bytes, read in arbitrary pieces, into valid UTF-8 text. A character
// whose bytes are split between two reads is held back until its remaining bytes arrive,
// so it comes out whole; bytes that can never form a character become U+FFFD.
class Utf8Stream {
 public:
  // The text that the bytes read so far complete.
  std::string feed(const char* data, std::size_t size);
  // Whatever is still held back, as text (the stream has ended).
  std::string flush();

 private:
  std::string pending_;
};

// `bytes` with every invalid sequence replaced by one U+FFFD (NUL bytes are kept). An
// invalid sequence is a stray byte, or a lead byte with those of its continuation bytes
// that arrived before the sequence broke off.
std::string validUtf8(const std::string& bytes);

}  // namespace diro::terminal
