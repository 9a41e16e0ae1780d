#pragma once

namespace diro::ui {

// Adds the default look of the kit's fields, load states and pickers to the default screen,
// once, below the application's own theme (whose translator gives every part of a field its
// colour). Colours come from the GTK theme's named colours, for screens without a theme.
void installKitStyle();

}  // namespace diro::ui
