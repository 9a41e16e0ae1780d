/*
 * Runs a sound tool as a child process and gives back a handle that reports its exit code and can
 * end it. The handle and a detached watcher share one ToolState, so the tool is followed to its
 * end even after the handle is dropped. Asking for the end goes through kill, while the code
 * arrives separately through the watcher. A bounded wait on that code lets a caller decide what to
 * do with a tool that runs on.
 */
#include <diro/sound/sound_tool_process.h>

#include <diro/platform/child_process.h>
#include <diro/platform/errors.h>
#include <diro/platform/task.h>
#include <diro/platform/time_limit.h>

#include <csignal>

namespace diro::sound {
namespace {

// What the exit watcher and the handle share; the watcher keeps the child until it has ended.
struct ToolState {
  std::unique_ptr<platform::ChildProcess> child;
  platform::Completer<int> exit;
  bool stopping = false;
};

// An end that could not be read is no success.
constexpr int kUnreadableEnd = 1;

platform::Task<void> watchExit(std::shared_ptr<ToolState> state) {
  platform::ChildExit ended = co_await state->child->exited();
  // A normal exit gives its own code, a death by signal the negated signal number: exit 3 gives 3,
  // SIGKILL gives -9.
  state->exit.tryComplete(!ended.known ? kUnreadableEnd : ended.exited ? ended.exitCode : -ended.signal);
}

platform::Task<void> stopChild(std::shared_ptr<ToolState> state) {
  platform::ChildExit ended = co_await state->child->stop();
  (void)ended;
}

class SystemSoundTool final : public DiroSoundToolProcess {
 public:
  explicit SystemSoundTool(std::shared_ptr<ToolState> state) : state_(std::move(state)) {}

  platform::Completer<int> exitCode() override { return state_->exit; }

  bool kill(int signal) override {
    if (state_->exit.isCompleted() || !state_->child->running()) return false;
    // The signal is checked but not passed on: stopChild ends the tool in the way the options
    // fixed at its start. A second accepted signal starts no second stop and still returns true.
    if (signal != SIGINT && signal != SIGTERM && signal != SIGKILL) return false;
    if (!state_->stopping) {
      state_->stopping = true;
      platform::spawn(stopChild(state_), "Stopping a sound tool");
    }
    return true;
  }

 private:
  std::shared_ptr<ToolState> state_;
};

}  // namespace

std::shared_ptr<DiroSoundToolProcess> startDiroSoundTool(const std::filesystem::path& executable,
                                                         const std::vector<std::string>& arguments,
                                                         DiroSoundToolOptions options) {
  platform::ChildProcessOptions child;
  child.inheritEnvironment = true;
  child.interruptBeforeTerminate = options.interruptFirst;
  child.interruptGracePeriod = options.signalWait;
  // After SIGINT's wait the stop goes straight on to SIGKILL.
  child.stopGracePeriod = options.interruptFirst ? platform::Milliseconds(0) : options.signalWait;
  child.clock = options.clock;
  child.spawn = std::move(options.spawn);
  auto state = std::make_shared<ToolState>();
  state->child = platform::ChildProcess::start(executable, arguments, std::move(child));
  // Dropped at once, the child is killed with anything it started.
  if (!state->child->streamsConnected()) throw StateError("stdio is not connected");
  platform::spawn(watchExit(state), "Watching a sound tool");
  return std::make_shared<SystemSoundTool>(state);
}

DiroSoundToolStarter diroSoundToolStarter(DiroSoundToolOptions options) {
  // Every start works on a copy of the captured options, so moving spawn out of that copy leaves
  // later starts intact.
  return [options](const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
    return startDiroSoundTool(executable, arguments, options);
  };
}

platform::Task<std::optional<int>> diroSoundToolExitWithin(DiroSoundToolProcess& process, platform::Clock& clock,
                                                           platform::Milliseconds limit) {
  platform::Completer<int> exit = process.exitCode();
  // A code that is already there is returned even when the limit is zero.
  if (exit.isCompleted()) co_return exit.value();
  auto waitForExit = [](platform::Completer<int> exit) -> platform::Task<int> { co_return co_await exit; };
  try {
    platform::Task<int> bounded = platform::withTimeLimit(waitForExit(exit), clock, limit, "The sound tool runs on.");
    co_return co_await std::move(bounded);
  } catch (const platform::TimeLimitExceeded&) {
    // Only the wait is given up here; nothing ends the tool.
    co_return std::nullopt;
  }
}

}  // namespace diro::sound
