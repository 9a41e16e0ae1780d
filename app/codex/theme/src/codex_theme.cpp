/*
 * Supplies the Codex colours, corner radii and heading font as one look record, which the
 * dashboard's family builder turns into a full theme. The reading surfaces take one of two routes:
 * the dashboard's awake surface theme followed by the refinements here, or the touch-sized base
 * followed by the Codex look.
 */
#include <diro/codex/codex_theme.h>

#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/codex_family_theme.h>
#include <diro/dashboard/finger_theme.h>
#include <diro/dashboard/dash_theme_data.h>
#include <diro/ui/color.h>

namespace diro::codex {
namespace {

constexpr ui::Argb kBlue = 0xFF6DA8FF;

ui::ShapeBorder rounded(double radius) { return {radius, std::nullopt, std::nullopt}; }

}  // namespace

ui::ThemeData diroCodexTheme(const ui::ThemeData& base, bool artifact) {
  // Presence of the extension decides, so `artifact` has no effect on such a theme.
  if (base.extension<dashboard::DiroDashThemeData>()) return base;
  dashboard::DiroCodexLook look;
  look.primary = artifact ? kBlue : 0xFF8B7BFF;
  look.outline = artifact ? ui::withOpacity(kBlue, 0.72) : 0xFF445575;
  look.onAccent = 0xFF0C1020;
  // Blue for books too; the violet is confined to `primary`, so a focused field looks the same on
  // both kinds of page.
  look.accent = kBlue;
  look.ink = 0xFFF2F5FF;
  look.muted = 0xFFB8C7E6;
  look.ground = 0xFF090D1A;
  look.surface = 0xFF10182A;
  look.raised = 0xFF17233B;
  look.scrim = ui::withOpacity(0xFF090D1A, 0.8);
  look.selectedChip = 0xFF2A2350;
  look.iconOverlay = ui::withOpacity(kBlue, 0.14);
  look.selection = ui::withOpacity(kBlue, 0.4);
  look.headingFamily = "Libre Caslon Display";
  look.headingFallback = "serif";
  look.fieldCorner = rounded(14);
  look.cardCorner = rounded(14);
  look.dialogCorner = rounded(18);
  look.iconButtonCorner = rounded(12);
  look.tooltipRadius = 8;
  look.scrollbarRadius = 8;
  return dashboard::diroCodexFamilyTheme(base, look);
}

ui::ThemeData diroCodexAwakeContextTheme(const ui::ThemeData& theme) {
  ui::ThemeData t = theme;
  ui::InputDecorationTheme& input = t.inputDecoration;
  // A theme without a label style falls back to its large body text; font and colour carry over
  // and the next three lines override the rest.
  ui::TextStyle floating = input.labelStyle ? input.labelStyle->otherwise : theme.textTheme.bodyLarge;
  floating.size = 12;
  floating.letterSpacing = 0.25;
  floating.height = 1.3;
  input.floatingLabelBehavior = ui::FloatingLabelBehavior::always;
  input.floatingLabelStyle = ui::StateValue<ui::TextStyle>::all(floating);
  // Replaces the whole border, so the side has to be set after it.
  input.focusedBorder = rounded(6);
  input.focusedBorder.side = ui::BorderSide{t.colorScheme.primary, 2};
  t.chip.showCheckmark = true;
  t.chip.labelStyle.height = 1.25;
  return t;
}

ui::ThemeData codexSurfaceTheme(const ui::ThemeData& base, bool artifact, bool awake) {
  if (awake) return diroCodexAwakeContextTheme(dashboard::DiroAwakeThemes::codexSurfaceTheme(base, artifact));
  return diroCodexTheme(dashboard::diroFingerTheme(base), artifact);
}

}  // namespace diro::codex
