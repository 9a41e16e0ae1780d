/*
 * Turns sound into a stream of levels by running external tools and decoding their raw output. A
 * start stops the capture before it, asks pactl for the default sink unless voice is wanted, then
 * runs parec and returns the levels once the first bytes have come. The state of one run sits in a
 * shared Capture, whose plain flags carry no lock, so callbacks and coroutines must run on one
 * thread. Stops go through stopCapture, which signals the children, waits for them and closes the
 * levels; generation_ lets a newer request cancel a start that is still waiting.
 */
#include <diro/wellbeing/linux_glow_audio.h>

#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/time_limit.h>
#include <diro/wellbeing/glow_pcm.h>

#include <glib.h>

#include <optional>

namespace diro::wellbeing {

using platform::Completer;
using platform::Task;

namespace {

constexpr const char* kCancelled = "Capture cancelled.";
constexpr const char* kNoMonitor = "Playback monitor unavailable.";
constexpr platform::Milliseconds kSignalWait{1000};

std::exception_ptr stateError(const char* message) { return std::make_exception_ptr(StateError(message)); }

// Gives a completer the Task form that withTimeLimit takes; the by-value parameter keeps the
// completer alive in the coroutine's frame.
Task<std::exception_ptr> outcomeOf(Completer<std::exception_ptr> signal) { co_return co_await signal; }

}  // namespace

// Outcomes travel as exception_ptr values, null for success, so a completer completes normally and
// the waiter decides whether to throw.
struct DiroLinuxGlowAudio::Capture {
  std::vector<std::shared_ptr<platform::ChildProcess>> processes;
  std::shared_ptr<DiroGlowLevels> levels = std::make_shared<DiroGlowLevels>();
  DiroGlowPcm pcm;
  // Empty as well while the sink is looked up, so a stop in that phase finds nothing to settle
  // here.
  std::optional<Completer<std::exception_ptr>> firstData;  // null: data came
  bool stopping = false;
  std::optional<Completer<std::exception_ptr>> stopped;    // null: all reaped

  // Data, parec's end and a stop may all report; tryComplete lets the first one win and ignores
  // the rest.
  void settleFirstData(std::exception_ptr outcome) {
    if (firstData) firstData->tryComplete(std::move(outcome));
  }
  bool firstDataPending() const { return firstData && !firstData->isCompleted(); }
};

namespace {

using Capture = DiroLinuxGlowAudio::Capture;

// SIGTERM now, SIGKILL a second later, and a second more for the end to be seen.
Completer<std::exception_ptr> startReap(std::shared_ptr<platform::ChildProcess> process, platform::Clock& clock) {
  Completer<std::exception_ptr> reaped;
  // The lambda captures nothing: its object dies when startReap returns, while parameters live on
  // in the coroutine's frame. Only the clock is a reference and must outlive the reap.
  auto reap = [](std::shared_ptr<platform::ChildProcess> child, platform::Clock& on,
                 Completer<std::exception_ptr> done) -> Task<void> {
    std::exception_ptr failure;
    try {
      Task<platform::ChildExit> stopping = child->stop();
      Task<platform::ChildExit> bounded =
          platform::withTimeLimit(std::move(stopping), on, 2 * kSignalWait, "The capture tool did not end.");
      co_await std::move(bounded);
    } catch (...) {
      failure = std::current_exception();
    }
    done.tryComplete(failure);
  };
  platform::spawn(reap(std::move(process), clock, reaped), "Ending a capture tool");
  return reaped;
}

Task<void> awaitStop(Completer<std::exception_ptr> stopped) {
  std::exception_ptr failure = co_await stopped;
  if (failure) std::rethrow_exception(failure);
}

// Idempotent: the second call waits for the first one's result.
Task<void> stopCapture(std::shared_ptr<Capture> capture, platform::Clock& clock) {
  if (!capture->stopped) {
    // Set before the reaps begin, so output or an end that arrives meanwhile is ignored.
    capture->stopping = true;
    capture->stopped.emplace();
    std::vector<Completer<std::exception_ptr>> reaps;
    // All reaps start before one is awaited, so two children that ignore SIGTERM share the same
    // second until SIGKILL instead of taking one each.
    for (const auto& process : capture->processes) reaps.push_back(startReap(process, clock));
    capture->settleFirstData(stateError(kCancelled));
    auto finish = [](std::shared_ptr<Capture> c, std::vector<Completer<std::exception_ptr>> all) -> Task<void> {
      std::exception_ptr failure;
      for (const auto& reap : all) {
        std::exception_ptr one = co_await reap;
        if (one && !failure) failure = one;
      }
      // Closed before stopped completes, so a caller that has waited for the stop finds the stream
      // already ended.
      c->levels->close();
      c->stopped->tryComplete(failure);
    };
    platform::spawn(finish(capture, std::move(reaps)), "Stopping a capture");
  }
  Task<void> waiting = awaitStop(*capture->stopped);
  co_await std::move(waiting);
}

}  // namespace

// A null tools picks the shared resolver at each launch; another pointer is kept unowned and must
// outlive the returned function.
DiroGlowProcessStarter diroGlowProcessStarter(const platform::ToolResolver* tools) {
  return [tools](const std::string& tool, const std::vector<std::string>& arguments,
                 platform::ChildProcessOptions options) {
    const platform::ToolResolver& resolver = tools ? *tools : platform::ToolResolver::shared();
    options.inheritEnvironment = true;
    return platform::ChildProcess::start(resolver.require(tool), arguments, std::move(options));
  };
}

DiroLinuxGlowAudio::DiroLinuxGlowAudio(DiroLinuxGlowAudioOptions options)
    : options_(std::move(options)), clock_(options_.clock ? *options_.clock : platform::systemClock()) {
  if (!options_.startProcess) options_.startProcess = diroGlowProcessStarter();
}

DiroLinuxGlowAudio::~DiroLinuxGlowAudio() {
  if (current_) current_->levels->cancel();
}

platform::ChildProcess& DiroLinuxGlowAudio::launch(Capture& capture, const std::string& tool,
                                                   const std::vector<std::string>& arguments,
                                                   platform::ChildProcessOptions options) {
  if (capture.stopping) throw StateError(kCancelled);
  options.stopGracePeriod = kSignalWait;
  options.clock = &clock_;
  std::shared_ptr<platform::ChildProcess> process = options_.startProcess(tool, arguments, std::move(options));
  // A stop that ran during startProcess has already walked the process list and would miss this
  // child, so it is reaped here instead of being added.
  if (capture.stopping) {
    startReap(process, clock_);
    throw StateError(kCancelled);
  }
  capture.processes.push_back(process);
  return *process;
}

Task<std::string> DiroLinuxGlowAudio::defaultSink(std::shared_ptr<Capture> capture) {
  auto output = std::make_shared<std::string>();
  platform::ChildProcessOptions options;
  options.onOutputBytes = [output](std::string_view bytes) { output->append(bytes); };
  options.onErrorBytes = [](std::string_view) {};
  platform::ChildProcess& pactl = launch(*capture, "pactl", {"get-default-sink"}, std::move(options));
  // Taken before the first wait, while the newest entry is surely this pactl; it also keeps the
  // child alive after the erase below.
  std::shared_ptr<platform::ChildProcess> held = capture->processes.back();
  std::optional<platform::ChildExit> exit;
  // Failures are kept for later because co_await is not allowed inside a catch handler.
  std::exception_ptr failure;
  try {
    Task<platform::ChildExit> exited = pactl.exited();
    Task<platform::ChildExit> bounded =
        platform::withTimeLimit(std::move(exited), clock_, options_.timeout, "The playback sink did not answer in time.");
    exit = co_await std::move(bounded);
  } catch (...) {
    failure = std::current_exception();
  }
  // Reaped in every case before the answer is used.
  Completer<std::exception_ptr> reaped = startReap(held, clock_);
  std::exception_ptr reapFailure = co_await reaped;
  std::erase(capture->processes, held);
  if (failure) std::rethrow_exception(failure);
  if (reapFailure) std::rethrow_exception(reapFailure);
  // g_utf8_strlen needs valid UTF-8, so the check comes first; with an explicit length it also
  // refuses NUL bytes.
  if (g_utf8_validate(output->data(), static_cast<gssize>(output->size()), nullptr) == FALSE) {
    throw StateError(kNoMonitor);
  }
  const std::string sink = platform::diroTrimmedText(*output);
  const glong characters = g_utf8_strlen(sink.data(), static_cast<gssize>(sink.size()));
  if (!exit->ok() || characters < 1 || characters > 1024 || capture->stopping) throw StateError(kNoMonitor);
  co_return sink;
}

Task<std::shared_ptr<DiroGlowLevels>> DiroLinuxGlowAudio::start(bool voice) {
  // With the counter at 4 this start takes 5; if stop() raises it to 6 during the wait below, the
  // comparison fails and the start gives up before launching anything.
  const std::uint64_t n = ++generation_;
  if (std::shared_ptr<Capture> previous = std::exchange(current_, nullptr)) {
    Task<void> stopping = stopCapture(previous, clock_);
    try {
      co_await std::move(stopping);
    } catch (...) {  // the old capture's end is not this start's concern
    }
  }
  if (generation_ != n) throw StateError(kCancelled);
  auto capture = std::make_shared<Capture>();
  current_ = capture;
  std::exception_ptr failure;
  try {
    std::string device = "@DEFAULT_SOURCE@";
    if (!voice) {
      Task<std::string> sink = defaultSink(capture);
      device = co_await std::move(sink);
      // PulseAudio names the source that records a sink after it: speakers becomes
      // speakers.monitor.
      device += ".monitor";
    }
    // Needed before the launch: bytes that found no completer would settle nothing, and the start
    // would run into its time limit.
    capture->firstData.emplace();
    std::weak_ptr<Capture> weak = capture;
    platform::ChildProcessOptions options;
    options.onErrorBytes = [](std::string_view) {};
    options.onOutputBytes = [weak](std::string_view bytes) {
      const std::shared_ptr<Capture> c = weak.lock();
      if (!c || c->stopping) return;
      c->settleFirstData(nullptr);
      const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
      for (double level : c->pcm.add({data, bytes.size()})) c->levels->add(level);
    };
    platform::ChildProcess& parec = launch(
        *capture, "parec", {"--device=" + device, "--format=s16le", "--rate=8000", "--channels=1", "--raw"},
        std::move(options));
    // The end of parec's output: before any data the start fails, later the stream hears it.
    auto watchEnd = [](std::weak_ptr<Capture> weakCapture, Task<platform::ChildExit> exited) -> Task<void> {
      std::exception_ptr error;
      try {
        co_await std::move(exited);
      } catch (...) {
        error = std::current_exception();
      }
      const std::shared_ptr<Capture> c = weakCapture.lock();
      if (!c) co_return;
      // Read before settling, which turns it false. When it was true the start reports the failure
      // itself, so the stream gets no second error.
      const bool pending = c->firstDataPending();
      c->settleFirstData(error ? error : stateError("Audio capture unavailable."));
      if (pending || c->stopping || c->levels->isClosed()) co_return;
      c->levels->addError(error ? error : stateError("Audio capture ended."));
    };
    platform::spawn(watchEnd(weak, parec.exited()), "Watching the capture's end");
    Task<std::exception_ptr> first = outcomeOf(*capture->firstData);
    Task<std::exception_ptr> bounded =
        platform::withTimeLimit(std::move(first), clock_, options_.timeout, "No sound arrived in time.");
    std::exception_ptr firstFailure = co_await std::move(bounded);
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (capture->stopping) throw StateError(kCancelled);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return capture->levels;
  Task<void> stopping = stopCapture(capture, clock_);
  try {
    co_await std::move(stopping);
  } catch (...) {  // the start's own failure is the one to report
  }
  // A newer start may have put its own capture in place during the wait, and that one must stay.
  if (current_ == capture) current_.reset();
  std::rethrow_exception(failure);
}

Task<void> DiroLinuxGlowAudio::stop() {
  // Raised even with no capture, since a start still waiting on its predecessor has already
  // emptied current_.
  ++generation_;
  std::shared_ptr<Capture> capture = std::exchange(current_, nullptr);
  if (!capture) co_return;
  Task<void> stopping = stopCapture(capture, clock_);
  co_await std::move(stopping);
}

}  // namespace diro::wellbeing
