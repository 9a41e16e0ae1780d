/*
 * Plays one selected audio source by running ffplay as a child process and reading its position
 * from the statistics it prints. Selecting measures the duration with ffprobe, playing launches a
 * process at the kept position, and pause, stop, seek or a new selection end that process. These
 * commands raise a generation number, and work begun under an earlier one finds that its ticket no
 * longer holds and drops its results. A new process is refused until the former one's exit is
 * confirmed. Positions and states go out through two signals, which fall silent after dispose.
 */
#include <diro/university/zuvo_audio_player.h>

#include <diro/devices/diro_system_media_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/errors.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/time_limit.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <regex>
#include <system_error>

namespace diro::university {

using Milliseconds = std::chrono::milliseconds;
using platform::ChildExit;
using platform::ChildProcess;
using platform::Completer;
using platform::LifetimeTicket;
using platform::Task;

namespace {

constexpr const char* kSelectionChanged = ZuvoAudioPlayer::kSelectionChanged;
constexpr const char* kNotStopped = ZuvoAudioPlayer::kPreviousProcess;
constexpr const char* kDidNotStart = ZuvoAudioPlayer::kDidNotStart;
constexpr const char* kPlaybackEnded = ZuvoAudioPlayer::kPlaybackEnded;
constexpr const char* kNotStarted = ZuvoAudioPlayer::kNotStarted;
constexpr const char* kLaunchUnresolved = ZuvoAudioPlayer::kCreationUnresolved;
constexpr const char* kTerminationUnconfirmed = ZuvoAudioPlayer::kTerminationUnconfirmed;
constexpr const char* kDurationUnavailable = ZuvoAudioPlayer::kDurationUnavailable;
// Bound on the text kept while waiting for a line end, in UTF-16 units.
constexpr int kRemainderLimit = 4096;

// A step that completes once, with nothing or with the failure it ended in.
using Outcome = Completer<std::exception_ptr>;
using SharedOutcome = std::shared_ptr<Outcome>;

std::exception_ptr stateFailure(const char* message) { return std::make_exception_ptr(StateError(message)); }

// A null pointer stands for success. Otherwise the same failure is thrown in each task that waits
// for the outcome.
Task<void> outcomeOf(Outcome outcome) {
  std::exception_ptr failure = co_await outcome;
  if (failure) std::rethrow_exception(failure);
}

// The length of the incomplete UTF-8 sequence at the end of `bytes` (0 when it ends whole).
std::size_t incompleteSequence(std::string_view bytes) {
  // A UTF-8 sequence has at most 4 bytes, so an incomplete one has at most 3. For E2 82 the loop
  // skips 82 and finds E2, which announces 3 bytes with 2 present, so 2 is returned; for the whole
  // E2 82 AC it is 0.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? back : 0;
  }
  return 0;
}

// The whole text read as a decimal number, or none.
std::optional<double> decimalNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = g_ascii_strtod(text.c_str(), &end);
  // Anything left after the number refuses the text, so 12.5 is read and 12.5s is not. The GLib
  // parser expects a point in every locale.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

// Holds at most one player process at a time. The tasks it spawns hold it by shared_ptr, so it may
// outlive the player object.
struct ZuvoAudioPlayer::State : std::enable_shared_from_this<State> {
  using Process = std::shared_ptr<ChildProcess>;

  // What a launch ended in: driveLaunch fills in either the process or the failure, not both.
  struct Launched {
    Process process;
    std::exception_ptr failure;
  };
  using SharedLaunch = std::shared_ptr<Completer<Launched>>;

  // One run of the player process: what its statistics reader keeps.
  struct Run {
    explicit Run(LifetimeTicket current) : ticket(std::move(current)) {}
    // Holds as long as no later command has raised the generation and the player is not disposed.
    LifetimeTicket ticket;
    Milliseconds startPosition{0};
    SharedOutcome startSignal;
    // Statistics that came before the run listened to them, read once it does.
    bool listening = false;
    bool finished = false;
    std::string early;
    // Bytes of a character cut off at the end of the last chunk, at most 3.
    std::string partialCharacter;
    // Decoded text after the last line end, kept until the rest of its line arrives.
    std::string remainder;
    // The first clock value of this run; progress is measured from it.
    std::optional<double> base;
    bool started = false;
    // Starts at -1 so that second 0 is announced too.
    std::int64_t lastSecond = -1;
  };

  explicit State(ZuvoAudioPlayerOptions options)
      : clock(options.clock ? *options.clock : platform::systemClock()),
        probe(std::move(options.probe)),
        launch(std::move(options.launch)) {
    if (!probe) {
      // The clock is captured by address, so a clock given in the options must outlive this state.
      probe = [clock = &clock, tools = options.tools](ZuvoAudioSource source) {
        return probeWithSystemTool(std::move(source), *clock, kProbeTimeout, tools);
      };
    }
    if (!launch) {
      launch = [tools = options.tools](std::vector<std::string> arguments, platform::ChildProcessOptions given) {
        return launchSystemPlayer(std::move(arguments), std::move(given), tools);
      };
    }
  }

  platform::Clock& clock;
  decltype(ZuvoAudioPlayerOptions::probe) probe;
  decltype(ZuvoAudioPlayerOptions::launch) launch;

  std::optional<ZuvoAudioSource> source;
  Milliseconds duration{0};
  Milliseconds position{0};
  bool playing = false;
  // Its generation is the command generation; it ends at dispose.
  platform::Lifetime commands;
  // The generation that process was launched under. It is not cleared at the exit, so it has a
  // meaning only while playing is true.
  std::optional<std::uint64_t> processGeneration;
  // The start under way, shared by play() calls of the same generation.
  SharedOutcome pendingPlay;
  std::uint64_t pendingPlayGeneration = 0;
  // Set once a launch has delivered, and cleared when the exit has been seen.
  Process process;
  // Set from before the launch until its outcome is known, so an ending command can wait for a
  // process that does not exist yet.
  SharedLaunch pendingLaunch;
  // retiring and retirement are set and cleared together: the process being ended, and the outcome
  // its enders wait for.
  Process retiring;
  SharedOutcome retirement;
  platform::TimerHandle startTimer;
  // Belongs to the latest run and stays after it, so ready() can still report how that start went.
  SharedOutcome startSignal;
  platform::Signal<Milliseconds> positions;
  platform::Signal<ZuvoAudioState> states;

  bool disposed() const { return commands.ended(); }

  void announce(ZuvoAudioProcessingState state) {
    if (!disposed()) states.emit(ZuvoAudioState{state});
  }
  void announcePosition(Milliseconds at) {
    if (!disposed()) positions.emit(at);
  }

  static Task<std::unique_ptr<ChildProcess>> launchSystemPlayer(std::vector<std::string> arguments,
                                                                platform::ChildProcessOptions options,
                                                                devices::DiroMediaToolLocations tools) {
    Task<std::string> resolving = devices::resolveDiroMediaTool("ffplay", tools);
    const std::string tool = co_await std::move(resolving);
    Task<std::unique_ptr<ChildProcess>> starting =
        devices::startDiroSystemMediaProcess(tool, std::move(arguments), std::move(options));
    co_return co_await std::move(starting);
  }

  // ---- Selecting a source ----

  Task<Milliseconds> select(ZuvoAudioSource chosen) {
    std::shared_ptr<State> self = shared_from_this();
    // Raised first, so that the former run and an earlier selection that is still measuring lose
    // their tickets before anything waits.
    commands.nextGeneration();
    const LifetimeTicket ticket = commands.ticket();
    // Cleared before the wait: a play() that comes while the new source is being measured finds no
    // source and does nothing.
    source.reset();
    duration = Milliseconds(0);
    position = Milliseconds(0);
    Task<void> ending = endPlayback();
    co_await std::move(ending);
    if (!ticket.holds()) throw StateError(kSelectionChanged);
    if (chosen.isFile) {
      std::error_code error;
      if (!std::filesystem::is_regular_file(chosen.location, error)) throw FormatError(ZuvoAudioPlayer::kFileUnavailable);
    }
    Task<Milliseconds> measuring = probe(chosen);
    const Milliseconds measured = co_await std::move(measuring);
    if (!ticket.holds()) throw StateError(kSelectionChanged);
    // Stored after the measurement, so a failed probe leaves no source and a duration of 0.
    source = std::move(chosen);
    duration = measured;
    co_return measured;
  }

  // ---- Starting playback ----

  Task<void> play() {
    std::shared_ptr<State> self = shared_from_this();
    SharedOutcome request = pendingPlay;
    // Two quick play() calls share one start. If a pause came between them, the generation differs
    // and the second call makes its own request.
    if (!request || pendingPlayGeneration != commands.generation()) {
      request = std::make_shared<Outcome>();
      pendingPlay = request;
      platform::spawn(driveStart(self, request), "Starting audio");
      // start() raises the generation itself, so the number is taken after the spawn. Taken
      // before, it would not match at the next play(), which would then begin a second start.
      pendingPlayGeneration = commands.generation();
    }
    Task<void> waiting = outcomeOf(*request);
    co_await std::move(waiting);
  }

  static Task<void> driveStart(std::shared_ptr<State> self, SharedOutcome request) {
    std::exception_ptr failure;
    try {
      Task<void> starting = self->start();
      co_await std::move(starting);
    } catch (...) {
      failure = std::current_exception();
    }
    // Cleared before completing, so that a waiter who calls play() again gets a new start and not
    // this finished one.
    if (self->pendingPlay == request) self->pendingPlay.reset();
    request->tryComplete(failure);
  }

  Task<void> start() {
    std::shared_ptr<State> self = shared_from_this();
    // Without a source, after dispose, or while this generation's process plays, play() succeeds
    // without doing anything.
    if (disposed() || !source || (playing && processGeneration == commands.generation())) co_return;
    // Anything not yet proven to have ended blocks a new process; otherwise two could sound at
    // once.
    if (process || pendingLaunch || retirement) throw StateError(kNotStopped);
    // Playing again after the end starts over: with a duration of 60000 ms and a position of 60000
    // ms, the run begins at 0.
    if (position >= duration) position = Milliseconds(0);
    commands.nextGeneration();
    const std::uint64_t generation = commands.generation();

    auto run = std::make_shared<Run>(commands.ticket());
    run->startPosition = position;
    run->startSignal = std::make_shared<Outcome>();
    startSignal = run->startSignal;

    platform::ChildProcessOptions options;
    // Standard output is read and dropped; standard error carries the statistics.
    options.onOutputBytes = [](std::string_view) {};
    std::weak_ptr<State> weak = self;
    // The process keeps this callback and the state keeps the process. A strong pointer here would
    // close a circle and neither would be freed.
    options.onErrorBytes = [weak, run](std::string_view bytes) {
      if (std::shared_ptr<State> held = weak.lock()) held->takeStatistics(*run, bytes);
    };
    options.clock = &clock;
    options.stopGracePeriod = kEndingWait;

    auto launched = std::make_shared<Completer<Launched>>();
    pendingLaunch = launched;
    // Runs as a task of its own and reports through launched, so that endPlayback can wait for the
    // same outcome as this method.
    platform::spawn(driveLaunch(self, playerArguments(*source, position), std::move(options), launched), "Launching audio");
    const Launched outcome = co_await *launched;

    if (outcome.failure) {
      // Releases ready(), which would otherwise wait for a run that does not exist.
      run->startSignal->tryComplete(stateFailure(kDidNotStart));
      if (run->ticket.holds()) announce(ZuvoAudioProcessingState::failed);
      if (pendingLaunch == launched) pendingLaunch.reset();
      std::rethrow_exception(outcome.failure);
    }
    if (pendingLaunch == launched) pendingLaunch.reset();
    process = outcome.process;
    // Uses the number taken before the launch. A command may have raised it since, and this
    // process must not pass for that later command's.
    processGeneration = generation;
    playing = true;
    // Spawned ahead of finishRun, because a listener told of the end may call play() at once, and
    // start() refuses while process is still set.
    platform::spawn(followExit(self, outcome.process), "Following an audio process");

    if (!run->ticket.holds()) {
      // Superseded while it was being started: its output is dropped, and it goes.
      run->finished = true;
      Task<void> retiring = retire(outcome.process);
      co_await std::move(retiring);
      co_return;
    }
    std::weak_ptr<ChildProcess> started = outcome.process;
    // A process that shows no progress in time is killed, and its exit then leads finishRun to
    // report the failure. The weak pointer keeps the timer from holding on to a process that has
    // gone.
    startTimer = clock.startTimer(kStartTimeout, [run, started] {
      if (run->started || !run->ticket.holds()) return;
      if (std::shared_ptr<ChildProcess> stuck = started.lock()) stuck->kill();
    });
    platform::spawn(finishRun(self, run, outcome.process), "Ending an audio run");
    // Set before the early bytes are handed over; while it is false, takeStatistics would just
    // store them again.
    run->listening = true;
    if (!run->early.empty()) takeStatistics(*run, std::exchange(run->early, {}));
  }

  static Task<void> driveLaunch(std::shared_ptr<State> self, std::vector<std::string> arguments,
                                platform::ChildProcessOptions options, SharedLaunch launched) {
    Launched outcome;
    try {
      Task<std::unique_ptr<ChildProcess>> starting = self->launch(std::move(arguments), std::move(options));
      std::unique_ptr<ChildProcess> started = co_await std::move(starting);
      // A launcher that returns no process counts as a failed launch.
      if (!started) throw StateError(kDidNotStart);
      outcome.process = std::move(started);
    } catch (...) {
      outcome.failure = std::current_exception();
    }
    launched->tryComplete(std::move(outcome));
  }

  // The first exit listener: a process that ends is no longer the player's.
  static Task<void> followExit(std::shared_ptr<State> self, Process ended) {
    Task<ChildExit> exiting = ended->exited();
    co_await std::move(exiting);
    // A later run may have put its own process here, which this exit must not clear.
    if (self->process == ended) {
      self->process.reset();
      self->playing = false;
    }
  }

  // The second exit listener: how the run ended.
  static Task<void> finishRun(std::shared_ptr<State> self, std::shared_ptr<Run> run, Process ended) {
    Task<ChildExit> exiting = ended->exited();
    const ChildExit exit = co_await std::move(exiting);
    // Set before the ticket is checked, so output that arrives after the exit is dropped for
    // superseded runs too.
    run->finished = true;
    if (self->disposed() || !run->ticket.holds()) co_return;
    self->startTimer.cancel();
    // Has no effect when the run had started. If the process ended before any progress, ready()
    // fails here.
    run->startSignal->tryComplete(stateFailure(kDidNotStart));
    if (!exit.ok() || !run->started) {
      self->announce(ZuvoAudioProcessingState::failed);
      co_return;
    }
    // The last statistics line may stop short of the end, so a completed run is put at the full
    // duration.
    self->position = self->duration;
    self->announcePosition(self->duration);
    // Checked again, because a listener of the position just announced may have paused or moved
    // the player.
    if (run->ticket.holds()) self->announce(ZuvoAudioProcessingState::completed);
  }

  // ---- The statistics reader ----

  void takeStatistics(Run& run, std::string_view bytes) {
    if (run.finished) return;
    if (!run.listening) {
      run.early.append(bytes);
      return;
    }
    if (disposed() || !run.ticket.holds()) return;
    // UTF-8 with malformed bytes replaced; a character split between chunks waits for its end.
    std::string raw = std::exchange(run.partialCharacter, {});
    raw.append(bytes);
    const std::size_t tail = incompleteSequence(raw);
    run.partialCharacter = raw.substr(raw.size() - tail);
    raw.resize(raw.size() - tail);
    // Returns a new string that must be freed. Zero bytes are replaced as well, so appending it as
    // a C string loses nothing.
    gchar* valid = g_utf8_make_valid(raw.data(), static_cast<gssize>(raw.size()));
    run.remainder.append(valid);
    g_free(valid);

    std::vector<std::string> lines;
    std::size_t begin = 0;
    // The player redraws its statistics with a carriage return, so that ends a line too. A return
    // with a line feed gives one empty line more, which the pattern does not match.
    for (std::size_t end = run.remainder.find_first_of("\r\n"); end != std::string::npos;
         end = run.remainder.find_first_of("\r\n", begin)) {
      lines.push_back(run.remainder.substr(begin, end - begin));
      begin = end + 1;
    }
    run.remainder.erase(0, begin);
    const int length = platform::utf16Length(run.remainder);
    // Without line ends the text would grow without bound, so the oldest part goes: at 5000 units
    // the first 904 are dropped.
    if (length > kRemainderLimit) run.remainder.erase(0, platform::byteOffsetOfUtf16(run.remainder, length - kRemainderLimit));

    for (const std::string& line : lines) {
      // A listener of an announcement may have moved the player on.
      if (disposed() || !run.ticket.holds()) return;
      takeStatisticsLine(run, line);
    }
  }

  void takeStatisticsLine(Run& run, const std::string& line) {
    // Matches a line that begins with the clock, such as "  31.52 M-A: 0.000", and takes 31.52
    // from it. Warnings and a clock printed as nan do not match.
    static const std::regex kClockLine(R"(^\s*(\d+\.\d+)\s+M-A:)");
    std::smatch match;
    if (!std::regex_search(line, match, kClockLine)) return;
    const double value = g_ascii_strtod(match[1].str().c_str(), nullptr);
    // The clock need not begin at 0, so differences are used. With a start at 30000 ms, a first
    // value of 30.02 and now 31.52, elapsed is 1.5 and the position 31500 ms.
    if (!run.base) run.base = value;
    const double elapsed = std::max(0.0, value - *run.base);
    // A printed clock alone does not prove that sound is playing; it must have moved by more than
    // 0.1 s before ready() succeeds and the start timer is called off.
    if (!run.started && elapsed > 0.1) {
      run.started = true;
      startTimer.cancel();
      run.startSignal->tryComplete(nullptr);
      announce(ZuvoAudioProcessingState::ready);
      // A listener of ready may have paused or moved the player, and this line's position would
      // then overwrite the newer one.
      if (disposed() || !run.ticket.holds()) return;
    }
    const auto advanced = static_cast<std::int64_t>(std::llround(elapsed * 1000));
    position = std::clamp(run.startPosition + Milliseconds(advanced), Milliseconds(0), duration);
    const std::int64_t second = position.count() / 1000;
    // The position is updated with each matching line but announced only when its whole second
    // changes, so 31500 ms and 31900 ms give one announcement.
    if (second == run.lastSecond) return;
    run.lastSecond = second;
    announcePosition(position);
  }

  // ---- Ending playback ----

  // Shared by pause, stop, seek and a selection, after each raised the command generation.
  Task<void> endPlayback() {
    std::shared_ptr<State> self = shared_from_this();
    startTimer.cancel();
    // Fails a ready() that is still waiting; a start that already succeeded keeps its result.
    if (startSignal) startSignal->tryComplete(stateFailure(kPlaybackEnded));
    // A launch cannot be called back, so it is awaited and its process ended afterwards.
    if (SharedLaunch launching = pendingLaunch) {
      Task<Launched> launched = awaitLaunch(launching);
      Task<Launched> bounded = platform::withTimeLimit(std::move(launched), clock, kEndingWait, kLaunchUnresolved);
      std::optional<Launched> outcome;
      try {
        outcome = co_await std::move(bounded);
      } catch (const platform::TimeLimitExceeded&) {
      }
      // pendingLaunch stays set here, so start() keeps refusing until the launch has come to an
      // end.
      if (!outcome) {
        announce(ZuvoAudioProcessingState::failed);
        throw StateError(kLaunchUnresolved);
      }
      // A failed launch brings no process, so there is nothing to end.
      if (outcome->process) {
        Task<void> retiring = retire(outcome->process);
        co_await std::move(retiring);
      }
    }
    if (Process running = process) {
      Task<void> retiring = retire(running);
      co_await std::move(retiring);
    }
    if (!process && !pendingLaunch) playing = false;
  }

  static Task<Launched> awaitLaunch(SharedLaunch launching) {
    Launched outcome = co_await *launching;
    co_return outcome;
  }

  Task<void> retire(Process leaving) {
    std::shared_ptr<State> self = shared_from_this();
    // Two commands may end the same process, or a command and a superseded start(). The later one
    // joins the wait in progress instead of stopping it twice.
    SharedOutcome confirmation = retiring == leaving ? retirement : nullptr;
    if (!confirmation) {
      confirmation = std::make_shared<Outcome>();
      retiring = leaving;
      retirement = confirmation;
      platform::spawn(driveRetirement(self, leaving, confirmation), "Ending an audio process");
    }
    Task<void> waiting = outcomeOf(*confirmation);
    co_await std::move(waiting);
  }

  static Task<void> driveRetirement(std::shared_ptr<State> self, Process leaving, SharedOutcome confirmation) {
    std::exception_ptr failure;
    try {
      Task<void> confirming = self->confirmExit(leaving);
      co_await std::move(confirming);
    } catch (...) {
      failure = std::current_exception();
    }
    // Cleared before the waiters go on, since start() refuses while a retirement is set. The
    // comparison leaves a later retirement of another process alone.
    if (self->retirement == confirmation) {
      self->retirement.reset();
      self->retiring.reset();
    }
    confirmation->tryComplete(failure);
  }

  // SIGTERM and up to 3 s; then SIGKILL and up to 3 s more.
  Task<void> confirmExit(Process leaving) {
    std::shared_ptr<State> self = shared_from_this();
    bool ended = false;
    try {
      // A failure other than the time limit is not caught here and reaches the waiters through
      // driveRetirement.
      Task<ChildExit> stopping = leaving->stop();
      Task<ChildExit> bounded = platform::withTimeLimit(std::move(stopping), clock, kEndingWait, kTerminationUnconfirmed);
      co_await std::move(bounded);
      ended = true;
    } catch (const platform::TimeLimitExceeded&) {
    }
    if (!ended) {
      leaving->kill();
      try {
        Task<ChildExit> exiting = leaving->exited();
        Task<ChildExit> bounded = platform::withTimeLimit(std::move(exiting), clock, kEndingWait, kTerminationUnconfirmed);
        co_await std::move(bounded);
        ended = true;
      } catch (const platform::TimeLimitExceeded&) {
      }
    }
    // process stays set in this case, so no new run can begin beside one that may still be
    // playing.
    if (!ended) {
      announce(ZuvoAudioProcessingState::failed);
      throw StateError(kTerminationUnconfirmed);
    }
    // followExit may not have run yet when this wait ends. Clearing here as well means that
    // process is empty once retire() returns.
    if (process == leaving) {
      process.reset();
      playing = false;
    }
  }

  Task<void> pause() {
    std::shared_ptr<State> self = shared_from_this();
    // The position is left as it is, so the next play() continues from there.
    commands.nextGeneration();
    Task<void> ending = endPlayback();
    co_await std::move(ending);
  }

  Task<void> stop() {
    std::shared_ptr<State> self = shared_from_this();
    commands.nextGeneration();
    const LifetimeTicket ticket = commands.ticket();
    Task<void> ending = endPlayback();
    co_await std::move(ending);
    // A newer command may have set its own position during the wait, and that one is kept.
    if (ticket.holds()) position = Milliseconds(0);
  }

  Task<void> seek(Milliseconds target) {
    std::shared_ptr<State> self = shared_from_this();
    // Without a source the duration is 0, so any target becomes 0, equals the position and the
    // call does nothing.
    target = std::clamp(target, Milliseconds(0), duration);
    if (target == position) co_return;
    // Read before endPlayback, which sets playing to false.
    const bool wasPlaying = playing;
    commands.nextGeneration();
    const LifetimeTicket ticket = commands.ticket();
    Task<void> ending = endPlayback();
    co_await std::move(ending);
    if (!ticket.holds()) co_return;
    position = target;
    announcePosition(target);
    if (!wasPlaying) co_return;
    if (target >= duration) {
      // Moved on to the very end while playing: the file has been played to its end. A new
      // run there would start it over from the beginning.
      announce(ZuvoAudioProcessingState::completed);
      co_return;
    }
    // Ends once the new process has been launched; whether it has begun to play is told by
    // ready().
    Task<void> resuming = play();
    co_await std::move(resuming);
  }

  Task<void> ready() {
    std::shared_ptr<State> self = shared_from_this();
    // No start was tried yet, so there is no outcome to wait for.
    if (!startSignal) throw StateError(kNotStarted);
    Task<void> waiting = outcomeOf(*startSignal);
    co_await std::move(waiting);
  }

  Task<void> dispose() {
    std::shared_ptr<State> self = shared_from_this();
    // Ended before the pause, so that stopping the process announces nothing more.
    commands.end();
    Task<void> pausing = pause();
    co_await std::move(pausing);
  }

  // The player object went away: no announcement, and no process left behind.
  void abandon() {
    // Kills without waiting, as a destructor cannot await. A launch still under way is dealt with
    // by start(), which finds its ticket ended and retires the new process.
    commands.end();
    startTimer.cancel();
    if (process) process->kill();
    if (retiring) retiring->kill();
  }
};

ZuvoAudioPlayer::ZuvoAudioPlayer() : ZuvoAudioPlayer(ZuvoAudioPlayerOptions{}) {}

ZuvoAudioPlayer::ZuvoAudioPlayer(ZuvoAudioPlayerOptions options) : state_(std::make_shared<State>(std::move(options))) {}

ZuvoAudioPlayer::~ZuvoAudioPlayer() { state_->abandon(); }

// Each operation holds the player's state for as long as it runs, also when the player object
// goes first.
namespace {

using PlayerState = ZuvoAudioPlayer::State;

// The state is taken by value so that this coroutine's frame owns it; a plain member call would
// hold a bare pointer.
Task<void> holding(std::shared_ptr<PlayerState> state, Task<void> (PlayerState::*operation)()) {
  Task<void> running = ((*state).*operation)();
  co_await std::move(running);
}

Task<void> seekHolding(std::shared_ptr<PlayerState> state, Milliseconds target) {
  Task<void> seeking = state->seek(target);
  co_await std::move(seeking);
}

Task<Milliseconds> selectUrl(std::shared_ptr<PlayerState> state, std::string address) {
  GError* error = nullptr;
  GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, &error);
  if (!uri) {
    // Copied before the error is freed, since the text belongs to the error.
    const std::string message = error ? error->message : "Audio address is invalid.";
    g_clear_error(&error);
    throw FormatError(message);
  }
  const std::string scheme = platform::diroLowerCased(g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "");
  const bool hasHost = g_uri_get_host(uri) && *g_uri_get_host(uri) != '\0';
  g_uri_unref(uri);
  // Checked before select() is called, so a refused address leaves the current source and its
  // playback untouched. HTTPS in capitals is accepted, as the scheme was lowercased.
  if (scheme != "https" || !hasHost) throw FormatError(ZuvoAudioPlayer::kNeedsHttps);
  Task<Milliseconds> selecting = state->select(ZuvoAudioSource{.isFile = false, .location = std::move(address)});
  co_return co_await std::move(selecting);
}

Task<Milliseconds> selectFile(std::shared_ptr<PlayerState> state, std::string path) {
  // The path goes to a program as a C string, where a zero byte would cut it short. A relative
  // path would depend on the working directory.
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos) {
    throw FormatError(ZuvoAudioPlayer::kNeedsLocalFile);
  }
  Task<Milliseconds> selecting = state->select(ZuvoAudioSource{.isFile = true, .location = std::move(path)});
  co_return co_await std::move(selecting);
}

}  // namespace

Task<Milliseconds> ZuvoAudioPlayer::setUrl(std::string address) { return selectUrl(state_, std::move(address)); }
Task<Milliseconds> ZuvoAudioPlayer::setFilePath(std::string path) { return selectFile(state_, std::move(path)); }
Task<void> ZuvoAudioPlayer::play() { return holding(state_, &State::play); }
Task<void> ZuvoAudioPlayer::pause() { return holding(state_, &State::pause); }
Task<void> ZuvoAudioPlayer::stop() { return holding(state_, &State::stop); }
Task<void> ZuvoAudioPlayer::seek(Milliseconds target) { return seekHolding(state_, target); }
Task<void> ZuvoAudioPlayer::ready() { return holding(state_, &State::ready); }
Task<void> ZuvoAudioPlayer::dispose() { return holding(state_, &State::dispose); }

platform::Signal<Milliseconds>& ZuvoAudioPlayer::positionStream() { return state_->positions; }
platform::Signal<ZuvoAudioState>& ZuvoAudioPlayer::playerStateStream() { return state_->states; }

Milliseconds ZuvoAudioPlayer::duration() const { return state_->duration; }
Milliseconds ZuvoAudioPlayer::position() const { return state_->position; }
bool ZuvoAudioPlayer::playing() const { return state_->playing; }

std::vector<std::string> ZuvoAudioPlayer::playerArguments(const ZuvoAudioSource& source, Milliseconds position) {
  const std::int64_t whole = std::max<std::int64_t>(0, position.count());
  char seconds[32];
  // Formed from whole numbers, so the separator is a point in every locale: 61005 ms gives 61.005,
  // and a negative position gives 0.000.
  std::snprintf(seconds, sizeof seconds, "%lld.%03lld", static_cast<long long>(whole / 1000),
                static_cast<long long>(whole % 1000));
  // Other methods rely on two of these: -stats prints the clock lines that takeStatisticsLine
  // reads, and -autoexit ends the process at the end of the audio, which finishRun takes as
  // completion.
  return {"-nodisp", "-autoexit", "-loglevel", "warning", "-stats", "-rw_timeout", "15000000", "-ss", seconds,
          source.location};
}

Task<Milliseconds> ZuvoAudioPlayer::probeWithSystemTool(ZuvoAudioSource source, platform::Clock& clock,
                                                       Milliseconds limit, devices::DiroMediaToolLocations tools) {
  Task<std::string> resolving = devices::resolveDiroMediaTool("ffprobe", tools);
  const std::string tool = co_await std::move(resolving);
  // Shared with the callback, which may still be held by the process when this coroutine's other
  // locals are gone.
  auto output = std::make_shared<std::string>();
  platform::ChildProcessOptions options;
  options.onOutputBytes = [output](std::string_view bytes) { output->append(bytes); };
  options.onErrorBytes = [](std::string_view) {};
  options.clock = &clock;
  // These options reduce the output to the bare number, without a key or section lines, which is
  // what decimalNumber can read.
  std::vector<std::string> arguments{"-v", "error", "-rw_timeout", "15000000", "-show_entries", "format=duration",
                                     "-of", "default=noprint_wrappers=1:nokey=1", source.location};
  Task<std::unique_ptr<ChildProcess>> starting = devices::startDiroSystemMediaProcess(tool, std::move(arguments), std::move(options));
  // Dropping the process, however this ends, kills its group (SIGKILL) when it still runs.
  std::unique_ptr<ChildProcess> prober = co_await std::move(starting);
  Task<ChildExit> exiting = prober->exited();
  Task<ChildExit> bounded = platform::withTimeLimit(std::move(exiting), clock, limit,
                                                    "The audio duration was not read within 25 seconds.");
  const ChildExit exit = co_await std::move(bounded);
  prober->kill();
  if (!exit.ok()) throw FormatError(kDurationUnavailable);
  if (!g_utf8_validate(output->data(), static_cast<gssize>(output->size()), nullptr)) throw FormatError(kDurationUnavailable);
  const std::optional<double> seconds = decimalNumber(platform::diroTrimmedText(*output));
  // ffprobe prints N/A for a source of unknown length, which is no number. The parser does accept
  // nan and inf, so these are refused separately.
  if (!seconds || !std::isfinite(*seconds) || *seconds <= 0) throw FormatError(kDurationUnavailable);
  // Rounded, not cut off: 12.3456 s becomes 12346 ms.
  co_return Milliseconds(static_cast<std::int64_t>(std::llround(*seconds * 1000)));
}

}  // namespace diro::university
