#pragma once

// The twenty painting palettes, each drawn from one artwork: its title (which a painting made
// with it carries as its palette name), painter, period, twenty opaque colours (ramps of the
// work's main hues from dark to light, then its accents) and one sentence about it.

#include <diro/paint/paint_stroke.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::paint {

struct PaintingPalette {
  std::string title;
  std::string artist;
  std::string era;
  std::array<PaintColor, 20> colors;
  std::string description;
};

// The palettes in their fixed order (indexes 0 to 19).
const std::vector<PaintingPalette>& diroPaintingPalettes();

// The index of the palette titled `title`, or nothing.
std::optional<int> diroPaintingPaletteIndex(std::string_view title);

}  // namespace diro::paint
