#pragma once

#include <gtk/gtk.h>

#include "diro_engine/engine_view.h"

// Registers the runner's 3D model viewer on the window: the method channel
// "diro/native_model" on the engine's messenger and a GL surface laid over the engine view in
// `overlay`. Its state lives exactly as long as `window`.
void diro_native_model_register(GtkWindow* window, GtkOverlay* overlay, diro::engine::EngineView* view);
