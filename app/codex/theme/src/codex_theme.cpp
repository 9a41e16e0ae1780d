#include <diro/codex/codex_theme.h>

#include <diro/dashboard/dash_theme_data.h>

namespace diro::codex {
namespace {

constexpr ui::Argb kBodyText = 0xFFF2F5FF;
constexpr ui::Argb kNight = 0xFF090D1A;
constexpr ui::Argb kField = 0xFF17233B;
constexpr ui::Argb kCard = 0xFF10182A;
constexpr ui::Argb kMuted = 0xFFB8C7E6;
constexpr ui::Argb kTransparent = 0x00000000;

}  // namespace

ui::ThemeData diroCodexTheme(const ui::ThemeData& base, bool blue) {
  if (base.extension<dashboard::DiroDashThemeData>()) return base;
  const ui::Argb primary = blue ? 0xFF6DA8FF : 0xFF8B7BFF;
  ui::ThemeData t = base;

  ui::ColorScheme& scheme = t.colorScheme;
  scheme.brightness = ui::Brightness::dark;
  scheme.primary = primary;
  scheme.onPrimary = kNight;
  scheme.surface = kCard;
  scheme.onSurface = kBodyText;
  scheme.surfaceContainerHighest = kField;
  t.scaffoldBackground = t.canvasColor = kNight;

  ui::TextTheme& text = t.textTheme;
  for (ui::TextStyle* body : {&text.bodyLarge, &text.bodyMedium, &text.bodySmall, &text.labelLarge,
                              &text.labelMedium, &text.labelSmall, &text.titleMedium, &text.titleSmall}) {
    body->color = kBodyText;
  }
  for (ui::TextStyle* heading : {&text.displayLarge, &text.displayMedium, &text.displaySmall, &text.headlineLarge,
                                 &text.headlineMedium, &text.headlineSmall, &text.titleLarge}) {
    heading->fontFamily = "Libre Caslon Display";
    heading->fallbackFamily = "serif";
    heading->color = kBodyText;
  }

  t.appBar.background = kNight;
  t.appBar.foreground = kBodyText;
  t.appBar.elevation = t.appBar.scrolledUnderElevation = 0;
  t.appBar.shadowColor = kTransparent;
  t.appBar.surfaceTint = kTransparent;

  ui::InputDecorationTheme& input = t.inputDecoration;
  input.filled = true;
  input.fillColor = kField;
  ui::TextStyle label = input.labelStyle ? input.labelStyle->otherwise : ui::TextStyle{};
  label.color = kMuted;
  input.labelStyle = ui::StateValue<ui::TextStyle>::all(label);
  label.color = primary;
  input.floatingLabelStyle = ui::StateValue<ui::TextStyle>::all(label);
  ui::TextStyle hint = input.hintStyle.value_or(ui::TextStyle{});
  hint.color = kMuted;
  input.hintStyle = hint;
  input.prefixIconColor = input.suffixIconColor = input.iconColor = kMuted;

  t.card.color = kCard;
  t.card.surfaceTint = kTransparent;
  t.dialog.background = kCard;
  return t;
}

}  // namespace diro::codex
