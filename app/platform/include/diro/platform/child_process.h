#pragma once

// A long-lived child process: a server, a recogniser, a recorder, a keep-awake holder. It is
// started by absolute path (never through a shell) in a process group of its own, with the
// environment and file mode creation mask the caller chooses and none of the application's
// descriptors but its three pipes. Its output reaches the main loop line by line (or as raw
// bytes), its input can be written at any time, it can be paused and resumed, and it is
// stopped with SIGTERM (after SIGINT for tools that finish their file on it), then SIGKILL
// once a grace period has passed, together with anything it started. It is always reaped,
// also when the object goes away first (then without a grace period: the group is killed at
// once).
//
//   ChildProcessOptions options;
//   options.environment = {{"HOME", home}};
//   options.onOutputLine = [this](std::string line) { handle(line); };
//   auto child = ChildProcess::start("/usr/bin/pulseaudio", {"-n", "--daemonize=no"}, options);
//   child->write("load-module module-null-sink\n");
//   ChildExit exit = co_await child->stop();

#include <diro/platform/completer.h>
#include <diro/platform/gobject_ref.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <gio/gio.h>
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::platform {

// What the spawn step is asked to start.
struct ChildLaunch {
  std::filesystem::path program;
  std::vector<std::string> arguments;
  std::vector<std::pair<std::string, std::string>> environment;
  bool inheritEnvironment = false;
  std::optional<std::filesystem::path> workingDirectory;
  std::optional<mode_t> umask;
  // Whether standard output and standard error are wanted (else they go to /dev/null).
  bool pipeOutput = false;
  bool pipeErrors = false;
};

// A program as the spawn step started it.
struct SpawnedChild {
  // Its process id, which its process group shares; known also for a program that has already
  // ended.
  pid_t pid = 0;
  // Its standard streams; null for one that is not connected.
  GObjectRef<GOutputStream> input;
  GObjectRef<GInputStream> output;
  GObjectRef<GInputStream> errors;
  // Waits for its end, then calls `ended` once on the main loop with its wait status (as
  // waitpid(2) gives it), or with nullopt when the status cannot be read.
  std::function<void(std::function<void(std::optional<int> status)> ended)> waitForEnd;
};

// Starts a program; StateError "The program ... could not be started: ..." when it cannot.
using ChildSpawner = std::function<SpawnedChild(const ChildLaunch& launch)>;

// The spawn step unless another is given: the program by absolute path (ArgumentError for a
// relative one), never through a shell, in a process group of its own, with none of the
// application's descriptors but the pipes asked for.
SpawnedChild spawnChild(const ChildLaunch& launch);

struct ChildProcessOptions {
  // The child's environment: exactly these variables, unless `inheritEnvironment` is set (then
  // the application's own environment without the runner's library variables, with these
  // on top).
  std::vector<std::pair<std::string, std::string>> environment;
  bool inheritEnvironment = false;
  std::optional<std::filesystem::path> workingDirectory;
  // Each line of standard output or standard error, without its line end ("\n" or "\r\n"),
  // on the main loop.
  // A line longer than `maxLineBytes` arrives in pieces of that size; the last line arrives
  // also without a line end. Without a callback the stream is discarded.
  std::function<void(std::string line)> onOutputLine;
  std::function<void(std::string line)> onErrorLine;
  // Standard output as it is read, in chunks of any size, for children whose output is not
  // text (raw audio, images); beside onOutputLine when both are set.
  std::function<void(std::string_view bytes)> onOutputBytes;
  // Standard error likewise, for tools whose diagnostics are not line-based (progress lines
  // ended by "\r"); beside onErrorLine when both are set.
  std::function<void(std::string_view bytes)> onErrorBytes;
  std::size_t maxLineBytes = 64 * 1024;
  // How long stop() waits after SIGTERM before it sends SIGKILL.
  Milliseconds stopGracePeriod{3000};
  // For recorders and capture tools that write the end of their file on SIGINT (as on Ctrl+C):
  // stop() sends SIGINT first, and SIGTERM only when the child still runs after
  // `interruptGracePeriod`.
  bool interruptBeforeTerminate = false;
  Milliseconds interruptGracePeriod{3000};
  // The file mode creation mask of the child (umask(2)), for the files it creates; none keeps
  // the application's.
  std::optional<mode_t> umask;
  // Nothing: the system clock. It must outlive the child process object.
  Clock* clock = nullptr;
  // Starts the program; nothing: spawnChild. Tests hand a step of their own to reach what a
  // real program seldom does (streams that are not connected, an end that cannot be read).
  ChildSpawner spawn;
};

// How the child ended.
struct ChildExit {
  bool exited = false;  // by itself, with `exitCode`; otherwise by `signal`
  int exitCode = -1;
  int signal = 0;
  // False when the end could not be read: neither `exited` nor `signal` tells how it came.
  bool known = true;

  bool ok() const { return exited && exitCode == 0; }
};

class ChildProcess {
 public:
  // Starts the child. ArgumentError for a relative path; StateError "The program ... could not
  // be started: ..." when it cannot be started.
  static std::unique_ptr<ChildProcess> start(const std::filesystem::path& program,
                                             const std::vector<std::string>& arguments,
                                             ChildProcessOptions options = {});
  // Kills the child's process group when it is still running; no callback runs afterwards.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The child's process id, which is also its process group's; known also for a child that
  // ended before start() returned (its group may live on).
  pid_t pid() const;
  // False once the child has ended and its output has been read to the end.
  bool running() const;
  // Whether standard input, and standard output and error where the options read them, are
  // connected to the child.
  bool streamsConnected() const;

  // Queues `bytes` for the child's standard input; they are written in order. Writing after
  // closeInput(), or to a child that no longer reads, is dropped.
  void write(std::string bytes);
  // Closes standard input once everything queued has been written.
  void closeInput();
  // Completes once everything queued so far has reached the child: true, or false when the
  // input was closed or the child stopped reading first. A writer that waits for it before
  // writing more goes at the child's pace instead of buffering without limit.
  Task<bool> drained();

  // Stops the child's process group where it is (SIGSTOP), and lets it go on (SIGCONT). No
  // effect once the child has ended, or when it already is paused (or running).
  void pause();
  void resume();
  bool paused() const;

  // Completes when the child has ended and its output has been read to the end.
  Task<ChildExit> exited();
  // Sends SIGTERM to the child's group (SIGINT first with `interruptBeforeTerminate`), SIGKILL
  // after the grace period, and completes as exited() does. A paused child is resumed so that
  // it can end. Calling it again (or after the end) only waits.
  Task<ChildExit> stop();
  // Sends SIGKILL to the child's group at once, for a child that must end now (a tool that
  // overran its time, a player that never started); exited() tells when it has. No effect once
  // the child has ended.
  void kill();

  struct State;

 private:
  explicit ChildProcess(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace diro::platform
