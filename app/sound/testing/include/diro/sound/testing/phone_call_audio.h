#pragma once

// The call audio router's pactl on a phone with an earpiece and a loudspeaker, for tests of
// whatever routes a call's sound: the default sink is "alsa_output.phone", whose two ports are
// both available and whose active port is the earpiece; every other command succeeds silently.

#include <diro/platform/json.h>
#include <diro/platform/task.h>
#include <diro/sound/call_audio_router.h>

#include <filesystem>
#include <string>
#include <vector>

namespace diro::sound::testing {

inline platform::Task<CallAudioProcessResult> phoneCallAudio(std::filesystem::path, std::vector<std::string> arguments,
                                                             CallAudioRunOptions) {
  const std::string sink = "alsa_output.phone";
  if (arguments == std::vector<std::string>{"get-default-sink"}) co_return CallAudioProcessResult{0, sink, ""};
  if (arguments == std::vector<std::string>{"--format=json", "list", "sinks"}) {
    co_return CallAudioProcessResult{
        0,
        platform::Json::array({{{"name", sink},
                                {"active_port", kEarpiecePort},
                                {"ports", platform::Json::array({{{"name", kEarpiecePort}, {"availability", "available"}},
                                                                 {{"name", kSpeakerPort}, {"availability", "available"}}})}}})
            .dump(),
        ""};
  }
  co_return CallAudioProcessResult{0, "", ""};
}

}  // namespace diro::sound::testing
