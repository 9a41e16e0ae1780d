#pragma once

// ZuvoAudioPlayer: plays one audio source at a time, a remote file over HTTPS or a local file
// by absolute path, without decoding anything itself. The duration comes from the prober
// ("ffprobe"); playback is one run of the command-line player ("ffplay", no window) per start,
// so pausing ends the process and keeps the place, and playing again starts a new process
// there. The place of a running process is read from the statistics its player writes on
// standard error.
//
//   ZuvoAudioPlayer player;                                   // the system's ffprobe and ffplay
//   platform::Subscription states = player.playerStateStream().subscribe(...);
//   std::chrono::milliseconds length = co_await player.setFilePath("/home/me/lesson.ogg");
//   co_await player.play();                                   // the process runs
//   co_await player.ready();                                  // and the sound flows
//
// Every command that starts, ends or redirects playback (a selection, a start, pause, stop,
// seek) supersedes the ones before it: the newest wins, and what an older one was waiting for
// no longer touches the player. Nothing is announced after dispose(). Everything runs on the
// main loop.
//
// Failures: FormatError "Audio requires HTTPS.", "Audio requires a local absolute file.",
// "Audio file is unavailable.", "Audio duration unavailable."; StateError "Audio selection
// changed.", "The previous audio process has not stopped.", "Audio did not start.", "Audio
// playback ended.", "Audio has not started.", "Audio process creation is still unresolved.",
// "Audio process termination could not be confirmed."; the media tools' own errors
// (devices::DiroMediaToolMissing, a start failure) unchanged.
//
// The operations are virtual so that a caller's tests can stand in a player of their own (one
// that overrides them starts no process).

#include <diro/devices/diro_system_media_process.h>
#include <diro/platform/child_process.h>
#include <diro/platform/signal.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::university {

enum class ZuvoAudioProcessingState { ready, completed, failed };

// What the player announces: ready (the sound of a run flows), completed (a run played to the
// end), failed (a run could not start or ended badly). Pauses and stops are not announced.
struct ZuvoAudioState {
  ZuvoAudioProcessingState processingState = ZuvoAudioProcessingState::ready;
  bool operator==(const ZuvoAudioState&) const = default;
};

// A selected source: a local file or an https address.
struct ZuvoAudioSource {
  bool isFile = false;
  // The absolute path of a file, else the address as given.
  std::string location;
  bool operator==(const ZuvoAudioSource&) const = default;
};

struct ZuvoAudioPlayerOptions {
  // The duration of a source; empty: the system's ffprobe (at most 25 s).
  std::function<platform::Task<std::chrono::milliseconds>(ZuvoAudioSource source)> probe;
  // Starts the player process with these arguments and options (the player's output
  // callbacks, clock and grace period are in them); empty: the system's ffplay.
  std::function<platform::Task<std::unique_ptr<platform::ChildProcess>>(std::vector<std::string> arguments,
                                                                        platform::ChildProcessOptions options)>
      launch;
  // Times the start timer and every bounded wait; null: the system clock. It must outlive
  // the player.
  platform::Clock* clock = nullptr;
  // Where the built-in probe and launch find ffprobe and ffplay.
  devices::DiroMediaToolLocations tools;
};

class ZuvoAudioPlayer {
 public:
  using Options = ZuvoAudioPlayerOptions;

  static constexpr const char* kNeedsHttps = "Audio requires HTTPS.";
  static constexpr const char* kNeedsLocalFile = "Audio requires a local absolute file.";
  static constexpr const char* kFileUnavailable = "Audio file is unavailable.";
  static constexpr const char* kSelectionChanged = "Audio selection changed.";
  static constexpr const char* kDurationUnavailable = "Audio duration unavailable.";
  static constexpr const char* kNotStarted = "Audio has not started.";
  static constexpr const char* kDidNotStart = "Audio did not start.";
  static constexpr const char* kPlaybackEnded = "Audio playback ended.";
  static constexpr const char* kPreviousProcess = "The previous audio process has not stopped.";
  static constexpr const char* kCreationUnresolved = "Audio process creation is still unresolved.";
  static constexpr const char* kTerminationUnconfirmed = "Audio process termination could not be confirmed.";
  static constexpr std::chrono::milliseconds kStartTimeout{20000};
  static constexpr std::chrono::milliseconds kProbeTimeout{25000};
  static constexpr std::chrono::milliseconds kEndingWait{3000};

  ZuvoAudioPlayer();
  explicit ZuvoAudioPlayer(ZuvoAudioPlayerOptions options);
  // Kills a process that still runs; nothing is announced any more.
  virtual ~ZuvoAudioPlayer();
  ZuvoAudioPlayer(const ZuvoAudioPlayer&) = delete;
  ZuvoAudioPlayer& operator=(const ZuvoAudioPlayer&) = delete;

  // Selects a remote source ("https" with a host) and answers its duration.
  virtual platform::Task<std::chrono::milliseconds> setUrl(std::string address);
  // Selects a local file (an absolute path without NUL, naming a regular file after links).
  virtual platform::Task<std::chrono::milliseconds> setFilePath(std::string path);

  // Starts or resumes playback from position(); completes once the process runs (ready()
  // tells when the sound does). Two calls with no command between them share one start.
  virtual platform::Task<void> play();
  // Ends the run and keeps the place.
  virtual platform::Task<void> pause();
  // Ends the run and goes back to the start (not announced).
  virtual platform::Task<void> stop();
  // Moves to `target` (held within the duration), announcing it; a run that was playing
  // starts again there, unless the target is the end: then the file is completed.
  virtual platform::Task<void> seek(std::chrono::milliseconds target);
  // Completes when the latest run has really started to play.
  virtual platform::Task<void> ready();
  // Ends playback and the streams for good.
  virtual platform::Task<void> dispose();

  // The place of the playback: the first of every run, then about one a second, the duration
  // at the end, and the target of a seek.
  platform::Signal<std::chrono::milliseconds>& positionStream();
  platform::Signal<ZuvoAudioState>& playerStateStream();

  virtual std::chrono::milliseconds duration() const;
  virtual std::chrono::milliseconds position() const;
  virtual bool playing() const;

  // The arguments of ffplay for a run of `source` from `position`.
  static std::vector<std::string> playerArguments(const ZuvoAudioSource& source, std::chrono::milliseconds position);
  // The system's ffprobe (found at `tools`): "-v error -rw_timeout 15000000 -show_entries
  // format=duration -of default=noprint_wrappers=1:nokey=1" and the source, bounded by `limit`
  // on `clock`.
  static platform::Task<std::chrono::milliseconds> probeWithSystemTool(ZuvoAudioSource source, platform::Clock& clock,
                                                                       std::chrono::milliseconds limit,
                                                                       devices::DiroMediaToolLocations tools);

  // Shared with the player's waits and process callbacks, so none outlives what it uses.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

// What a media player is handed to make its audio player.
using ZuvoAudioPlayerFactory = std::function<std::unique_ptr<ZuvoAudioPlayer>()>;

// The factory of the default player: the system's ffprobe and ffplay on the system clock.
inline ZuvoAudioPlayerFactory zuvoDefaultAudioPlayerFactory() {
  return [] { return std::make_unique<ZuvoAudioPlayer>(); };
}

}  // namespace diro::university
