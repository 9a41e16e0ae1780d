#pragma once

// DiroLinuxAudioRecorder: one voice capture at a time through the sound server's recording
// tool (parecord: 48 kHz mono 16-bit WAV) into a private file that it reserves first, and the
// OS sounds heard meanwhile, mixed into the file when the capture stops.
//
// Idle -> starting -> recording -> stopping -> idle; the tool may also end by itself, which
// returns the recorder to idle with the file as it was written. The tool needs a while to
// connect to the sound server before its first audio comes (long on a slow phone), and
// whatever is said meanwhile is not captured: so the capture counts as recording, and its
// length and its sound effects count, only from the moment its first audio is on disk. A start
// is refused while anything is under way; concurrent stops share one stop, and a stop waits for
// a start in flight (cutting short its wait for the first audio) and then stops what it
// started. The tool asks the sound server for its audio in small
// pieces; a stop first lets it write as much audio as the capture has lasted (the last piece
// may still be on its way), then gives it SIGINT, then SIGKILL when it has not ended after the
// stop time-out; a second time-out fails the stop with the capture still set.
//
//   auto recorder = DiroLinuxAudioRecorder::create();
//   co_await recorder->start(directory + "/" + diroVoiceRecordingFileName(now));
//   recorder->addSoundEffect(receipt.path, offset, receipt.gain);
//   co_await recorder->stop();   // mixes the effects into the file

#include <diro/platform/completer.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/sound_tool_process.h>
#include <diro/sound/voice_recordings.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace diro::sound {

// A stop whose capture ended and was saved, but whose podcast mix failed: the recording is kept
// as the tool wrote it. The message is the mix's own.
class DiroPodcastMixFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DiroLinuxAudioRecorder : public std::enable_shared_from_this<DiroLinuxAudioRecorder> {
 public:
  using EffectMixer =
      std::function<platform::Task<void>(std::string path, std::vector<DiroPodcastSoundEffect> effects)>;

  struct Options {
    std::filesystem::path executable = "/usr/bin/parecord";
    // Each wait for the tool to end after a signal.
    platform::Milliseconds stopTimeout{3000};
    // None: the tool as a child process, SIGINT first.
    DiroSoundToolStarter processStarter;
    // None: mixDiroPodcastSoundEffects.
    EffectMixer effectMixer;
    // None: the system clock.
    platform::Clock* clock = nullptr;
  };

  static constexpr std::size_t kMaxEffects = 512;
  // A tool that ends this soon after it started never recorded.
  static constexpr platform::Milliseconds kStartCheck{150};
  // How long the tool may wait for each piece of audio from the sound server (its
  // "--latency-msec"): without it the server hands audio over in pieces of up to two seconds.
  static constexpr platform::Milliseconds kCaptureLatency{50};
  // The longest a stop waits for the tool to write the audio it is owed before it interrupts it.
  static constexpr platform::Milliseconds kCatchUpLimit{2000};
  // The longest a start waits, from the tool's start, for its first audio: a phone under load
  // may take seconds to connect the tool's stream.
  static constexpr platform::Milliseconds kFirstAudioLimit{10000};

  static std::shared_ptr<DiroLinuxAudioRecorder> create() { return create(Options{}); }
  static std::shared_ptr<DiroLinuxAudioRecorder> create(Options options);

  // Reserves `path` and starts the tool on it; completes once the tool has run for 150 ms and
  // its first audio is in the file (or a stop cut the wait short).
  // StateError "A voice recording is already active."; ArgumentError "Voice recording requires
  // an absolute file path."; the reservation's FileSystemError; the starter's error (the
  // reserved file removed); StateError "The microphone recorder exited before recording began."
  // (the file removed); StateError "The microphone recorder did not begin recording." when no
  // audio came within kFirstAudioLimit (the tool ended, the file removed), or TimeoutError
  // "The microphone recorder did not stop." when that tool would not end (the capture set).
  platform::Task<void> start(std::string path);
  // Ends the capture, sets mode 600 on its file and mixes the collected effects into it. A
  // failed mix fails the stop (DiroPodcastMixFailure) with the capture already over and the file
  // as the tool wrote it.
  // TimeoutError "The microphone recorder did not stop." leaves the capture set.
  platform::Task<void> stop();
  // Admits one OS sound heard during the capture; a gain of 0 is dropped. ArgumentError /
  // StateError "Podcast sound effect is unavailable" without a capture, for a relative path or
  // one holding NUL, a gain outside 0..1, a negative offset, or 512 effects already held.
  void addSoundEffect(std::string path, std::chrono::microseconds offset, double gain);

  // A capture is active (its tool is running as far as the recorder knows).
  bool capturing() const { return process_ != nullptr; }
  // The last stop mixed at least one effect into its recording.
  bool mixedEffects() const { return mixedEffects_; }
  // The monotonic time from which the active capture counts: when its first audio was found
  // (its tool's start while the start is still waiting for it).
  std::optional<std::chrono::steady_clock::time_point> captureStarted() const {
    return process_ ? std::optional(started_) : std::nullopt;
  }
  const std::vector<DiroPodcastSoundEffect>& effects() const { return effects_; }

 private:
  explicit DiroLinuxAudioRecorder(Options options);
  static platform::Task<void> startOf(std::shared_ptr<DiroLinuxAudioRecorder> self, std::string path);
  static platform::Task<void> runStart(std::shared_ptr<DiroLinuxAudioRecorder> self, std::string path);
  static platform::Task<bool> runStop(std::shared_ptr<DiroLinuxAudioRecorder> self);
  static platform::Task<bool> awaitFirstAudio(std::shared_ptr<DiroLinuxAudioRecorder> self,
                                              std::shared_ptr<DiroRecorderProcess> process, std::string path,
                                              std::chrono::steady_clock::time_point deadline);
  static platform::Task<void> endUnbegunTool(std::shared_ptr<DiroLinuxAudioRecorder> self,
                                             std::shared_ptr<DiroRecorderProcess> process, std::string path);
  void watchExit(const std::shared_ptr<DiroRecorderProcess>& process);
  void forget(const std::shared_ptr<DiroRecorderProcess>& process);
  static platform::Task<void> stopProcess(std::shared_ptr<DiroLinuxAudioRecorder> self,
                                          std::shared_ptr<DiroRecorderProcess> process);
  static platform::Task<void> letTheToolCatchUp(std::shared_ptr<DiroRecorderProcess> process,
                                                std::string path,
                                                std::chrono::steady_clock::time_point began);

  Options options_;
  platform::Clock& clock_;
  std::shared_ptr<DiroRecorderProcess> process_;
  std::optional<std::string> outputPath_;
  std::chrono::steady_clock::time_point started_;
  // The same moment in real time: the audio the tool writes comes in real time, whatever clock
  // the recorder is given.
  std::chrono::steady_clock::time_point startedInRealTime_;
  std::optional<platform::Completer<void>> pendingStart_;
  // A stop is waiting for the start in flight: the start waits no longer for the first audio.
  bool stopWanted_ = false;
  platform::SharedPending<bool> pendingStop_;
  std::vector<DiroPodcastSoundEffect> effects_;
  bool mixedEffects_ = false;
};

}  // namespace diro::sound
