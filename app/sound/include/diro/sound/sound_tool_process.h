#pragma once

// A running sound-server tool (the recorder's parecord, the playback's paplay) as the voice
// recorder drives it: its exit code, and signals. The system form runs the tool as a
// platform::ChildProcess (no shell, the application's environment without the runner's library
// variables, output drained) and ends it through ChildProcess::stop: the first signal the owner
// sends (SIGINT for a recorder, so that it finishes its file; SIGTERM for a player) starts the
// stop, which sends SIGKILL itself once `signalWait` has passed; a later SIGKILL from the owner
// finds that escalation under way.

#include <diro/platform/child_process.h>
#include <diro/platform/completer.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::sound {

class DiroSoundToolProcess {
 public:
  virtual ~DiroSoundToolProcess() = default;
  // Completes once with the tool's exit code, or minus the signal that ended it, or 1 (a
  // failure, as the playback counts an exit code it cannot obtain) when its end could not be
  // read.
  virtual platform::Completer<int> exitCode() = 0;
  // Sends `signal` (SIGINT, SIGTERM or SIGKILL); false when it could not be delivered (the
  // tool has ended).
  virtual bool kill(int signal) = 0;
};

using DiroRecorderProcess = DiroSoundToolProcess;
using DiroVoicePlaybackProcess = DiroSoundToolProcess;

// Starts a tool; tests hand their own.
using DiroSoundToolStarter = std::function<std::shared_ptr<DiroSoundToolProcess>(
    const std::filesystem::path& executable, const std::vector<std::string>& arguments)>;

struct DiroSoundToolOptions {
  // A recorder: SIGINT first, so that the tool writes the end of its file.
  bool interruptFirst = false;
  // How long after the first signal the stop sends SIGKILL.
  platform::Milliseconds signalWait{3000};
  // None: the system clock.
  platform::Clock* clock = nullptr;
  // How the child is spawned; none: the system's. Tests hand their own to reach a tool whose
  // standard streams are not connected or whose end cannot be read.
  platform::ChildSpawner spawn;
};

// Starts `executable` with `arguments` as a child process; the start's StateError passes on,
// and a child whose standard streams are not connected is ended and refused with the
// StateError "stdio is not connected".
std::shared_ptr<DiroSoundToolProcess> startDiroSoundTool(const std::filesystem::path& executable,
                                                         const std::vector<std::string>& arguments,
                                                         DiroSoundToolOptions options = {});

// Starts tools with startDiroSoundTool and `options`.
DiroSoundToolStarter diroSoundToolStarter(DiroSoundToolOptions options);

// The tool's exit code when it comes within `limit` on `clock`, else none (the tool runs on).
platform::Task<std::optional<int>> diroSoundToolExitWithin(DiroSoundToolProcess& process, platform::Clock& clock,
                                                           platform::Milliseconds limit);

}  // namespace diro::sound
