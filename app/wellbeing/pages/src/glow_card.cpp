/*
 * Redraws the card's whole decoration from the appearance and theme above it, at construction and
 * again on each call of the watch.
 */
#include "glow_card.h"

#include <diro/page_services/appearance.h>
#include <diro/ui/theme_host.h>

namespace diro::wellbeing {

GlowCard::GlowCard() : ui::DecoratedBox({}) {
  column_.set_border_width(16);
  add(column_);
  restyle();
}

void GlowCard::restyle() {
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  ui::BoxDecoration look{.borderRadius = awake ? 12.0 : 20.0, .borderWidth = awake ? 0.8 : 0.5};
  if (const ui::ThemeHost* host = ui::ThemeHost::maybeOf(*this)) {
    const ui::ThemeData& theme = host->theme();
    // A card colour of 0 counts as unset, so the scheme's surface colour fills in.
    look.color = theme.card.color != 0 ? theme.card.color : theme.colorScheme.surface;
    look.borderColor = theme.colorScheme.outline;
  }
  setDecoration(look);
}

}  // namespace diro::wellbeing
