#include <diro/shell/temple_cube_preference.h>

#include <diro/platform/errors.h>
#include <diro/platform/main_loop.h>

namespace diro::shell {

DiroTempleCubePreference::DiroTempleCubePreference(platform::PreferenceStore& store,
                                                   std::function<void()> changed,
                                                   std::function<void()> saveFailed)
    : store_(store), changed_(std::move(changed)), saveFailed_(std::move(saveFailed)) {
  // Read after the current step; the generation is taken now, so that a set made before then
  // wins over the stored value.
  platform::postToMainLoop(
      [this, ticket = lifetime_.ticket(), generation = generation_] {
        if (ticket.holds()) restore(generation);
      },
      /*highPriority=*/true);
}

void DiroTempleCubePreference::restore(int generation) {
  try {
    std::optional<bool> stored = store_.getBool(kKey);
    if (generation != generation_) return;
    enabled_ = stored.value_or(false);
    if (changed_) changed_();
  } catch (const std::exception&) {
    // A failed restore leaves the cube off.
  }
}

void DiroTempleCubePreference::set(bool enabled) {
  ++generation_;
  enabled_ = enabled;
  if (changed_) changed_();
  auto save = [this, ticket = lifetime_.ticket(), enabled]() -> platform::Task<void> {
    bool written = false;
    try {
      platform::PreferenceWrite writing = store_.setBool(kKey, enabled);
      written = co_await writing;
    } catch (const std::exception&) {
      written = false;
    }
    if (!written && ticket.holds() && saveFailed_) saveFailed_();
  };
  platform::spawn(saves_.run(save), "Temple cube save");
}

}  // namespace diro::shell
