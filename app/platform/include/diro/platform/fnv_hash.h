#pragma once

// FNV-1a, 64 bits: a fast hash of bytes that is the same on every run and every machine, for
// names and checksums that need no defence against collisions made on purpose. It needs no
// library (the cryptographic hashes in crypto.h load OpenSSL).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace diro::platform {

inline std::uint64_t fnv1a64(const std::uint8_t* bytes, std::size_t size) {
  std::uint64_t hash = 14695981039346656037ull;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

inline std::uint64_t fnv1a64(std::string_view text) {
  return fnv1a64(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace diro::platform
