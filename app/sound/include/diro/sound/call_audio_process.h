#pragma once

// runCallAudioProcess: the one way the sound side runs a short-lived sound-server tool (pactl,
// paplay). Each run is bounded: 4 seconds for the whole run unless the caller gives a longer
// limit (paplay of a long cue), after which the tool and everything it started are killed and
// reaped, then "Call audio routing timed out." is raised) and 1 MiB kept of each output channel (the rest is read and dropped). Output is
// decoded as UTF-8 with U+FFFD in place of malformed bytes. A non-zero exit code is returned,
// not raised: callers examine it themselves.

#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace diro::sound {

inline constexpr std::size_t kCallAudioOutputLimit = 1048576;
inline constexpr platform::Milliseconds kCallAudioTimeout{4000};

struct CallAudioProcessResult {
  int exitCode = 0;
  std::string stdoutText;
  std::string stderrText;
};

struct CallAudioRunOptions {
  // The bound on the whole run.
  platform::Milliseconds timeLimit = kCallAudioTimeout;
  // Times the limit (tests pass a manual clock); none is the system clock.
  platform::Clock* clock = nullptr;
};

platform::Task<CallAudioProcessResult> runCallAudioProcess(std::filesystem::path executable,
                                                           std::vector<std::string> arguments,
                                                           CallAudioRunOptions options = {});

// How the sound services run a tool; runCallAudioProcess unless a test gives its own.
using CallAudioRunner = std::function<platform::Task<CallAudioProcessResult>(
    std::filesystem::path executable, std::vector<std::string> arguments, CallAudioRunOptions options)>;

}  // namespace diro::sound
