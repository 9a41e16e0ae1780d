/*
 * Sends haptic pulses and sound accents without letting a failed pulse disturb the game. Pulses
 * run as spawned tasks that swallow their exceptions; an accent becomes a system sound event for
 * the engine found from the screen widget, if there is one.
 */
#include <diro/games/zezozor/pages/zezozor_feedback.h>

#include <diro/sound/os_sound_engine.h>
#include <diro/sound/os_sound_scope.h>

namespace diro::games {
namespace {

// The shared pointer is taken by value so that the coroutine's frame keeps the haptics alive until
// the pulse ends.
platform::Task<void> performQuietly(std::shared_ptr<ZezozorHaptics> haptics, ZezozorHaptic pulse) {
  try {
    co_await haptics->perform(pulse);
  } catch (...) {
    // A pulse that cannot be felt changes nothing in the game.
  }
}

}  // namespace

platform::Task<void> ZezozorHapticRecorder::perform(ZezozorHaptic pulse) {
  played.push_back(pulse);
  co_return;
}

void runZezozorFeedback(const std::shared_ptr<ZezozorHaptics>& haptics, ZezozorHaptic pulse) {
  if (!haptics) return;
  platform::spawn(performQuietly(haptics, pulse), "A Zezozor haptic pulse");
}

sound::DiroOsSoundEvent zezozorAccentEvent(ZezozorAccent accent) {
  switch (accent) {
    case ZezozorAccent::energyTransfer: return sound::DiroOsSoundEvent::primaryPress;
    case ZezozorAccent::flameSuccess: return sound::DiroOsSoundEvent::sessionCompleted;
    case ZezozorAccent::warning: return sound::DiroOsSoundEvent::warning;
  }
  return sound::DiroOsSoundEvent::warning;
}

void playZezozorAccent(const Gtk::Widget& screen, ZezozorAccent accent) {
  // A screen that is not mapped stays silent.
  if (!screen.get_mapped()) return;
  if (sound::DiroOsSoundEngine* engine = sound::DiroOsSoundScope::maybeOf(screen)) {
    engine->emit(zezozorAccentEvent(accent));
  }
}

}  // namespace diro::games
