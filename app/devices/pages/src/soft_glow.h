#pragma once

// A soft glow around a rounded rectangle, as a blurred box shadow of `colour` would draw it:
// rings that fade from the spread edge outwards over the blur. `amount` (0..1) scales it, for
// a glow that fades in and out. Used by the gaze targets and the flashlight's power circle.

#include <diro/ui/animation_controller.h>
#include <diro/ui/color.h>

#include <cairomm/context.h>

namespace diro::devices {

struct SoftGlow {
  ui::Argb colour = 0;
  double blur = 0;
  double spread = 0;
  double radius = 0;
};

void paintSoftGlow(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, const SoftGlow& glow,
                   double amount);

// How far the glow reaches beyond the rectangle.
inline int softGlowReach(const SoftGlow& glow) { return static_cast<int>(glow.blur + glow.spread + 1); }

// Runs `glow` towards shown (on) or hidden; at once when the platform asks for no animations.
void fadeGlow(ui::AnimationController& glow, bool on);

}  // namespace diro::devices
