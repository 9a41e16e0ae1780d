#pragma once

// DiroVoicePlayback: plays one voice recording at a time through the sound server's playback
// tool (paplay) and tells its listeners what it is doing. A play that a stop or close overtakes
// while the tool starts ends that tool instead of adopting it; concurrent stops share one stop;
// the exit of a tool that is no longer current is ignored. Every failure becomes the one
// sentence in message(); nothing is thrown.
//
// Idle -> starting -> playing -> idle when the tool ends by itself; playing -> stopping -> idle.
// Once closed nothing plays, and a stop still ends a running tool.

#include <diro/platform/change_notifier.h>
#include <diro/platform/completer.h>
#include <diro/platform/shared_result.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/sound_tool_process.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace diro::sound {

class DiroVoicePlayback : public platform::ChangeNotifier,
                          public std::enable_shared_from_this<DiroVoicePlayback> {
 public:
  struct Options {
    // None: paplay as a child process.
    DiroSoundToolStarter processStarter;
    // Each wait for the tool to end after a signal.
    platform::Milliseconds stopTimeout{3000};
    // None: the system clock.
    platform::Clock* clock = nullptr;
  };

  static constexpr std::size_t kMaxPathLength = 4096;

  static std::shared_ptr<DiroVoicePlayback> create() { return create(Options{}); }
  static std::shared_ptr<DiroVoicePlayback> create(Options options);
  ~DiroVoicePlayback() override;

  // Starts paplay on `path` (absolute, at most 4,096 characters, ending in ".wav" in any case);
  // does nothing while closed, starting, stopping or playing. Completes when the tool runs or
  // the attempt has failed.
  platform::Task<void> play(std::string path);
  // Ends the playing tool (SIGTERM, then SIGKILL); completes when none runs, or with the
  // message "Playback may still be active. Tap Stop again." when it would not end.
  platform::Task<void> stop();
  // Stops, waits for it and disposes; again: nothing.
  platform::Task<void> close();
  // Marks closed, starts a stop without waiting and disposes the notifier; again: nothing.
  void dispose();

  bool starting() const { return starting_; }
  bool playing() const { return process_ != nullptr; }
  bool stopping() const { return pendingStop_.inFlight(); }
  bool closed() const { return closed_; }
  const std::optional<std::string>& currentPath() const { return currentPath_; }
  const std::optional<std::string>& message() const { return message_; }

 private:
  explicit DiroVoicePlayback(Options options);
  static platform::Task<void> playOf(std::shared_ptr<DiroVoicePlayback> self, std::string path);
  static platform::Task<bool> runStop(std::shared_ptr<DiroVoicePlayback> self);
  static platform::Task<void> endProcess(std::shared_ptr<DiroVoicePlayback> self,
                                         std::shared_ptr<DiroVoicePlaybackProcess> process);
  void completeProcess(const std::shared_ptr<DiroVoicePlaybackProcess>& process, int exitCode);
  void changed();

  Options options_;
  platform::Clock& clock_;
  std::shared_ptr<DiroVoicePlaybackProcess> process_;
  platform::SharedPending<bool> pendingStop_;
  bool closed_ = false;
  bool disposed_ = false;
  bool starting_ = false;
  std::uint64_t generation_ = 0;
  std::optional<std::string> currentPath_;
  std::optional<std::string> message_;
};

}  // namespace diro::sound
