#pragma once

namespace diro::ui {

// Adds the default look of barriers, sheets, dialogs and snack bars to the default screen,
// once, below the application's own theme.
void installOverlayStyle();

// Adds the layer's default looks, the overlays' and the kit's (see installKitStyle), to the
// default screen as one sheet, once, above the GTK theme and below what the application installs.
void installDefaultStyles();

}  // namespace diro::ui
