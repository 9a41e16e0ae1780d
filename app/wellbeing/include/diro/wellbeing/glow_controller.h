#pragma once

// DiroGlowController: the light show of the wellbeing programs as the pages around it see it:
// whether it runs, where its colours go (the device LEDs alone, or the screen as well), its
// mode, how much the page around it is dimmed, the chosen screen colour and the smoothed sound
// level. Listeners are told of every change (and, with the ultra output in the sound and voice
// modes, at every render step). The show itself (acquiring the lights, rendering, capture)
// belongs to the implementation; this base keeps the state and tells the listeners.

#include <diro/platform/change_notifier.h>
#include <diro/platform/listener_list.h>

#include <cstdint>
#include <optional>

namespace diro::wellbeing {

enum class DiroGlowOutput { rgb, ultra };
enum class DiroGlowMode { night, calm, prayer, breathing, sound, voice };

struct DiroGlowState {
  bool running = false;
  DiroGlowOutput output = DiroGlowOutput::ultra;
  DiroGlowMode mode = DiroGlowMode::night;
  double dim = 0.6;                         // 0 to 1
  std::optional<std::uint32_t> ultraColor;  // 0xRRGGBB
  double level = 0;                         // 0 to 1
  bool operator==(const DiroGlowState&) const = default;
};

class DiroGlowController : public platform::ChangeNotifier {
 public:
  bool running() const { return state_.running; }
  DiroGlowOutput output() const { return state_.output; }
  DiroGlowMode mode() const { return state_.mode; }
  double dim() const { return state_.dim; }
  std::optional<std::uint32_t> ultraColor() const { return state_.ultraColor; }
  double level() const { return state_.level; }
  const DiroGlowState& state() const { return state_; }

  // Starts or stops the show. Stopping cancels rendering, stops capture and gives the lights
  // back; it finishes on its own time and tells the listeners when the running flag changes.
  virtual void setEnabled(bool enabled) = 0;

 protected:
  // Takes a new state; listeners are told when it differs (the dim and level kept in 0..1).
  void publish(DiroGlowState state);
  // A render step: listeners are told even without a change, for the screen circle to follow
  // the sound level in the sound and voice modes.
  void renderStep();

 private:
  DiroGlowState state_;
};

}  // namespace diro::wellbeing
