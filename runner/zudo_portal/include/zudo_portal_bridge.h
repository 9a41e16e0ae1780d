#pragma once

#include <gtk/gtk.h>

#include "diro_engine/engine_view.h"

// Registers the embedded video and radio player ("diro/youtube_player" and
// "diro/zudo_portal", one handler), the outgoing "diro/media_keys" channel with the power-key
// reader and the volume keys, the thermal hold and the player's playback lease. The state
// lives as long as the window.
void diro_zudo_portal_register(GtkWindow* window, GtkOverlay* overlay, diro::engine::EngineView* view);
