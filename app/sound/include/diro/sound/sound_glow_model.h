#pragma once

// The sound glow's arithmetic: the level of a block of monitor audio, the smoothing of the
// published level, the colour of a level, and the snapshot the controller publishes.

#include <cstdint>
#include <string_view>

namespace diro::sound {

struct DiroSoundGlowSnapshot {
  bool enabled = false;   // the preference is on
  bool visible = false;   // level above 0
  double level = 0;       // 0..1, smoothed
  std::uint32_t color = 0xFFD3202F;  // ARGB, the palette's colour of the level
  bool operator==(const DiroSoundGlowSnapshot&) const = default;
};

class DiroSoundGlowPalette {
 public:
  static constexpr std::uint32_t kRed = 0xFFD3202F;
  static constexpr std::uint32_t kAmber = 0xFFFFC400;
  static constexpr std::uint32_t kBlue = 0xFF2457FF;
  static constexpr std::uint32_t kViolet = 0xFF8B35D1;
  // Red to amber up to 0.25, to blue up to 0.5, to violet up to 1 (level limited to 0..1).
  static std::uint32_t at(double level);
};

// The level of a block of little-endian signed 16-bit samples: 0 for an empty or odd block, for
// an rms at or below 0.012; otherwise (rms - 0.012) x 4, limited to 0..1.
double diroSoundGlowMagnitude(std::string_view block);

// The next smoothed level from `current` towards `target` (limited to 0..1): 0.65 of the way
// when rising, 0.22 when falling; a fall to 0 below 0.02 snaps to 0.
double diroSoundGlowSmooth(double current, double target);

}  // namespace diro::sound
