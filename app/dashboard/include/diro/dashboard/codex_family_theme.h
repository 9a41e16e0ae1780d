#pragma once

// The one builder behind both Codex themes, the dark one of the library pages and the awake
// one: the same settings everywhere, with the colours, heading face and corners of the look.
// Everything the look does not name keeps the base's value.

#include <diro/ui/theme_data.h>

#include <string>

namespace diro::dashboard {

struct DiroCodexLook {
  ui::Argb primary = 0;   // accent of actions and icons
  ui::Argb outline = 0;   // borders, dividers and their derived colours
  ui::Argb onAccent = 0;  // text on the primary and secondary colours
  ui::Argb accent = 0;    // secondary: focused borders, buttons, selection, progress
  ui::Argb ink = 0, muted = 0;
  ui::Argb ground = 0;    // page and top bar
  ui::Argb surface = 0, raised = 0;
  ui::Argb scrim = 0, selectedChip = 0, iconOverlay = 0, selection = 0;
  std::string headingFamily, headingFallback;
  // Corners (their sides come from the outline or the accent).
  ui::ShapeBorder fieldCorner, cardCorner, dialogCorner, iconButtonCorner;
  double tooltipRadius = 0, scrollbarRadius = 0;
};

ui::ThemeData diroCodexFamilyTheme(const ui::ThemeData& base, const DiroCodexLook& look);

}  // namespace diro::dashboard
