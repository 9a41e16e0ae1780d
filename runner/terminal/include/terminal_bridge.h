#pragma once

#include <gtk/gtk.h>

#include "diro_engine/engine_view.h"

// Registers the "diro/terminal" channel: the user's login shell in a pseudo-terminal, at
// most one per window, whose output and end come back as "state" events. The state lives as
// long as the window.
void diro_terminal_register(GtkWindow* window, diro::engine::EngineView* view);
