/*
 * Sorts a 24-bit colour into family 0 for grays, black and white, or into one of twelve hue
 * families numbered from 1: 0x0000FF has hue 4, doubled to 8, so it lands in family 9.
 */
#include <diro/paint/ostrel_color_family.h>

#include <algorithm>
#include <cmath>

namespace diro::paint {

int diroOstrelColorFamily(std::uint32_t rgb) {
  const int r = static_cast<int>((rgb >> 16) & 0xFF);
  const int g = static_cast<int>((rgb >> 8) & 0xFF);
  const int b = static_cast<int>(rgb & 0xFF);
  const int most = std::max({r, g, b});
  const int least = std::min({r, g, b});
  if (most == least) return 0;
  const double spread = most - least;
  double hue = 0;
  if (r == most) {
    hue = std::fmod((g - b) / spread, 6.0);
    if (hue < 0) hue += 6.0;
  } else if (g == most) {
    hue = (b - r) / spread + 2;
  } else {
    hue = (r - g) / spread + 4;
  }
  return static_cast<int>(std::floor(hue * 2)) % 12 + 1;
}

}  // namespace diro::paint
