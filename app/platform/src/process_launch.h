#pragma once

// What every child of the application is started with: a process group of its own (so it can
// be stopped together with anything it starts), the default SIGPIPE action back, the runner's
// library variables removed from its environment, and no descriptor of ours but the pipes
// asked for (GSubprocess closes every other one in the child).

#include <diro/platform/gobject_ref.h>

#include <gio/gio.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::platform::detail {

struct LaunchSetup {
  GSubprocessFlags flags = G_SUBPROCESS_FLAGS_NONE;
  // Variables set for the child.
  std::vector<std::pair<std::string, std::string>> environment;
  // When false the child gets `environment` only; when true the application's own
  // environment (without the library variables) comes first.
  bool inheritEnvironment = true;
  std::optional<std::filesystem::path> workingDirectory;
  // The child's file mode creation mask; none keeps the application's.
  std::optional<mode_t> umask;
};

struct LaunchedChild {
  GObjectRef<GSubprocess> process;
  // The child's process id, which its process group shares. The child writes it down itself
  // as it starts: GSubprocess forgets the id of a child it has reaped, and a child may have
  // ended and been reaped before the launch returns, while the group it made lives on.
  pid_t pid = 0;
};

// Starts `program` (absolute; ArgumentError otherwise) with `arguments`. Returns no process and
// sets `failure` when it cannot be started.
LaunchedChild launchChild(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments, const LaunchSetup& setup,
                          std::string& failure);

// Sends `signal` to the child's whole process group. Safe from any thread.
void signalGroup(pid_t group, int signal);

}  // namespace diro::platform::detail
