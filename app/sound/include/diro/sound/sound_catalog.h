#pragma once

// DiroSoundCatalog: the speaker-contour settings that exist. A setting is a frequency emphasis
// in hertz (0: none) and a contour, 0 to 3, which is the speaker-contour plug-in's quality
// preset (the stored file and the Sound page call it "quality").

#include <array>
#include <string_view>

namespace diro::sound {

struct DiroSoundSetting {
  int frequency = 0;
  int contour = 0;
  bool operator==(const DiroSoundSetting&) const = default;
};

class DiroSoundCatalog {
 public:
  // In the Sound page's order; 0 is "Off".
  static constexpr std::array<int, 11> kFrequencies{0, 174, 285, 396, 417, 432, 528, 639, 741, 852, 963};
  // Indexed by contour.
  static constexpr std::array<std::string_view, 4> kContourLabels{"Original", "Alpha · Balanced",
                                                                  "Beta · Clear speech", "Omega · Warm"};

  static bool supports(int frequency, int contour);
};

}  // namespace diro::sound
