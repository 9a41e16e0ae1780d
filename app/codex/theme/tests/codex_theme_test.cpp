// The Codex theme as pages receive it: a plain base turned dark, a dashboard theme left alone,
// the artifact accent confined to its colours, a second application changing nothing, the
// awake refinements touching only fields and chips, and the two forms of the reading surfaces.

#include <diro/codex/codex_theme.h>

#include <diro/dashboard/dash_theme_data.h>
#include <diro/ui/color.h>

#include <gtest/gtest.h>

namespace diro::codex {
namespace {

// A light base with its own headings, labels and hints, as pages outside the presentation have.
ui::ThemeData lightBase() {
  ui::ThemeData base;
  // Starts light, so the dark brightness expected later can come only from the theme under test.
  base.colorScheme.brightness = ui::Brightness::light;
  base.colorScheme.primary = 0xFF123456;
  // The two headings get different greys, so a mix-up between them or a recolouring shows in the
  // comparisons.
  base.textTheme.headlineSmall.color = 0xFF202020;
  base.textTheme.headlineSmall.fontFamily = "Noto Sans";
  base.textTheme.titleLarge.color = 0xFF303030;
  // A distinctive size, so that finding 17 in the result shows it was carried over from here.
  base.textTheme.bodyLarge.size = 17;
  ui::TextStyle label;
  label.fontFamily = "Noto Sans";
  label.size = 15;
  // Gives fields a label style of their own; the tests check that its font survives while its
  // colour is replaced.
  base.inputDecoration.labelStyle = ui::StateValue<ui::TextStyle>::all(label);
  // Set to true because the Codex theme is expected to switch it off.
  base.inputDecoration.isDense = true;
  return base;
}

// Goes through the built theme setting by setting: what the look replaces, what is inherited from
// the base, and what is mixed from both, such as a heading with a new font in its old colour.
TEST(CodexThemeTest, APlainThemeTurnsIntoTheDarkReadingTheme) {
  const ui::ThemeData base = lightBase();
  const ui::ThemeData books = diroCodexTheme(base, false);
  EXPECT_EQ(books.colorScheme.brightness, ui::Brightness::dark);
  EXPECT_EQ(books.colorScheme.primary, 0xFF8B7BFFu);
  EXPECT_EQ(books.colorScheme.outline, 0xFF445575u);
  EXPECT_EQ(diroCodexTheme(base, true).colorScheme.primary, 0xFF6DA8FFu);
  // Compares with the same helper the theme uses, so the test doesn't depend on how 0.72 is
  // rounded to an alpha byte.
  EXPECT_EQ(diroCodexTheme(base, true).colorScheme.outline, ui::withOpacity(0xFF6DA8FF, 0.72));
  EXPECT_EQ(books.colorScheme.scrim, ui::withOpacity(0xFF090D1A, 0.8));
  EXPECT_EQ(books.textTheme.bodyLarge.color, std::optional<ui::Argb>(0xFFF2F5FFu));
  EXPECT_EQ(books.textTheme.bodyLarge.size, 17) << "the base's body keeps its size";
  // The two headings take the display face but keep the base's own colours.
  EXPECT_EQ(books.textTheme.headlineSmall.fontFamily, "Libre Caslon Display");
  // The base sets no size for this heading, so 28 comes from the theme; the same holds for 23
  // below.
  EXPECT_EQ(books.textTheme.headlineSmall.size, 28);
  EXPECT_EQ(books.textTheme.headlineSmall.color, std::optional<ui::Argb>(0xFF202020u));
  EXPECT_EQ(books.textTheme.titleLarge.size, 23);
  EXPECT_EQ(books.textTheme.titleLarge.color, std::optional<ui::Argb>(0xFF303030u));
  // Compares the whole style, so the dialog title also carries the base's grey 0xFF202020.
  EXPECT_EQ(books.dialog.titleTextStyle, books.textTheme.headlineSmall);
  // The dialog text follows the base's body size of 17, while its line height is set by the theme.
  EXPECT_EQ(books.dialog.contentTextStyle.size, 17);
  EXPECT_EQ(books.dialog.contentTextStyle.height, 1.5);
  EXPECT_EQ(books.appBar.background, 0xFF090D1Au);
  EXPECT_EQ(books.appBar.toolbarHeight, 76);
  EXPECT_EQ(books.scaffoldBackground, 0xFF090D1Au);
  EXPECT_EQ(books.canvasColor, 0xFF10182Au);
  EXPECT_FALSE(books.inputDecoration.isDense);
  EXPECT_EQ(books.inputDecoration.floatingLabelBehavior, ui::FloatingLabelBehavior::never);
  EXPECT_EQ(books.inputDecoration.labelStyle->otherwise.fontFamily, "Noto Sans") << "the base's label, recoloured";
  EXPECT_EQ(books.inputDecoration.labelStyle->otherwise.color, std::optional<ui::Argb>(0xFFB8C7E6u));
  EXPECT_EQ(books.inputDecoration.hintStyle->color, std::optional<ui::Argb>(0xFFB8C7E6u)) << "hints readable on the dark fields";
  // Blue although this is the book theme: the focus outline follows the accent, which is the same
  // for books and artifacts, not the violet primary.
  EXPECT_EQ(books.inputDecoration.focusedBorder.side->color, 0xFF6DA8FFu);
  EXPECT_EQ(books.iconButton.minWidth, 72);
  EXPECT_EQ(books.chip.selectedColor, 0xFF2A2350u);
  EXPECT_EQ(books.tooltip.waitDuration, std::chrono::milliseconds(450));
  EXPECT_EQ(books.outlinedButton.foreground, std::optional<ui::Argb>(0xFF8B7BFFu))
      << "an outlined button without an ink of the base's is drawn in the primary, not the toolkit's dark default";
  // The same base with an ink of its own, to show that the primary is a fallback and doesn't
  // override a colour already chosen.
  ui::ThemeData inked = base;
  inked.outlinedButton.foreground = 0xFFFFEEDDu;
  EXPECT_EQ(diroCodexTheme(inked, false).outlinedButton.foreground, std::optional<ui::Argb>(0xFFFFEEDDu));
}

TEST(CodexThemeTest, AThemeWithTheDashboardExtensionStaysAsItIs) {
  ui::ThemeData dashboardTheme = lightBase();
  // A default-constructed extension is enough, because the theme looks at its presence and not at
  // its contents.
  dashboardTheme.extensions.push_back(std::make_shared<dashboard::DiroDashThemeData>());
  // Both flag values are tried, since the early return has to come before the flag is used.
  for (bool artifact : {false, true}) EXPECT_TRUE(diroCodexTheme(dashboardTheme, artifact) == dashboardTheme);
}

// Works by elimination: the listed settings are copied from the artifact theme into the book
// theme, after which the two must be equal. A setting that newly depends on `artifact` makes this
// fail until it is added to the list.
TEST(CodexThemeTest, TheArtifactFlagChangesOnlyTheAccentAndTheOutlineColours) {
  const ui::ThemeData artifacts = diroCodexTheme(lightBase(), true);
  ui::ThemeData books = diroCodexTheme(lightBase(), false);
  // Makes sure there is a difference to eliminate; if the flag did nothing, the final comparison
  // would pass without proving anything.
  ASSERT_FALSE(books == artifacts);
  // Take over exactly the accent- and outline-derived settings; then nothing may differ.
  books.colorScheme.primary = artifacts.colorScheme.primary;
  // The outline colour also reaches dividers, field borders and the shapes of chips, cards and
  // dialogs, hence the whole objects copied below.
  books.colorScheme.outline = artifacts.colorScheme.outline;
  books.colorScheme.outlineVariant = artifacts.colorScheme.outlineVariant;
  books.dividerColor = artifacts.dividerColor;
  books.divider = artifacts.divider;
  books.inputDecoration.enabledBorder = artifacts.inputDecoration.enabledBorder;
  books.inputDecoration.border = artifacts.inputDecoration.border;
  books.chip.shape = artifacts.chip.shape;
  books.card.shape = artifacts.card.shape;
  books.dialog.shape = artifacts.dialog.shape;
  books.scrollbar.trackColor = artifacts.scrollbar.trackColor;
  // From here on come the settings that take the primary colour: icons in several places and the
  // ink of outlined buttons.
  books.appBar.iconColor = artifacts.appBar.iconColor;
  books.iconTheme = artifacts.iconTheme;
  books.primaryIconTheme = artifacts.primaryIconTheme;
  books.listTile.iconColor = artifacts.listTile.iconColor;
  books.dialog.iconColor = artifacts.dialog.iconColor;
  books.outlinedButton.foreground = artifacts.outlinedButton.foreground;
  // Whole-theme equality, so a difference in a setting that nobody thought to list is caught as
  // well.
  EXPECT_TRUE(books == artifacts);
}

// The second pass receives its own output as the base. That matters for settings read from the
// base: the outlined button's ink is filled in with the primary the first time and then found
// already set.
TEST(CodexThemeTest, ApplyingTheThemeTwiceEqualsOnce) {
  for (bool artifact : {false, true}) {
    const ui::ThemeData once = diroCodexTheme(lightBase(), artifact);
    EXPECT_TRUE(diroCodexTheme(once, artifact) == once) << artifact;
  }
}

TEST(CodexThemeTest, TheAwakeRefinementsTouchOnlyLabelsTheFocusedBorderAndChips) {
  // One theme with a label style and many settings changed, and one left at its defaults, so the
  // refinements are shown not to rely on the Codex look.
  for (const ui::ThemeData& theme : {diroCodexTheme(lightBase(), true), ui::ThemeData{}}) {
    const ui::ThemeData awake = diroCodexAwakeContextTheme(theme);
    const ui::InputDecorationTheme& input = awake.inputDecoration;
    EXPECT_EQ(input.floatingLabelBehavior, ui::FloatingLabelBehavior::always);
    // Repeats the fallback of the function under test: the theme's own label style when there is
    // one, otherwise the large body text.
    const ui::TextStyle label =
        theme.inputDecoration.labelStyle ? theme.inputDecoration.labelStyle->otherwise : theme.textTheme.bodyLarge;
    ui::TextStyle floating = label;
    floating.size = 12;
    floating.letterSpacing = 0.25;
    floating.height = 1.3;
    // Stops here when the style is missing, because the next line reads through the optional.
    ASSERT_TRUE(input.floatingLabelStyle.has_value());
    EXPECT_EQ(input.floatingLabelStyle->otherwise, floating);
    EXPECT_EQ(input.focusedBorder.radius, 6);
    ASSERT_TRUE(input.focusedBorder.side.has_value());
    // The outline takes the primary of whichever theme came in, so it is blue for the artifact
    // theme and the default primary for the plain one.
    EXPECT_EQ(input.focusedBorder.side->color, theme.colorScheme.primary);
    EXPECT_EQ(input.focusedBorder.side->width, 2);
    EXPECT_TRUE(awake.chip.showCheckmark);
    EXPECT_EQ(awake.chip.labelStyle.height, 1.25);

    // Puts the five refined settings back to their earlier values and compares everything; a sixth
    // change would remain and fail the comparison.
    ui::ThemeData rest = awake;
    rest.inputDecoration.floatingLabelBehavior = theme.inputDecoration.floatingLabelBehavior;
    rest.inputDecoration.floatingLabelStyle = theme.inputDecoration.floatingLabelStyle;
    rest.inputDecoration.focusedBorder = theme.inputDecoration.focusedBorder;
    rest.chip.showCheckmark = theme.chip.showCheckmark;
    // Restores the height alone, so any other change to the chip's label style would still be
    // noticed.
    rest.chip.labelStyle.height = theme.chip.labelStyle.height;
    EXPECT_TRUE(rest == theme);
  }
}

TEST(CodexSurfaceThemeTest, TheDreamFormIsTouchFriendlyCodexAndTheAwakeFormIsRefined) {
  for (bool artifact : {false, true}) {
    SCOPED_TRACE(artifact);
    // The form that isn't awake: touch sizes first, the Codex look over them.
    const ui::ThemeData dream = codexSurfaceTheme(lightBase(), artifact, false);
    // Touch sizes for the buttons the Codex look leaves alone.
    EXPECT_EQ(dream.filledButton.minHeight, 48);
    EXPECT_EQ(dream.colorScheme.primary, artifact ? 0xFF6DA8FFu : 0xFF8B7BFFu);
    EXPECT_EQ(dream.iconButton.minWidth, 72);
    // Says only that labels don't always float, which leaves the exact behaviour to the first test
    // above.
    EXPECT_NE(dream.inputDecoration.floatingLabelBehavior, ui::FloatingLabelBehavior::always);
    EXPECT_FALSE(dream.chip.showCheckmark);

    const ui::ThemeData awake = codexSurfaceTheme(lightBase(), artifact, true);
    // The same touch height as in the other form, though it comes by way of the dashboard's awake
    // surface theme.
    EXPECT_EQ(awake.filledButton.minHeight, 48);
    EXPECT_EQ(awake.inputDecoration.floatingLabelBehavior, ui::FloatingLabelBehavior::always);
    EXPECT_TRUE(awake.chip.showCheckmark);
    EXPECT_FALSE(awake == dream);
  }
  // With the dashboard's mark the dream form keeps the dashboard's colours.
  ui::ThemeData dashboardTheme = lightBase();
  // The mark has to survive the touch-friendly step, because the Codex theme looks for it
  // afterwards.
  dashboardTheme.extensions.push_back(std::make_shared<dashboard::DiroDashThemeData>());
  // Passes `artifact` as true on purpose: the primary must stay 0xFF123456 and not turn blue.
  EXPECT_EQ(codexSurfaceTheme(dashboardTheme, true, false).colorScheme.primary, dashboardTheme.colorScheme.primary);
}

}  // namespace
}  // namespace diro::codex
