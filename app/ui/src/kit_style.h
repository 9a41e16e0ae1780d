#pragma once

namespace diro::ui {

// Adds the default look of the kit's fields, load states and pickers to the default screen,
// once, below the application's own theme. Colours come from the GTK theme's named colours,
// so the application's theme decides them.
void installKitStyle();

}  // namespace diro::ui
