#include <diro/ui/theme_css.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace diro::ui {
namespace {

std::string px(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%gpx", value);
  return text;
}

std::string font(const TextStyle& style) {
  std::string css;
  if (!style.fontFamily.empty()) {
    css += "font-family: \"" + style.fontFamily + "\"" +
           (style.fallbackFamily.empty() ? "" : ", " + style.fallbackFamily) + ";";
  }
  if (style.size > 0) css += "font-size: " + px(style.size) + ";";
  if (style.weight > 0) css += "font-weight: " + std::to_string(style.weight) + ";";
  if (style.letterSpacing != 0) css += "letter-spacing: " + px(style.letterSpacing) + ";";
  if (style.color) css += "color: " + cssColor(*style.color) + ";";
  return css;
}

std::string shape(const ShapeBorder& s) {
  std::string css;
  if (s.bottomRadius) {
    css += "border-radius: " + px(s.radius) + " " + px(s.radius) + " " + px(*s.bottomRadius) + " " +
           px(*s.bottomRadius) + ";";
  } else {
    css += "border-radius: " + px(s.radius) + ";";
  }
  if (s.side) {
    css += "border: " + px(s.side->width) + " solid " + cssColor(s.side->color) + ";";
  } else {
    css += "border-style: none;";
  }
  return css;
}

std::string padding(const EdgeInsets& insets) {
  return "padding: " + px(insets.vertical) + " " + px(insets.horizontal) + ";";
}

std::string button(const ButtonTheme& b) {
  std::string css = "background-image: none;";
  if (b.background) css += "background-color: " + cssColor(*b.background) + ";";
  if (b.foreground) css += "color: " + cssColor(*b.foreground) + ";";
  // GTK's minimum sizes are of the content box: the padding is part of the 48 x 48.
  if (b.minHeight > 0) css += "min-height: " + px(std::max(0.0, b.minHeight - 2 * b.padding.vertical)) + ";";
  if (b.minWidth > 0) css += "min-width: " + px(std::max(0.0, b.minWidth - 2 * b.padding.horizontal)) + ";";
  if (b.padding.horizontal > 0 || b.padding.vertical > 0) css += padding(b.padding);
  css += font(b.textStyle) + shape(b.shape);
  return css;
}

// A soft shadow standing in for an elevation.
std::string shadow(Argb colour, double elevation) {
  if (elevation <= 0) return "box-shadow: none;";
  return "box-shadow: 0 " + px(elevation) + " " + px(elevation * 2) + " " + cssColor(colour) + ";";
}

}  // namespace

std::string themeCss(const ThemeData& t) {
  const ColorScheme& c = t.colorScheme;
  std::ostringstream css;
  css << "window, .diro-scaffold { background-color: " << cssColor(t.scaffoldBackground)
      << "; color: " << cssColor(c.onSurface) << ";"
      << (t.fontFamily.empty() ? "" : " font-family: \"" + t.fontFamily + "\";") << " }\n";
  css << "separator { background-color: " << cssColor(t.dividerColor) << "; }\n";

  const AppBarTheme& bar = t.appBar;
  css << ".diro-app-bar { background-color: " << cssColor(bar.background) << "; color: "
      << cssColor(bar.foreground) << "; border-bottom: " << px(bar.bottomBorder.width) << " solid "
      << cssColor(bar.bottomBorder.color) << "; " << shadow(bar.shadowColor, bar.elevation) << " }\n";
  css << ".diro-app-bar button { color: " << cssColor(bar.foreground)
      << "; background-image: none; background-color: transparent; border-style: none; box-shadow: none; }\n";
  css << ".diro-app-bar-title { " << font(bar.titleTextStyle) << " }\n";

  css << "button.diro-filled, button.suggested-action { " << button(t.filledButton) << " }\n";
  css << "button.diro-outlined { " << button(t.outlinedButton) << " }\n";
  css << "button.diro-text, button.flat { " << button(t.textButton) << " }\n";
  css << "button.diro-icon { " << button(t.iconButton) << " }\n";

  const ChipTheme& chip = t.chip;
  css << ".diro-chip { background-image: none; background-color: " << cssColor(chip.color) << "; "
      << padding(chip.padding) << shape(chip.shape) << font(chip.labelStyle) << " box-shadow: none; }\n";
  css << ".diro-chip:checked { background-color: " << cssColor(chip.selectedColor) << "; }\n";
  css << ".diro-chip:disabled { background-color: " << cssColor(chip.disabledColor) << "; }\n";
  css << ".diro-chip .diro-chip-secondary { " << font(chip.secondaryLabelStyle) << " }\n";

  const TabBarTheme& tabs = t.tabBar;
  css << ".diro-tab-bar button, .diro-tab-bar tab { background-image: none; background-color: "
      << cssColor(tabs.overlayIdle) << "; color: " << cssColor(tabs.unselectedLabelColor) << "; "
      << padding(tabs.labelPadding) << font(tabs.unselectedLabelStyle) << " border-style: none; }\n";
  css << ".diro-tab-bar button:checked, .diro-tab-bar tab:checked { background-color: "
      << cssColor(tabs.indicatorFill) << "; color: " << cssColor(tabs.labelColor) << "; "
      << font(tabs.labelStyle) << shape(tabs.indicator) << " }\n";
  css << ".diro-tab-bar button:focus, .diro-tab-bar button:active { background-color: "
      << cssColor(tabs.overlayActive) << "; }\n";

  const SegmentedButtonTheme& seg = t.segmentedButton;
  css << ".diro-segmented button { background-image: none; background-color: " << cssColor(seg.background)
      << "; color: " << cssColor(seg.foreground) << "; min-height: " << px(seg.minHeight)
      << "; min-width: " << px(seg.minWidth) << "; " << padding(seg.padding) << font(seg.textStyle)
      << shape(seg.shape) << " }\n";
  css << ".diro-segmented button:checked { background-color: " << cssColor(seg.selectedBackground)
      << "; color: " << cssColor(seg.selectedForeground) << "; }\n";
  css << ".diro-segmented button:disabled { color: " << cssColor(seg.disabledForeground) << "; }\n";

  const ListTileTheme& tile = t.listTile;
  css << ".diro-list-tile { color: " << cssColor(tile.textColor) << "; " << shape(tile.shape)
      << " padding: " << px(tile.contentPadding.vertical + tile.minVerticalPadding) << " "
      << px(tile.contentPadding.horizontal) << "; }\n";
  css << ".diro-list-tile:selected { background-color: " << cssColor(tile.selectedTileColor)
      << "; color: " << cssColor(tile.selectedColor) << "; }\n";
  css << ".diro-list-tile image { color: " << cssColor(tile.iconColor) << "; }\n";

  const CardTheme& card = t.card;
  css << ".diro-card { background-color: " << cssColor(card.color) << "; " << shape(card.shape)
      << shadow(card.shadowColor, card.elevation) << " }\n";

  const InputDecorationTheme& input = t.inputDecoration;
  css << "entry, textview.diro-field { background-image: none; background-color: "
      << cssColor(input.fillColor) << "; " << shape(input.border) << " }\n";
  css << "textview.diro-field text { background-color: " << cssColor(input.fillColor) << "; }\n";
  css << "entry:focus, textview.diro-field:focus { " << shape(input.focusedBorder) << " }\n";

  const DialogTheme& dialog = t.dialog;
  css << ".diro-dialog { background-color: " << cssColor(dialog.background) << "; " << shape(dialog.shape)
      << shadow(c.shadow, dialog.elevation) << " }\n";
  css << ".diro-dialog-title { " << font(dialog.titleTextStyle) << " }\n";
  css << ".diro-dialog-content { " << font(dialog.contentTextStyle) << " }\n";

  const BottomSheetTheme& sheet = t.bottomSheet;
  css << ".diro-bottom-sheet { background-color: " << cssColor(sheet.background) << "; "
      << shape(sheet.shape) << shadow(c.shadow, sheet.elevation) << " }\n";
  css << ".diro-drag-handle { background-color: " << cssColor(sheet.dragHandleColor)
      << "; min-height: 4px; min-width: 32px; border-radius: 2px; }\n";

  const PopupMenuTheme& menu = t.popupMenu;
  css << ".diro-popup-menu, menu { background-color: " << cssColor(menu.color) << "; "
      << shape(menu.shape) << shadow(menu.shadowColor, menu.elevation) << font(menu.textStyle) << " }\n";

  const TextSelectionTheme& selection = t.textSelection;
  css << "entry, textview { caret-color: " << cssColor(selection.cursorColor) << "; }\n";
  css << "selection, entry selection, textview text selection { background-color: "
      << cssColor(selection.selectionColor) << "; }\n";
  css << ".diro-icon-color { color: " << cssColor(t.iconColor) << "; }\n";

  const std::pair<const char*, const TextStyle*> styles[] = {
      {"headline-large", &t.textTheme.headlineLarge}, {"headline-medium", &t.textTheme.headlineMedium},
      {"headline-small", &t.textTheme.headlineSmall}, {"title-large", &t.textTheme.titleLarge},
      {"title-medium", &t.textTheme.titleMedium},     {"title-small", &t.textTheme.titleSmall},
      {"body-large", &t.textTheme.bodyLarge},         {"body-medium", &t.textTheme.bodyMedium},
      {"body-small", &t.textTheme.bodySmall},         {"label-large", &t.textTheme.labelLarge},
      {"label-medium", &t.textTheme.labelMedium},     {"label-small", &t.textTheme.labelSmall},
  };
  for (const auto& [name, style] : styles) css << ".diro-" << name << " { " << font(*style) << " }\n";
  return css.str();
}

}  // namespace diro::ui
