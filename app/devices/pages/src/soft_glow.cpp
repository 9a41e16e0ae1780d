#include "soft_glow.h"

#include <diro/ui/animation_settings.h>
#include <diro/ui/painting.h>

#include <algorithm>

namespace diro::devices {

void fadeGlow(ui::AnimationController& glow, bool on) {
  if (ui::animationsDisabled()) {
    glow.setValue(on ? 1 : 0);
  } else if (on) {
    glow.forward();
  } else {
    glow.reverse();
  }
}

void paintSoftGlow(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, const SoftGlow& glow,
                   double amount) {
  if (amount <= 0) return;
  // About one ring every two pixels keeps a wide glow from showing bands.
  const int kSteps = std::max(12, static_cast<int>(glow.blur / 2));
  const double peak = ui::alphaOf(glow.colour) / 255.0 * amount;
  // Each ring adds its share; the inner ones overlap, so the glow is strongest at the edge.
  for (int step = kSteps; step >= 1; --step) {
    const double out = glow.spread + glow.blur * step / kSteps;
    ui::setSource(cr, ui::withOpacity(glow.colour, peak / kSteps * 1.6));
    ui::roundedRectangle(cr, -out, -out, width + 2 * out, height + 2 * out, ui::CornerRadii::all(glow.radius + out));
    cr->fill();
  }
}

}  // namespace diro::devices
