#pragma once

// The one translator from a ThemeData record to a GTK style sheet. Pages pick the look with
// style classes and never write colours:
//   window, .diro-scaffold     page background and body text
//   .diro-app-bar              the top bar; .diro-app-bar-title its title
//   button.diro-filled         filled button (also GTK's .suggested-action)
//   button.diro-outlined       outlined button
//   button.diro-text           text button (also GTK's .flat)
//   button.diro-icon           48 x 48 icon button
//   .diro-chip                 chip (:checked selected, :disabled)
//   .diro-tab-bar              tab strip (stackswitcher or notebook)
//   .diro-segmented            segmented button row
//   .diro-list-tile            list tile (:selected)
//   .diro-card                 card
//   entry, textview            text input (:focus focused border)
//   .diro-dialog, .diro-dialog-title, .diro-dialog-content
//   .diro-bottom-sheet, .diro-drag-handle
//   .diro-popup-menu           popup menu
//   .diro-icon-color           icon colour
//   .diro-headline-large, -medium, -small, .diro-title-large, .diro-body-large, ...
//                              the text theme's styles

#include <diro/ui/theme_data.h>

#include <string>

namespace diro::ui {

std::string themeCss(const ThemeData& theme);

}  // namespace diro::ui
