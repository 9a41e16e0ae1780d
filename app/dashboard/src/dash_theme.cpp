// The application theme that DiroDashPresentation::themeFor builds from a style and night flag.

#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dash_theme_data.h>

namespace diro::dashboard {
namespace {

using ui::Argb;
using ui::withOpacity;

// The two helpers below pair these with a generic family, sans-serif and serif, as the fallback.
constexpr const char* kBodyFont = "Noto Sans";
constexpr const char* kDisplayFont = "Libre Caslon Display";

ui::TextStyle noto(double size, int weight, Argb colour) {
  return {kBodyFont, size, weight, 0, 0, colour, "sans-serif"};
}
ui::TextStyle display(double size, double height, Argb colour) {
  return {kDisplayFont, size, 0, height, 0, colour, "serif"};
}

ui::ShapeBorder rounded(double radius, ui::BorderSide side) { return {radius, std::nullopt, side}; }

// Starts from a scheme seeded with the primary colour, then overrides the roles the palette names.
// Roles not assigned here keep their seeded values, so changing p.primary still shifts them, even
// though the primary role itself is p.action.
ui::ColorScheme colorScheme(const DiroDashPalette& p, bool night) {
  ui::ColorScheme s = ui::ColorScheme::fromSeed(p.primary, night ? ui::Brightness::dark : ui::Brightness::light);
  s.primary = p.action;
  // At night the page background serves as the text colour on action and accent fills.
  s.onPrimary = night ? p.background : p.onPrimary;
  s.secondary = p.accent;
  s.onSecondary = night ? p.background : ui::kWhite;
  s.surface = p.surface;
  s.onSurface = p.ink;
  s.outline = p.border;
  s.surfaceContainerHighest = p.panel;
  return s;
}

ui::TextTheme textTheme(const DiroDashPalette& p) {
  ui::TextTheme t;
  // The loop sets family and colour on the body styles alone. The headlines and titleLarge are
  // left out because display() replaces them whole further down.
  for (ui::TextStyle* body : {&t.titleMedium, &t.titleSmall, &t.bodyLarge, &t.bodyMedium, &t.bodySmall,
                              &t.labelLarge, &t.labelMedium, &t.labelSmall}) {
    body->fontFamily = kBodyFont;
    body->color = p.ink;
  }
  t.bodyLarge.size = 16;
  t.bodyMedium.size = 14;
  t.bodySmall.size = 12;
  t.titleMedium.size = 16;
  t.titleMedium.weight = 500;
  t.titleSmall.size = 14;
  t.titleSmall.weight = 500;
  t.labelLarge.size = 14;
  t.labelLarge.weight = 500;
  t.labelMedium.size = 12;
  t.labelMedium.weight = 500;
  t.labelSmall.size = 11;
  t.labelSmall.weight = 500;
  t.headlineLarge = display(36, 1.12, p.ink);
  t.headlineMedium = display(30, 1.16, p.ink);
  t.headlineSmall = display(26, 1.2, p.ink);
  t.titleLarge = display(24, 1.2, p.ink);
  return t;
}

}  // namespace

// Builds the whole theme from the two arguments, without reading the presentation's current
// settings, so any combination can be asked for. Style and night mostly act through the palette;
// the glass and night tests below cover the places where a colour role or an opacity differs as
// well.
ui::ThemeData DiroDashPresentation::themeFor(DiroDashVisualStyle style, bool night) {
  const DiroDashPalette& p = diroDashPaletteOf(style, night);
  const bool glass = style == DiroDashVisualStyle::cloudWhite;
  ui::ThemeData t;
  t.colorScheme = colorScheme(p, night);
  t.useMaterial3 = true;
  t.fontFamily = kBodyFont;
  t.scaffoldBackground = p.background;
  t.canvasColor = p.surface;
  t.dividerColor = p.border;
  // The extension carries style and night along with the theme, so code that holds just the theme
  // can still tell which look it is.
  t.extensions = {std::make_shared<const DiroDashThemeData>(style, night)};
  t.textTheme = textTheme(p);

  // Used for both the bar's foreground and its title, so the two can't drift apart.
  const Argb barForeground = glass ? p.ink : p.onPrimary;
  t.appBar = {p.topbar, barForeground, 0.5, 1.0, withOpacity(p.ink, 0.1), std::nullopt,
              {withOpacity(p.border, 0.65), 0.7}, false, {kDisplayFont, 24, 0, 0, 0, barForeground, "serif"}};

  // Filled with p.primary, not with the scheme's primary role, which colorScheme() sets to
  // p.action.
  t.filledButton = {p.primary, p.onPrimary, 48, 48, {20, 12}, {kBodyFont, 14, 600, 0, 0.15, std::nullopt},
                    {14, std::nullopt, std::nullopt}};
  t.outlinedButton = {withOpacity(p.surface, 0.42), p.action, 48, 48, {}, {}, rounded(14, {p.border, 1.0})};
  t.textButton = {std::nullopt, p.action, 48, 48, {}, {}, {12, std::nullopt, std::nullopt}};
  t.iconButton = {std::nullopt, p.action, 48, 48, {}, {}, {12, std::nullopt, std::nullopt}};

  // Progress in the action colour on a track that stays visible (3:1) while nothing is done yet.
  t.progressIndicator.color = p.action;
  // The 3.8 asked for leaves some room above the 3:1 named above.
  t.progressIndicator.linearTrackColor = ui::readableOn(p.border, p.surface, 3.8, p.ink);

  t.chip.color = withOpacity(p.surface, 0.74);
  t.chip.disabledColor = p.panel;
  t.chip.selectedColor = p.softAccent;
  t.chip.background = p.surface;
  t.chip.deleteIconColor = p.muted;
  t.chip.checkmarkColor = p.action;
  // With no checkmark, a selected chip is told apart by its softAccent fill and by the heavier
  // label in the action colour.
  t.chip.showCheckmark = false;
  t.chip.labelPadding = {4, 0};
  t.chip.padding = {14, 10};
  t.chip.shape = rounded(14, {withOpacity(p.border, 0.85), 1.0});
  t.chip.labelStyle = noto(14, 500, p.ink);
  t.chip.secondaryLabelStyle = noto(14, 600, p.action);

  t.tabBar.indicatorFill = p.softAccent;
  t.tabBar.indicator = rounded(12, {withOpacity(p.border, 0.85), 1.0});
  t.tabBar.divider = false;
  t.tabBar.labelColor = p.action;
  t.tabBar.unselectedLabelColor = p.muted;
  t.tabBar.labelPadding = {18, 8};
  t.tabBar.labelStyle = {kBodyFont, 14, 600, 0, 0, std::nullopt};
  t.tabBar.unselectedLabelStyle = {kBodyFont, 14, 500, 0, 0, std::nullopt};
  // The same action colour is laid over a tab at two strengths, three times as strong when active
  // as when idle.
  t.tabBar.overlayActive = withOpacity(p.action, 0.12);
  t.tabBar.overlayIdle = withOpacity(p.action, 0.04);

  // The text style leaves its colour unset; the normal, selected and disabled foregrounds below
  // supply it.
  t.segmentedButton.textStyle = {kBodyFont, 14, 600, 0, 0, std::nullopt};
  t.segmentedButton.background = p.surface;
  t.segmentedButton.selectedBackground = p.softAccent;
  t.segmentedButton.foreground = p.ink;
  t.segmentedButton.selectedForeground = p.action;
  t.segmentedButton.disabledForeground = p.muted;
  t.segmentedButton.padding = {18, 14};
  t.segmentedButton.minWidth = 48;
  t.segmentedButton.minHeight = 48;
  t.segmentedButton.shape = rounded(14, {p.border, 1.0});

  t.listTile = {{16, std::nullopt, std::nullopt}, p.action, p.accent, p.ink, p.softAccent, {20, 8}, 12};

  // Glass cards let 18% of what lies behind show through, linen ones 4%.
  t.card = {withOpacity(p.panel, glass ? 0.82 : 0.96), withOpacity(p.ink, 0.1), 1.5,
            rounded(24, {withOpacity(p.border, 0.8), 0.8})};

  t.inputDecoration.fillColor = p.surface;
  t.inputDecoration.border = rounded(18, {p.border, 1.0});
  // Focus shows as a thicker line, 1.5 against 1.0, as well as a change of colour.
  t.inputDecoration.focusedBorder = rounded(18, {night ? p.accent : p.primary, 1.5});

  t.dialog = {p.surface, 0, rounded(24, {p.border, 1.0}), display(26, 1.15, p.ink), {kBodyFont, 16, 0, 1.5, 0, p.ink}};
  t.bottomSheet = {p.surface, 0, {24, 0.0, ui::BorderSide{p.border, 1.0}}, true, p.border};
  t.popupMenu = {p.surface, withOpacity(p.ink, 0.12), 3, rounded(16, {p.border, 1.0}), noto(15, 0, p.ink)};
  // The same day and night choice as the focused input border, so cursor and border match.
  const Argb cursor = night ? p.accent : p.primary;
  t.textSelection = {cursor, p.softAccent, cursor};
  t.iconTheme.color = p.accent;
  return t;
}

}  // namespace diro::dashboard
