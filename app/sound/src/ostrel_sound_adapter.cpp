/*
 * Creates the sound adapters, both of which need a non-empty identity before they can exist.
 */
#include <diro/sound/ostrel_sound_adapter.h>

#include <diro/platform/errors.h>

namespace diro::sound {

std::shared_ptr<OstrelSoundAdapter> createOstrelSoundAdapter(OstrelSoundApply, OstrelSoundIdentity identity,
                                                             OstrelSoundReadState, OstrelSoundReady) {
  // A null identity callback is treated like one that returns an empty string, so both end in the
  // ArgumentError below.
  std::string user = identity ? identity() : std::string();
  if (user.empty()) throw ArgumentError("Sound requires an identity");
  return std::make_shared<OstrelSoundAdapter>(std::move(user));
}

OstrelSoundGlowAdapter::OstrelSoundGlowAdapter(const std::function<std::string()>& identity)
    : identity_(identity ? identity() : std::string()) {
  // Throwing here means no adapter with an empty identity is ever constructed.
  if (identity_.empty()) throw ArgumentError("Sound Deze requires an identity");
}

}  // namespace diro::sound
