/*
 * Keeps the machine awake through one child process at a time and ends that process on request.
 * hold() starts the process and keeps it in process_; disable() takes it out, asks it to stop with
 * SIGTERM, and turns to SIGKILL when the grace period passes without an exit. GIO reports the exit
 * to waited(), which runs the stored callbacks, and these resume the waiting coroutine from a
 * microtask. Callers that arrive while a process is being ended wait on pending_, so they answer
 * only once that is over. close() refuses later holds and then does the same as disable().
 */
#include <diro/shell/caffeinate.h>

#include <diro/platform/errors.h>
#include <diro/platform/suspended_coroutine.h>
#include <diro/ui/scheduling.h>

#include <gio/gio.h>

#include <coroutine>
#include <cstdlib>
#include <cstring>

namespace diro::shell {
namespace {

// Resumes when the process exits or the bound passes, whichever comes first; tells which.
class ExitOrTimeout {
 public:
  ExitOrTimeout(DiroCaffeinateProcess& process, platform::Clock& clock, platform::Milliseconds bound)
      : process_(process), clock_(clock), bound_(bound), state_(std::make_shared<State>()) {}
  ExitOrTimeout(const ExitOrTimeout&) = delete;
  ExitOrTimeout& operator=(const ExitOrTimeout&) = delete;
  // The timer and exit callbacks can outlive this awaiter. They hold the state weakly and check
  // the handle, so after this they return without resuming a dead coroutine.
  ~ExitOrTimeout() { state_->handle = nullptr; }

  bool await_ready() const { return process_.hasExited(); }
  void await_suspend(std::coroutine_handle<> awaiting) {
    state_->handle = awaiting;
    std::weak_ptr<State> weak = state_;
    auto finish = [weak](bool exited) {
      auto state = weak.lock();
      if (!state || !state->handle) return;
      // Emptying the handle before resuming makes the first finisher the only one: when the bound
      // passes first, the later exit callback finds no handle and returns.
      auto handle = std::exchange(state->handle, nullptr);
      state->exited = exited;
      // This comes before resume(), which may run the coroutine far enough to destroy the awaiter.
      state->timer.cancel();
      handle.resume();
    };
    state_->timer = clock_.startTimer(bound_, [finish] { finish(false); });
    // The microtask lets waited() get through its callbacks before the coroutine goes on, since
    // that coroutine may destroy the process.
    process_.onExit([finish] { ui::scheduleMicrotask([finish] { finish(true); }); });
  }
  // The process is asked again because await_ready() may have skipped the suspension, leaving
  // state_->exited false, and because an exit noted just as the timer fired still counts as an
  // exit.
  bool await_resume() const { return process_.hasExited() || state_->exited; }

 private:
  struct State {
    std::coroutine_handle<> handle;
    bool exited = false;
    platform::TimerHandle timer;
  };
  DiroCaffeinateProcess& process_;
  platform::Clock& clock_;
  platform::Milliseconds bound_;
  std::shared_ptr<State> state_;
};

// Resumes once the process has exited.
class ProcessExit {
 public:
  explicit ProcessExit(DiroCaffeinateProcess& process) : process_(process) {}
  ProcessExit(const ProcessExit&) = delete;
  ProcessExit& operator=(const ProcessExit&) = delete;
  bool await_ready() const { return process_.hasExited(); }
  void await_suspend(std::coroutine_handle<> awaiting) {
    process_.onExit([link = suspended_.suspend(awaiting)] {
      ui::scheduleMicrotask([link] { link.resume(); });
    });
  }
  void await_resume() const {}

 private:
  DiroCaffeinateProcess& process_;
  platform::detail::SuspendedCoroutine suspended_;
};

class IoCaffeinateProcess final : public DiroCaffeinateProcess {
 public:
  // Takes over the caller's reference to the subprocess, which the destructor gives back. The
  // heap-allocated weak pointer belongs to the pending wait, and waited() deletes it.
  explicit IoCaffeinateProcess(GSubprocess* process) : process_(process), state_(std::make_shared<State>()) {
    std::weak_ptr<State>* weak = new std::weak_ptr<State>(state_);
    g_subprocess_wait_async(process_, nullptr, &IoCaffeinateProcess::waited, weak);
  }
  ~IoCaffeinateProcess() override { g_object_unref(process_); }

  void kill(int signal) override { g_subprocess_send_signal(process_, signal); }
  bool hasExited() const override { return state_->exited; }
  void onExit(std::function<void()> callback) override {
    // waited() has already run and emptied the list by now, so a callback stored here would not be
    // called.
    if (state_->exited) {
      callback();
      return;
    }
    state_->callbacks.push_back(std::move(callback));
  }

 private:
  struct State {
    bool exited = false;
    std::vector<std::function<void()>> callbacks;
  };
  static void waited(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::weak_ptr<State>> weak(static_cast<std::weak_ptr<State>*>(data));
    g_subprocess_wait_finish(G_SUBPROCESS(source), result, nullptr);
    auto state = weak->lock();
    // The process object may be destroyed before GIO reports the exit; then there is no state left
    // to update.
    if (!state) return;
    state->exited = true;
    // The list is moved out after exited is set, so a callback that calls onExit() again runs at
    // once and does not grow the list during the loop.
    auto callbacks = std::move(state->callbacks);
    for (auto& callback : callbacks) callback();
  }

  GSubprocess* process_;
  std::shared_ptr<State> state_;
};

platform::Task<DiroCaffeinateResult> unavailable() {
  co_return DiroCaffeinateResult{false, DiroUnavailableCaffeinateController::kMessage};
}

}  // namespace

platform::Task<DiroCaffeinateResult> DiroUnavailableCaffeinateController::disable() {
  return unavailable();
}

platform::Task<void> DiroUnavailableCaffeinateController::close() { co_return; }

DiroSystemdCaffeinateController::DiroSystemdCaffeinateController(DiroCaffeinateProcessStarter starter,
                                                                 platform::Clock& clock)
    : starter_(std::move(starter)), clock_(clock) {}

void DiroSystemdCaffeinateController::hold(const std::filesystem::path& executable,
                                           const std::vector<std::string>& arguments) {
  if (closed_) throw StateError("The keep-awake controller is closed.");
  if (process_) throw StateError("A keep-awake process is already held.");
  // If the starter throws, process_ stays empty and hold() can be called again.
  process_ = starter_(executable, arguments);
}

// Owns the process for the length of both waits, as the awaiters keep plain references to it. The
// second wait has no bound because a process cannot catch or ignore SIGKILL.
platform::Task<void> DiroSystemdCaffeinateController::terminateAndWait(
    std::unique_ptr<DiroCaffeinateProcess> process) {
  process->kill(SIGTERM);
  ExitOrTimeout graceful(*process, clock_, kStopGracePeriod);
  const bool exited = co_await graceful;
  if (exited) co_return;
  process->kill(SIGKILL);
  ProcessExit killed(*process);
  co_await killed;
}

platform::Task<DiroCaffeinateResult> DiroSystemdCaffeinateController::disable() {
  ++generation_;
  if (!process_) {
    if (pending_) {
      // A copy, because a later disable() may replace pending_ during this wait.
      platform::Completer<void> pending = *pending_;
      co_await pending;
    }
    co_return DiroCaffeinateResult{true, "Caffeinate is already off. Normal sleep is available."};
  }
  // Emptied before the first wait, so a second disable() in the meantime takes the waiting branch
  // above and does not signal the same process.
  std::unique_ptr<DiroCaffeinateProcess> process = std::move(process_);
  platform::Completer<void> pending;
  pending_ = pending;
  std::string failure;
  try {
    co_await terminateAndWait(std::move(process));
  } catch (const std::exception& error) {
    failure = error.what();
  }
  // Reached after success and after a caught failure alike, so the callers waiting on pending_ are
  // released in both cases.
  pending.tryComplete();
  if (!failure.empty()) {
    co_return DiroCaffeinateResult{false, "Caffeinate is off, but process cleanup reported: " + failure};
  }
  co_return DiroCaffeinateResult{true, "Caffeinate is off. Normal idle sleep is restored."};
}

platform::Task<void> DiroSystemdCaffeinateController::close() {
  if (closed_) co_return;
  // Set before the wait so that hold() refuses while the process is still ending. A second close()
  // returns at once, without waiting for the first.
  closed_ = true;
  DiroCaffeinateResult ignored = co_await disable();
  (void)ignored;
}

std::unique_ptr<DiroCaffeinateProcess> startIoCaffeinateProcess(
    const std::filesystem::path& executable, const std::vector<std::string>& arguments) {
  // These pointers borrow from program and arguments, which must outlive the start call. The null
  // at the end marks the end of the list for GIO.
  std::vector<const char*> argv;
  const std::string program = executable.string();
  argv.push_back(program.c_str());
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  // Its output is not wanted: both streams go to /dev/null, which drains them for good.
  GSubprocess* process = g_subprocess_newv(
      argv.data(), static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                 G_SUBPROCESS_FLAGS_STDERR_SILENCE),
      &error);
  if (!process) {
    // The text is copied before the GError that owns it is freed.
    std::string message = error ? error->message : "the process could not be started";
    if (error) g_error_free(error);
    throw StateError("The keep-awake process could not be started: " + message);
  }
  return std::make_unique<IoCaffeinateProcess>(process);
}

bool isAutomatedTestRun() {
  const char* flag = std::getenv("DIRO_AUTOMATED_TEST");
  // Only the exact value "1" counts; "true" or "0" leaves the real controller in use.
  return flag && std::strcmp(flag, "1") == 0;
}

std::shared_ptr<DiroCaffeinateController> createDefaultDiroCaffeinateController() {
  if (isAutomatedTestRun()) return std::make_shared<DiroUnavailableCaffeinateController>();
  return std::make_shared<DiroSystemdCaffeinateController>(&startIoCaffeinateProcess);
}

}  // namespace diro::shell
