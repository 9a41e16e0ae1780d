#include "process_launch.h"

#include <diro/platform/async_result.h>

#include <diro/platform/errors.h>
#include <diro/platform/process.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace diro::platform::detail {
namespace {

// What the child is prepared with, and where it writes down its process id: a page that the
// fork leaves shared between the two.
struct ChildPreparation {
  const LaunchSetup* setup;
  volatile pid_t* startedPid;
};

// Runs in the child before exec (only async-signal-safe calls).
void prepareChild(gpointer data) {
  const auto* preparation = static_cast<const ChildPreparation*>(data);
  ::setpgid(0, 0);
  ::signal(SIGPIPE, SIG_DFL);
  if (preparation->setup->umask) ::umask(*preparation->setup->umask);
  if (preparation->startedPid) *preparation->startedPid = ::getpid();
}

// One page shared with the children forked while it is held.
class SharedPidPage {
 public:
  SharedPidPage() {
    void* page = ::mmap(nullptr, sizeof(pid_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) pid_ = static_cast<volatile pid_t*>(page);
  }
  ~SharedPidPage() {
    if (pid_) ::munmap(const_cast<pid_t*>(pid_), sizeof(pid_t));
  }
  SharedPidPage(const SharedPidPage&) = delete;
  SharedPidPage& operator=(const SharedPidPage&) = delete;

  // Null when the page could not be had.
  volatile pid_t* pid() const { return pid_; }

 private:
  volatile pid_t* pid_ = nullptr;
};

// A child that exits without reading all of its input leaves a closed pipe behind; writing the
// rest must fail with EPIPE rather than end the application with SIGPIPE.
void ignoreBrokenPipes() {
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

LaunchedChild launchChild(const std::filesystem::path& program,
                          const std::vector<std::string>& arguments, const LaunchSetup& setup,
                          std::string& failure) {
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
  // Both outlive the spawn, which runs the child setup (in the child) before it returns.
  SharedPidPage startedPid;
  ChildPreparation preparation{&setup, startedPid.pid()};
  g_subprocess_launcher_set_child_setup(launcher.get(), prepareChild, &preparation, nullptr);
  ignoreBrokenPipes();

  std::vector<const char*> argv;
  argv.push_back(program.c_str());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  GErrorHolder error;
  LaunchedChild launched;
  launched.process = GObjectRef<GSubprocess>::adopt(
      g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
  if (!launched.process) {
    failure = error.message();
    return launched;
  }
  if (startedPid.pid()) {
    launched.pid = *startedPid.pid();
  } else if (const char* identifier = g_subprocess_get_identifier(launched.process.get())) {
    launched.pid = static_cast<pid_t>(std::atoi(identifier));
  }
  return launched;
}

void signalGroup(pid_t group, int signal) {
  if (group > 0) ::kill(-group, signal);
}

}  // namespace diro::platform::detail
