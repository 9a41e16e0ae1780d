// Stands in for the application: writes its entry-point arguments, one a line, to the file
// named by DIRO_TEST_ARGUMENTS_FILE, shows a label, and once the label is in its window writes
// the window's default size ("WxH") to the file named by DIRO_TEST_WINDOW_FILE.
#include <cstdlib>
#include <fstream>

#include <gtk/gtk.h>

#include "diro_engine/application_host.h"

static void writeWindowSize(GtkWidget* widget, gpointer) {
  const char* path = std::getenv("DIRO_TEST_WINDOW_FILE");
  GtkWidget* window = gtk_widget_get_toplevel(widget);
  if (!path || !GTK_IS_WINDOW(window)) return;
  int width = 0;
  int height = 0;
  gtk_window_get_default_size(GTK_WINDOW(window), &width, &height);
  std::ofstream(path) << width << 'x' << height;
}

extern "C" __attribute__((visibility("default"))) void diro_application_main(diro::engine::ApplicationHost* host) {
  if (const char* path = std::getenv("DIRO_TEST_ARGUMENTS_FILE")) {
    std::ofstream out(path);
    for (const auto& argument : host->entrypointArguments()) out << argument << '\n';
  }
  GtkWidget* label = gtk_label_new("stand-in application");
  g_signal_connect(label, "map", G_CALLBACK(writeWindowSize), nullptr);
  host->mountRoot(label);
}
