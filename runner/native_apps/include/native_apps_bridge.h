#pragma once

#include <gtk/gtk.h>

#include "diro_engine/engine_view.h"

// Registers the "diro/native_apps" channel: the local media surface laid over the engine
// view in the overlay, and the activity events of touches on it. The state lives as long as
// the window.
void diro_native_apps_register(GtkWindow* window, GtkOverlay* overlay, diro::engine::EngineView* view);
