#pragma once

namespace diro::ui {

// Adds the default look of barriers, sheets, dialogs and snack bars to the default screen,
// once, below the application's own theme.
void installOverlayStyle();

// Adds `css` to the default screen at the priority of the layer's default looks (above the
// GTK theme, below what the application installs), once per text.
void installDefaultStyle(const char* css);

}  // namespace diro::ui
