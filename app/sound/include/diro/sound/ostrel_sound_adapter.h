#pragma once

// The speaker-contour filter's face towards the assistant: one adapter per signed-in user's
// assistant set, bound to the user it was built for. It keeps only that identity; the shell's
// callbacks are accepted for the assistant set's sake and not kept.

#include <diro/platform/task.h>

#include <functional>
#include <memory>
#include <string>

namespace diro::sound {

// What the shell's read-state callback returns; no part of the system reads a field of it.
struct OstrelSoundState {};

class OstrelSoundAdapter {
 public:
  explicit OstrelSoundAdapter(std::string identity) : identity_(std::move(identity)) {}
  const std::string& identity() const { return identity_; }

 private:
  std::string identity_;
};

// The sound glow's face towards the assistant's session: the identity it was built for.
class OstrelSoundGlowAdapter {
 public:
  // ArgumentError "Sound Deze requires an identity" for an empty identity.
  explicit OstrelSoundGlowAdapter(const std::function<std::string()>& identity);
  const std::string& identity() const { return identity_; }

 private:
  std::string identity_;
};

using OstrelSoundApply = std::function<platform::Task<void>(int frequency, int contour)>;
using OstrelSoundIdentity = std::function<std::string()>;
using OstrelSoundReadState = std::function<platform::Task<OstrelSoundState>()>;
using OstrelSoundReady = std::function<platform::Task<void>()>;

// Asks `identity` once; an empty text (nobody signed in, or another user by now) is
// ArgumentError "Sound requires an identity".
std::shared_ptr<OstrelSoundAdapter> createOstrelSoundAdapter(OstrelSoundApply apply, OstrelSoundIdentity identity,
                                                             OstrelSoundReadState readState, OstrelSoundReady ready);

}  // namespace diro::sound
