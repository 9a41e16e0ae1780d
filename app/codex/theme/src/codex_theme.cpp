#include <diro/codex/codex_theme.h>

#include <diro/dashboard/dash_theme_data.h>
#include <diro/ui/color.h>

namespace diro::codex {
namespace {

using ui::Argb;
using ui::withOpacity;

constexpr Argb kInk = 0xFFF2F5FF;
constexpr Argb kMuted = 0xFFB8C7E6;
constexpr Argb kNight = 0xFF090D1A;
constexpr Argb kDeep = 0xFF0C1020;
constexpr Argb kSurface = 0xFF10182A;
constexpr Argb kRaised = 0xFF17233B;
constexpr Argb kBlue = 0xFF6DA8FF;
constexpr Argb kViolet = 0xFF8B7BFF;
constexpr Argb kSelectedChip = 0xFF2A2350;
constexpr Argb kTransparent = 0x00000000;

ui::TextStyle display(ui::TextStyle style, double size, double height, double letterSpacing) {
  style.fontFamily = "Libre Caslon Display";
  style.fallbackFamily = "serif";
  style.weight = 600;
  style.size = size;
  style.height = height;
  style.letterSpacing = letterSpacing;
  return style;
}

ui::ShapeBorder rounded(double radius, std::optional<ui::BorderSide> side = std::nullopt) {
  return {radius, std::nullopt, side};
}

void darkScheme(ui::ColorScheme& s, Argb primary, Argb outline) {
  s.brightness = ui::Brightness::dark;
  s.primary = primary;
  s.onPrimary = s.onSecondary = kDeep;
  s.secondary = kBlue;
  s.surface = kSurface;
  s.onSurface = kInk;
  s.surfaceContainerHighest = kRaised;
  s.outline = outline;
  s.outlineVariant = withOpacity(outline, 0.58);
  s.scrim = withOpacity(kNight, 0.8);
}

void fields(ui::InputDecorationTheme& input, const ui::InputDecorationTheme& base, Argb outline) {
  ui::TextStyle label = base.labelStyle ? base.labelStyle->otherwise : ui::TextStyle{};
  label.color = kMuted;
  label.weight = 500;
  input.labelStyle = ui::StateValue<ui::TextStyle>::all(label);
  ui::TextStyle hint = base.hintStyle.value_or(ui::TextStyle{});
  hint.color = kMuted;
  hint.size = 16;
  input.hintStyle = hint;
  input.floatingLabelBehavior = ui::FloatingLabelBehavior::never;
  input.isDense = false;
  input.contentPadding = {18, 16};
  input.prefixIconColor = kMuted;
  input.suffixIconColor = kBlue;
  input.filled = true;
  input.fillColor = kRaised;
  input.enabledBorder = rounded(14, ui::BorderSide{outline, 1.0});
  input.border = *input.enabledBorder;
  input.focusedBorder = rounded(14, ui::BorderSide{kBlue, 1.4});
  input.alignLabelWithHint = false;
}

void chips(ui::ChipTheme& chip, Argb outline) {
  chip.background = chip.color = kRaised;
  chip.disabledColor = withOpacity(kRaised, 0.5);
  chip.selectedColor = chip.secondarySelectedColor = kSelectedChip;
  chip.padding = {12, 10};
  chip.shape = rounded(0, ui::BorderSide{outline, 0.8});
  chip.shape.form = ui::CornerForm::stadium;
  chip.side.reset();
  chip.labelStyle.color = chip.secondaryLabelStyle.color = kInk;
  chip.labelStyle.weight = 500;
  chip.secondaryLabelStyle.weight = 700;
  chip.pressElevation = 0;
}

void surfaces(ui::ThemeData& t, Argb primary, Argb outline) {
  ui::CardTheme& card = t.card;
  card.antiAliasClip = true;
  card.color = kSurface;
  card.shadowColor = kTransparent;
  card.surfaceTint = kTransparent;
  card.elevation = 0;
  card.margin = {14, 6, 14, 6};
  card.shape = rounded(14, ui::BorderSide{outline, 0.8});

  ui::DialogTheme& dialog = t.dialog;
  dialog.background = kSurface;
  dialog.elevation = 0;
  dialog.shadowColor = kTransparent;
  dialog.surfaceTint = kTransparent;
  dialog.shape = rounded(18, ui::BorderSide{outline, 1.0});
  dialog.iconColor = primary;
  dialog.titleTextStyle = t.textTheme.headlineSmall;
  // The theme's own body (already in ink), not the base's: the content stays readable on the
  // dark dialog, and applying the theme again changes nothing.
  dialog.contentTextStyle = t.textTheme.bodyLarge;
  dialog.contentTextStyle.height = 1.5;

  t.bottomSheet.background = kSurface;
  t.bottomSheet.surfaceTint = kTransparent;
}

void controls(ui::ThemeData& t, Argb primary) {
  t.listTile.iconColor = primary;
  t.listTile.contentPadding = {18, 10};
  t.listTile.minTileHeight = 72;
  t.iconTheme = {primary, 25};
  t.primaryIconTheme = {primary, 27};

  t.iconButton.foreground = kBlue;
  t.iconButton.overlay = withOpacity(kBlue, 0.14);
  t.iconButton.padding = {12, 12};
  t.iconButton.minWidth = t.iconButton.minHeight = 72;
  t.iconButton.iconSize = 28;
  t.iconButton.shape = rounded(12);
  t.textButton.foreground = kBlue;
  t.textButton.minWidth = t.textButton.minHeight = 72;
  t.padTapTargets = true;
  t.progressIndicator.color = kBlue;
}

}  // namespace

ui::ThemeData diroCodexTheme(const ui::ThemeData& base, bool artifact) {
  if (base.extension<dashboard::DiroDashThemeData>()) return base;
  const Argb primary = artifact ? kBlue : kViolet;
  const Argb outline = artifact ? withOpacity(kBlue, 0.72) : 0xFF445575;
  ui::ThemeData t = base;
  darkScheme(t.colorScheme, primary, outline);

  ui::TextTheme& text = t.textTheme;
  for (ui::TextStyle* style : {&text.bodyLarge, &text.bodyMedium, &text.bodySmall, &text.displayLarge,
                               &text.displayMedium, &text.displaySmall}) {
    style->color = kInk;
  }
  text.headlineSmall = display(base.textTheme.headlineSmall, 28, 1.08, 0.1);
  text.titleLarge = display(base.textTheme.titleLarge, 23, 1.16, 0.08);

  t.scaffoldBackground = kNight;
  t.canvasColor = kSurface;
  t.cardColor = kSurface;
  t.dividerColor = outline;
  t.disabledColor = withOpacity(kMuted, 0.52);
  t.hintColor = kMuted;
  t.focusColor = withOpacity(kViolet, 0.22);
  t.hoverColor = withOpacity(kBlue, 0.14);
  t.splashColor = kTransparent;
  t.shadowColor = kTransparent;
  t.inkSplashes = false;

  ui::AppBarTheme& bar = t.appBar;
  bar.background = kNight;
  bar.foreground = kInk;
  bar.elevation = bar.scrolledUnderElevation = 0;
  bar.shadowColor = kTransparent;
  bar.surfaceTint = kTransparent;
  bar.iconSize = 28;
  bar.iconColor = primary;
  bar.centerTitle = false;
  bar.titleSpacing = 8;
  bar.toolbarHeight = 76;

  fields(t.inputDecoration, base.inputDecoration, outline);
  chips(t.chip, outline);
  surfaces(t, primary, outline);
  controls(t, primary);

  t.divider = {outline, 0.8, 20};
  t.scrollbar = {5, 8, 48, withOpacity(kBlue, 0.72), withOpacity(outline, 0.25)};
  t.textSelection = {kBlue, withOpacity(kBlue, 0.4), kBlue};

  ui::TooltipTheme& tip = t.tooltip;
  tip.color = kInk;
  tip.shape = rounded(8);
  tip.textStyle.color = kNight;
  tip.textStyle.weight = 600;
  tip.waitDuration = std::chrono::milliseconds(450);
  tip.showDuration = std::chrono::seconds(3);
  return t;
}

ui::ThemeData diroCodexAwakeContextTheme(const ui::ThemeData& theme) {
  ui::ThemeData t = theme;
  ui::InputDecorationTheme& input = t.inputDecoration;
  ui::TextStyle floating = input.labelStyle ? input.labelStyle->otherwise : theme.textTheme.bodyLarge;
  floating.size = 12;
  floating.letterSpacing = 0.25;
  floating.height = 1.3;
  input.floatingLabelBehavior = ui::FloatingLabelBehavior::always;
  input.floatingLabelStyle = ui::StateValue<ui::TextStyle>::all(floating);
  input.focusedBorder = rounded(6, ui::BorderSide{t.colorScheme.primary, 2});
  t.chip.showCheckmark = true;
  t.chip.labelStyle.height = 1.25;
  return t;
}

}  // namespace diro::codex
