/*
 * Turns a base theme and one look (colours, corner shapes and heading fonts) into a complete dark
 * theme. The public function works on a copy of the base: it recolours the scheme and text, sets
 * the app bar, passes the copy through file-local helpers that overwrite fields in place, and ends
 * with the theme-wide colours. A field that is not written here keeps the base's value. The text
 * theme has to be finished before the surfaces step, because the dialog styles are copied from it.
 */
#include <diro/dashboard/codex_family_theme.h>

#include <diro/ui/color.h>

namespace diro::dashboard {
namespace {

using ui::Argb;
using ui::withOpacity;

constexpr Argb kTransparent = 0x00000000;
// Shared by both looks: the thumb, the disabled chip, focus and hover.
constexpr Argb kBlue = 0xFF6DA8FF;
constexpr Argb kNavyRaised = 0xFF17233B;
constexpr Argb kViolet = 0xFF8B7BFF;

// The corner arrives by value, so the look keeps its own shape. Radius and corner form carry over,
// which is how a bevelled corner stays bevelled once it has a border; only the side is replaced.
ui::ShapeBorder sided(ui::ShapeBorder corner, Argb colour, double width) {
  corner.side = ui::BorderSide{colour, width};
  return corner;
}

// Starts from the base's style and overrides family, size, line height, spacing and weight.
// Whatever is not set here, the colour included, still comes from the base.
ui::TextStyle heading(ui::TextStyle style, const DiroCodexLook& look, double size, double height,
                      double letterSpacing) {
  style.fontFamily = look.headingFamily;
  style.fallbackFamily = look.headingFallback;
  style.size = size;
  style.height = height;
  style.letterSpacing = letterSpacing;
  style.weight = 600;
  return style;
}

void scheme(ui::ColorScheme& s, const DiroCodexLook& look) {
  s.brightness = ui::Brightness::dark;
  s.primary = look.primary;
  s.onPrimary = s.onSecondary = look.onAccent;
  s.secondary = look.accent;
  s.surface = look.surface;
  s.onSurface = look.ink;
  s.surfaceContainerHighest = look.raised;
  s.outline = look.outline;
  s.outlineVariant = withOpacity(look.outline, 0.58);
  s.scrim = look.scrim;
}

void fields(ui::InputDecorationTheme& input, const ui::InputDecorationTheme& base, const DiroCodexLook& look) {
  // Only the base's default label is read, and the result is then set for all states, so
  // state-specific label variants in the base do not carry over. A base without a label style
  // starts from an empty one.
  ui::TextStyle label = base.labelStyle ? base.labelStyle->otherwise : ui::TextStyle{};
  label.color = look.muted;
  label.weight = 500;
  input.labelStyle = ui::StateValue<ui::TextStyle>::all(label);
  ui::TextStyle hint = base.hintStyle.value_or(ui::TextStyle{});
  hint.color = look.muted;
  hint.size = 16;
  input.hintStyle = hint;
  input.floatingLabelBehavior = ui::FloatingLabelBehavior::never;
  input.isDense = false;
  input.contentPadding = {18, 16};
  input.prefixIconColor = look.muted;
  input.suffixIconColor = look.accent;
  input.filled = true;
  input.fillColor = look.raised;
  input.focusedBorder = sided(look.fieldCorner, look.accent, 1.4);
  input.enabledBorder = sided(look.fieldCorner, look.outline, 1.0);
  // Dereferences the border assigned just above, so these two lines must keep their order.
  input.border = *input.enabledBorder;
  input.alignLabelWithHint = false;
}

void chips(ui::ChipTheme& chip, const DiroCodexLook& look) {
  chip.background = chip.color = look.raised;
  chip.disabledColor = withOpacity(kNavyRaised, 0.5);
  chip.selectedColor = chip.secondarySelectedColor = look.selectedChip;
  chip.padding = {12, 10};
  // This assignment replaces the whole shape, corner form included, so the stadium form has to be
  // set after it. The outline lives in the shape, and the separate side inherited from the base is
  // dropped below.
  chip.shape = {0, std::nullopt, ui::BorderSide{look.outline, 0.8}};
  chip.shape.form = ui::CornerForm::stadium;
  chip.side.reset();
  chip.labelStyle.color = look.ink;
  chip.labelStyle.weight = 500;
  chip.secondaryLabelStyle.color = look.ink;
  chip.secondaryLabelStyle.weight = 700;
  chip.pressElevation = 0;
}

void surfaces(ui::ThemeData& t, const DiroCodexLook& look) {
  ui::CardTheme& card = t.card;
  card.antiAliasClip = true;
  card.color = look.surface;
  card.shadowColor = kTransparent;
  card.surfaceTint = kTransparent;
  card.elevation = 0;
  card.margin = {14, 6, 14, 6};
  card.shape = sided(look.cardCorner, look.outline, 0.8);

  ui::DialogTheme& dialog = t.dialog;
  dialog.background = look.surface;
  dialog.elevation = 0;
  dialog.shadowColor = kTransparent;
  dialog.surfaceTint = kTransparent;
  dialog.shape = sided(look.dialogCorner, look.outline, 1.0);
  dialog.iconColor = look.primary;
  // Copied from the text theme that the caller has already updated, so the title gets the size 28
  // heading. Run earlier, this would pick up the base's heading instead.
  dialog.titleTextStyle = t.textTheme.headlineSmall;
  // The theme's own body (in ink): readable on the dark dialog, and a second application of
  // the theme changes nothing.
  dialog.contentTextStyle = t.textTheme.bodyLarge;
  // Changes the dialog's own copy; body text elsewhere keeps its line height.
  dialog.contentTextStyle.height = 1.5;

  t.bottomSheet.background = look.surface;
  t.bottomSheet.surfaceTint = kTransparent;
}

void controls(ui::ThemeData& t, const DiroCodexLook& look) {
  t.listTile.iconColor = look.primary;
  t.listTile.contentPadding = {18, 10};
  t.listTile.minTileHeight = 72;
  t.iconTheme = {look.primary, 25};
  t.primaryIconTheme = {look.primary, 27};

  t.textButton.foreground = look.accent;
  t.textButton.minWidth = t.textButton.minHeight = 72;
  // The surfaces here are dark: an outlined button the base gives no ink of its own would be
  // drawn in the toolkit's dark default, unreadable on them.
  if (!t.outlinedButton.foreground) t.outlinedButton.foreground = look.primary;
  t.iconButton.foreground = look.accent;
  t.iconButton.overlay = look.iconOverlay;
  t.iconButton.padding = {12, 12};
  t.iconButton.minWidth = t.iconButton.minHeight = 72;
  t.iconButton.iconSize = 28;
  t.iconButton.shape = look.iconButtonCorner;
  t.progressIndicator.color = look.accent;
}

}  // namespace

// The base is copied and never modified, so one base can serve several looks.
ui::ThemeData diroCodexFamilyTheme(const ui::ThemeData& base, const DiroCodexLook& look) {
  ui::ThemeData t = base;
  scheme(t.colorScheme, look);

  ui::TextTheme& text = t.textTheme;
  // Display and body styles take the ink colour. The other text styles keep the colour they have
  // in the base, including the two that are reshaped below.
  for (ui::TextStyle* style : {&text.displayLarge, &text.displayMedium, &text.displaySmall, &text.bodyLarge,
                               &text.bodyMedium, &text.bodySmall}) {
    style->color = look.ink;
  }
  text.headlineSmall = heading(base.textTheme.headlineSmall, look, 28, 1.08, 0.1);
  text.titleLarge = heading(base.textTheme.titleLarge, look, 23, 1.16, 0.08);

  ui::AppBarTheme& bar = t.appBar;
  bar.background = look.ground;
  bar.foreground = look.ink;
  bar.elevation = bar.scrolledUnderElevation = 0;
  bar.shadowColor = kTransparent;
  bar.surfaceTint = kTransparent;
  bar.iconSize = 28;
  bar.iconColor = look.primary;
  bar.centerTitle = false;
  bar.titleSpacing = 8;
  bar.toolbarHeight = 76;

  // The untouched base decoration is passed alongside the copy, so label and hint are derived from
  // the original while the copy is being overwritten.
  fields(t.inputDecoration, base.inputDecoration, look);
  chips(t.chip, look);
  surfaces(t, look);
  controls(t, look);

  // Brace assignment replaces each struct as a whole, so nothing of the base's divider, scrollbar
  // or text selection remains.
  t.divider = {look.outline, 0.8, 20};
  t.dividerColor = look.outline;
  t.scrollbar = {5, look.scrollbarRadius, 48, withOpacity(kBlue, 0.72), withOpacity(look.outline, 0.25)};
  t.textSelection = {look.accent, look.selection, look.accent};

  ui::TooltipTheme& tip = t.tooltip;
  // The colours are swapped here: ink fills the bubble and the ground colour writes the text, so a
  // light tooltip stands out against the dark surfaces.
  tip.color = look.ink;
  tip.shape = {look.tooltipRadius, std::nullopt, std::nullopt};
  tip.textStyle.color = look.ground;
  tip.textStyle.weight = 600;
  tip.waitDuration = std::chrono::milliseconds(450);
  tip.showDuration = std::chrono::seconds(3);

  t.scaffoldBackground = look.ground;
  t.canvasColor = look.surface;
  t.cardColor = look.surface;
  t.disabledColor = withOpacity(look.muted, 0.52);
  t.hintColor = look.muted;
  t.focusColor = withOpacity(kViolet, 0.22);
  t.hoverColor = withOpacity(kBlue, 0.14);
  t.splashColor = kTransparent;
  t.shadowColor = kTransparent;
  t.inkSplashes = false;
  t.padTapTargets = true;
  return t;
}

}  // namespace diro::dashboard
