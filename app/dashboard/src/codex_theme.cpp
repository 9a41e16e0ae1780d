// The awake Codex reading theme: deep green surfaces, cyan actions, bevelled cards and dialogs.

#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/codex_family_theme.h>
#include <diro/dashboard/finger_theme.h>
#include <diro/ui/color.h>

namespace diro::dashboard {
namespace {

// The braces set only the radius and leave both optional parts empty. The family theme adds a
// border line later where it wants one, as on cards and dialogs.
ui::ShapeBorder bevelled(double radius) {
  ui::ShapeBorder s{radius, std::nullopt, std::nullopt};
  s.form = ui::CornerForm::bevelled;
  return s;
}

}  // namespace

ui::ThemeData DiroAwakeThemes::codexTheme(const ui::ThemeData& base, bool artifacts) {
  DiroCodexLook look;
  // The artifacts flag changes only the primary and outline colours; all other values are the same
  // for both variants.
  look.primary = artifacts ? 0xFF6DF6FF : 0xFF7BF7FF;
  look.outline = artifacts ? ui::withOpacity(0xFF6DA8FF, 0.72) : 0xFF3F7A73;
  look.onAccent = 0xFF0C201E;
  look.accent = 0xFF6DF6FF;
  look.ink = 0xFFF7FAF9;
  look.muted = 0xFFB8E3E6;
  look.ground = 0xFF0C1715;
  look.surface = 0xFF102A27;
  look.raised = 0xFF173B37;
  // The top byte is alpha: 0xCC is 204 of 255, so the scrim is the ground colour at 80% opacity.
  look.scrim = 0xCC0C1715;
  look.selectedChip = 0xFF23504B;
  look.iconOverlay = 0x246DF6FF;
  look.selection = 0x666DF6FF;
  look.headingFamily = "Noto Sans";
  look.headingFallback = "sans-serif";
  look.fieldCorner = {7.7, std::nullopt, std::nullopt};
  look.cardCorner = bevelled(7.7);
  look.dialogCorner = bevelled(9.9);
  look.iconButtonCorner = bevelled(6.6);
  look.tooltipRadius = 4.4;
  look.scrollbarRadius = 4.4;
  return diroCodexFamilyTheme(base, look);
}

ui::ThemeData DiroAwakeThemes::codexSurfaceTheme(const ui::ThemeData& base, bool artifacts) {
  // The finger theme goes first, so Codex wins wherever both set a field, except for an outlined
  // button foreground, which is kept if already present.
  return codexTheme(diroFingerTheme(base), artifacts);
}

}  // namespace diro::dashboard
