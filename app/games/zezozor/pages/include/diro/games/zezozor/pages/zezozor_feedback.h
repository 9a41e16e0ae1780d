#pragma once

// What the Zezozor screen makes the player feel and hear besides the picture: haptic pulses and
// OS sound accents. The desktop has no vibration motor, so haptics go to a sink the screen is
// given; without one they are not felt. ZezozorHapticRecorder is such a sink that keeps what
// it was asked to play, for tests and diagnostics.

#include <diro/platform/task.h>
#include <diro/sound/os_sound_event.h>

#include <gtkmm/widget.h>

#include <memory>
#include <vector>

namespace diro::games {

enum class ZezozorHaptic { selectionClick, mediumImpact, heavyImpact };

class ZezozorHaptics {
 public:
  virtual ~ZezozorHaptics() = default;
  // Plays one pulse; may fail.
  virtual platform::Task<void> perform(ZezozorHaptic pulse) = 0;
};

class ZezozorHapticRecorder final : public ZezozorHaptics {
 public:
  platform::Task<void> perform(ZezozorHaptic pulse) override;
  std::vector<ZezozorHaptic> played;
};

// Plays `pulse` on `haptics` (when there is one) and waits for it on its own, ignoring a failure.
void runZezozorFeedback(const std::shared_ptr<ZezozorHaptics>& haptics, ZezozorHaptic pulse);

enum class ZezozorAccent { energyTransfer, flameSuccess, warning };

// "primary_press", "session_completed" and "warning".
sound::DiroOsSoundEvent zezozorAccentEvent(ZezozorAccent accent);
// Emits the accent through the nearest OS sound scope above `screen`, when there is one and
// the screen is shown.
void playZezozorAccent(const Gtk::Widget& screen, ZezozorAccent accent);

}  // namespace diro::games
