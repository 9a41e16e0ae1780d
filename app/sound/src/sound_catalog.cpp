/*
 * Answers whether a frequency is in the known list and a contour index has a matching label.
 */
#include <diro/sound/sound_catalog.h>

#include <algorithm>

namespace diro::sound {

bool DiroSoundCatalog::supports(int frequency, int contour) {
  return std::find(kFrequencies.begin(), kFrequencies.end(), frequency) != kFrequencies.end() && contour >= 0 &&
         contour < static_cast<int>(kContourLabels.size());
}

}  // namespace diro::sound
