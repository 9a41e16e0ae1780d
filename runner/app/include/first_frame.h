#pragma once

#include <gtk/gtk.h>

// Runs once when the engine view has drawn its first frame: writes the readiness marker
// named by DIRO_FIRST_FRAME_FILE and logs which GL renderer the window offers.
void diro_first_frame(GtkWidget* view);
