/*
 * Runs a child process through GIO and hands its output to callbacks, as lines or as raw bytes.
 * start() launches the child and sets three kinds of asynchronous work going on a shared state:
 * each read starts the next, each finished write takes the next queued input, and one wait learns
 * how the child ended. The exit is reported once the child is reaped and both output streams are
 * closed, so the last lines come before it. Stopping climbs through stronger signals on a timer,
 * and destroying the object kills a child that has not finished.
 */
#include <diro/platform/child_process.h>

#include <diro/platform/async_result.h>
#include "process_launch.h"

#include <diro/platform/errors.h>
#include <diro/platform/gobject_ref.h>

#include <gio/gio.h>
#include <signal.h>
#include <sys/wait.h>

#include <array>
#include <deque>

namespace diro::platform {

// Shared with the GIO callbacks in flight, so it outlives the ChildProcess until the child has
// been reaped. Reads and writes stop with `cancellable` when the owner goes away; the wait for
// the exit never does, so every child is reaped and every stop() waiter completes.
struct ChildProcess::State : std::enable_shared_from_this<ChildProcess::State> {
  struct LineStream {
    GInputStream* stream = nullptr;  // owned by the subprocess
    std::function<void(std::string line)> deliver;
    std::function<void(std::string_view bytes)> deliverBytes;
    // The line whose newline has not arrived yet. It never grows beyond maxLineBytes, so take()
    // can subtract its size without wrapping around.
    std::string pending;
    std::array<char, 4096> buffer{};
    // Stays false for a stream that is not piped, so finishIfDone() does not wait for it.
    bool open = false;
  };

  SpawnedChild child;
  // The process group that signals go to. start() sets it to the child's pid, which relies on the
  // child leading its own group.
  pid_t group = 0;
  bool outputWanted = false;
  bool errorsWanted = false;
  GObjectRef<GCancellable> cancellable = GObjectRef<GCancellable>::adopt(g_cancellable_new());
  Clock* clock = nullptr;
  Milliseconds gracePeriod{0};
  bool interruptFirst = false;
  Milliseconds interruptGracePeriod{0};
  bool paused = false;
  // start() raises 0 to 1: with no room at all, take() would deliver empty pieces forever without
  // using up any bytes.
  std::size_t maxLineBytes = 0;

  LineStream output;
  LineStream errors;

  std::deque<std::string> queuedInput;
  // GIO keeps a pointer into this string during a write, so it must stay unchanged until written()
  // runs.
  std::string inputInFlight;
  bool writing = false;
  bool inputClosing = false;
  bool inputClosed = false;
  std::vector<Completer<bool>> drainWaiters;

  bool reaped = false;
  ChildExit exit;
  Completer<ChildExit> finished;
  bool stopping = false;
  TimerHandle killTimer;

  bool ownerGone() const { return g_cancellable_is_cancelled(cancellable.get()); }

  // ---- Output ----

  void startReading(LineStream& line, GInputStream* stream) {
    if (!stream) return;
    line.stream = stream;
    line.open = true;
    readMore(line);
  }

  struct ReadCall {
    std::shared_ptr<State> state;
    LineStream* line;
  };

  void readMore(LineStream& line) {
    // The call record shares ownership of the state, which keeps the buffer valid if the
    // ChildProcess is destroyed during the read.
    g_input_stream_read_async(line.stream, line.buffer.data(), line.buffer.size(),
                              G_PRIORITY_DEFAULT, cancellable.get(), &State::readDone,
                              new ReadCall{shared_from_this(), &line});
  }

  static void readDone(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ReadCall> call(static_cast<ReadCall*>(data));
    State& state = *call->state;
    LineStream& line = *call->line;
    detail::GErrorHolder error;
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, error.out());
    if (count > 0 && !state.ownerGone()) {
      const std::string_view bytes(line.buffer.data(), static_cast<std::size_t>(count));
      if (line.deliverBytes) {
        // A copy: the callback may end the ChildProcess, and with it the function.
        auto callback = line.deliverBytes;
        callback(bytes);
      }
      // Checked again because the byte callback may have destroyed the ChildProcess, which cancels
      // the cancellable.
      if (line.deliver && !state.ownerGone()) state.take(line, bytes);
      if (!state.ownerGone()) {
        state.readMore(line);
        return;
      }
    }
    // The end of the stream, a read error or an owner that went away.
    if (!line.pending.empty() && !state.ownerGone()) state.deliver(line, std::move(line.pending));
    line.pending.clear();
    line.open = false;
    state.finishIfDone();
  }

  // Splits the bytes at newlines and at the length limit, and keeps an unfinished rest in pending.
  // With a limit of 4 and nothing pending, "abcdef\ngh" delivers "abcd" and "ef" and keeps "gh".
  // The owner is checked on each round because a delivered line may end the ChildProcess.
  void take(LineStream& line, std::string_view bytes) {
    while (!bytes.empty() && !ownerGone()) {
      const std::size_t end = bytes.find('\n');
      const std::size_t room = maxLineBytes - line.pending.size();
      // A newline right at the limit still belongs to the line: with room for 4, "abcd\n" gives
      // one line, not "abcd" and an empty one. For the same reason a pending line that is exactly
      // full waits for the next byte.
      if (end != std::string_view::npos && end <= room) {
        line.pending.append(bytes.substr(0, end));
        bytes.remove_prefix(end + 1);
        deliver(line, std::exchange(line.pending, {}));
      } else if (bytes.size() > room) {
        line.pending.append(bytes.substr(0, room));
        bytes.remove_prefix(room);
        deliver(line, std::exchange(line.pending, {}));
      } else {
        line.pending.append(bytes);
        bytes = {};
      }
    }
  }

  void deliver(LineStream& line, std::string text) {
    // One trailing carriage return is removed, so "ok\r\n" arrives as "ok".
    if (text.size() && text.back() == '\r') text.pop_back();
    // A copy: the callback may end the ChildProcess, and with it the function.
    auto callback = line.deliver;
    if (callback) callback(std::move(text));
  }

  // ---- Input ----

  void writeNext() {
    // One write runs at a time. written() comes back here after each success, which sends the
    // chunks in the order they were queued.
    if (writing || inputClosed) return;
    GOutputStream* input = child.input.get();
    if (!input) {
      // Nothing reads what would be written.
      queuedInput.clear();
      closeInputNow();
      return;
    }
    if (queuedInput.empty()) {
      // The close waits for an empty queue, so input queued before closeInput() is still written.
      if (inputClosing) closeInputNow();
      settleDrainWaiters(true);
      return;
    }
    inputInFlight = std::move(queuedInput.front());
    queuedInput.pop_front();
    writing = true;
    // The heap-held shared_ptr keeps the state, and with it inputInFlight, alive until written()
    // takes it back and deletes it.
    g_output_stream_write_all_async(input, inputInFlight.data(), inputInFlight.size(),
                                    G_PRIORITY_DEFAULT, cancellable.get(), &State::written,
                                    new std::shared_ptr<State>(shared_from_this()));
  }

  static void written(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<std::shared_ptr<State>> box(static_cast<std::shared_ptr<State>*>(data));
    State& state = **box;
    detail::GErrorHolder error;
    const bool ok =
        g_output_stream_write_all_finish(G_OUTPUT_STREAM(source), result, nullptr, error.out());
    state.writing = false;
    state.inputInFlight.clear();
    if (!ok) {
      // The child stopped reading (EPIPE) or the owner went away: the rest is dropped.
      state.queuedInput.clear();
      state.closeInputNow();
      return;
    }
    state.writeNext();
  }

  void settleDrainWaiters(bool reached) {
    // The list is swapped out before the first waiter completes, so a waiter added during the loop
    // goes into a fresh list and does not disturb the iteration.
    for (Completer<bool>& waiter : std::exchange(drainWaiters, {})) waiter.tryComplete(reached);
  }

  // Waiters still pending get false, since no more input will be sent. Repeated calls close the
  // stream just once.
  void closeInputNow() {
    settleDrainWaiters(false);
    if (inputClosed) return;
    inputClosed = true;
    if (child.input) g_output_stream_close(child.input.get(), nullptr, nullptr);
  }

  // ---- Exit ----

  void waitForExit() {
    // Held until the end is known, so that every child is reaped and every waiter completes.
    child.waitForEnd([self = shared_from_this()](std::optional<int> status) { self->ended(status); });
  }

  void ended(std::optional<int> status) {
    reaped = true;
    if (status && WIFEXITED(*status)) {
      exit.exited = true;
      exit.exitCode = WEXITSTATUS(*status);
    } else if (status && WIFSIGNALED(*status)) {
      exit.signal = WTERMSIG(*status);
    } else {
      // Reached when the wait failed and gave no status, or when the status is neither a normal
      // exit nor a death by signal.
      exit.known = false;
    }
    finishIfDone();
  }

  // Sends `number` to the child's whole group (which outlives the child while anything it
  // started runs).
  void signal(int number) { detail::signalGroup(group, number); }

  // One step of a stop: `number` now, and the next step once `wait` has passed.
  void stopWith(int number) {
    signal(number);
    if (paused) {
      // A stopped process takes its signals only when it goes on.
      signal(SIGCONT);
      paused = false;
    }
    if (number == SIGKILL) return;
    std::weak_ptr<State> weak = weak_from_this();
    // SIGINT is followed by SIGTERM, and SIGTERM by SIGKILL. With an interrupt grace period of
    // 2000 ms and a grace period of 5000 ms, the signals go out at 0, 2000 and 7000 ms. The timer
    // holds the state weakly, so a waiting step does not keep it alive.
    const int next = number == SIGINT ? SIGTERM : SIGKILL;
    killTimer = clock->startTimer(number == SIGINT ? interruptGracePeriod : gracePeriod, [weak, next] {
      if (auto held = weak.lock()) held->stopWith(next);
    });
  }

  void finishIfDone() {
    // Called when the child is reaped and when each stream ends; the last of these gets past this
    // line. A process started by the child that keeps a pipe open therefore delays the reported
    // exit, even after the child itself is gone.
    if (!reaped || output.open || errors.open || finished.isCompleted()) return;
    killTimer.cancel();
    queuedInput.clear();
    // GIO refuses to close a stream while a write on it is pending, so the close is left out in
    // that case.
    if (!writing) closeInputNow();
    finished.tryComplete(exit);
  }
};

namespace {

// Keeps the process object and the callback alive during the asynchronous wait;
// waitedForSubprocess() takes ownership back and deletes it.
struct WaitCall {
  GObjectRef<GSubprocess> process;
  std::function<void(std::optional<int> status)> ended;
};

void waitedForSubprocess(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<WaitCall> call(static_cast<WaitCall*>(data));
  GSubprocess* process = G_SUBPROCESS(source);
  std::optional<int> status;
  // This is the raw waitpid status, which ended() takes apart with the W* macros. A failed wait
  // leaves it empty.
  if (g_subprocess_wait_finish(process, result, nullptr)) status = g_subprocess_get_status(process);
  call->ended(status);
}

}  // namespace

SpawnedChild spawnChild(const ChildLaunch& launch) {
  detail::LaunchSetup setup;
  // An output that nobody wants goes to /dev/null instead of a pipe, because a child blocks once
  // an unread pipe is full.
  setup.flags = static_cast<GSubprocessFlags>(
      G_SUBPROCESS_FLAGS_STDIN_PIPE |
      (launch.pipeOutput ? G_SUBPROCESS_FLAGS_STDOUT_PIPE : G_SUBPROCESS_FLAGS_STDOUT_SILENCE) |
      (launch.pipeErrors ? G_SUBPROCESS_FLAGS_STDERR_PIPE : G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  setup.environment = launch.environment;
  setup.inheritEnvironment = launch.inheritEnvironment;
  setup.workingDirectory = launch.workingDirectory;
  setup.umask = launch.umask;
  std::string failure;
  detail::LaunchedChild launched = detail::launchChild(launch.program, launch.arguments, setup, failure);
  if (!launched.process) {
    throw StateError("The program \"" + launch.program.string() + "\" could not be started: " + failure);
  }
  GSubprocess* process = launched.process.get();
  SpawnedChild child;
  child.pid = launched.pid;
  // The getters lend their pointers, hence share() and not adopt(), and return null for a stream
  // that was not piped.
  child.input = GObjectRef<GOutputStream>::share(g_subprocess_get_stdin_pipe(process));
  child.output = GObjectRef<GInputStream>::share(g_subprocess_get_stdout_pipe(process));
  child.errors = GObjectRef<GInputStream>::share(g_subprocess_get_stderr_pipe(process));
  // The function holds a reference to the process object, so the wait can be started after this
  // scope has ended.
  child.waitForEnd = [held = launched.process](std::function<void(std::optional<int> status)> ended) {
    g_subprocess_wait_async(held.get(), nullptr, &waitedForSubprocess, new WaitCall{held, std::move(ended)});
  };
  return child;
}

ChildProcess::ChildProcess(std::shared_ptr<State> state) : state_(std::move(state)) {}

std::unique_ptr<ChildProcess> ChildProcess::start(const std::filesystem::path& program,
                                                  const std::vector<std::string>& arguments,
                                                  ChildProcessOptions options) {
  ChildLaunch launch;
  launch.program = program;
  launch.arguments = arguments;
  launch.environment = std::move(options.environment);
  launch.inheritEnvironment = options.inheritEnvironment;
  launch.workingDirectory = std::move(options.workingDirectory);
  launch.umask = options.umask;
  // A stream is piped when it has at least one callback, for lines or for bytes.
  launch.pipeOutput = options.onOutputLine || options.onOutputBytes;
  launch.pipeErrors = options.onErrorLine || options.onErrorBytes;
  const ChildSpawner spawn = options.spawn ? std::move(options.spawn) : ChildSpawner(spawnChild);

  auto state = std::make_shared<State>();
  state->child = spawn(launch);
  state->group = state->child.pid;
  state->outputWanted = launch.pipeOutput;
  state->errorsWanted = launch.pipeErrors;
  state->clock = options.clock ? options.clock : &systemClock();
  state->gracePeriod = options.stopGracePeriod;
  state->interruptFirst = options.interruptBeforeTerminate;
  state->interruptGracePeriod = options.interruptGracePeriod;
  state->maxLineBytes = options.maxLineBytes > 0 ? options.maxLineBytes : 1;
  state->output.deliver = std::move(options.onOutputLine);
  state->output.deliverBytes = std::move(options.onOutputBytes);
  state->errors.deliver = std::move(options.onErrorLine);
  state->errors.deliverBytes = std::move(options.onErrorBytes);
  state->startReading(state->output, state->child.output.get());
  state->startReading(state->errors, state->child.errors.get());
  // Started after both streams are marked open; otherwise an early end could complete the exit
  // while output is still unread.
  state->waitForExit();
  return std::unique_ptr<ChildProcess>(new ChildProcess(std::move(state)));
}

// The callbacks are cleared first, so a read that completes later has nothing to call. Cancelling
// then ends the reads and writes, while the wait goes on and still reaps the killed child. A
// finished child gets no signal, since its group number may have been reused by then.
ChildProcess::~ChildProcess() {
  state_->output.deliver = nullptr;
  state_->output.deliverBytes = nullptr;
  state_->errors.deliver = nullptr;
  state_->errors.deliverBytes = nullptr;
  g_cancellable_cancel(state_->cancellable.get());
  state_->killTimer.cancel();
  if (!state_->finished.isCompleted()) state_->signal(SIGKILL);
}

pid_t ChildProcess::pid() const { return state_->group; }

bool ChildProcess::running() const { return !state_->finished.isCompleted(); }

// An output that was not asked for does not count as missing.
bool ChildProcess::streamsConnected() const {
  return state_->child.input && (!state_->outputWanted || state_->child.output) &&
         (!state_->errorsWanted || state_->child.errors);
}

void ChildProcess::write(std::string bytes) {
  // Input that comes after closeInput(), or after the stream was closed, is dropped without an
  // error.
  if (state_->inputClosing || state_->inputClosed || bytes.empty()) return;
  state_->queuedInput.push_back(std::move(bytes));
  state_->writeNext();
}

void ChildProcess::closeInput() {
  state_->inputClosing = true;
  state_->writeNext();
}

// Gives true at once when nothing is queued or in flight, and false when the input is closed.
// Otherwise it waits until writeNext() finds the queue empty, or until closeInputNow() gives up on
// the rest.
Task<bool> ChildProcess::drained() {
  if (state_->inputClosed) co_return false;
  if (!state_->writing && state_->queuedInput.empty()) co_return true;
  Completer<bool> reached;
  state_->drainWaiters.push_back(reached);
  co_return co_await reached;
}

void ChildProcess::pause() {
  if (state_->finished.isCompleted() || state_->paused) return;
  state_->signal(SIGSTOP);
  state_->paused = true;
}

void ChildProcess::resume() {
  if (state_->finished.isCompleted() || !state_->paused) return;
  state_->signal(SIGCONT);
  state_->paused = false;
}

bool ChildProcess::paused() const { return state_->paused && !state_->finished.isCompleted(); }

Task<ChildExit> ChildProcess::exited() {
  // Copied into the coroutine, so a waiter that is already suspended does not need the
  // ChildProcess to stay alive.
  Completer<ChildExit> finished = state_->finished;
  co_return co_await finished;
}

void ChildProcess::kill() {
  if (state_->finished.isCompleted()) return;
  // Drops the next step of a stop() in progress, since SIGKILL leaves nothing to escalate to.
  state_->killTimer.cancel();
  state_->stopWith(SIGKILL);
}

Task<ChildExit> ChildProcess::stop() {
  std::shared_ptr<State> state = state_;
  // The first call starts the signals; later calls join the wait without sending them again or
  // restarting the grace period.
  if (!state->finished.isCompleted() && !state->stopping) {
    state->stopping = true;
    state->stopWith(state->interruptFirst ? SIGINT : SIGTERM);
  }
  Completer<ChildExit> finished = state->finished;
  co_return co_await finished;
}

}  // namespace diro::platform
