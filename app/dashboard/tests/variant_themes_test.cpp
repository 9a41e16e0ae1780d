/*
 * Tests the themes derived from the dashboard's base theme, and the button finishes, as plain
 * records without a window. Each builder takes a base theme and returns a changed copy, so the
 * tests look both at what was set and at what had to survive from the base. The linen day theme is
 * the usual starting point, and builders are also applied on top of each other to see that
 * extensions and sizes carry through. Finishes are checked by resolving their values for given
 * sets of widget states.
 */
#include <diro/dashboard/action_finish.h>
#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dash_theme_data.h>
#include <diro/dashboard/finger_theme.h>
#include <diro_engine/errors.h>

#include <gtest/gtest.h>

#include <string>

namespace diro::dashboard {
namespace {

using ui::Argb;
using ui::WidgetState;
using ui::WidgetStates;

// Returns a new record each time, so a test may alter its copy without touching another's.
ui::ThemeData linenDay() { return DiroDashPresentation::themeFor(DiroDashVisualStyle::royalLinen, false); }

// One expected colour of one area. `awake` picks the family whose areaTheme is called.
struct AreaCase {
  const char* what;
  bool awake;
  const char* id;
  // A pointer to member lets a row name the colour it checks, so one loop can cover them through
  // `style->*c.field`.
  Argb DiroDreamAreaStyle::*field;
  Argb expected;
};

// Surfaces get lighter and accents darker along the areas. From the dream base to "files" the
// surface gains 6 per channel, 17243A to 1D2A40, and the awake "store-rewards" surface gains 9,
// 173A36 to 20433F. The dream accent E0B84F loses 18, 12 and 6 for "files" and 27, 18 and 9 for
// "store-rewards". Selection and focus are the accent with alpha 0x30 and 0x50.
TEST(AreaThemeTest, ColoursStepByTheAreasPosition) {
  const AreaCase cases[] = {
      {"dream base surface", false, "ostrel-conversation", &DiroDreamAreaStyle::surface, 0xFF17243A},
      {"dream base accent", false, "ostrel-conversation", &DiroDreamAreaStyle::accent, 0xFFE0B84F},
      {"dream base heading", false, "ostrel-conversation", &DiroDreamAreaStyle::heading, 0xFFF1D58A},
      {"dream base ink", false, "ostrel-conversation", &DiroDreamAreaStyle::ink, 0xFFF6F0E2},
      {"dream base rule", false, "ostrel-conversation", &DiroDreamAreaStyle::rule, 0xFF64748B},
      {"dream base selection", false, "ostrel-conversation", &DiroDreamAreaStyle::selection, 0x30E0B84F},
      {"dream base focus", false, "ostrel-conversation", &DiroDreamAreaStyle::focus, 0x50E0B84F},
      {"dream base success", false, "ostrel-conversation", &DiroDreamAreaStyle::success, 0xFF73B58C},
      {"dream base warning", false, "ostrel-conversation", &DiroDreamAreaStyle::warning, 0xFFE7A84B},
      {"dream base error", false, "ostrel-conversation", &DiroDreamAreaStyle::error, 0xFFFF8075},
      {"awake base surface", true, "ostrel-conversation", &DiroDreamAreaStyle::surface, 0xFF173A36},
      {"awake base warning", true, "ostrel-conversation", &DiroDreamAreaStyle::warning, 0xFF57DBBB},
      {"files surface", false, "files", &DiroDreamAreaStyle::surface, 0xFF1D2A40},
      {"files accent", false, "files", &DiroDreamAreaStyle::accent, 0xFFCEAC49},
      {"store accent", false, "store-rewards", &DiroDreamAreaStyle::accent, 0xFFC5A646},
      {"awake store surface", true, "store-rewards", &DiroDreamAreaStyle::surface, 0xFF20433F},
      {"awake store error", true, "store-rewards", &DiroDreamAreaStyle::error, 0xFFF58F7F},
      {"awake calls selection", true, "calls", &DiroDreamAreaStyle::selection, 0x3056DDBA},
  };
  const ui::ThemeData base = linenDay();
  for (const AreaCase& c : cases) {
    SCOPED_TRACE(c.what);
    const ui::ThemeData theme =
        c.awake ? DiroAwakeThemes::areaTheme(c.id, base) : DiroDreamKiss1250::areaTheme(c.id, base);
    const auto* style = theme.extension<DiroDreamAreaStyle>();
    // Fatal, because the next line reads through the pointer.
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->*c.field, c.expected);
  }
}

TEST(AreaThemeTest, TheStyleReachesTheComponentThemes) {
  const ui::ThemeData theme = DiroDreamKiss1250::areaTheme("files", linenDay());
  // The style is fetched separately and compared field by field with the theme, so these checks
  // hold for whatever colours the area has.
  const DiroDreamAreaStyle s = DiroDreamKiss1250::areaStyle("files");
  EXPECT_EQ(theme.card.color, s.surface);
  // Zero is fully transparent: no tint may shift the card away from the area's surface colour.
  EXPECT_EQ(theme.card.surfaceTint, Argb(0));
  EXPECT_EQ(theme.iconTheme.color, s.accent);
  EXPECT_EQ(theme.primaryIconTheme.color, s.accent);
  EXPECT_EQ(theme.listTile.iconColor, s.accent);
  EXPECT_EQ(theme.listTile.textColor, s.ink);
  EXPECT_EQ(theme.listTile.selectedColor, s.heading);
  EXPECT_EQ(theme.listTile.selectedTileColor, s.selection);
  EXPECT_EQ(theme.divider.color, s.rule);
  EXPECT_EQ(theme.divider.thickness, 0.5);
  EXPECT_EQ(theme.progressIndicator.color, s.accent);
  EXPECT_EQ(theme.progressIndicator.linearTrackColor, ui::withOpacity(s.rule, 0.45));
  EXPECT_EQ(theme.textTheme.titleMedium.color, s.heading);
  EXPECT_EQ(theme.textTheme.bodyMedium.color, s.ink);
  EXPECT_EQ(theme.textTheme.titleMedium.size, linenDay().textTheme.titleMedium.size) << "only the colour changes";
  EXPECT_EQ(theme.focusColor, s.focus);
  EXPECT_EQ(theme.inputDecoration.prefixIconColor, s.accent);
  EXPECT_EQ(theme.inputDecoration.suffixIconColor, s.accent);
  EXPECT_EQ(theme.inputDecoration.iconColor, s.accent);
  ASSERT_TRUE(theme.inputDecoration.errorStyle) << "a plain style when the base has none";
  EXPECT_EQ(theme.inputDecoration.errorStyle->color, s.error);

  // The other case: a base that already has an error style keeps its size of 12 and takes only the
  // area's error colour.
  ui::ThemeData styled = linenDay();
  styled.inputDecoration.errorStyle = ui::TextStyle{"Noto Sans", 12, 500};
  const ui::ThemeData recoloured = DiroAwakeThemes::areaTheme("files", styled);
  EXPECT_EQ(recoloured.inputDecoration.errorStyle->size, 12);
  EXPECT_EQ(recoloured.inputDecoration.errorStyle->color, DiroAwakeThemes::areaStyle("files").error);
}

TEST(AreaThemeTest, UnknownAreasAreArgumentErrors) {
  // "Files" and "STORE-REWARDS" are known ids in a different case, so the match is case-sensitive.
  for (const char* id : {"nowhere", "", "Files", "STORE-REWARDS"}) {
    for (bool awake : {false, true}) {
      SCOPED_TRACE(std::string(id) + (awake ? " awake" : " dream"));
      // Caught by hand instead of with EXPECT_THROW, because the error's name, message and
      // offending value are checked too. The message is the same for both families.
      try {
        (void)(awake ? DiroAwakeThemes::areaTheme(id, linenDay()) : DiroDreamKiss1250::areaTheme(id, linenDay()));
        ADD_FAILURE() << "no error";
      } catch (const ArgumentError& error) {
        EXPECT_EQ(error.name(), "area");
        EXPECT_EQ(error.message(), "unknown Dream area");
        EXPECT_EQ(error.invalidValue(), id);
      }
    }
  }
}

TEST(AreaThemeTest, ASecondAreaReplacesTheFirstAndKeepsOtherExtensions) {
  // Works from the inside out: the dream "files" area goes on first and the awake "calls" area
  // over it.
  const ui::ThemeData twice = DiroAwakeThemes::areaTheme("calls", DiroDreamKiss1250::areaTheme("files", linenDay()));
  int areaStyles = 0;
  // The comparison gives 0 or 1, so the sum counts the area styles. Looking up the extension alone
  // would not reveal a duplicate.
  for (const auto& e : twice.extensions) areaStyles += e->type() == typeid(DiroDreamAreaStyle);
  EXPECT_EQ(areaStyles, 1);
  EXPECT_EQ(*twice.extension<DiroDreamAreaStyle>(), DiroAwakeThemes::areaStyle("calls"));
  EXPECT_NE(twice.extension<DiroDashThemeData>(), nullptr);
  // The two are the dashboard's own data and the one remaining area style.
  EXPECT_EQ(twice.extensions.size(), 2u);
}

// Both families run through the same checks. They differ in colours, corner form and radii, while
// the button height, the line widths and the rounded inputs are common to them.
TEST(CallCenterThemeTest, SetsItsRolesAndLeavesTheOthersOfTheBase) {
  const ui::ThemeData base = linenDay();
  struct Case {
    const char* family;
    ui::ThemeData theme;
    Argb primary, secondary, surface, line, fill;
    ui::CornerForm controls;
    double cardRadius, inputRadius;
  };
  const Case cases[] = {
      {"dream", DiroWholePhoneKiss::callCenterTheme(base), 0xFF8CB9A7, 0xFFD8BD83, 0xFF111C2D, 0xFF526077, 0xFF17243A,
       ui::CornerForm::rounded, 16, 14},
      {"awake", DiroAwakeThemes::callCenterTheme(base), 0xFF82C39C, 0xFF79E2C9, 0xFF112D2A, 0xFF44857D, 0xFF173A36,
       ui::CornerForm::bevelled, 8.8, 7.7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.family);
    const ui::ColorScheme& s = c.theme.colorScheme;
    EXPECT_EQ(s.primary, c.primary);
    EXPECT_EQ(s.secondary, c.secondary);
    EXPECT_EQ(s.surface, c.surface);
    EXPECT_EQ(s.outline, c.line);
    // Roles the calls page does not name stay the base's.
    ui::ColorScheme unlisted = s;
    // The eight roles the calls page sets are put back to the base's values, and the rest must
    // then equal the base. Any further role that the builder changes fails the comparison without
    // being named here. A role added to the builder on purpose needs a line here as well.
    unlisted.primary = base.colorScheme.primary;
    unlisted.onPrimary = base.colorScheme.onPrimary;
    unlisted.onSecondary = base.colorScheme.onSecondary;
    unlisted.secondary = base.colorScheme.secondary;
    unlisted.surface = base.colorScheme.surface;
    unlisted.onSurface = base.colorScheme.onSurface;
    unlisted.outline = base.colorScheme.outline;
    unlisted.outlineVariant = base.colorScheme.outlineVariant;
    EXPECT_EQ(unlisted, base.colorScheme);
    EXPECT_EQ(c.theme.inputDecoration.fillColor, c.fill);
    EXPECT_EQ(c.theme.snackBar.background, c.fill);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(c.theme.card.shape.side, (ui::BorderSide{c.line, 0.8}));
    EXPECT_EQ(c.theme.card.shape.radius, c.cardRadius);
    EXPECT_EQ(c.theme.card.shape.form, c.controls);
    EXPECT_EQ(c.theme.filledButton.shape.form, c.controls);
    EXPECT_EQ(c.theme.inputDecoration.border.radius, c.inputRadius);
    // Inputs stay rounded in both families, even where the awake cards and buttons are bevelled.
    EXPECT_EQ(c.theme.inputDecoration.border.form, ui::CornerForm::rounded);
    EXPECT_EQ(c.theme.inputDecoration.focusedBorder.side, (ui::BorderSide{c.primary, 1.4}));
    // Keeps the secondary's red, green and blue and replaces its alpha: the dream 0xFFD8BD83
    // becomes 0x40D8BD83 for focus and 0x1FD8BD83 for the overlay on the next line.
    EXPECT_EQ(c.theme.focusColor, (c.secondary & 0x00FFFFFF) | 0x40000000);
    EXPECT_EQ(c.theme.iconButton.overlay, (c.secondary & 0x00FFFFFF) | 0x1F000000);
    EXPECT_EQ(c.theme.filledButton.minHeight, 56);
    EXPECT_FALSE(c.theme.inkSplashes);
    EXPECT_EQ(c.theme.textTheme.headlineSmall.size, base.textTheme.headlineSmall.size) << "copies keep their sizes";
  }
}

// One base and two calls that differ in the flag alone, so the differences in primary and outline
// come from the flag.
TEST(CodexThemeTest, TheArtifactsFlagChangesPrimaryAndOutline) {
  const ui::ThemeData base = linenDay();
  const ui::ThemeData books = DiroAwakeThemes::codexTheme(base, false);
  const ui::ThemeData artifacts = DiroAwakeThemes::codexTheme(base, true);
  EXPECT_EQ(books.colorScheme.primary, 0xFF7BF7FFu);
  EXPECT_EQ(books.colorScheme.outline, 0xFF3F7A73u);
  EXPECT_EQ(artifacts.colorScheme.primary, 0xFF6DF6FFu);
  EXPECT_EQ(artifacts.colorScheme.outline, ui::withOpacity(0xFF6DA8FF, 0.72));
  // The variant is made from the outline, which is already translucent, so opacity is applied in
  // two steps and in this order.
  EXPECT_EQ(artifacts.colorScheme.outlineVariant, ui::withOpacity(ui::withOpacity(0xFF6DA8FF, 0.72), 0.58));
  // The base is a light theme; the codex theme turns it dark.
  EXPECT_EQ(books.colorScheme.brightness, ui::Brightness::dark);
  EXPECT_EQ(books.colorScheme.scrim, Argb(0xCC0C1715));
  EXPECT_EQ(books.card.shape.form, ui::CornerForm::bevelled);
  EXPECT_EQ(books.dialog.shape.radius, 9.9);
  EXPECT_EQ(books.dialog.titleTextStyle, books.textTheme.headlineSmall);
  EXPECT_EQ(books.textTheme.headlineSmall.size, 28);
  EXPECT_EQ(books.textTheme.headlineSmall.color, base.textTheme.headlineSmall.color) << "its own colour kept";
  EXPECT_EQ(books.chip.shape.form, ui::CornerForm::stadium);
  EXPECT_EQ(books.iconButton.minWidth, 72);
  // The surface variant is the reading theme over the touch-friendly one.
  EXPECT_EQ(DiroAwakeThemes::codexSurfaceTheme(base, true), DiroAwakeThemes::codexTheme(diroFingerTheme(base), true));
  // 48 is the height the finger theme sets, so the codex theme has to leave it in place when
  // applied on top.
  EXPECT_EQ(DiroAwakeThemes::codexSurfaceTheme(base, true).filledButton.minHeight, 48);
}

// Applying the theme a second time must change nothing, so callers need not know whether a theme
// has been through it already.
TEST(FingerThemeTest, GivesTouchSizesAndTwiceIsOnce) {
  ui::ThemeData base = linenDay();
  const ui::ThemeData once = diroFingerTheme(base);
  EXPECT_EQ(diroFingerTheme(once), once);
  EXPECT_EQ(once.appBar.toolbarHeight, 56);
  EXPECT_EQ(once.appBar.background, base.appBar.background) << "other app-bar settings kept";
  // Pointers into `once` let one loop check the five button families without copying them.
  for (const ui::ButtonTheme* family :
       {&once.iconButton, &once.textButton, &once.filledButton, &once.elevatedButton, &once.outlinedButton}) {
    EXPECT_EQ(family->padding, (ui::EdgeInsets{12, 8}));
    EXPECT_EQ(family->minWidth, 48);
    EXPECT_EQ(family->minHeight, 48);
    EXPECT_EQ(family->iconSize, 24);
    // Unlike the app bar and the chips, which keep their other settings, the button themes are
    // replaced outright, so a background set in the base does not come through.
    EXPECT_FALSE(family->background) << "the families' other settings are dropped";
  }
  EXPECT_EQ(once.chip.padding, (ui::EdgeInsets{10, 6}));
  EXPECT_EQ(once.chip.selectedColor, base.chip.selectedColor);
}

// One set of states with the expected values of both finishes. An empty side means that no border
// is drawn.
struct FinishCase {
  const char* what;
  WidgetStates states;
  Argb awakeBackground, awakeOverlay;
  std::optional<ui::BorderSide> awakeSide;
  Argb italianBackground, italianOverlay;
  std::optional<ui::BorderSide> italianSide;
};

// Rows with several states fix the order: disabled, then pressed, then focused, then hovered, then
// idle. Pressed with focused gives the overlay alpha 0x33, while focused with hovered gives 0x44,
// so pressed must be tried before focused. Hovered alone gives 0x24.
TEST(ActionFinishTest, ResolvesByTheFirstMatchingState) {
  using S = WidgetState;
  const FinishCase cases[] = {
      {"disabled, focused and pressed", {S::disabled, S::focused, S::pressed}, 0, 0, std::nullopt, 0, 0, std::nullopt},
      {"disabled and hovered", {S::disabled, S::hovered}, 0, 0, std::nullopt, 0, 0, std::nullopt},
      {"pressed and focused", {S::pressed, S::focused}, 0xFF143935, 0x338AE6D0, ui::BorderSide{0xFF8AE6D0, 1.2},
       0xFF142239, 0x33DCC494, ui::BorderSide{0xFFDCC494, 1.2}},
      {"focused and hovered", {S::focused, S::hovered}, 0xFF143935, 0x448AE6D0, ui::BorderSide{0xFF8AE6D0, 1.2},
       0xFF142239, 0x44DCC494, ui::BorderSide{0xFFDCC494, 1.2}},
      {"hovered", {S::hovered}, 0xFF143935, 0x248AE6D0, ui::BorderSide{0x5567ACB0, 0.8}, 0xFF142239, 0x24DCC494,
       ui::BorderSide{0x557D899A, 0.6}},
      {"idle", {}, 0xFF143935, 0, ui::BorderSide{0x5567ACB0, 0.8}, 0xFF142239, 0, ui::BorderSide{0x557D899A, 0.6}},
  };
  const ui::ButtonFinish& awake = diroAwakeActionFinish();
  const ui::ButtonFinish& italian = diroItalianActionFinish();
  for (const FinishCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The background is the same in each enabled state; the overlay and the border are what tell
    // those states apart. Disabled clears the three to nothing.
    EXPECT_EQ(awake.background.resolve(c.states), c.awakeBackground);
    EXPECT_EQ(awake.overlay.resolve(c.states), c.awakeOverlay);
    EXPECT_EQ(awake.side.resolve(c.states), c.awakeSide);
    EXPECT_EQ(italian.background.resolve(c.states), c.italianBackground);
    EXPECT_EQ(italian.overlay.resolve(c.states), c.italianOverlay);
    EXPECT_EQ(italian.side.resolve(c.states), c.italianSide);
  }
  EXPECT_EQ(awake.shape.form, ui::CornerForm::bevelled);
  EXPECT_EQ(awake.shape.radius, 6);
  // The awake shape has a separate radius of 10 for its bottom corners against 6 elsewhere.
  EXPECT_EQ(awake.shape.bottomRadius, 10.0);
  // The shape has no border of its own, because the border depends on state and is resolved
  // through the finish's `side`.
  EXPECT_FALSE(awake.shape.side);
  EXPECT_EQ(italian.shape, (ui::ShapeBorder{14, std::nullopt, std::nullopt, ui::CornerForm::rounded}));
}

TEST(ActionFinishes, ThePaletteFinishTakesTheSurfaceAWashAndTheBorderAndPanelAndMutedWhenDisabled) {
  using S = ui::WidgetState;
  // Expected values below come from this palette's fields and not from fixed numbers, so the table
  // follows a change of palette.
  const DiroDashPalette& p = diroDashPaletteOf(DiroDashVisualStyle::royalLinen, false);
  const ui::ButtonFinish finish = diroPaletteActionFinish(p);
  // The foreground is a separate value from the finish. Both are resolved with the same states, so
  // they have to agree that disabled wins over hovered.
  const ui::StateValue<ui::Argb> ink = diroPaletteActionForeground(p);
  struct Case {
    const char* what;
    ui::WidgetStates states;
    ui::Argb background, overlay, foreground;
  };
  // Hovered, focused and pressed share one wash here, whereas the awake and Italian finishes give
  // each its own strength. Disabled switches to the panel and drops the wash, even while hovered.
  const Case cases[] = {
      {"idle", {}, p.surface, 0, p.action},
      {"hovered", {S::hovered}, p.surface, p.softAccent, p.action},
      {"focused", {S::focused}, p.surface, p.softAccent, p.action},
      {"pressed", {S::pressed}, p.surface, p.softAccent, p.action},
      {"disabled", {S::disabled}, p.panel, 0, p.muted},
      {"disabled and hovered", {S::disabled, S::hovered}, p.panel, 0, p.muted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(finish.background.resolve(c.states), c.background);
    EXPECT_EQ(finish.overlay.resolve(c.states), c.overlay);
    // The border stays in each state, disabled included, where the awake and Italian finishes have
    // none.
    EXPECT_EQ(finish.side.resolve(c.states), (ui::BorderSide{p.border, 1.0}));
    EXPECT_EQ(ink.resolve(c.states), c.foreground);
  }
  EXPECT_EQ(finish.shape, (ui::ShapeBorder{14, std::nullopt, std::nullopt, ui::CornerForm::rounded}));
}

}  // namespace
}  // namespace diro::dashboard
