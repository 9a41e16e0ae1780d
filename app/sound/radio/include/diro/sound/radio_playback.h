#pragma once

// The radio's players: ffplay without a window, started as a child process, reading the
// station's URL from an offset (startDiroRadioPlayer) or bytes the application pushes into its
// standard input (startDiroRadioStream). A player counts as ready only once ffplay's reported
// playback clock has moved (DiroRadioAudioClock); 20 s without that is "Audio did not start.".

#include <diro/platform/child_process.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/radio_station.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::sound {

class DiroRadioPlayback {
 public:
  static constexpr const char* kDidNotStart = "Audio did not start.";
  static constexpr const char* kNoLongerRunning = "Audio player is no longer running.";

  virtual ~DiroRadioPlayback() = default;
  // Completes once audio flows; StateError kDidNotStart when it never does.
  virtual platform::Task<void> ready() = 0;
  // The player process's exit code (minus the signal's number when a signal ended it).
  virtual platform::Task<int> ended() = 0;
  // Freezes (SIGSTOP) or resumes (SIGCONT) the player; StateError kNoLongerRunning once it ended.
  virtual platform::Task<void> setPaused(bool paused) = 0;
  // Ends playback for good: SIGCONT, SIGTERM, and SIGKILL after 3 s. Later calls wait for the
  // same stop.
  virtual platform::Task<void> stop() = 0;
};

// Starts the player program with its arguments (the process's standard streams already wired
// through `options`); the production form resolves ffplay and starts it with the system media
// environment.
using DiroRadioProcessStarter = std::function<platform::Task<std::unique_ptr<platform::ChildProcess>>(
    std::vector<std::string> arguments, platform::ChildProcessOptions options)>;

// ffplay's arguments for the station from `offset`: "-nodisp", "-autoexit", "-loglevel",
// "warning", "-stats", "-ss", the offset in seconds with three decimals, the audio URL.
std::vector<std::string> diroRadioPlayerArguments(const DiroRadioStation& station, platform::Milliseconds offset);

struct DiroRadioPlayerOptions {
  // Empty: ffplay from resolveDiroMediaTool, started by startDiroSystemMediaProcess.
  DiroRadioProcessStarter startProcess;
  // Times the 20 s start watchdog; nothing: the system clock. It must outlive the player.
  platform::Clock* clock = nullptr;
};

platform::Task<std::shared_ptr<DiroRadioPlayback>> startDiroRadioPlayer(DiroRadioStation station,
                                                                        platform::Milliseconds offset,
                                                                        DiroRadioPlayerOptions options = {});

// The next chunk of a byte stream, or nothing at its end; a failure fails the stream.
using DiroRadioByteSource = std::function<platform::Task<std::optional<std::string>>()>;

// ffplay reading "pipe:0", fed chunk by chunk from `source` (each chunk written before the next
// is asked for). When the source ends ffplay's input is closed and it plays out what it has; a
// source failure or a broken pipe stops the playback; the source's `cancel` runs when the
// playback no longer reads it (also when the player cannot be started).
platform::Task<std::shared_ptr<DiroRadioPlayback>> startDiroRadioStream(
    DiroRadioByteSource source, std::function<void()> cancel, DiroRadioPlayerOptions options = {});

}  // namespace diro::sound
