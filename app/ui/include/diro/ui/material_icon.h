#pragma once

// A glyph of the Material icon set, named by glyph and style ("home", rounded).

#include <string>

namespace diro::ui {

enum class DiroIconStyle { plain, rounded, outlined };

struct DiroMaterialIcon {
  std::string glyph;
  DiroIconStyle style = DiroIconStyle::plain;

  friend bool operator==(const DiroMaterialIcon&, const DiroMaterialIcon&) = default;
};

}  // namespace diro::ui
