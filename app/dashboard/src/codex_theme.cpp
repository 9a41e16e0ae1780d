// The awake Codex reading theme: deep green surfaces, cyan actions, bevelled cards and dialogs.

#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/finger_theme.h>

namespace diro::dashboard {
namespace {

using ui::Argb;
using ui::withOpacity;

constexpr Argb kInk = 0xFFF7FAF9;
constexpr Argb kCyan = 0xFF6DF6FF;
constexpr Argb kMist = 0xFFB8E3E6;
constexpr Argb kGround = 0xFF0C1715;
constexpr Argb kSurface = 0xFF102A27;
constexpr Argb kRaised = 0xFF173B37;
constexpr Argb kTransparent = 0x00000000;

ui::ShapeBorder bevelled(double radius, std::optional<ui::BorderSide> side = std::nullopt) {
  ui::ShapeBorder s{radius, std::nullopt, side};
  s.form = ui::CornerForm::bevelled;
  return s;
}

ui::ShapeBorder rounded(double radius, ui::BorderSide side) { return {radius, std::nullopt, side}; }

ui::TextStyle noto(ui::TextStyle style, double size, double height, double letterSpacing) {
  style.fontFamily = "Noto Sans";
  style.fallbackFamily = "sans-serif";
  style.size = size;
  style.height = height;
  style.letterSpacing = letterSpacing;
  style.weight = 600;
  return style;
}

}  // namespace

ui::ThemeData DiroAwakeThemes::codexTheme(const ui::ThemeData& base, bool artifacts) {
  const Argb P = artifacts ? 0xFF6DF6FF : 0xFF7BF7FF;
  const Argb O = artifacts ? withOpacity(0xFF6DA8FF, 0.72) : 0xFF3F7A73;
  ui::ThemeData t = base;

  ui::ColorScheme& s = t.colorScheme;
  s.brightness = ui::Brightness::dark;
  s.primary = P;
  s.onPrimary = s.onSecondary = 0xFF0C201E;
  s.secondary = kCyan;
  s.surface = kSurface;
  s.onSurface = kInk;
  s.surfaceContainerHighest = kRaised;
  s.outline = O;
  s.outlineVariant = withOpacity(O, 0.58);
  s.scrim = 0xCC0C1715;

  ui::TextTheme& text = t.textTheme;
  for (ui::TextStyle* style : {&text.displayLarge, &text.displayMedium, &text.displaySmall, &text.bodyLarge,
                               &text.bodyMedium, &text.bodySmall}) {
    style->color = kInk;
  }
  text.headlineSmall = noto(base.textTheme.headlineSmall, 28, 1.08, 0.1);
  text.titleLarge = noto(base.textTheme.titleLarge, 23, 1.16, 0.08);

  ui::AppBarTheme& bar = t.appBar;
  bar.background = kGround;
  bar.foreground = kInk;
  bar.elevation = bar.scrolledUnderElevation = 0;
  bar.shadowColor = kTransparent;
  bar.surfaceTint = kTransparent;
  bar.iconSize = 28;
  bar.iconColor = P;
  bar.centerTitle = false;
  bar.titleSpacing = 8;
  bar.toolbarHeight = 76;

  ui::InputDecorationTheme& input = t.inputDecoration;
  ui::TextStyle label = base.inputDecoration.labelStyle ? base.inputDecoration.labelStyle->otherwise : ui::TextStyle{};
  label.color = kMist;
  label.weight = 500;
  input.labelStyle = ui::StateValue<ui::TextStyle>::all(label);
  ui::TextStyle hint = base.inputDecoration.hintStyle.value_or(ui::TextStyle{});
  hint.color = kMist;
  hint.size = 16;
  input.hintStyle = hint;
  input.floatingLabelBehavior = ui::FloatingLabelBehavior::never;
  input.isDense = false;
  input.contentPadding = {18, 16};
  input.prefixIconColor = kMist;
  input.suffixIconColor = kCyan;
  input.filled = true;
  input.fillColor = kRaised;
  input.focusedBorder = rounded(7.7, {kCyan, 1.4});
  input.enabledBorder = rounded(7.7, {O, 1.0});
  input.border = *input.enabledBorder;
  input.alignLabelWithHint = false;

  ui::ChipTheme& chip = t.chip;
  chip.background = chip.color = kRaised;
  chip.disabledColor = withOpacity(0xFF17233B, 0.5);
  chip.selectedColor = chip.secondarySelectedColor = 0xFF23504B;
  chip.padding = {12, 10};
  chip.shape = {0, std::nullopt, ui::BorderSide{O, 0.8}};
  chip.shape.form = ui::CornerForm::stadium;
  chip.side.reset();
  chip.labelStyle.color = kInk;
  chip.labelStyle.weight = 500;
  chip.secondaryLabelStyle.color = kInk;
  chip.secondaryLabelStyle.weight = 700;
  chip.pressElevation = 0;

  ui::CardTheme& card = t.card;
  card.antiAliasClip = true;
  card.color = kSurface;
  card.shadowColor = kTransparent;
  card.surfaceTint = kTransparent;
  card.elevation = 0;
  card.margin = {14, 6, 14, 6};
  card.shape = bevelled(7.7, ui::BorderSide{O, 0.8});

  t.listTile.iconColor = P;
  t.listTile.contentPadding = {18, 10};
  t.listTile.minTileHeight = 72;
  t.iconTheme = {P, 25};
  t.primaryIconTheme = {P, 27};

  ui::DialogTheme& dialog = t.dialog;
  dialog.background = kSurface;
  dialog.elevation = 0;
  dialog.shadowColor = kTransparent;
  dialog.surfaceTint = kTransparent;
  dialog.shape = bevelled(9.9, ui::BorderSide{O, 1.0});
  dialog.iconColor = P;
  dialog.titleTextStyle = text.headlineSmall;
  dialog.contentTextStyle = text.bodyLarge;
  dialog.contentTextStyle.height = 1.5;

  t.divider = {O, 0.8, 20};
  t.dividerColor = O;
  t.scrollbar = {5, 4.4, 48, withOpacity(0xFF6DA8FF, 0.72), withOpacity(O, 0.25)};
  t.textSelection = {kCyan, 0x666DF6FF, kCyan};

  ui::TooltipTheme& tip = t.tooltip;
  tip.color = kInk;
  tip.shape = {4.4, std::nullopt, std::nullopt};
  tip.textStyle.color = kGround;
  tip.textStyle.weight = 600;
  tip.waitDuration = std::chrono::milliseconds(450);
  tip.showDuration = std::chrono::seconds(3);

  t.progressIndicator.color = kCyan;
  t.bottomSheet.background = kSurface;
  t.bottomSheet.surfaceTint = kTransparent;

  t.textButton.foreground = kCyan;
  t.textButton.minWidth = t.textButton.minHeight = 72;
  t.iconButton.foreground = kCyan;
  t.iconButton.overlay = 0x246DF6FF;
  t.iconButton.padding = {12, 12};
  t.iconButton.minWidth = t.iconButton.minHeight = 72;
  t.iconButton.iconSize = 28;
  t.iconButton.shape = bevelled(6.6);

  t.scaffoldBackground = kGround;
  t.canvasColor = kSurface;
  t.cardColor = kSurface;
  t.disabledColor = withOpacity(kMist, 0.52);
  t.hintColor = kMist;
  t.focusColor = withOpacity(0xFF8B7BFF, 0.22);
  t.hoverColor = withOpacity(0xFF6DA8FF, 0.14);
  t.splashColor = kTransparent;
  t.shadowColor = kTransparent;
  t.inkSplashes = false;
  t.padTapTargets = true;
  return t;
}

ui::ThemeData DiroAwakeThemes::codexSurfaceTheme(const ui::ThemeData& base, bool artifacts) {
  return codexTheme(diroFingerTheme(base), artifacts);
}

}  // namespace diro::dashboard
