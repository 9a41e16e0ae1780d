#pragma once

// DiroCallAudioRouter: on the phone one PulseAudio sink serves media and calls; what differs is
// its port ("[Out] Speaker", "[Out] Earpiece", or a headphone port). The router takes the call
// route when a call starts (the earpiece, unless headphones are in use), switches between
// earpiece and loudspeaker on request, and puts back the port that was active before the call
// when it ends, but only when nobody else changed the route meanwhile. Every change is made
// with pactl and confirmed by reading the sink back. Operations run one after another in call
// order; a failed one does not block the next. Failures are FormatErrors with user-facing
// sentences.

#include <diro/platform/json.h>
#include <diro/platform/serial_queue.h>
#include <diro/platform/task.h>
#include <diro/sound/call_audio_process.h>

#include <filesystem>
#include <optional>
#include <string>

namespace diro::sound {

inline constexpr const char* kSpeakerPort = "[Out] Speaker";
inline constexpr const char* kEarpiecePort = "[Out] Earpiece";

class DiroCallAudioRouter {
 public:
  // `run` defaults to runCallAudioProcess; `pactl` to /usr/bin/pactl.
  explicit DiroCallAudioRouter(CallAudioRunner run = {}, std::filesystem::path pactl = "/usr/bin/pactl");
  DiroCallAudioRouter(const DiroCallAudioRouter&) = delete;
  DiroCallAudioRouter& operator=(const DiroCallAudioRouter&) = delete;

  // Takes the call route; whether call audio is now on the loudspeaker.
  platform::Task<bool> beginCall();
  // The loudspeaker (true) or the earpiece; the state now in force.
  platform::Task<bool> setSpeaker(bool on);
  // Puts back the port of before the call, unless somebody else chose another meanwhile.
  platform::Task<void> endCall();

  // Whether sink descriptions now come from the text listing (for good, once they did).
  bool usesTextListing() const { return legacy_; }

 private:
  platform::Task<std::string> pactl(std::vector<std::string> arguments);
  platform::Task<platform::Json> describe(std::string sink);
  platform::Task<platform::Json> describeFromJson(const std::string& sink);
  platform::Task<platform::Json> describeFromText(const std::string& sink);
  platform::Task<bool> switchTo(bool speaker, std::optional<platform::Json> description);
  platform::Task<bool> beginNow();
  platform::Task<void> endNow();
  void reset();

  CallAudioRunner run_;
  std::filesystem::path pactl_;
  platform::SerialQueue queue_;
  std::optional<std::string> sink_;
  std::optional<std::string> originalPort_;
  std::optional<std::string> currentPort_;
  std::optional<std::string> requestedPort_;
  bool routeTaken_ = false;
  bool legacy_ = false;
};

}  // namespace diro::sound
