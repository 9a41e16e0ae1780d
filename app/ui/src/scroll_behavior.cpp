#include <diro/ui/scroll_behavior.h>

#include <diro/ui/animation_settings.h>

#include <algorithm>

namespace diro::ui {

double DiroScrollPhysics::flingVelocity(double velocity) const {
  if (reduceMotion_) return 0.0;
  return std::clamp(velocity, -kMaxFlingVelocity, kMaxFlingVelocity);
}

bool DiroScrollBehavior::platformReducesMotion() { return animationsDisabled(); }

void DiroScrollBehavior::apply(Gtk::ScrolledWindow& scrollable) {
  scrollable.set_kinetic_scrolling(!physics().reduceMotion());
  scrollable.set_overlay_scrolling(true);
}

}  // namespace diro::ui
