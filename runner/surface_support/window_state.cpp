#include "window_state.h"

namespace diro::runner {

namespace {

// Runs before the window's own destroy handler takes its children down.
void releaseOnDestroy(GtkWidget* window, gpointer key) {
  g_object_set_data(G_OBJECT(window), static_cast<const char*>(key), nullptr);
}

}  // namespace

void attachToWindow(GtkWindow* window, const char* key, gpointer state, GDestroyNotify release) {
  g_object_set_data_full(G_OBJECT(window), key, state, release);
  g_signal_connect(window, "destroy", G_CALLBACK(releaseOnDestroy), const_cast<char*>(key));
}

}  // namespace diro::runner
