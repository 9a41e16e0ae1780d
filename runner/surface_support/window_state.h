#pragma once

#include <gtk/gtk.h>

namespace diro::runner {

// Attaches a bridge's state to the window under `key` (a string literal) with `release` as
// its release function, and releases it as soon as the window is destroyed: while the
// engine view and the overlay are still alive, so the release function may still use the
// channels and remove its overlay child.
void attachToWindow(GtkWindow* window, const char* key, gpointer state, GDestroyNotify release);

}  // namespace diro::runner
