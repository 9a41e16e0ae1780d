/*
 * Runs external tools as coroutines and finds their paths. runProcess launches the child, arms a
 * timeout and a cancellation hook that both kill its process group, then awaits ChildIo, which
 * feeds standard input and collects both outputs through GLib callbacks. The coroutine resumes
 * once both output pipes have ended and the child has been reaped, and only then is the outcome
 * chosen. A tool that cannot start, times out or dies by a signal is reported in the result,
 * whereas cancellation is thrown. ToolResolver turns a bare tool name into an absolute path from a
 * fixed list of directories.
 */
#include <diro/platform/process.h>

#include <diro/platform/async_result.h>
#include "process_launch.h"

#include <memory>

#include <diro/platform/errors.h>

#include <gio/gio.h>
#include <openssl/crypto.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <limits>

namespace diro::platform {
namespace {

// Drains the child's output into memory, writes its input and waits for it to exit. Unlike
// g_subprocess_communicate, a tool that stops reading its input does not lose its output.
class ChildIo : public std::enable_shared_from_this<ChildIo> {
 public:
  // Work begins here rather than in the constructor because shared_from_this needs an owning
  // shared_ptr to exist. Each pending operation holds its own reference, so the object outlives
  // its callbacks even if the awaiting coroutine is gone.
  static std::shared_ptr<ChildIo> start(GSubprocess* process, std::string stdinText,
                                        std::size_t outputLimit, bool zeroFill) {
    auto io = std::shared_ptr<ChildIo>(new ChildIo(process, std::move(stdinText), outputLimit));
    io->zeroFill_ = zeroFill;
    io->readMore(io->stdout_);
    io->readMore(io->stderr_);
    g_subprocess_wait_async(process, nullptr, &ChildIo::exited, new std::shared_ptr<ChildIo>(io));
    GOutputStream* input = g_subprocess_get_stdin_pipe(process);
    if (io->stdinText_.empty()) {
      // With nothing to write, closing at once gives the child its end of file.
      g_output_stream_close(input, nullptr, nullptr);
    } else {
      // GLib does not copy the text, so stdinText_ must stay unchanged until written runs. Writing
      // and reading proceed side by side; otherwise a child blocked on a full output pipe would
      // stop taking input and both sides would wait forever.
      g_output_stream_write_all_async(input, io->stdinText_.data(), io->stdinText_.size(),
                                      G_PRIORITY_DEFAULT, nullptr, &ChildIo::written,
                                      new std::shared_ptr<ChildIo>(io));
    }
    return io;
  }

  class Finished {
   public:
    explicit Finished(std::shared_ptr<ChildIo> io) : io_(std::move(io)) {}
    // Skips suspension when everything has already finished, since no later callback would resume
    // the waiter.
    bool await_ready() const noexcept { return io_->pending_ == 0; }
    void await_suspend(std::coroutine_handle<> awaiting) { io_->waiter_ = suspended_.suspend(awaiting); }
    void await_resume() const noexcept {}

   private:
    std::shared_ptr<ChildIo> io_;
    detail::SuspendedCoroutine suspended_;
  };

  std::string stdoutText() const { return stdout_.kept; }
  std::string stderrText() const { return stderr_.kept; }

  // Runs when the last callback and the awaiter have let go, so no read or write still uses these
  // buffers. OPENSSL_cleanse is used because a plain memset on memory about to be freed may be
  // optimised away.
  ~ChildIo() {
    if (!zeroFill_) return;
    for (std::string* buffer : {&stdinText_, &stdout_.kept, &stderr_.kept}) {
      OPENSSL_cleanse(buffer->data(), buffer->size());
    }
    for (Channel* channel : {&stdout_, &stderr_}) OPENSSL_cleanse(channel->chunk, sizeof channel->chunk);
  }

 private:
  // One output channel: read chunk by chunk until its end; bytes past the limit are read and
  // dropped, so a talkative tool neither fills memory nor blocks on a full pipe.
  struct Channel {
    GInputStream* pipe = nullptr;
    std::string kept;
    char chunk[65536];
  };

  ChildIo(GSubprocess* process, std::string stdinText, std::size_t outputLimit)
      : process_(GObjectRef<GSubprocess>::share(process)),
        stdinText_(std::move(stdinText)),
        outputLimit_(outputLimit) {
    stdout_.pipe = g_subprocess_get_stdout_pipe(process);
    stderr_.pipe = g_subprocess_get_stderr_pipe(process);
  }

  struct ReadContext {
    std::shared_ptr<ChildIo> io;
    Channel* channel;
  };

  // Only one read per channel is in flight at a time, since every read reuses the same chunk
  // buffer.
  void readMore(Channel& channel) {
    g_input_stream_read_async(channel.pipe, channel.chunk, sizeof channel.chunk, G_PRIORITY_DEFAULT,
                              nullptr, &ChildIo::chunkRead,
                              new ReadContext{shared_from_this(), &channel});
  }

  // Owns the context, and through it the ChildIo, until it returns. With a limit of 100000 and two
  // full chunks of 65536 bytes, the first is kept whole, the second contributes 34464, and later
  // ones are dropped.
  static void chunkRead(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ReadContext> context(static_cast<ReadContext*>(data));
    Channel& channel = *context->channel;
    ChildIo& io = *context->io;
    // A read error ends the draining; what was read is kept.
    gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    // Zero is end of file and a negative count an error. Either way the channel counts as finished
    // exactly once, because no further read is started.
    if (count <= 0) {
      g_input_stream_close(channel.pipe, nullptr, nullptr);
      io.finishOne();
      return;
    }
    if (channel.kept.size() < io.outputLimit_) {
      std::size_t room = io.outputLimit_ - channel.kept.size();
      channel.kept.append(channel.chunk, std::min(room, static_cast<std::size_t>(count)));
    }
    io.readMore(channel);
  }

  void finishOne() {
    // The three completions may arrive in any order; the last one resumes the coroutine. The
    // waiter is cleared before resuming so that it cannot be used twice.
    if (--pending_ == 0) std::exchange(waiter_, {}).resume();
  }

  // Frees the heap-allocated pointer that was passed as callback data. The returned copy keeps the
  // object alive for the rest of the callback.
  static std::shared_ptr<ChildIo> take(gpointer data) {
    std::unique_ptr<std::shared_ptr<ChildIo>> box(static_cast<std::shared_ptr<ChildIo>*>(data));
    return *box;
  }

  static void exited(GObject* source, GAsyncResult* result, gpointer data) {
    std::shared_ptr<ChildIo> io = take(data);
    // The result is ignored because runProcess reads the exit status from the process object
    // afterwards.
    g_subprocess_wait_finish(G_SUBPROCESS(source), result, nullptr);
    io->finishOne();
  }

  // Not counted in pending_: a tool may exit without reading all its input, and its result need
  // not wait for this write.
  static void written(GObject* source, GAsyncResult* result, gpointer data) {
    std::shared_ptr<ChildIo> io = take(data);
    // EPIPE here only means the tool stopped reading; its output and exit still count.
    g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, nullptr);
    // Without this close, a tool that reads until end of input would never exit.
    g_output_stream_close(G_OUTPUT_STREAM(source), nullptr, nullptr);
  }

  // Keeps the subprocess alive, and with it the pipes, which the channels only borrow.
  GObjectRef<GSubprocess> process_;
  Channel stdout_;
  Channel stderr_;
  std::string stdinText_;
  std::size_t outputLimit_;
  bool zeroFill_ = false;
  int pending_ = 3;  // stdout, stderr, exit
  detail::ResumeLink waiter_;
};

// Kills the child together with everything it started (which would otherwise hold the
// output pipes open).
class ProcessGroupKiller {
 public:
  explicit ProcessGroupKiller(pid_t group) : group_(group) {}
  // signalGroup ignores a group of 0 or less, so an unknown process id results in no signal at
  // all.
  void kill() const { detail::signalGroup(group_, SIGKILL); }

 private:
  pid_t group_ = 0;
};

}  // namespace

const std::vector<std::string>& scrubbedEnvironmentVariables() {
  static const std::vector<std::string> kVariables = {
      "LD_LIBRARY_PATH", "LD_PRELOAD", "GTK_PATH", "GTK_IM_MODULE", "GTK_IM_MODULE_FILE"};
  return kVariables;
}

// Both arguments are moved into runProcess's by-value parameters, which live in its coroutine
// frame, so the task does not depend on this lambda's locals.
ToolRunner defaultToolRunner() {
  return [](std::filesystem::path program, std::vector<std::string> arguments) {
    return runProcess(std::move(program), std::move(arguments));
  };
}

Task<ProcessResult> runProcess(std::filesystem::path program, std::vector<std::string> arguments,
                               ProcessOptions options) {
  // Checked before launching, so an already cancelled call starts no process.
  options.cancel.throwIfCancelled();

  detail::LaunchSetup setup;
  setup.flags = static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE |
                                              G_SUBPROCESS_FLAGS_STDOUT_PIPE |
                                              G_SUBPROCESS_FLAGS_STDERR_PIPE);
  setup.environment = std::move(options.environment);
  setup.inheritEnvironment = options.inheritEnvironment;
  setup.workingDirectory = std::move(options.workingDirectory);
  ProcessResult result;
  detail::LaunchedChild launched = detail::launchChild(program, arguments, setup, result.failure);
  GObjectRef<GSubprocess> process = launched.process;
  if (!process) {
    result.outcome = ProcessOutcome::failedToStart;
    co_return result;
  }

  ProcessGroupKiller killer(launched.pid);
  bool timedOut = false;
  Clock& clock = options.clock ? *options.clock : systemClock();
  // The callback writes to a local of this coroutine, so the timer is cancelled right after the
  // wait.
  TimerHandle deadline = clock.startTimer(options.timeout, [&timedOut, killer] {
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
  std::string input = options.stdinText ? std::move(*options.stdinText) : std::string();
  std::shared_ptr<ChildIo> io = ChildIo::start(
      process.get(), std::move(input),
      options.outputLimit.value_or(std::numeric_limits<std::size_t>::max()), options.zeroFillBuffers);
  ChildIo::Finished finished(io);
  co_await finished;
  deadline.cancel();
  onCancel.reset();
  // Read after the hook is removed. The flag is shared and atomic because the hook may run on
  // another thread.
  const bool cancelled = cancelFlag->load();
  result.stdoutText = io->stdoutText();
  result.stderrText = io->stderrText();

  // Cancellation wins over a timeout, and both win over the exit status; otherwise a child killed
  // by us would be reported as merely signalled.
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
    result.failure = "The tool did not finish.";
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

// Returns the first match in list order, so earlier directories take precedence. Nothing is
// cached: each call looks at the file system again.
std::optional<std::filesystem::path> ToolResolver::find(std::string_view name) const {
  // A slash or a dot name would lead outside the listed directories, and a NUL would cut the path
  // short in the system call.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos) {
    throw ArgumentError("A tool is named by its bare file name, not \"" + std::string(name) +
                        "\".");
  }
  for (const auto& directory : directories_) {
    std::filesystem::path candidate = directory / std::string(name);
    std::error_code error;
    // The error_code overload makes a missing or unreadable entry count as no match instead of
    // throwing.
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
