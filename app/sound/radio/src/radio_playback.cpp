/*
 * Runs ffplay as a child process and counts it as ready only once the clock in its statistics
 * output has moved. One kind of player is given an address and an offset. The other wraps the same
 * ffplay and pumps bytes from a source into its standard input. Statistics, a watchdog timer and
 * the exit of the process compete to settle one completer, and the first to do so decides how the
 * wait for readiness ends. Callbacks hold weak pointers, while stopping and pumping hold strong
 * ones, so their objects last until that work is done.
 */
#include <diro/sound/radio_playback.h>

#include <diro/devices/diro_system_media_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/sound/radio_audio_clock.h>

#include <cstdio>
#include <exception>

namespace diro::sound {
namespace {

using platform::ChildProcess;
using platform::ChildProcessOptions;
using platform::Completer;
using platform::Task;

constexpr platform::Milliseconds kStartWatchdog{20000};

// -stats has to be asked for, because the warning log level would otherwise silence the clock
// lines that readiness depends on. -autoexit ends the process after the last sound, which is what
// completes ended().
const std::vector<std::string> kQuietStats = {"-nodisp", "-autoexit", "-loglevel", "warning", "-stats"};

DiroRadioProcessStarter orSystemFfplay(DiroRadioProcessStarter given) {
  if (given) return given;
  return [](std::vector<std::string> arguments, ChildProcessOptions options) -> Task<std::unique_ptr<ChildProcess>> {
    devices::DiroMediaToolLocations locations;  // named: g++ 12 frees a defaulted one twice
    Task<std::string> resolve = devices::resolveDiroMediaTool("ffplay", locations);
    std::string ffplay = co_await std::move(resolve);
    co_return co_await devices::startDiroSystemMediaProcess(ffplay, std::move(arguments), std::move(options));
  };
}

// ffplay as a child process, watched through its statistics until its clock moves.
class FfplayRadio final : public DiroRadioPlayback, public std::enable_shared_from_this<FfplayRadio> {
 public:
  static Task<std::shared_ptr<FfplayRadio>> start(std::vector<std::string> arguments, DiroRadioPlayerOptions options) {
    auto radio = std::make_shared<FfplayRadio>();
    // The radio owns the process and the timer, so a shared pointer in their callbacks would be a
    // cycle that keeps the player alive for ever.
    std::weak_ptr<FfplayRadio> weak = radio;
    ChildProcessOptions process;
    process.onOutputBytes = [](std::string_view) {};  // drained, never read
    process.onErrorBytes = [weak](std::string_view bytes) {
      if (auto held = weak.lock()) held->takeStatistics(bytes);
    };
    DiroRadioProcessStarter startProcess = orSystemFfplay(std::move(options.startProcess));
    radio->process_ = co_await startProcess(std::move(arguments), std::move(process));
    if (!radio->process_) throw StateError("stdio is not connected");
    platform::Clock& clock = options.clock ? *options.clock : platform::systemClock();
    // The failure is settled before stop() is begun, so a waiter on ready() hears of it without
    // waiting for the process to end. A timer callback cannot await, hence the spawned task.
    radio->watchdog_ = clock.startTimer(kStartWatchdog, [weak] {
      if (auto held = weak.lock()) {
        held->settleReady(std::make_exception_ptr(StateError(kDidNotStart)));
        platform::spawn(ignoringFailure(held->stop()), "Stopping a radio player that never started");
      }
    });
    watchExit(radio, radio->process_->exited());
    co_return radio;
  }

  ChildProcess& process() { return *process_; }

  // Once the completer is copied, the wait no longer touches the radio. A null exception means the
  // player is ready.
  Task<void> ready() override {
    Completer<std::exception_ptr> ready = ready_;
    std::exception_ptr failure = co_await ready;
    if (failure) std::rethrow_exception(failure);
  }

  Task<int> ended() override {
    Completer<int> ended = ended_;
    co_return co_await ended;
  }

  Task<void> setPaused(bool paused) override {
    if (!process_->running()) throw StateError(kNoLongerRunning);
    if (paused) {
      process_->pause();
    } else {
      process_->resume();
    }
    co_return;
  }

  // Only the first call starts the stop; later ones wait on the same completer. ready() is not
  // settled here: if still open, it fails when watchExit sees the process end.
  Task<void> stop() override {
    if (!stopped_) {
      stopped_.emplace();
      watchdog_.cancel();
      finishStop(shared_from_this(), *stopped_);
    }
    Completer<void> stopped = *stopped_;
    co_await stopped;
  }

  static Task<void> ignoringFailure(Task<void> task) {
    try {
      co_await std::move(task);
    } catch (...) {
    }
  }

 private:
  // ChildProcess::stop resumes a frozen player, sends SIGTERM and SIGKILL after 3 s.
  static platform::detail::Detached finishStop(std::shared_ptr<FfplayRadio> self, Completer<void> stopped) {
    co_await self->process_->stop();
    stopped.tryComplete();
  }

  static platform::detail::Detached watchExit(std::weak_ptr<FfplayRadio> weak, Task<platform::ChildExit> exited) {
    platform::ChildExit exit = co_await std::move(exited);
    if (auto held = weak.lock()) {
      held->watchdog_.cancel();
      held->settleReady(std::make_exception_ptr(StateError(kDidNotStart)));
      // An exit code is passed on as it is and a signal as its negative, so 3 stays 3 and SIGTERM
      // becomes -15. The settleReady before it changes nothing for a player that was already
      // ready.
      held->ended_.tryComplete(exit.exited ? exit.exitCode : -exit.signal);
    }
  }

  void takeStatistics(std::string_view bytes) {
    // Statistics keep coming while ffplay runs; after the first outcome they are dropped unread.
    if (ready_.isCompleted()) return;
    if (clock_.addBytes(bytes)) {
      watchdog_.cancel();
      settleReady(nullptr);
    }
  }

  void settleReady(std::exception_ptr failure) { ready_.tryComplete(std::move(failure)); }

  std::unique_ptr<ChildProcess> process_;
  DiroRadioAudioClock clock_;
  Completer<std::exception_ptr> ready_;
  Completer<int> ended_;
  platform::TimerHandle watchdog_;
  // Empty until stop() is first called.
  std::optional<Completer<void>> stopped_;
};

// ffplay reading its standard input, which a pump fills from the source one chunk at a time.
class PipedRadioPlayback final : public DiroRadioPlayback, public std::enable_shared_from_this<PipedRadioPlayback> {
 public:
  PipedRadioPlayback(std::shared_ptr<FfplayRadio> radio, DiroRadioByteSource source, std::function<void()> cancel)
      : radio_(std::move(radio)), source_(std::move(source)), cancel_(std::move(cancel)) {}

  // Kept out of the constructor, because shared_from_this works only once a shared pointer owns
  // the object. The pump keeps the playback alive while it runs; the watch on the end does not.
  void begin() {
    std::weak_ptr<PipedRadioPlayback> weak = weak_from_this();
    cancelWhenEnded(weak, radio_->ended());
    pump(shared_from_this());
  }

  Task<void> ready() override { return radio_->ready(); }
  Task<int> ended() override { return radio_->ended(); }
  Task<void> setPaused(bool paused) override { return radio_->setPaused(paused); }

  Task<void> stop() override {
    std::shared_ptr<PipedRadioPlayback> self = shared_from_this();
    if (!stopping_) {
      // Set before the source is cancelled, so a pump woken by that cancel sees it and writes
      // nothing more.
      stopping_ = true;
      cancelSource();
      radio_->process().closeInput();
    }
    co_await self->radio_->stop();
  }

 private:
  static platform::detail::Detached cancelWhenEnded(std::weak_ptr<PipedRadioPlayback> weak, Task<int> ended) {
    co_await std::move(ended);
    if (auto held = weak.lock()) held->cancelSource();
  }

  static platform::detail::Detached pump(std::shared_ptr<PipedRadioPlayback> self) {
    bool failed = false;
    try {
      while (!self->stopping_) {
        std::optional<std::string> chunk = co_await self->source_();
        // Checked again because stop() may have run while the chunk was awaited.
        if (!chunk || self->stopping_) break;
        self->radio_->process().write(std::move(*chunk));
        // Back-pressure: the next chunk is asked for once ffplay took this one.
        if (!co_await self->radio_->process().drained()) {
          // A pipe that closes because of stop() is no failure.
          failed = !self->stopping_;
          break;
        }
      }
      // End of input lets ffplay play what it still holds and then exit through -autoexit.
      self->radio_->process().closeInput();
    } catch (...) {
      failed = true;
    }
    // A catch block cannot contain co_await, so the failure is carried here in a flag.
    if (failed) co_await FfplayRadio::ignoringFailure(self->stop());
    self->cancelSource();
  }

  void cancelSource() {
    // Emptying the member first makes the callback run at most once, though the pump, stop() and
    // the end of the player may each ask for it.
    if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
  }

  std::shared_ptr<FfplayRadio> radio_;
  DiroRadioByteSource source_;
  std::function<void()> cancel_;
  bool stopping_ = false;
};

}  // namespace

std::vector<std::string> diroRadioPlayerArguments(const DiroRadioStation& station, platform::Milliseconds offset) {
  const long long milliseconds = offset.count();
  char seconds[32];
  // Whole numbers with a literal point keep the text free of rounding and of the locale's decimal
  // sign: 65432 ms gives 65.432, and 5 ms gives 0.005.
  std::snprintf(seconds, sizeof seconds, "%lld.%03lld", milliseconds / 1000, milliseconds % 1000);
  std::vector<std::string> arguments = kQuietStats;
  arguments.insert(arguments.end(), {"-ss", seconds, station.audioUrl});
  return arguments;
}

Task<std::shared_ptr<DiroRadioPlayback>> startDiroRadioPlayer(DiroRadioStation station, platform::Milliseconds offset,
                                                              DiroRadioPlayerOptions options) {
  co_return co_await FfplayRadio::start(diroRadioPlayerArguments(station, offset), std::move(options));
}

Task<std::shared_ptr<DiroRadioPlayback>> startDiroRadioStream(DiroRadioByteSource source, std::function<void()> cancel,
                                                              DiroRadioPlayerOptions options) {
  std::vector<std::string> arguments = kQuietStats;
  arguments.insert(arguments.end(), {"-i", "pipe:0"});
  std::shared_ptr<FfplayRadio> radio;
  std::exception_ptr failure;
  try {
    // cancel is not moved until the player exists, so it can still be called when the start fails.
    radio = co_await FfplayRadio::start(std::move(arguments), std::move(options));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    // Nobody will read the source: let its producer go.
    if (cancel) cancel();
    std::rethrow_exception(failure);
  }
  auto playback = std::make_shared<PipedRadioPlayback>(std::move(radio), std::move(source), std::move(cancel));
  playback->begin();
  co_return playback;
}

}  // namespace diro::sound
