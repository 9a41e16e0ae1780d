/*
 * Colour arithmetic on packed 32-bit values, with alpha in the top byte, then red, green and blue.
 * Results are rounded and limited per channel before packing, so one channel cannot spill into the
 * next.
 */
#include <diro/ui/color.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace diro::ui {
namespace {

int channel(double value) { return static_cast<int>(std::clamp(std::lround(value), 0L, 255L)); }

Argb compose(int a, int r, int g, int b) {
  return (static_cast<Argb>(a) << 24) | (static_cast<Argb>(r) << 16) | (static_cast<Argb>(g) << 8) |
         static_cast<Argb>(b);
}

double linearised(int component) {
  const double c = component / 255.0;
  return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

// Replaces the alpha the colour had instead of scaling it: 0.5 gives 127.5, rounded to 128.
Argb withOpacity(Argb colour, double opacity) {
  return compose(channel(std::clamp(opacity, 0.0, 1.0) * 255.0), redOf(colour), greenOf(colour),
                 blueOf(colour));
}

// Alpha is mixed like the colours. A `t` outside 0 to 1 extrapolates until each channel hits its
// limit.
Argb mix(Argb from, Argb to, double t) {
  auto lerp = [t](int a, int b) { return channel(a + (b - a) * t); };
  return compose(lerp(alphaOf(from), alphaOf(to)), lerp(redOf(from), redOf(to)),
                 lerp(greenOf(from), greenOf(to)), lerp(blueOf(from), blueOf(to)));
}

double relativeLuminance(Argb colour) {
  return 0.2126 * linearised(redOf(colour)) + 0.7152 * linearised(greenOf(colour)) +
         0.0722 * linearised(blueOf(colour));
}

// The order of the arguments does not matter. Equal colours give 1, black on white 21; alpha is
// ignored.
double contrastRatio(Argb a, Argb b) {
  const double first = relativeLuminance(a);
  const double second = relativeLuminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

std::string cssColor(Argb colour) {
  char text[48];
  std::snprintf(text, sizeof text, "rgba(%d,%d,%d,%.4g)", redOf(colour), greenOf(colour), blueOf(colour),
                alphaOf(colour) / 255.0);
  return text;
}

}  // namespace diro::ui
