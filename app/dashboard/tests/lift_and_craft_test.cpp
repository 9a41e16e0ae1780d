/*
 * Checks themes derived from a base theme: the values they hold and the objects they are kept as.
 * DiroUiLift100 makes one lifted theme per source object, and the craft lanes make a dream or an
 * awake theme from a lane id and a base. Expected values are either recomputed from the source's
 * colour scheme or written out as literals. Identity matters as much as value here, so comparing
 * two pointers asks for the same object, while comparing what they point to asks for equal themes.
 */
#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/craft_lanes.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dash_theme_data.h>
#include <diro/dashboard/ui_lift.h>

#include <gtest/gtest.h>

namespace diro::dashboard {
namespace {

using ui::Argb;
using ui::WidgetState;
using ui::WidgetStates;

// Every call allocates a new object, even for a theme with the same values. A lift is kept per
// object, so a test that wants a cache hit has to hold on to the returned pointer.
std::shared_ptr<const ui::ThemeData> shared(ui::ThemeData theme) {
  return std::make_shared<const ui::ThemeData>(std::move(theme));
}

// Two calls give two objects built from the same arguments. OneLiftPerThemeObject depends on that
// to tell equal themes from identical ones.
std::shared_ptr<const ui::ThemeData> glassNight() {
  return shared(DiroDashPresentation::themeFor(DiroDashVisualStyle::cloudWhite, true));
}

TEST(UiLiftTest, OneLiftPerThemeObject) {
  const auto theme = glassNight();
  const auto lifted = DiroUiLift100::apply(theme);
  // Both sides are shared pointers, so this compares addresses. The starred comparison further
  // down compares the themes' values.
  EXPECT_EQ(DiroUiLift100::apply(theme), lifted) << "the identical object";
  const auto copy = glassNight();
  const auto liftedCopy = DiroUiLift100::apply(copy);
  EXPECT_NE(liftedCopy, lifted);
  EXPECT_EQ(*liftedCopy, *lifted);
  EXPECT_EQ(DiroUiLift100::cache().name(), "diro-ui-lift-100");
  // Themes that differ only in an extension's value are not equal.
  ui::ThemeData day = *copy;
  // glassNight() passed true where this passes false, so one flag inside one extension is the
  // whole difference put in.
  day.extensions = day.extensionsReplacing(std::make_shared<const DiroDashThemeData>(DiroDashVisualStyle::cloudWhite, false));
  EXPECT_NE(day, *copy);
}

// The lift is watched through a weak pointer, since a strong one in the test would keep it alive
// and hide whether the cache lets go.
TEST(UiLiftTest, AnEntryLivesAsLongAsItsTheme) {
  auto theme = glassNight();
  std::weak_ptr<const ui::ThemeData> lifted = DiroUiLift100::apply(theme);
  // Taken after the lift is made, so it counts this theme's entry. The cache is reached through a
  // static call and may hold entries of other themes, which is why the test expects held - 1 and
  // no fixed number.
  const std::size_t held = DiroUiLift100::cache().size();
  EXPECT_FALSE(lifted.expired()) << "kept by the cache while its theme lives";
  // The test's last strong reference to the source goes here. If the cache or the lifted theme
  // owned the source, the entry would stay and the weak pointer would not expire.
  theme.reset();
  EXPECT_EQ(DiroUiLift100::cache().size(), held - 1);
  EXPECT_TRUE(lifted.expired());
}

TEST(UiLiftTest, DerivedColoursAndBarriers) {
  ui::ThemeData source = DiroDashPresentation::themeFor(DiroDashVisualStyle::royalLinen, false);
  source.colorScheme.scrim.reset();
  // shared() receives a copy of source, so the scrim set on source further down does not reach
  // this lift. The copy itself has no owner in the test after this statement; lifted lives on
  // through its own pointer.
  const auto lifted = DiroUiLift100::apply(shared(source));
  const ui::ColorScheme& s = source.colorScheme;
  const DiroUiLift100::Colors c = DiroUiLift100::colorsOf(s);
  // The muted colour passes onSurface first and the other four pass surface first, so the two
  // arguments cannot be swapped without changing the result.
  EXPECT_EQ(c.muted, ui::mix(s.onSurface, s.surface, 0.28));
  EXPECT_EQ(c.raised, ui::mix(s.surface, s.onSurface, 0.035));
  EXPECT_EQ(c.outline, ui::mix(s.surface, s.onSurface, 0.22));
  EXPECT_EQ(c.tint, ui::mix(s.surface, s.primary, 0.14));
  EXPECT_EQ(c.disabledFill, ui::mix(s.surface, s.onSurface, 0.08));
  // Without a scrim the barriers are black at 0.62.
  EXPECT_EQ(lifted->dialog.barrierColor, ui::withOpacity(ui::kBlack, 0.62));
  EXPECT_EQ(lifted->bottomSheet.modalBarrierColor, ui::withOpacity(ui::kBlack, 0.62));
  // With a scrim present the barrier takes the scrim's colour in place of black, at the same 0.62.
  source.colorScheme.scrim = 0xFF102030;
  EXPECT_EQ(DiroUiLift100::apply(shared(source))->dialog.barrierColor, ui::withOpacity(0xFF102030, 0.62));

  EXPECT_EQ(lifted->dialog.background, c.raised);
  // An unset second value and 0.0 are different: the dialog leaves it unset, the bottom sheet
  // below sets it to 0.0.
  EXPECT_EQ(lifted->dialog.shape, (ui::ShapeBorder{22, std::nullopt, ui::BorderSide{c.outline, 0.8}}));
  EXPECT_EQ(lifted->dialog.titleTextStyle.weight, 600);
  EXPECT_EQ(lifted->dialog.titleTextStyle.fontFamily, source.textTheme.titleLarge.fontFamily);
  EXPECT_EQ(lifted->bottomSheet.shape, (ui::ShapeBorder{24, 0.0, ui::BorderSide{c.outline, 0.8}}));
  EXPECT_EQ(lifted->snackBar.actionBackgroundColor, c.tint);
  EXPECT_EQ(lifted->tooltip.waitDuration, std::chrono::milliseconds(550));
  EXPECT_EQ(lifted->inputDecoration.contentPadding, (ui::EdgeInsets{18, 16}));
  EXPECT_EQ(lifted->inputDecoration.labelStyle->resolve({WidgetState::error}).color, s.error);
  // Disabled wins over error: error alone gives s.error above, both together give the muted
  // colour.
  EXPECT_EQ(lifted->inputDecoration.labelStyle->resolve({WidgetState::disabled, WidgetState::error}).color, c.muted);
  EXPECT_EQ(lifted->inputDecoration.floatingLabelStyle->resolve({}).color, s.primary);
  EXPECT_EQ(lifted->popupMenu.labelTextStyle->resolve({WidgetState::focused}).weight, 600);
  // Disabled wins over focused in the same way, so a focused but disabled menu label is muted.
  EXPECT_EQ(lifted->popupMenu.labelTextStyle->resolve({WidgetState::focused, WidgetState::disabled}).color, c.muted);
  EXPECT_EQ(lifted->expansionTile.collapsedShape.side->color, ui::withOpacity(c.outline, 0.65));
  // Everything the lift does not name stays the source's.
  EXPECT_EQ(lifted->appBar, source.appBar);
  EXPECT_EQ(lifted->extensions, source.extensions);
}

// Colour and width of a side are chosen separately. Focus alone decides the width, 2.0 against
// 1.4, while the colour follows the states: a disabled, focused control has the outline colour of
// a disabled one and the 2.0 of a focused one.
TEST(UiLiftTest, SelectionSidesAndWashesFollowTheStates) {
  const auto source = glassNight();
  const auto lifted = DiroUiLift100::apply(source);
  const ui::ColorScheme& s = source->colorScheme;
  const DiroUiLift100::Colors c = DiroUiLift100::colorsOf(s);
  using S = WidgetState;
  struct Case {
    const char* what;
    WidgetStates states;
    ui::BorderSide side;
    // The overlay colour expected for the states; 0 is fully transparent, meaning no wash.
    Argb wash;
  };
  // Rows with two states fix which one wins. Pressed beats focused for the wash (0.18, not 0.14),
  // disabled removes the wash even under focus, and error replaces primary in both side and wash.
  const Case cases[] = {
      {"idle", {}, {c.muted, 1.4}, 0},
      {"focused", {S::focused}, {s.primary, 2.0}, ui::withOpacity(s.primary, 0.14)},
      {"selected", {S::selected}, {s.primary, 1.4}, 0},
      {"disabled and focused", {S::disabled, S::focused}, {c.outline, 2.0}, 0},
      {"error and pressed", {S::error, S::pressed}, {s.error, 1.4}, ui::withOpacity(s.error, 0.18)},
      {"error", {S::error}, {s.error, 1.4}, 0},
      {"pressed and focused", {S::pressed, S::focused}, {s.primary, 2.0}, ui::withOpacity(s.primary, 0.18)},
      {"hovered", {S::hovered}, {c.muted, 1.4}, ui::withOpacity(s.primary, 0.08)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Chip and checkbox share one side rule, checkbox and radio one wash rule, so each row is
    // checked against both.
    EXPECT_EQ(lifted->chip.side->resolve(k.states), k.side);
    EXPECT_EQ(lifted->checkbox.side->resolve(k.states), k.side);
    EXPECT_EQ(lifted->checkbox.overlay->resolve(k.states), k.wash);
    EXPECT_EQ(lifted->radio.overlay->resolve(k.states), k.wash);
  }
  EXPECT_EQ(lifted->checkbox.fill->resolve({S::selected, S::disabled}), c.disabledFill);
  EXPECT_EQ(lifted->radio.fill->resolve({}), c.muted);
}

TEST(UiLiftTest, TheCheckMarkTurnsBlackAboveLuminance0179) {
  // The first grey whose luminance exceeds 0.179 and the one below it.
  Argb dark = 0, light = 0;
  // Walks from black upwards and stops at the first grey above the limit, leaving its neighbour in
  // dark. With the WCAG luminance formula the pair is 0xFF757575 (about 0.178) and 0xFF767676
  // (about 0.181).
  for (unsigned v = 0; v < 256; ++v) {
    const Argb grey = 0xFF000000 | (v << 16) | (v << 8) | v;
    if (ui::relativeLuminance(grey) > 0.179) {
      light = grey;
      break;
    }
    dark = grey;
  }
  // An opaque grey is never 0, so 0 here would mean that no grey passed the limit.
  ASSERT_NE(light, 0u);
  EXPECT_EQ(diroAccentInkForLuminance(0.179), ui::kWhite) << "exactly 0.179 is not above it";
  for (auto [primary, mark] : {std::pair{dark, ui::kWhite}, std::pair{light, ui::kBlack}}) {
    ui::ThemeData source = DiroDashPresentation::themeFor(DiroDashVisualStyle::royalLinen, false);
    source.colorScheme.primary = primary;
    const auto lifted = DiroUiLift100::apply(shared(source));
    EXPECT_EQ(lifted->checkbox.checkColor->resolve({WidgetState::selected}), mark) << std::hex << primary;
    // Disabled overrides the choice between black and white: the mark is muted for both primaries.
    EXPECT_EQ(lifted->checkbox.checkColor->resolve({WidgetState::selected, WidgetState::disabled}),
              DiroUiLift100::colorsOf(source.colorScheme).muted);
  }
}

// One lane's expected theme. The awake flag picks the function that derives it, and the margin
// stands for all four sides.
struct LaneCase {
  const char* what;
  bool awake;
  const char* lane;
  // Packed as 0xAARRGGBB. The focus colours carry alpha 0x66, which is 102 of 255 or 40 percent.
  Argb card, border, primary, secondary, focus;
  double margin, radius, elevation;
  ui::CornerForm corners;
};

TEST(CraftLaneTest, LanesGiveTheirStyles) {
  // Both composer-container rows share margin 14 and elevation 0.25, while the awake one has
  // radius 8 for 20 and bevelled corners for rounded. Its secondary 0xFF54DBBA is what
  // LaneListAndAwakeTable expects for the dream's 0xFFE0B84F.
  const LaneCase cases[] = {
      {"dream composer-container", false, "composer-container", 0xFF131D2C, 0xFF364358, 0xFFDBBA5A, 0xFFE0B84F,
       0x66E1B94F, 14, 20, 0.25, ui::CornerForm::rounded},
      {"dream composer-voice", false, "composer-voice", 0xFF15202E, 0xFF374459, 0xFFDEBC5A, 0xFFF0A08F, 0x66E2BA4F, 15,
       14, 0.5, ui::CornerForm::rounded},
      {"awake composer-container", true, "composer-container", 0xFF132C29, 0xFF305E58, 0xFF59DCBC, 0xFF54DBBA,
       0x6655DBBB, 14, 8, 0.25, ui::CornerForm::bevelled},
      {"awake shell-header", true, "shell-header", 0xFF17302D, 0xFF32605B, 0xFF5EDDBE, 0xFF9AD1D4, 0x6657DBBB, 12, 8, 0,
       ui::CornerForm::bevelled},
  };
  const auto base = glassNight();
  for (const LaneCase& c : cases) {
    SCOPED_TRACE(c.what);
    const auto theme = c.awake ? DiroAwakeThemes::craftTheme(c.lane, base) : DiroItalianKiss1850::themeFor(c.lane, base);
    EXPECT_EQ(theme->card.color, c.card);
    EXPECT_EQ(theme->card.shape.side, (ui::BorderSide{c.border, 0.8}));
    EXPECT_EQ(theme->card.shape.form, c.corners);
    EXPECT_EQ(theme->card.shape.radius, c.radius);
    EXPECT_EQ(theme->card.margin, (ui::EdgeInsetsSides{c.margin, c.margin, c.margin, c.margin}));
    EXPECT_EQ(theme->card.elevation, c.elevation);
    EXPECT_EQ(theme->colorScheme.primary, c.primary);
    EXPECT_EQ(theme->colorScheme.secondary, c.secondary);
    EXPECT_EQ(theme->focusColor, c.focus);
    const auto* style = theme->extension<DiroItalianCraftStyle>();
    // Stops the test before the null pointer would be read; the lanes after this one are then not
    // checked.
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->id, c.lane);
    EXPECT_EQ(theme->textTheme.labelLarge.color, style->accent);
    EXPECT_EQ(theme->textTheme.headlineSmall.color, style->title);
    EXPECT_EQ(theme->colorScheme.onSurface, style->body);
    // Tertiary is compared with the base because a lane leaves it as it was.
    EXPECT_EQ(theme->colorScheme.tertiary, base->colorScheme.tertiary);
  }
}

TEST(CraftLaneTest, UnknownLanesNestedLanesAndFoundations) {
  const auto base = glassNight();
  // Compares pointers: a lane id that is not known, or an empty one, hands back the base object
  // and no equal copy.
  EXPECT_EQ(DiroItalianKiss1850::themeFor("composer-unknown", base), base) << "the very base";
  EXPECT_EQ(DiroAwakeThemes::craftTheme("", base), base);
  EXPECT_EQ(base->extension<DiroItalianCraftRegistry>(), nullptr);

  // The inner call runs first, so state-error is laid over a theme that already carries a lane's
  // style and registry. Both must be replaced, not added a second time.
  const auto nested =
      DiroItalianKiss1850::themeFor("state-error", DiroItalianKiss1850::themeFor("composer-container", base));
  int styles = 0, registries = 0;
  for (const auto& e : nested->extensions) {
    // Counts by dynamic type, because a lookup with extension<T>() returns a single pointer and
    // would not reveal a duplicate.
    styles += e->type() == typeid(DiroItalianCraftStyle);
    registries += e->type() == typeid(DiroItalianCraftRegistry);
  }
  EXPECT_EQ(styles, 1);
  EXPECT_EQ(registries, 1);
  EXPECT_EQ(nested->extension<DiroItalianCraftStyle>()->id, "state-error") << "the inner lane";
  EXPECT_NE(nested->extension<DiroDashThemeData>(), nullptr);

  const auto dream = DiroItalianKiss1850::foundation(base);
  EXPECT_EQ(DiroItalianKiss1850::foundation(base), dream);
  EXPECT_NE(dream->extension<DiroItalianCraftRegistry>(), nullptr);
  const auto awake = DiroAwakeThemes::italianFoundation(base);
  EXPECT_EQ(DiroAwakeThemes::italianFoundation(base), awake);
  EXPECT_NE(awake, dream) << "separate caches";
  // Equal values in two objects: each foundation keeps its own result for the same base.
  EXPECT_EQ(*awake, *dream);
}

TEST(CraftLaneTest, LaneListAndAwakeTable) {
  const auto& lanes = DiroItalianKiss1850::lanes();
  // Must hold before lanes[7] and lanes[33] are read, hence an ASSERT.
  ASSERT_EQ(lanes.size(), 50u);
  EXPECT_EQ(lanes.front().id, "conversation-user");
  EXPECT_EQ(lanes[7].id, "composer-container");
  EXPECT_EQ(lanes.back().id, "shell-accessibility");
  EXPECT_EQ(&DiroItalianKiss1850::lanes(), &lanes) << "built once";
  // The second and third rows differ in alpha alone, 0xFF and 0x1F, and the mapping carries the
  // alpha over. The cream, white and transparent rows come back unchanged.
  const struct {
    Argb dream, awake;
  } rows[] = {{0xFFFFF5DE, 0xFFFFF5DE}, {0xFFE0B84F, 0xFF54DBBA}, {0x1FE0B84F, 0x1F54DBBA},
              {0xFF6DA8FF, 0xFF6DF6FF}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x00000000, 0x00000000}};
  for (const auto& row : rows) EXPECT_EQ(DiroAwakeFlair::colorValue(row.dream), row.awake) << std::hex << row.dream;
  // An awake style is made once per dream style and has the same spacing and elevation.
  const auto& dream = lanes[33].style;
  const auto awake = DiroAwakeFlair::craftStyle(dream);
  EXPECT_EQ(DiroAwakeFlair::craftStyle(dream), awake);
  EXPECT_EQ(awake->spacing, dream->spacing);
  EXPECT_EQ(awake->elevation, dream->elevation);
  // The same radius as in both awake rows of LanesGiveTheirStyles.
  EXPECT_EQ(awake->radius, 8);
  EXPECT_EQ(awake->status, 0xFF9AD1D4u);
}

}  // namespace
}  // namespace diro::dashboard
