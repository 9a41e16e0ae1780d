/*
 * Turns lifecycle changes and the arrival of a sound runtime into system sounds, which are dropped
 * while there is no runtime.
 */
#include <diro/shell/system_sounds.h>

namespace diro::shell {

bool DiroSystemSounds::useRuntime(sound::DiroOsSoundRuntimeStartResult result) {
  if (result.sameAs(runtime_)) return false;
  runtime_ = std::move(result);
  if (runtime_.runtime && !bootReadyPlayed_) {
    // At most one boot sound for this object, even when a later result brings another runtime.
    bootReadyPlayed_ = true;
    runtime_.runtime->engine().emit(sound::DiroOsSoundEvent::bootReady);
  }
  return true;
}

sound::DiroOsSoundEngine* DiroSystemSounds::engine() const {
  return runtime_.runtime ? &runtime_.runtime->engine() : nullptr;
}

void DiroSystemSounds::emit(sound::DiroOsSoundEvent event) {
  if (sound::DiroOsSoundEngine* playing = engine()) playing->emit(event);
}

void DiroSystemSounds::shutdownOnce() {
  if (shutdownPlayed_) return;
  // Set even when no engine can play, so an unheard shutdown sound is not tried again.
  shutdownPlayed_ = true;
  emit(sound::DiroOsSoundEvent::systemShutdown);
}

void DiroSystemSounds::lifecycleChanged(ui::AppLifecycleState state) {
  switch (state) {
    case ui::AppLifecycleState::detached:
      shutdownOnce();
      break;
    case ui::AppLifecycleState::resumed:
      if (sleeping_) {
        sleeping_ = false;
        emit(sound::DiroOsSoundEvent::systemWake);
      }
      break;
    case ui::AppLifecycleState::paused:
    case ui::AppLifecycleState::hidden:
      // Paused and hidden may follow each other; the flag makes one sleep sound of them and lets
      // only a real sleep lead to a wake sound.
      if (!sleeping_) {
        sleeping_ = true;
        emit(sound::DiroOsSoundEvent::systemSleep);
      }
      break;
    case ui::AppLifecycleState::inactive:
      break;
  }
}

}  // namespace diro::shell
