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
//   .diro-field-label, -hint, -helper, -error, -counter   the parts of a labelled field
//                              (.diro-field-focused, .diro-field-invalid on the field)
//   .diro-snack-bar, tooltip   snack bars and tooltips
//   checkbutton, radiobutton   check boxes and radios (fill, mark, side and wash by state)
//   expander.diro-expansion-tile   an expansion tile (:checked while expanded)
//   .diro-list-tile-title, -subtitle, -leading, -trailing
//   .diro-headline-large, -medium, -small, .diro-title-large, .diro-body-large, ...
//                              the text theme's styles

#include <diro/ui/theme_data.h>

#include <string>

namespace diro::ui {

// `scope` (a selector such as ".diro-theme-3") confines every rule to a subtree: a subtree that
// carries that style class gets the theme, the rest of the screen keeps its own.
std::string themeCss(const ThemeData& theme, const std::string& scope = {});

}  // namespace diro::ui
