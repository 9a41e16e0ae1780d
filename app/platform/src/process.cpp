#include <diro/platform/process.h>

#include "async_result.h"

#include <diro/platform/errors.h>

#include <gio/gio.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace diro::platform {
namespace {

// Runs in the child before exec: a process group of its own, so a time-out kills the tool
// together with anything it started (which would otherwise hold the output pipes open).
void startOwnProcessGroup(gpointer) { ::setpgid(0, 0); }

std::string bytesToString(GBytes* bytes) {
  if (!bytes) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return std::string(data ? data : "", size);
}

class ProcessGroupKiller {
 public:
  explicit ProcessGroupKiller(GSubprocess* process) {
    const char* identifier = g_subprocess_get_identifier(process);
    if (identifier) pid_ = static_cast<pid_t>(std::atoi(identifier));
  }
  void kill() const {
    if (pid_ > 0) ::kill(-pid_, SIGKILL);
  }

 private:
  pid_t pid_ = 0;
};

}  // namespace

const std::vector<std::string>& scrubbedEnvironmentVariables() {
  static const std::vector<std::string> kVariables = {
      "LD_LIBRARY_PATH", "LD_PRELOAD", "GTK_PATH", "GTK_IM_MODULE", "GTK_IM_MODULE_FILE"};
  return kVariables;
}

Task<ProcessResult> runProcess(std::filesystem::path program, std::vector<std::string> arguments,
                               ProcessOptions options) {
  if (!program.is_absolute()) {
    throw ArgumentError("A tool is started by absolute path, not \"" + program.string() + "\".");
  }
  options.cancel.throwIfCancelled();

  auto launcher = GObjectRef<GSubprocessLauncher>::adopt(g_subprocess_launcher_new(
      static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                    G_SUBPROCESS_FLAGS_STDERR_PIPE)));
  for (const std::string& variable : scrubbedEnvironmentVariables()) {
    g_subprocess_launcher_unsetenv(launcher.get(), variable.c_str());
  }
  for (const auto& [name, value] : options.environment) {
    g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value.c_str(), TRUE);
  }
  if (options.workingDirectory) {
    g_subprocess_launcher_set_cwd(launcher.get(), options.workingDirectory->c_str());
  }
  g_subprocess_launcher_set_child_setup(launcher.get(), startOwnProcessGroup, nullptr, nullptr);

  std::vector<const char*> argv;
  argv.push_back(program.c_str());
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);

  ProcessResult result;
  detail::GErrorHolder spawnError;
  auto process = GObjectRef<GSubprocess>::adopt(
      g_subprocess_launcher_spawnv(launcher.get(), argv.data(), spawnError.out()));
  if (!process) {
    result.outcome = ProcessOutcome::failedToStart;
    result.failure = spawnError.message();
    co_return result;
  }

  ProcessGroupKiller killer(process.get());
  bool timedOut = false;
  TimerHandle deadline = startMainLoopTimer(options.timeout, [&timedOut, killer] {
    timedOut = true;
    killer.kill();
  });
  // Cancellation may come from any thread; killing is safe from any thread.
  auto cancelFlag = std::make_shared<std::atomic<bool>>(false);
  CancellationRegistration onCancel = options.cancel.onCancel([cancelFlag, killer] {
    cancelFlag->store(true);
    killer.kill();
  });

  // Without stdin text the child reads end of file at once (never the application's stdin).
  const std::string stdinText = options.stdinText.value_or(std::string());
  GBytes* stdinBytes = g_bytes_new(stdinText.data(), stdinText.size());
  detail::AsyncResultAwaiter communicate([&](GAsyncReadyCallback done, gpointer data) {
    // No cancellable: the call must always drain the pipes and reap the child.
    g_subprocess_communicate_async(process.get(), stdinBytes, nullptr, done, data);
  });
  GAsyncResult* finished = co_await communicate;
  g_bytes_unref(stdinBytes);
  deadline.cancel();
  onCancel.reset();
  const bool cancelled = cancelFlag->load();

  GBytes* out = nullptr;
  GBytes* err = nullptr;
  detail::GErrorHolder communicateError;
  g_subprocess_communicate_finish(process.get(), finished, &out, &err, communicateError.out());
  result.stdoutText = bytesToString(out);
  result.stderrText = bytesToString(err);
  if (out) g_bytes_unref(out);
  if (err) g_bytes_unref(err);

  if (cancelled) throw OperationCancelled();
  if (timedOut) {
    result.outcome = ProcessOutcome::timedOut;
  } else if (g_subprocess_get_if_exited(process.get())) {
    result.outcome = ProcessOutcome::exited;
    result.exitCode = g_subprocess_get_exit_status(process.get());
  } else if (g_subprocess_get_if_signaled(process.get())) {
    result.outcome = ProcessOutcome::signalled;
    result.signal = g_subprocess_get_term_sig(process.get());
  } else {
    result.outcome = ProcessOutcome::failedToStart;
    result.failure = communicateError ? communicateError.message() : "The tool did not finish.";
  }
  co_return result;
}

ToolResolver::ToolResolver() : directories_(systemDirectories()) {}

ToolResolver::ToolResolver(std::vector<std::filesystem::path> directories)
    : directories_(std::move(directories)) {}

ToolResolver& ToolResolver::shared() {
  static ToolResolver resolver;
  return resolver;
}

std::vector<std::filesystem::path> ToolResolver::systemDirectories() {
  return {"/usr/local/sbin", "/usr/local/bin", "/usr/sbin", "/usr/bin", "/sbin", "/bin"};
}

std::optional<std::filesystem::path> ToolResolver::find(std::string_view name) const {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    throw ArgumentError("A tool is named by its bare file name, not \"" + std::string(name) +
                        "\".");
  }
  for (const auto& directory : directories_) {
    std::filesystem::path candidate = directory / std::string(name);
    std::error_code error;
    if (std::filesystem::is_regular_file(candidate, error) &&
        ::access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
  }
  return std::nullopt;
}

std::filesystem::path ToolResolver::require(std::string_view name) const {
  auto found = find(name);
  if (!found) throw ToolNotFound(std::string(name));
  return *found;
}

void ToolResolver::setDirectories(std::vector<std::filesystem::path> directories) {
  directories_ = std::move(directories);
}

}  // namespace diro::platform
