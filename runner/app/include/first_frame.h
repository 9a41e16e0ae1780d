#pragma once

#include <gtk/gtk.h>

// Runs once when the engine view has drawn its first frame: writes the readiness marker
// named by DIRO_FIRST_FRAME_FILE, then has the GPU probe program report, through the runner's
// log, which GL renderer the display offers.
void diro_first_frame(GtkWidget* view);
