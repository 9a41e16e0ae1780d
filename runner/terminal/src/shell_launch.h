#pragma once

#include <string>
#include <vector>

namespace diro::terminal {

// The login shell for a password-database shell field: the field itself, or "/bin/sh" when
// there is no entry (nullptr) or the field is empty.
std::string loginShellFor(const char* passwordShell);

// The login shell of the real user.
std::string loginShell();

// Everything the shell's process needs, prepared before the fork: after it, in a program
// with threads, only async-signal-safe calls may run.
struct ShellLaunch {
  std::string shell;
  // The runner's environment without DIRO_MANAGED_LEASE_FD, and with TERM=dumb in place of
  // the runner's own TERM.
  std::vector<std::string> environment;
  // The managed-launch lease descriptor to close in the child, -1 when none.
  int leaseDescriptor = -1;
};

// Reads the current environment. The managed-launch lease is the runner's own: a shell (or
// a background job it leaves behind) that held it would block every later release switch.
ShellLaunch prepareShellLaunch(const std::string& shell);

// The descriptor named by a DIRO_MANAGED_LEASE_FD value: decimal digits only, above 2, no
// leading zero; -1 otherwise.
int leaseDescriptorFrom(const char* text);

}  // namespace diro::terminal
