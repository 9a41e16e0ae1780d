/*
 * Pins the dashboard's base themes and the presentation object that selects them. One part
 * compares theme records and their style sheets with fixed colours and with the palette they come
 * from. Another moves a manual clock through a theme change, and the rest covers change notices
 * and lookup from a widget. Palettes are compared by address where the theme extension and the
 * presentation must share one object.
 */
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dash_theme_data.h>
#include <diro/platform/timer.h>
#include <diro/ui/theme_css.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>

#include <string>

namespace diro::dashboard {
namespace {

using namespace std::chrono_literals;
using Style = DiroDashVisualStyle;

// Rows are filled by position and the last six fields share a type, so swapped colours still
// compile. In the table below, focusedBorder equals tabLabel and chipSelected equals tabIndicator
// in each row.
struct PaletteCase {
  const char* name;
  Style style;
  bool night;
  ui::Argb barBackground, barForeground, focusedBorder, chipSelected, tabLabel, tabIndicator;
};

// The four rows are the two styles by day and by night.
TEST(DashThemeTest, EachPaletteGivesItsComponentColours) {
  const PaletteCase cases[] = {
      {"linen day", Style::royalLinen, false, 0xFF173F99, 0xFFFFFFFF, 0xFF173F99, 0xFFECE2C7, 0xFF173F99, 0xFFECE2C7},
      {"linen night", Style::royalLinen, true, 0xFF1B2B22, 0xFFF3EEDF, 0xFFD1B783, 0xFF344234, 0xFFD1B783, 0xFF344234},
      {"glass day", Style::cloudWhite, false, 0xFFF8FBFF, 0xFF142C4D, 0xFF1F5898, 0xFFDDECFB, 0xFF1F5898, 0xFFDDECFB},
      {"glass night", Style::cloudWhite, true, 0xFF182532, 0xFFE5EEF8, 0xFF94BCE6, 0xFF2D4357, 0xFF94BCE6, 0xFF2D4357},
  };
  for (const PaletteCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ui::ThemeData theme = DiroDashPresentation::themeFor(c.style, c.night);
    EXPECT_EQ(theme.appBar.background, c.barBackground);
    EXPECT_EQ(theme.appBar.foreground, c.barForeground);
    EXPECT_EQ(theme.appBar.titleTextStyle.color, c.barForeground);
    // The side is optional, so its presence is asserted before the two reads through it.
    ASSERT_TRUE(theme.inputDecoration.focusedBorder.side);
    EXPECT_EQ(theme.inputDecoration.focusedBorder.side->color, c.focusedBorder);
    EXPECT_EQ(theme.inputDecoration.focusedBorder.side->width, 1.5);
    EXPECT_EQ(theme.chip.selectedColor, c.chipSelected);
    EXPECT_EQ(theme.tabBar.labelColor, c.tabLabel);
    EXPECT_EQ(theme.tabBar.indicatorFill, c.tabIndicator);
    EXPECT_EQ(theme.colorScheme.brightness, c.night ? ui::Brightness::dark : ui::Brightness::light);
    const DiroDashPalette& palette = diroDashPaletteOf(c.style, c.night);
    EXPECT_EQ(theme.colorScheme.primary, palette.action);
    // At night, text on the primary and secondary colours takes the palette's background. By day
    // the primary uses the palette's own onPrimary and the secondary uses plain white.
    EXPECT_EQ(theme.colorScheme.onPrimary, c.night ? palette.background : palette.onPrimary);
    EXPECT_EQ(theme.colorScheme.onSecondary, c.night ? palette.background : ui::kWhite);
    // The panel's opacity depends on the style alone: 0.82 for cloud white and 0.96 for royal
    // linen, day or night.
    EXPECT_EQ(theme.card.color, ui::withOpacity(palette.panel, c.style == Style::cloudWhite ? 0.82 : 0.96));
    // The style sheet carries what the record says, in the classes pages use.
    const std::string css = ui::themeCss(theme);
    EXPECT_NE(css.find(".diro-app-bar { background-color: " + ui::cssColor(c.barBackground)), std::string::npos);
    // Matched to the character, including the missing space after "18px;". A change in how
    // themeCss spaces its rules fails here even if the colours are right.
    EXPECT_NE(css.find("entry:focus { border-radius: 18px;border: 1.5px solid " +
                       ui::cssColor(c.focusedBorder)),
              std::string::npos)
        << css;
  }
}

// Two calls with the same arguments must be equal by value although they are separate objects, and
// changing the night flag alone must make them differ.
TEST(DashThemeTest, ThemeForIsPureAndCarriesOneExtension) {
  const ui::ThemeData first = DiroDashPresentation::themeFor(Style::cloudWhite, true);
  const ui::ThemeData second = DiroDashPresentation::themeFor(Style::cloudWhite, true);
  EXPECT_TRUE(first == second);
  EXPECT_FALSE(first == DiroDashPresentation::themeFor(Style::cloudWhite, false));
  ASSERT_EQ(first.extensions.size(), 1u);
  const auto* extension = first.extension<DiroDashThemeData>();
  ASSERT_NE(extension, nullptr);
  EXPECT_EQ(*extension, DiroDashThemeData(Style::cloudWhite, true));
  // The palette object is the very one the presentation gives.
  EXPECT_EQ(&extension->palette(), &diroDashPaletteOf(Style::cloudWhite, true));
}

TEST(DashThemeTest, ExtensionStepsHalfwayThroughAThemeChange) {
  // Time moves only through advance, so the switch can be pinned to a millisecond. The clock is
  // declared before the host that uses it and so is destroyed after it.
  platform::ManualClock clock;
  ui::ThemeHost host(clock);
  host.setTheme(DiroDashPresentation::themeFor(Style::royalLinen, false));
  host.setTheme(DiroDashPresentation::themeFor(Style::royalLinen, true), 200ms);
  // 99 of 200 ms is 0.495 of the way and still gives the day extension. One more millisecond makes
  // exactly 0.5, which already counts as night.
  clock.advance(99ms);
  EXPECT_FALSE(host.extension<DiroDashThemeData>()->night) << "day values for the first 100 ms";
  clock.advance(1ms);
  EXPECT_TRUE(host.extension<DiroDashThemeData>()->night) << "night values from 100 ms";
  // This takes the clock to 300 ms, past the end of the change, where the night value must stay.
  clock.advance(200ms);
  EXPECT_TRUE(host.extension<DiroDashThemeData>()->night);
}

TEST(DashPresentationTest, DependantsHearOnlyOfRealChanges) {
  int heard = 0;
  // The callbacks are named so the same objects can be passed again. A lambda written in place
  // would be a new callback each time.
  ui::Callback<bool> night = [](bool) {};
  ui::Callback<DiroDashVisualStyle> style = [](DiroDashVisualStyle) {};
  ui::Callback<bool> cube = [](bool) {};
  DiroDashPresentation presentation({Style::royalLinen, style, false, night, false, cube});
  platform::Subscription listening = presentation.listen([&] { ++heard; });

  presentation.update({Style::royalLinen, style, false, night, false, cube});
  EXPECT_EQ(heard, 0) << "the same values and the same callback objects";
  // The new lambda does just what the old one did, yet it counts as a change: callbacks are
  // compared by identity, not behaviour.
  presentation.update({Style::royalLinen, style, false, [](bool) {}, false, cube});
  EXPECT_EQ(heard, 1) << "a new callback object alone";
  // Two things differ from the last update, the night callback and the cube flag, but listeners
  // hear once per update and not once per field.
  presentation.update({Style::royalLinen, style, false, night, true, cube});
  EXPECT_EQ(heard, 2);
  EXPECT_TRUE(presentation.templeCubeEnabled());
}

TEST(DashPresentationTest, SelectionRuleIsSharedByScopeAndExtension) {
  for (Style style : {Style::royalLinen, Style::cloudWhite}) {
    for (bool night : {false, true}) {
      DiroDashPresentation presentation({style, {}, night, {}, false, {}});
      // Equal addresses show that both sides reach the same palette object for a given style and
      // night flag.
      EXPECT_EQ(&presentation.palette(), &DiroDashThemeData(style, night).palette());
    }
  }
  EXPECT_EQ(diroDashPaletteOf(Style::cloudWhite, true).background, 0xFF141E28u);
  EXPECT_EQ(diroDashPaletteOf(Style::royalLinen, false).topbar, 0xFF173F99u);
  EXPECT_EQ(toString(Style::cloudWhite), "DiroDashVisualStyle.cloudWhite");
  EXPECT_EQ(diroDashVisualStyleLabel(Style::royalLinen), "Blue Linen");
}

// The box has no parent and no presentation. maybeOf reports that as null, while `of` throws, so
// callers that may stand outside a presentation need maybeOf.
TEST(DashPresentationTest, OfOutsideAPresentationIsAProgrammingError) {
  Gtk::Box lonely;
  EXPECT_EQ(DiroDashPresentation::maybeOf(lonely), nullptr);
  EXPECT_THROW(DiroDashPresentation::of(lonely), StateError);
}

}  // namespace
}  // namespace diro::dashboard
