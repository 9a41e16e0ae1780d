/*
 * Gathers 16-bit little-endian samples into fixed blocks and turns each full block into one
 * loudness level from 0 to 1.
 */
#include <diro/wellbeing/glow_pcm.h>

#include <algorithm>
#include <cmath>

namespace diro::wellbeing {

std::vector<double> DiroGlowPcm::add(std::span<const std::uint8_t> bytes) {
  std::vector<double> levels;
  while (!bytes.empty()) {
    const std::size_t taken = std::min(bytes.size(), kBlockBytes - filled_);
    std::copy_n(bytes.begin(), taken, buffer_.begin() + static_cast<std::ptrdiff_t>(filled_));
    filled_ += taken;
    bytes = bytes.subspan(taken);
    // A partial block stays in buffer_ for the next call, even when a sample is cut in half.
    if (filled_ < kBlockBytes) break;
    levels.push_back(level());
    buffer_.fill(0);
    filled_ = 0;
  }
  return levels;
}

double DiroGlowPcm::level() const {
  constexpr std::size_t kSamples = kBlockBytes / 2;
  double sum = 0;
  for (std::size_t k = 0; k < kSamples; ++k) {
    const auto raw = static_cast<std::uint16_t>(buffer_[2 * k] | (buffer_[2 * k + 1] << 8));
    const double sample = static_cast<std::int16_t>(raw) / 32768.0;
    sum += sample * sample;
  }
  const double rms = std::sqrt(sum / kSamples);
  // An rms of 0.012 or less gives 0, 0.112 gives 0.4, and 0.262 or more gives 1.
  return std::clamp((rms - 0.012) * 4, 0.0, 1.0);
}

}  // namespace diro::wellbeing
