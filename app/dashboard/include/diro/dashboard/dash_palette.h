#pragma once

// The two visual styles of the dashboard and their four constant palettes of fourteen slots.

#include <diro/ui/color.h>

#include <string>

namespace diro::dashboard {

enum class DiroDashVisualStyle { royalLinen, cloudWhite };

// "Blue Linen" or "Royal Glass", as the style menu shows it.
std::string diroDashVisualStyleLabel(DiroDashVisualStyle style);
// "DiroDashVisualStyle.royalLinen" or "DiroDashVisualStyle.cloudWhite".
std::string toString(DiroDashVisualStyle style);

struct DiroDashPalette {
  ui::Argb background;        // page background
  ui::Argb surface;           // cards, sheets, dialogs
  ui::Argb panel;             // panels and filled areas under surfaces
  ui::Argb primary;           // filled buttons and emphasis
  ui::Argb action;            // actions, links, selected labels
  ui::Argb onPrimary;         // text and icons on primary
  ui::Argb ink;               // body text
  ui::Argb muted;             // secondary text
  ui::Argb border;            // outlines and dividers
  ui::Argb accent;            // icons and highlights
  ui::Argb softAccent;        // selected fills and soft highlights
  ui::Argb scriptureSurface;  // background of scripture passages
  ui::Argb frame;             // background of the route frame
  ui::Argb topbar;            // app-bar background

  bool operator==(const DiroDashPalette&) const = default;
};

// The palette of a style by day or at night: always the same object for the same arguments.
const DiroDashPalette& diroDashPaletteOf(DiroDashVisualStyle style, bool night);

}  // namespace diro::dashboard
