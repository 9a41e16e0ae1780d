// Runs the start-up guard and environment preparation like the program does, then reports
// what a child process would see and waits until its standard input closes.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "managed_app_launch.h"
#include "process_environment.h"

int main() {
  auto launch = ostrel::core::ManagedAppLaunch::OpenEnvironment();
  if (!launch || !launch->Current()) {
    std::fputs("Managed application startup refused\n", stderr);
    return 75;
  }
  diro_prepare_environment();
  std::printf("second=%s\n", ostrel::core::ManagedAppLaunch::OpenEnvironment() ? "handle" : "none");
  std::printf("pulse=%s\n", std::getenv("PULSE_LATENCY_MSEC"));
  const char* lease = std::getenv("DIRO_MANAGED_LEASE_FD");
  std::printf("lease=%s\n", lease ? lease : "");
  std::fflush(stdout);
  if (lease) {
    // A child process inherits the lease descriptor.
    std::system("readlink /proc/$$/fd/$DIRO_MANAGED_LEASE_FD | sed 's/^/child=/'");
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char buffer[16];
  while (read(0, buffer, sizeof buffer) > 0) {
  }
  return 0;
}
