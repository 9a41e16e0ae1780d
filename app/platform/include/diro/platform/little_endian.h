#pragma once

// Unsigned numbers in the fixed little-endian order of the kept files' headers, whatever the
// machine's own order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace diro::platform {

// Appends the lowest `bytes` bytes of `value` to `out`, lowest first.
inline void appendLittleEndian(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The number of `bytes` bytes at `at` in `in`, lowest first; the caller has checked the length.
inline std::uint64_t readLittleEndian(std::string_view in, std::size_t at, int bytes) {
  std::uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= std::uint64_t(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
  return value;
}

}  // namespace diro::platform
