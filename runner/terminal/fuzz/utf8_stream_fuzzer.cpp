// Terminal output arrives in pieces of any size: whatever the bytes and wherever they are
// cut, the text sent on must be valid UTF-8, and valid input must come out unchanged.
#include <glib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "utf8_stream.h"

namespace {

// Valid UTF-8 in which NUL bytes are characters like any other.
bool validWithNul(const std::string& text) {
  std::size_t begin = 0;
  for (;;) {
    const std::size_t nul = text.find('\0', begin);
    const std::size_t end = nul == std::string::npos ? text.size() : nul;
    if (!g_utf8_validate(text.data() + begin, static_cast<gssize>(end - begin), nullptr)) return false;
    if (nul == std::string::npos) return true;
    begin = nul + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::size_t piece = 1 + data[0] % 7;
  const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
  diro::terminal::Utf8Stream stream;
  std::string output;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    output += stream.feed(input.data() + at, std::min(piece, input.size() - at));
  }
  output += stream.flush();
  if (!validWithNul(output)) std::abort();
  if (validWithNul(input) && output != input) std::abort();
  // Where the pieces are cut never changes the text.
  if (output != diro::terminal::validUtf8(input)) std::abort();
  return 0;
}
