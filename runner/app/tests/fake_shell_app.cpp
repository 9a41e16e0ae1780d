// Stands in for the application: writes its entry-point arguments, one a line, to the file
// named by DIRO_TEST_ARGUMENTS_FILE and shows a label.
#include <cstdlib>
#include <fstream>

#include <gtk/gtk.h>

#include "diro_engine/application_host.h"

extern "C" __attribute__((visibility("default"))) void diro_application_main(diro::engine::ApplicationHost* host) {
  if (const char* path = std::getenv("DIRO_TEST_ARGUMENTS_FILE")) {
    std::ofstream out(path);
    for (const auto& argument : host->entrypointArguments()) out << argument << '\n';
  }
  host->mountRoot(gtk_label_new("stand-in application"));
}
