/*
 * Picks label visibility and chip sizes from screen width, text scale and button size. At text
 * scale 1.5, a width of 800 gives chips of 112 * 1.5 = 168 with font size 13, and a width of 350
 * gives 42 with size 10.
 */
#include <diro/games/zezozor/zezozor_screen_layout.h>

#include <algorithm>

namespace diro::games {

ZezozorScreenLayout zezozorScreenLayout(double screenWidth, double textScale,
                                        const ZezozorResponsiveGeometry& geometry) {
  const double s = textScale;
  ZezozorScreenLayout layout;
  layout.showLabels = geometry.buttonSize >= 70 && s <= 1.3;
  layout.showChips = s <= 2 || screenWidth >= 360;
  layout.showMeterLabels = s <= 2;
  if (screenWidth >= 760) {
    layout.chipWidth = 112 * std::clamp(s, 1.0, 2.0);
  } else if (screenWidth < 360 && s > 1.3) {
    layout.chipWidth = 42;
  } else {
    layout.chipWidth = 54;
  }
  layout.chipFontSize = layout.chipWidth >= 100 ? 13 : 10;
  return layout;
}

}  // namespace diro::games
