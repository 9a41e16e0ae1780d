#pragma once

// What the Zezozor screen shows at a screen width and text scale: the button labels (WELL,
// SPIT, AUTO), the LEVEL and SAFE chips with their width and type size, and the meter labels.

#include <diro/games/zezozor/zezozor_geometry.h>

namespace diro::games {

struct ZezozorScreenLayout {
  bool showLabels = false;       // buttons of 70 and more at a text scale of at most 1.3
  bool showChips = false;        // text scale at most 2, or a screen at least 360 wide
  bool showMeterLabels = false;  // text scale at most 2
  double chipWidth = 0;          // the most a chip may take
  double chipFontSize = 10;      // 13 pt on chips of 100 and more
};

ZezozorScreenLayout zezozorScreenLayout(double screenWidth, double textScale,
                                        const ZezozorResponsiveGeometry& geometry);

}  // namespace diro::games
