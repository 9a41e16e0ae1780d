#pragma once

#include <gtk/gtk.h>

namespace diro::engine {
class EngineView;
}

// Opens the "diro/wendril" text-correction channel on the view's messenger. The channel's
// state is attached to `window` and released with it.
void diro_wendril_register(GtkWindow* window, diro::engine::EngineView* view);
