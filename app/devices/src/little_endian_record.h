#pragma once

// Reading fixed-offset little-endian fields from a record that native code handed over.
// Byte by byte, so neither the host's byte order nor the record's alignment matters.

#include <bit>
#include <cstddef>
#include <cstdint>

namespace diro::devices::detail {

class LittleEndianRecord {
 public:
  explicit LittleEndianRecord(const unsigned char* bytes) noexcept : bytes_(bytes) {}

  std::uint32_t u32(std::size_t offset) const noexcept { return static_cast<std::uint32_t>(read(offset, 4)); }
  std::uint64_t u64(std::size_t offset) const noexcept { return read(offset, 8); }
  // A 64-bit counter read as signed: 2^63 and above read as negative.
  std::int64_t i64(std::size_t offset) const noexcept { return static_cast<std::int64_t>(u64(offset)); }
  double f64(std::size_t offset) const noexcept { return std::bit_cast<double>(u64(offset)); }

 private:
  std::uint64_t read(std::size_t offset, std::size_t width) const noexcept {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes_[offset + i];
    return value;
  }

  const unsigned char* bytes_;
};

}  // namespace diro::devices::detail
