#include "process_launch.h"

#include <diro/platform/async_result.h>

#include <diro/platform/errors.h>
#include <diro/platform/process.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace diro::platform::detail {
namespace {

// Runs in the child before exec (only async-signal-safe calls).
void prepareChild(gpointer data) {
  const auto* setup = static_cast<const LaunchSetup*>(data);
  ::setpgid(0, 0);
  ::signal(SIGPIPE, SIG_DFL);
  if (setup->umask) ::umask(*setup->umask);
}

// A child that exits without reading all of its input leaves a closed pipe behind; writing the
// rest must fail with EPIPE rather than end the application with SIGPIPE.
void ignoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

GObjectRef<GSubprocess> launchChild(const std::filesystem::path& program,
                                    const std::vector<std::string>& arguments,
                                    const LaunchSetup& setup, std::string& failure) {
  if (!program.is_absolute()) {
    throw ArgumentError("A tool is started by absolute path, not \"" + program.string() + "\".");
  }
  auto launcher = GObjectRef<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(setup.flags));
  if (!setup.inheritEnvironment) {
    const char* empty[] = {nullptr};
    g_subprocess_launcher_set_environ(launcher.get(), const_cast<gchar**>(empty));
  }
  for (const std::string& variable : scrubbedEnvironmentVariables()) {
    g_subprocess_launcher_unsetenv(launcher.get(), variable.c_str());
  }
  for (const auto& [name, value] : setup.environment) {
    g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
  }
  if (setup.workingDirectory) {
    g_subprocess_launcher_set_cwd(launcher.get(), setup.workingDirectory->c_str());
  }
  // The setup outlives the spawn, which runs the child setup before it returns.
  g_subprocess_launcher_set_child_setup(launcher.get(), prepareChild, const_cast<LaunchSetup*>(&setup), nullptr);
  ignoreBrokenPipes();

  std::vector<const char*> argv;
  argv.push_back(program.c_str());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  GErrorHolder error;
  auto process = GObjectRef<GSubprocess>::adopt(
      g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
  if (!process) failure = error.message();
  return process;
}

pid_t childPid(GSubprocess* process) {
  const char* identifier = g_subprocess_get_identifier(process);
  return identifier ? static_cast<pid_t>(std::atoi(identifier)) : 0;
}

void signalGroup(pid_t group, int signal) {
  if (group > 0) ::kill(-group, signal);
}

}  // namespace diro::platform::detail
