#pragma once

// DiroIncomingCallSoundOwner: turns the stream of call snapshots into exactly one ringing per
// incoming call. A second snapshot of the same incoming call keeps the ringing going; another
// incoming call stops the first ringing and starts its own; any other stage stops it.

#include <diro/sound/call_snapshot.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::sound {

class DiroIncomingCallSoundOwner {
 public:
  DiroIncomingCallSoundOwner(std::function<void(const DiroCallSnapshot&)> startRinging,
                             std::function<void()> stopRinging)
      : startRinging_(std::move(startRinging)), stopRinging_(std::move(stopRinging)) {}
  DiroIncomingCallSoundOwner(const DiroIncomingCallSoundOwner&) = delete;
  DiroIncomingCallSoundOwner& operator=(const DiroIncomingCallSoundOwner&) = delete;

  void update(const DiroCallSnapshot& snapshot);
  // Stops any ringing; later updates are ignored.
  void dispose();

  bool ringing() const { return ringingId_.has_value(); }

 private:
  void stop();

  std::function<void(const DiroCallSnapshot&)> startRinging_;
  std::function<void()> stopRinging_;
  bool disposed_ = false;
  // The call that rings; none when nothing rings.
  std::optional<std::string> ringingId_;
};

}  // namespace diro::sound
