#pragma once

// Hue, chroma and tone (HCT): the colour space of the published Material colour system. Hue
// and chroma come from the CAM16 appearance model under the default viewing conditions, tone
// is CIE L*. Only what the tonal scheme needs: the hue and chroma of a colour, and the sRGB
// colour closest to a given hue, chroma and tone.

#include <diro/ui/color.h>

namespace diro::ui::material {

struct Cam16HueChroma {
  double hue;
  double chroma;
};

Cam16HueChroma hueChromaOf(Argb colour);

// The in-gamut colour with exactly `tone` and `hue`, and the chroma closest to `chroma`.
Argb solveHct(double hueDegrees, double chroma, double tone);

}  // namespace diro::ui::material
