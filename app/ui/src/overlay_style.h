#pragma once

namespace diro::ui {

// Adds the default look of barriers, sheets, dialogs and snack bars to the default screen,
// once, below the application's own theme.
void installOverlayStyle();

}  // namespace diro::ui
