#include <diro/codex/codex_theme.h>

#include <diro/dashboard/dash_theme_data.h>

#include <gtest/gtest.h>

namespace diro::codex {
namespace {

TEST(CodexThemeTest, APlainThemeTurnsIntoTheDarkReadingTheme) {
  ui::ThemeData base;
  base.colorScheme.brightness = ui::Brightness::light;
  base.colorScheme.primary = 0xFF123456;
  const ui::ThemeData violet = diroCodexTheme(base, false);
  EXPECT_EQ(violet.colorScheme.brightness, ui::Brightness::dark);
  EXPECT_EQ(violet.colorScheme.primary, 0xFF8B7BFFu);
  EXPECT_EQ(diroCodexTheme(base, true).colorScheme.primary, 0xFF6DA8FFu);
  EXPECT_EQ(violet.textTheme.bodyLarge.color, std::optional<ui::Argb>(0xFFF2F5FFu));
  EXPECT_EQ(violet.textTheme.headlineSmall.fontFamily, "Libre Caslon Display");
  EXPECT_EQ(violet.appBar.background, 0xFF090D1Au);
  EXPECT_EQ(violet.appBar.elevation, 0);
  EXPECT_TRUE(violet.inputDecoration.filled);
  EXPECT_EQ(violet.inputDecoration.fillColor, 0xFF17233Bu);
  EXPECT_EQ(violet.inputDecoration.hintStyle->color, std::optional<ui::Argb>(0xFFB8C7E6u)) << "hints readable on the dark fields";
  EXPECT_EQ(violet.card.color, 0xFF10182Au);
  EXPECT_EQ(violet.dialog.background, 0xFF10182Au);
}

TEST(CodexThemeTest, AThemeWithTheDashboardExtensionStaysAsItIs) {
  ui::ThemeData dashboardTheme;
  dashboardTheme.colorScheme.primary = 0xFF123456;
  dashboardTheme.extensions.push_back(std::make_shared<dashboard::DiroDashThemeData>());
  EXPECT_TRUE(diroCodexTheme(dashboardTheme, false) == dashboardTheme);
}

}  // namespace
}  // namespace diro::codex
