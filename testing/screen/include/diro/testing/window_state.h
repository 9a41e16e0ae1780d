#pragma once

// Window states in screen tests: what the display server reports when a window is focused,
// minimised or withdrawn, sent to the application as it would arrive.

#include <gdk/gdk.h>
#include <gtkmm/window.h>

namespace diro::testing {

// Sends a report that `window` is now in `state` (GdkWindowState flags). Throws
// ScreenTestFailure when the window is not realised.
void reportWindowState(Gtk::Window& window, int state);

}  // namespace diro::testing
