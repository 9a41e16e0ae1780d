/*
 * Does the arithmetic of the glow: loudness of a block of 16-bit samples, smoothing between
 * readings, and a colour for a level.
 */
#include <diro/sound/sound_glow_model.h>

#include <algorithm>
#include <cmath>

namespace diro::sound {
namespace {

std::uint32_t mix(std::uint32_t from, std::uint32_t to, double position) {
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Channels are blended one at a time so that none carries into its neighbour.
    const double a = (from >> shift) & 0xFF;
    const double b = (to >> shift) & 0xFF;
    result |= static_cast<std::uint32_t>(std::lround(a + (b - a) * position)) << shift;
  }
  return result;
}

}  // namespace

std::uint32_t DiroSoundGlowPalette::at(double level) {
  level = std::clamp(level, 0.0, 1.0);
  if (level <= 0.25) return mix(kRed, kAmber, level / 0.25);
  // Level 0.375 lies halfway in this stretch, as (0.375 - 0.25) / 0.25 is 0.5.
  if (level <= 0.5) return mix(kAmber, kBlue, (level - 0.25) / 0.25);
  return mix(kBlue, kViolet, (level - 0.5) / 0.5);
}

double diroSoundGlowMagnitude(std::string_view block) {
  if (block.empty() || block.size() % 2 != 0) return 0;
  double sum = 0;
  const std::size_t samples = block.size() / 2;
  for (std::size_t i = 0; i < samples; ++i) {
    const auto low = static_cast<std::uint8_t>(block[2 * i]);
    const auto high = static_cast<std::uint8_t>(block[2 * i + 1]);
    // The low byte comes first: the bytes 00 and 80 (hex) make -32768, which becomes -1.0.
    const auto sample = static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    const double x = sample / 32768.0;
    sum += x * x;
  }
  const double rms = std::sqrt(sum / static_cast<double>(samples));
  // Loudness up to 0.012 counts as silence; above it, an rms of 0.1 gives 0.352, and about 0.262
  // reaches 1.
  if (rms <= 0.012) return 0;
  return std::clamp((rms - 0.012) * 4, 0.0, 1.0);
}

double diroSoundGlowSmooth(double current, double target) {
  target = std::clamp(target, 0.0, 1.0);
  // Falling by a share of the rest would take long to reach 0, and the glow hides at exactly 0.
  if (target == 0 && current < 0.02) return 0;
  const double rate = target > current ? 0.65 : 0.22;
  return current + (target - current) * rate;
}

}  // namespace diro::sound
