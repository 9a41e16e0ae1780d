#pragma once

// Running system tools. A tool is started by absolute path with an argument list (never
// through a shell), its output is always drained, its wait is bounded and it is killed (with
// everything it started) when the time runs out. The child's environment never carries the
// runner's library variables (LD_LIBRARY_PATH, LD_PRELOAD, GTK_PATH, GTK_IM_MODULE,
// GTK_IM_MODULE_FILE). The application ignores SIGPIPE from the first run on (a tool that
// stops reading its input must not end the application); tools get the default action back.
//
//   auto pactl = ToolResolver::shared().require("pactl");
//   ProcessResult result = co_await runProcess(pactl, {"get-sink-volume", "@DEFAULT_SINK@"});
//   if (!result.ok()) ...

#include <diro/platform/cancellation.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::platform {

struct ProcessOptions {
  // Written to the child's standard input, which is then closed. Without it the child reads
  // end of file at once.
  std::optional<std::string> stdinText;
  // The bound on the whole run, after which the child and its process group are killed.
  Milliseconds timeout{30000};
  // Variables set for the child (after the runner's library variables are removed).
  std::vector<std::pair<std::string, std::string>> environment;
  // False: the child gets exactly `environment` and inherits nothing of the application's.
  bool inheritEnvironment = true;
  std::optional<std::filesystem::path> workingDirectory;
  // Cancelling kills the child; the run then throws OperationCancelled.
  CancellationToken cancel;
  // The bytes kept of each output channel; later output is still read (so the child never
  // blocks on a full pipe) and dropped. None keeps everything.
  std::optional<std::size_t> outputLimit;
  // The clock of the time-out; none is the system clock.
  Clock* clock = nullptr;
  // For secrets (keys, pass phrases, plaintext): the run's own copies of the input and of
  // the output are zero-filled once it is over. The result's texts are the caller's to wipe.
  bool zeroFillBuffers = false;
};

enum class ProcessOutcome { exited, signalled, timedOut, failedToStart };

struct ProcessResult {
  ProcessOutcome outcome = ProcessOutcome::failedToStart;
  int exitCode = -1;      // when exited
  int signal = 0;         // when signalled
  std::string stdoutText;
  std::string stderrText;
  std::string failure;    // when failedToStart: why

  bool ok() const { return outcome == ProcessOutcome::exited && exitCode == 0; }
};

// The variables removed from every child's environment.
const std::vector<std::string>& scrubbedEnvironmentVariables();

// Runs `program` (an absolute path; anything else is an ArgumentError) with `arguments`.
Task<ProcessResult> runProcess(std::filesystem::path program, std::vector<std::string> arguments,
                               ProcessOptions options = {});

// Runs a system tool by absolute path with default options; tests hand in a fake one.
using ToolRunner = std::function<Task<ProcessResult>(std::filesystem::path, std::vector<std::string>)>;
// The runner that calls runProcess.
ToolRunner defaultToolRunner();

class ToolNotFound : public std::runtime_error {
 public:
  explicit ToolNotFound(const std::string& name)
      : std::runtime_error("The tool \"" + name + "\" is not installed."), name_(name) {}
  const std::string& name() const { return name_; }

 private:
  std::string name_;
};

// Finds system tools by name in a fixed list of system directories (never $PATH). Tests point
// it at a directory of fake tools.
class ToolResolver {
 public:
  ToolResolver();
  explicit ToolResolver(std::vector<std::filesystem::path> directories);

  // The resolver the application uses.
  static ToolResolver& shared();
  static std::vector<std::filesystem::path> systemDirectories();

  // The absolute path of the executable `name`, or nullopt. `name` must be a bare file name.
  std::optional<std::filesystem::path> find(std::string_view name) const;
  // As find(), but throws ToolNotFound.
  std::filesystem::path require(std::string_view name) const;

  void setDirectories(std::vector<std::filesystem::path> directories);
  const std::vector<std::filesystem::path>& directories() const { return directories_; }

 private:
  std::vector<std::filesystem::path> directories_;
};

}  // namespace diro::platform
