#pragma once

// DiroLinuxGlowAudio: the light show's sound levels from the sound server. parec captures
// 8000 Hz mono from the monitor of the default playback sink (asked of pactl) or, for the
// voice show, from the default source; DiroGlowPcm turns it into ten levels a second. Sound is
// analysed as it arrives and never kept. One capture is current: a new start stops the old
// one, and a start overtaken by another start or a stop fails with "Capture cancelled.".
// Every process gets SIGTERM at a stop and SIGKILL a second later if it is still there.

#include <diro/platform/child_process.h>
#include <diro/platform/process.h>
#include <diro/platform/timer.h>
#include <diro/wellbeing/glow_audio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace diro::wellbeing {

// Starts a tool by name ("pactl", "parec") with its arguments; no shell.
using DiroGlowProcessStarter = std::function<std::unique_ptr<platform::ChildProcess>(
    const std::string& tool, const std::vector<std::string>& arguments, platform::ChildProcessOptions options)>;

// Finds the tool with `tools` (the application's resolver when null) and runs it as a child
// process with the application's environment.
DiroGlowProcessStarter diroGlowProcessStarter(const platform::ToolResolver* tools = nullptr);

struct DiroLinuxGlowAudioOptions {
  // Bounds the sink query and the wait for the first sound.
  platform::Milliseconds timeout{3000};
  DiroGlowProcessStarter startProcess;  // empty: diroGlowProcessStarter()
  platform::Clock* clock = nullptr;     // null: the system clock
};

class DiroLinuxGlowAudio final : public DiroGlowAudio {
 public:
  explicit DiroLinuxGlowAudio(DiroLinuxGlowAudioOptions options = {});
  ~DiroLinuxGlowAudio() override;

  platform::Task<std::shared_ptr<DiroGlowLevels>> start(bool voice) override;
  platform::Task<void> stop() override;

  struct Capture;

 private:
  platform::Task<std::string> defaultSink(std::shared_ptr<Capture> capture);
  platform::ChildProcess& launch(Capture& capture, const std::string& tool, const std::vector<std::string>& arguments,
                                 platform::ChildProcessOptions options);

  DiroLinuxGlowAudioOptions options_;
  platform::Clock& clock_;
  std::shared_ptr<Capture> current_;
  std::uint64_t generation_ = 0;
};

}  // namespace diro::wellbeing
