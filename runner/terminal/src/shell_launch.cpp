#include "shell_launch.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>

extern char** environ;

namespace diro::terminal {

namespace {
constexpr char kLeaseVariable[] = "DIRO_MANAGED_LEASE_FD";
// The application shows the terminal's output as plain text, with no screen of a terminal
// emulator behind it: the shell is told so, and programs send it no control sequences (a
// prompt's bracketed-paste switch, colours, cursor moves) that would show as raw characters.
constexpr char kTerminalType[] = "TERM=dumb";
}

std::string loginShellFor(const char* passwordShell) {
  if (!passwordShell || passwordShell[0] == '\0') return "/bin/sh";
  return passwordShell;
}

std::string loginShell() {
  long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (bufferSize <= 0) bufferSize = 16384;
  std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
  struct passwd entry {};
  struct passwd* found = nullptr;
  int status;
  while ((status = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (1u << 20)) {
    buffer.resize(buffer.size() * 2);
  }
  return loginShellFor(status == 0 && found ? found->pw_shell : nullptr);
}

int leaseDescriptorFrom(const char* text) {
  if (!text || text[0] == '\0' || text[0] == '0') return -1;
  long long value = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return -1;
    value = value * 10 + (*c - '0');
    if (value > std::numeric_limits<int>::max()) return -1;
  }
  return value > 2 ? static_cast<int>(value) : -1;
}

ShellLaunch prepareShellLaunch(const std::string& shell) {
  ShellLaunch launch;
  launch.shell = shell;
  const std::size_t prefixLength = std::strlen(kLeaseVariable);
  for (char** entry = environ; entry && *entry; ++entry) {
    if (std::strncmp(*entry, kLeaseVariable, prefixLength) == 0 && (*entry)[prefixLength] == '=') {
      launch.leaseDescriptor = leaseDescriptorFrom(*entry + prefixLength + 1);
      continue;
    }
    if (std::strncmp(*entry, "TERM=", 5) == 0) continue;
    launch.environment.emplace_back(*entry);
  }
  launch.environment.emplace_back(kTerminalType);
  return launch;
}

}  // namespace diro::terminal
