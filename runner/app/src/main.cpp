/*
 * Checks the managed launch first and exits with 75, before any GTK call, if it is absent or not
 * current; otherwise prepares the environment and runs the application until it ends.
 */
#include <cstdio>

#include "managed_app_launch.h"
#include "my_application.h"
#include "process_environment.h"

int main(int argc, char** argv) {
  auto launch = ostrel::core::ManagedAppLaunch::OpenEnvironment();
  if (!launch || !launch->Current()) {
    std::fputs("Managed application startup refused\n", stderr);
    return 75;
  }
  diro_prepare_environment();

  MyApplication* application = my_application_new();
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  g_object_unref(application);
  launch.reset();  // the shared lock on launch.lock ends with the program
  return status;
}
