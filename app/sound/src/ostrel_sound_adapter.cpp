#include <diro/sound/ostrel_sound_adapter.h>

#include <diro/platform/errors.h>

namespace diro::sound {

std::shared_ptr<OstrelSoundAdapter> createOstrelSoundAdapter(OstrelSoundApply, OstrelSoundIdentity identity,
                                                             OstrelSoundReadState, OstrelSoundReady) {
  std::string user = identity ? identity() : std::string();
  if (user.empty()) throw ArgumentError("Sound requires an identity");
  return std::make_shared<OstrelSoundAdapter>(std::move(user));
}

}  // namespace diro::sound
