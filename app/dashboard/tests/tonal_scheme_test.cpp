// The tonal scheme against vectors made once with the published Material colour utilities
// (npm @material/material-color-utilities 0.4.0, TonalPalette tones of the "tonal spot"
// palettes for each palette's seed).

#include <diro/ui/theme_data.h>

#include <gtest/gtest.h>

namespace diro::ui {
namespace {

// Expected roles for one seed and brightness. In the table, error and errorContainer are the same
// in both light rows and again in both dark rows, although the seeds differ. The two dark rows
// also share one value for surfaceVariant and outlineVariant.
struct SeedCase {
  const char* name;
  Argb seed;
  Brightness brightness;
  Argb primaryContainer, onPrimaryContainer, secondaryContainer, tertiary, error, errorContainer;
  Argb surfaceVariant, outlineVariant, inversePrimary;
};

TEST(TonalSchemeTest, MatchesThePublishedAlgorithm) {
  const SeedCase cases[] = {
      {"linen day", 0xFF173F99, Brightness::light, 0xFFDBE1FF, 0xFF00174B, 0xFFDDE1F9, 0xFF745470, 0xFFBA1A1A,
       0xFFFFDAD6, 0xFFE2E2EC, 0xFFC5C6D0, 0xFFB4C5FF},
      {"linen night", 0xFF34588C, Brightness::dark, 0xFF254777, 0xFFD5E3FF, 0xFF3E4758, 0xFFDBBCE1, 0xFFFFB4AB,
       0xFF93000A, 0xFF43474E, 0xFF43474E, 0xFF3F5F90},
      {"glass day", 0xFF1F5898, Brightness::light, 0xFFD4E3FF, 0xFF001C3A, 0xFFD8E3F8, 0xFF6E5676, 0xFFBA1A1A,
       0xFFFFDAD6, 0xFFE0E2EC, 0xFFC3C6CF, 0xFFA6C8FF},
      {"glass night", 0xFF345D8B, Brightness::dark, 0xFF1C4875, 0xFFD2E4FF, 0xFF3C4858, 0xFFD8BDE4, 0xFFFFB4AB,
       0xFF93000A, 0xFF43474E, 0xFF43474E, 0xFF38608F},
  };
  for (const SeedCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The comparison has no tolerance, so a rounding difference of one step in a single channel
    // fails. The trace names the row, since the checks below are the same for each.
    const ColorScheme s = ColorScheme::fromSeed(c.seed, c.brightness);
    EXPECT_EQ(s.primaryContainer, c.primaryContainer);
    EXPECT_EQ(s.onPrimaryContainer, c.onPrimaryContainer);
    EXPECT_EQ(s.secondaryContainer, c.secondaryContainer);
    EXPECT_EQ(s.tertiary, c.tertiary);
    EXPECT_EQ(s.error, c.error);
    EXPECT_EQ(s.errorContainer, c.errorContainer);
    EXPECT_EQ(s.surfaceVariant, c.surfaceVariant);
    EXPECT_EQ(s.outlineVariant, c.outlineVariant);
    EXPECT_EQ(s.inversePrimary, c.inversePrimary);
  }
}

// Tone 100 is white and tone 0 is black for any hue, so these two roles do not depend on the seed.
// They catch a conversion that drifts at the ends of the scale.
TEST(TonalSchemeTest, ExtremeTonesAreBlackAndWhite) {
  const ColorScheme light = ColorScheme::fromSeed(0xFF173F99, Brightness::light);
  EXPECT_EQ(light.onPrimary, 0xFFFFFFFFu);
  EXPECT_EQ(light.shadow, 0xFF000000u);
}

}  // namespace
}  // namespace diro::ui
