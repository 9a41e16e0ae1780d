// A stand-in for libshell_app: shows a label and tells the test its entry-point arguments.
#include <gtk/gtk.h>

#include "diro_engine/application_host.h"
#include "diro_engine/method_channel.h"

using namespace diro::engine;

extern "C" __attribute__((visibility("default"))) void diro_application_main(ApplicationHost* host) {
  EncodableList arguments;
  for (const auto& argument : host->entrypointArguments()) arguments.emplace_back(argument);
  MethodChannel channel(host->messenger(), "test/started");
  channel.invokeMethod("arguments", EncodableValue(arguments));
  host->mountRoot(gtk_label_new("fake application"));
}
