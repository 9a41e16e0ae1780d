#include <diro/wellbeing/glow_controller.h>

#include <algorithm>

namespace diro::wellbeing {

void DiroGlowController::publish(DiroGlowState state) {
  state.dim = std::clamp(state.dim, 0.0, 1.0);
  state.level = std::clamp(state.level, 0.0, 1.0);
  if (state == state_) return;
  state_ = state;
  notifyListeners();
}

void DiroGlowController::renderStep() {
  const bool followsSound = state_.mode == DiroGlowMode::sound || state_.mode == DiroGlowMode::voice;
  if (state_.running && state_.output == DiroGlowOutput::ultra && followsSound) notifyListeners();
}

}  // namespace diro::wellbeing
