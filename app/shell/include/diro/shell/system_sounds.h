#pragma once

// DiroSystemSounds: the OS sounds of the phone rather than of a page. Until the home reports the
// sound runtime it started, events are dropped; the first runtime plays "boot ready" once. The
// shutdown sound plays once; sleep and wake follow the application's lifecycle.

#include <diro/sound/os_sound_engine.h>
#include <diro/sound/os_sound_event.h>
#include <diro/sound/os_sound_runtime.h>
#include <diro/ui/app_lifecycle.h>

namespace diro::shell {

class DiroSystemSounds {
 public:
  // Takes the runtime the home started; false when it is the one in use already.
  bool useRuntime(sound::DiroOsSoundRuntimeStartResult result);
  // The engine of the runtime in use, or null.
  sound::DiroOsSoundEngine* engine() const;

  void emit(sound::DiroOsSoundEvent event);
  void shutdownOnce();
  // Detached: the shutdown sound; paused or hidden: the sleep sound; resumed after that: the
  // wake sound.
  void lifecycleChanged(ui::AppLifecycleState state);

 private:
  sound::DiroOsSoundRuntimeStartResult runtime_;
  bool bootReadyPlayed_ = false;
  bool sleeping_ = false;
  bool shutdownPlayed_ = false;
};

}  // namespace diro::shell
