// The calls page's theme in both families; only the palette and the corner forms differ.

#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>

namespace diro::dashboard {
namespace {

using ui::Argb;

// Both palettes below fill this by position, and most neighbours share the type Argb. A field
// inserted or moved here must be inserted or moved in both lists, or the colours shift without a
// compile error.
struct CallPalette {
  Argb onPrimary, secondary, surface, onSurface, outline, outlineVariant;
  const char* displayFont;
  const char* displayFallback;
  Argb text, body, hint, accent, fill, errorBorder, line, track, ground, canvas;
  ui::CornerForm controlCorners, cardCorners;
  double inputRadius, controlRadius, cardRadius;
};

constexpr CallPalette kDream{0xFF0C1524, 0xFFD8BD83, 0xFF111C2D, 0xFFFFF8E8, 0xFF526077, 0xFF364359,
                             "Libre Caslon Display", "serif",
                             0xFFFFF8E8, 0xFFF3EBDD, 0xFF9AA5B5, 0xFFD8BD83, 0xFF17243A, 0xFFE59A92, 0xFF526077,
                             0xFF29364A, 0xFF0C1524, 0xFF111C2D,
                             ui::CornerForm::rounded, ui::CornerForm::rounded, 14, 14, 16};
// The awake radii are the dream ones times 0.55: 14 becomes 7.7 and 16 becomes 8.8.
constexpr CallPalette kAwake{0xFF0C2421, 0xFF79E2C9, 0xFF112D2A, 0xFFECFBF7, 0xFF44857D, 0xFF315E59,
                             "Noto Sans", "sans-serif",
                             0xFFECFBF7, 0xFFD9F7F0, 0xFF8CC0C3, 0xFF79E2C9, 0xFF173A36, 0xFFE5A392, 0xFF44857D,
                             0xFF274C47, 0xFF0C2421, 0xFF112D2A,
                             ui::CornerForm::bevelled, ui::CornerForm::bevelled, 7.7, 7.7, 8.8};

// Replaces the alpha instead of scaling it: 0xFFD8BD83 with 0x1F gives 0x1FD8BD83. The alpha has
// to fit in one byte, since higher bits are shifted out.
Argb withAlphaByte(Argb colour, unsigned alpha) { return (colour & 0x00FFFFFF) | (Argb(alpha) << 24); }

// Without a side the shape carries only its radius and corner form, as the list tiles and buttons
// below use it.
ui::ShapeBorder shape(double radius, ui::CornerForm form, std::optional<ui::BorderSide> side = std::nullopt) {
  ui::ShapeBorder s{radius, std::nullopt, side};
  s.form = form;
  return s;
}

// Edits a copy, so whatever is not assigned here, such as the text theme's font sizes, comes from
// the base. The primary colour is the caller's and not the palette's; it reaches the colour
// scheme, the focused input border and the filled button.
ui::ThemeData callTheme(const ui::ThemeData& base, Argb P, const CallPalette& p) {
  ui::ThemeData t = base;
  ui::ColorScheme& s = t.colorScheme;
  s.primary = P;
  s.onPrimary = s.onSecondary = p.onPrimary;
  s.secondary = p.secondary;
  s.surface = p.surface;
  s.onSurface = p.onSurface;
  s.outline = p.outline;
  s.outlineVariant = p.outlineVariant;

  ui::TextTheme& text = t.textTheme;
  // Sets the families only, leaving size and weight to the style it is given. It serves two text
  // styles here and the app bar's title further down.
  auto display = [&p](ui::TextStyle& style) {
    style.fontFamily = p.displayFont;
    style.fallbackFamily = p.displayFallback;
  };
  display(text.headlineSmall);
  display(text.titleLarge);
  // bodyMedium is left out of this list because it takes the palette's separate body colour.
  for (ui::TextStyle* style : {&text.headlineSmall, &text.titleLarge, &text.titleMedium, &text.bodyLarge, &text.labelLarge}) {
    style->color = p.text;
  }
  text.bodyMedium.color = p.body;
  text.headlineSmall.height = 1.18;
  text.headlineSmall.weight = 600;
  text.headlineSmall.letterSpacing = 0.2;
  text.titleLarge.height = 1.22;
  text.titleMedium.weight = 600;
  text.titleMedium.letterSpacing = 0.15;
  text.bodyLarge.height = 1.48;
  text.bodyMedium.height = 1.42;
  text.labelLarge.weight = 700;
  text.labelLarge.letterSpacing = 0.35;

  ui::InputDecorationTheme& input = t.inputDecoration;
  // Only the base's fallback label style is read, and the result is then set for all states. Any
  // look the base gave to a particular state, such as focus, is therefore dropped.
  ui::TextStyle label = base.inputDecoration.labelStyle ? base.inputDecoration.labelStyle->otherwise : ui::TextStyle{};
  label.color = p.body;
  label.weight = 600;
  input.labelStyle = ui::StateValue<ui::TextStyle>::all(label);
  ui::TextStyle hint = base.inputDecoration.hintStyle.value_or(ui::TextStyle{});
  hint.color = p.hint;
  hint.height = 1.3;
  input.hintStyle = hint;
  input.prefixIconColor = input.suffixIconColor = p.accent;
  input.fillColor = p.fill;
  input.filled = true;
  input.floatingLabelBehavior = ui::FloatingLabelBehavior::automatic;
  input.isDense = false;
  input.contentPadding = {18, 15};
  input.alignLabelWithHint = false;
  // Input borders stay rounded in both families, even where the awake controls and cards are
  // bevelled; only their radius follows the palette.
  input.border = shape(p.inputRadius, ui::CornerForm::rounded, ui::BorderSide{p.line, 0.8});
  // Copies the border as it stands, so a change to it has to come before this line to reach the
  // enabled state too.
  input.enabledBorder = input.border;
  input.focusedBorder = shape(p.inputRadius, ui::CornerForm::rounded, ui::BorderSide{P, 1.4});
  input.errorBorder = shape(p.inputRadius, ui::CornerForm::rounded, ui::BorderSide{p.errorBorder, 1.0});

  t.progressIndicator.color = p.accent;
  t.progressIndicator.linearTrackColor = t.progressIndicator.circularTrackColor = p.track;
  t.listTile.iconColor = p.accent;
  t.listTile.contentPadding = {18, 5};
  t.listTile.minTileHeight = 64;
  t.listTile.shape = shape(p.controlRadius, p.controlCorners);

  t.snackBar.background = p.fill;
  t.snackBar.contentTextStyle.color = p.text;
  // With no elevation, the outline in the shape below is what sets the bar off from the page; the
  // cards are treated the same way.
  t.snackBar.elevation = 0;
  t.snackBar.floating = true;
  t.snackBar.shape = shape(p.controlRadius, p.controlCorners, ui::BorderSide{p.line, 1.0});

  t.dividerColor = p.line;
  t.divider.color = p.line;
  t.scaffoldBackground = p.ground;
  t.canvasColor = p.canvas;
  t.cardColor = p.canvas;

  t.appBar.background = p.ground;
  t.appBar.foreground = p.text;
  t.appBar.elevation = 0;
  t.appBar.shadowColor = 0x00000000;
  t.appBar.surfaceTint = 0x00000000;
  t.appBar.centerTitle = false;
  // A reference into the copied theme, so display and the assignments below write straight to the
  // app bar's style.
  ui::TextStyle& title = t.appBar.titleTextStyle;
  display(title);
  title.color = p.text;
  title.size = 21;
  title.weight = 600;
  title.letterSpacing = 0.25;
  title.height = 1.1;

  t.filledButton.background = P;
  // Takes the page's ground colour, which equals onPrimary in both palettes; changing just one of
  // the two makes filled buttons differ from the colour scheme.
  t.filledButton.foreground = p.ground;
  t.filledButton.elevation = 0;
  t.filledButton.padding = {22, 15};
  t.filledButton.minWidth = t.filledButton.minHeight = 56;
  t.filledButton.shape = shape(p.controlRadius, p.controlCorners);

  t.iconButton.foreground = p.accent;
  t.iconButton.overlay = withAlphaByte(p.accent, 0x1F);
  t.iconButton.padding = {14, 14};
  t.iconButton.minWidth = t.iconButton.minHeight = 56;
  t.iconButton.shape = shape(p.controlRadius, p.controlCorners);

  t.card.color = p.canvas;
  t.card.surfaceTint = 0x00000000;
  t.card.elevation = 0;
  t.card.margin = {12, 7, 12, 7};
  t.card.shape = shape(p.cardRadius, p.cardCorners, ui::BorderSide{p.line, 0.8});

  // The three state colours are the accent at different strengths: 0x40 is 64 of 255, about 25 %,
  // 0x1F about 12 % and 0x29 about 16 %.
  t.focusColor = withAlphaByte(p.accent, 0x40);
  t.hoverColor = withAlphaByte(p.accent, 0x1F);
  t.highlightColor = withAlphaByte(p.accent, 0x29);
  t.shadowColor = 0x00000000;
  t.inkSplashes = false;
  t.padTapTargets = true;
  return t;
}

}  // namespace

ui::ThemeData DiroWholePhoneKiss::base_(const ui::ThemeData& base, Argb primary) { return callTheme(base, primary, kDream); }

// Takes the same primary argument as the dream variant, so a caller wanting another primary for
// this family has to pass it.
ui::ThemeData DiroAwakeThemes::base_(const ui::ThemeData& base, Argb primary) { return callTheme(base, primary, kAwake); }

}  // namespace diro::dashboard
