#pragma once

// The sound glow's level monitor on the phone: parec reading a sink's ".monitor" source as raw
// 16-bit mono samples at 8 kHz, on the platform's long-lived child process. Its byte stream is
// parec's standard output; its standard error is drained and dropped. Stopping sends SIGTERM
// and SIGKILL after 2 seconds.

#include <diro/platform/process.h>
#include <diro/platform/task.h>
#include <diro/platform/timer.h>
#include <diro/sound/sound_glow_meter.h>

#include <memory>
#include <string>

namespace diro::sound {

inline constexpr platform::Milliseconds kSoundGlowMonitorGrace{2000};

struct DiroSoundGlowMonitorOptions {
  // Finds parec (system directories only); the shared resolver when none.
  const platform::ToolResolver* tools = nullptr;
  // Times the stop's grace period; none is the system clock.
  platform::Clock* clock = nullptr;
};

// StateError when parec cannot be started (ToolNotFound when it is not installed).
platform::Task<std::shared_ptr<DiroSoundGlowInput>> startNativeSoundGlowInput(std::string sink,
                                                                              DiroSoundGlowMonitorOptions options = {});

}  // namespace diro::sound
