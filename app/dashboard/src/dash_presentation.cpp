#include <diro/dashboard/dash_presentation.h>

namespace diro::dashboard {
namespace {

DiroDashPalette paletteOf(DiroDashVisualStyle style, bool night) {
  if (night) {
    return {"#14110d", "#1f1a14", "#2a231b", "#f3e9d2", "#b8aa8c", "#d8b560",
            "#e7c977", "#3a3024", "#5a4a32"};
  }
  if (style == DiroDashVisualStyle::cloudWhite) {
    return {"#f7f8fa", "#ffffff", "#eef1f5", "#1d2230", "#6b7280", "#8a6d2f",
            "#a7832f", "#f3ead3", "#d7dbe2"};
  }
  return {"#f4ecdc", "#fbf6ea", "#efe3c8", "#2b2116", "#7a6a52", "#8a6d2f",
          "#a7832f", "#ecdcb4", "#d9c79f"};
}

std::string styleSheet(const DiroDashPalette& p) {
  return ".diro-dash-root { background-color: " + p.background + "; color: " + p.ink + "; }\n"
         ".diro-dash-surface { background-color: " + p.surface + "; color: " + p.ink +
         "; border: 1px solid " + p.border + "; border-radius: 14px; }\n"
         ".diro-dash-muted { color: " + p.muted + "; }\n"
         ".diro-dash-frame-bar { background-color: " + p.panel + "; border-bottom: 1px solid " +
         p.border + "; }\n"
         ".diro-dash-frame-bar button { color: " + p.action + "; }\n";
}

}  // namespace

void DiroDashPresentation::setStyle(DiroDashVisualStyle style) const {
  if (settings_.onStyleChanged) settings_.onStyleChanged(style);
}

void DiroDashPresentation::setNight(bool night) const {
  if (settings_.onNightChanged) settings_.onNightChanged(night);
}

void DiroDashPresentation::setTempleCube(bool enabled) const {
  if (settings_.onTempleCubeChanged) settings_.onTempleCubeChanged(enabled);
}

DiroDashTheme DiroDashPresentation::themeFor(DiroDashVisualStyle style, bool night) {
  DiroDashPalette palette = paletteOf(style, night);
  std::string css = styleSheet(palette);
  return {std::move(palette), std::move(css)};
}

}  // namespace diro::dashboard
