/*
 * Runs a PulseAudio server for one test and starts client programs against it. The constructor
 * makes the directories, launches the server and polls it until it answers, leaving either the
 * running flag set or a sentence saying why not. The server and spawned tools go through one
 * launcher, which gives them the same private environment and a log file each. The destructor ends
 * the server before the directory member is removed.
 */
#include <diro/testing/private_pulse_server.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>

namespace diro::testing {
namespace {

constexpr gint64 kStartLimitUs = 10 * G_USEC_PER_SEC;

GSubprocessLauncher* launcherFor(const std::filesystem::path& dir, const std::string& address,
                                 const std::filesystem::path& log) {
  // Standard error is merged into standard output, so the one log file set below receives both.
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_MERGE);
  g_subprocess_launcher_set_stdout_file_path(launcher, log.c_str());
  g_subprocess_launcher_setenv(launcher, "HOME", dir.c_str(), TRUE);
  g_subprocess_launcher_setenv(launcher, "XDG_RUNTIME_DIR", (dir / "run").c_str(), TRUE);
  g_subprocess_launcher_setenv(launcher, "PULSE_RUNTIME_PATH", (dir / "run").c_str(), TRUE);
  g_subprocess_launcher_setenv(launcher, "PULSE_STATE_PATH", (dir / "state").c_str(), TRUE);
  // Clients find this server through the variable and need no server argument of their own.
  g_subprocess_launcher_setenv(launcher, "PULSE_SERVER", address.c_str(), TRUE);
  // No session bus: the server must not find or start one.
  g_subprocess_launcher_setenv(launcher, "DBUS_SESSION_BUS_ADDRESS", "disabled:", TRUE);
  g_subprocess_launcher_unsetenv(launcher, "DISPLAY");
  return launcher;
}

// Output goes to a log file in the private directory, named after the program.
GSubprocess* launch(const std::filesystem::path& dir, const std::string& address,
                    const std::vector<std::string>& argv, std::string& error) {
  std::vector<const char*> args;
  for (const std::string& a : argv) args.push_back(a.c_str());
  // GLib expects a null-terminated array. The pointers borrow from argv, which outlives the spawn
  // call.
  args.push_back(nullptr);
  // The name depends only on the program's file name, so "/usr/bin/paplay" writes paplay.log, and
  // a second run of it starts that file afresh.
  const std::filesystem::path log = dir / (std::filesystem::path(argv.front()).filename().string() + ".log");
  GSubprocessLauncher* launcher = launcherFor(dir, address, log);
  GError* failure = nullptr;
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, args.data(), &failure);
  g_object_unref(launcher);
  if (!process) {
    error = failure->message;
    g_error_free(failure);
  }
  return process;
}

}  // namespace

PrivatePulseServer::PrivatePulseServer() {
  std::filesystem::create_directories(dir_.path() / "run");
  std::filesystem::create_directories(dir_.path() / "state");
  const std::string socket = (dir_.path() / "native").string();
  address_ = "unix:" + socket;
  // The server program is the first "pulseaudio" on PATH, so that a run can be shown what a
  // test does when the server cannot start (an unusable one put first).
  std::unique_ptr<gchar, decltype(&g_free)> program(g_find_program_in_path("pulseaudio"), &g_free);
  if (!program) {
    failure_ = "The private PulseAudio server cannot start: no pulseaudio program is on PATH.";
    return;
  }
  // -n: no default script, so nothing but these two modules is loaded (no hardware, no
  // session bus, no network). --system=false keeps it a per-user server although tests may
  // run as root.
  std::string startFailure;
  server_ = launch(dir_.path(), address_,
                   {program.get(), "-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
                    "--disallow-exit", "--use-pid-file=false", "--realtime=false", "--high-priority=false",
                    "--log-target=stderr", "--log-level=error",
                    "-L", "module-native-protocol-unix socket=" + socket + " auth-anonymous=1",
                    "-L", "module-null-sink sink_name=speaker"},
                   startFailure);
  if (!server_) {
    failure_ = "The private PulseAudio server (" + std::string(program.get()) + ") cannot start: " + startFailure;
    return;
  }
  const gint64 deadline = g_get_monotonic_time() + kStartLimitUs;
  bool exited = false;
  // The socket file may exist before the server answers, so readiness also needs a successful
  // "pactl info". Checking the file first avoids running pactl while it could only fail.
  while (g_get_monotonic_time() < deadline) {
    if (std::filesystem::exists(socket) && pactl({"info"}).exitCode == 0) {
      running_ = pactl({"set-default-source", "speaker.monitor"}).exitCode == 0;
      if (!running_) failure_ = "The private PulseAudio server refused its default source.";
      return;
    }
    // GLib gives a null identifier once the process has ended, so a server that fails early is
    // reported without waiting for the deadline.
    if (g_subprocess_get_identifier(server_) == nullptr) {
      exited = true;
      break;
    }
    g_usleep(50 * 1000);
  }
  // Reached when the server exited or the time ran out. After a time-out the process may still be
  // running; server_ stays set, so the destructor stops it.
  failure_ = "The private PulseAudio server (" + std::string(program.get()) + ") " +
             (exited ? "ended before it was ready." : "was not ready within 10 seconds.");
  const std::string text = log(std::filesystem::path(program.get()).filename().string());
  if (!text.empty()) failure_ += " It wrote: " + text.substr(0, 2000);
}

// Gives an empty string when the program has no log file yet.
std::string PrivatePulseServer::log(const std::string& program) const {
  std::ifstream file(dir_.path() / (program + ".log"));
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

PrivatePulseServer::~PrivatePulseServer() {
  // Null when no program was found or the launch failed, so there is nothing to stop.
  if (!server_) return;
  g_subprocess_send_signal(server_, SIGTERM);
  const gint64 deadline = g_get_monotonic_time() + 3 * G_USEC_PER_SEC;
  // The server gets up to three seconds to end after SIGTERM. One still alive then is killed, and
  // the wait below returns only once it is gone.
  while (g_subprocess_get_identifier(server_) != nullptr && g_get_monotonic_time() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(10 * 1000);
  }
  if (g_subprocess_get_identifier(server_) != nullptr) g_subprocess_force_exit(server_);
  g_subprocess_wait(server_, nullptr, nullptr);
  g_object_unref(server_);
}

ToolRun PrivatePulseServer::pactl(const std::vector<std::string>& arguments) const {
  // This goes through runTool rather than the launcher above, so the server is named on the
  // command line.
  std::vector<std::string> argv{"/usr/bin/pactl", "--server=" + address_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return runTool(argv);
}

// Returns null when the tool cannot be started. Otherwise the caller owns the reference, which
// waitFor() releases.
GSubprocess* PrivatePulseServer::spawn(const std::vector<std::string>& argv) const {
  std::string error;
  return launch(dir_.path(), address_, argv, error);
}

// Takes over the caller's reference, so the process must not be used afterwards. The exit status
// is read only after a normal exit, as GLib requires: a tool that exits with 3 gives 3.
int waitFor(GSubprocess* process) {
  g_subprocess_wait(process, nullptr, nullptr);
  const int code = g_subprocess_get_if_exited(process) ? g_subprocess_get_exit_status(process) : -1;
  g_object_unref(process);
  return code;
}

}  // namespace diro::testing
