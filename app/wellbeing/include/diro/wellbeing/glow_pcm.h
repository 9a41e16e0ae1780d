#pragma once

// DiroGlowPcm: the sound level of raw capture, 100 ms at a time. Bytes are signed 16-bit
// little-endian mono samples at 8000 Hz; every 1600 bytes give one level 0..1 from the block's
// root mean square (0 up to 0.012, 1 from 0.262). An incomplete block waits for the next chunk.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace diro::wellbeing {

class DiroGlowPcm {
 public:
  static constexpr std::size_t kBlockBytes = 1600;

  // The levels of every block this chunk completes (possibly none).
  std::vector<double> add(std::span<const std::uint8_t> bytes);
  std::size_t buffered() const { return filled_; }

 private:
  double level() const;

  std::array<std::uint8_t, kBlockBytes> buffer_{};
  std::size_t filled_ = 0;
};

}  // namespace diro::wellbeing
