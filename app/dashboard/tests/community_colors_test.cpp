/*
 * Checks where the community colour helpers take their values from: the caller's fallback, a theme
 * on an ancestor, or a dashboard presentation. Tests attach scopes to the boxes around a label and
 * then ask for the label's colours. The accent ink threshold and the tablet width limit are
 * checked at their exact borders.
 */
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/testing/screen.h>
#include <diro/ui/media_query.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace diro::dashboard {
namespace {

using Style = DiroDashVisualStyle;
// Equal to none of the palette colours expected below, so a helper that falls back by mistake
// cannot look right.
constexpr ui::Argb kFallback = 0xFF123456;

using SlotHelper = ui::Argb (*)(const Gtk::Widget&, ui::Argb);
// One shared signature lets a single loop check them all. A helper missing from this table is not
// covered by that loop; the header ink is checked separately.
const SlotHelper kHelpers[] = {diroCommunityBackground, diroCommunitySurface, diroCommunityPanel,
                               diroCommunityPrimary, diroCommunityAction, diroCommunityOnPrimary,
                               diroCommunityInk, diroCommunityMuted, diroCommunityBorder,
                               diroCommunityAccent, diroCommunitySoftAccent, diroCommunityScriptureSurface,
                               diroCommunityTopbar};

TEST(CommunityColorsTest, OutsideEveryPaletteEachHelperKeepsItsFallback) {
  Gtk::Box page;
  Gtk::Label text("x");
  page.add(text);
  for (SlotHelper helper : kHelpers) EXPECT_EQ(helper(text, kFallback), kFallback);
  EXPECT_EQ(diroCommunityPalette(text), nullptr);
  EXPECT_EQ(diroCommunityHeaderInk(text, kFallback), kFallback);
}

TEST(CommunityColorsTest, TheThemeExtensionServesPagesOutsideThePresentation) {
  ui::ThemeHost host;
  host.setTheme(DiroDashPresentation::themeFor(Style::cloudWhite, true));
  Gtk::Box root;
  Gtk::Label text("x");
  root.add(text);
  ui::ScopeAttachment attached = host.attachTo(root);
  EXPECT_EQ(diroCommunityInk(text, kFallback), 0xFFE5EEF8u);
  EXPECT_EQ(diroCommunityTopbar(text, kFallback), 0xFF182532u);
  // Glass puts ink on its app bar.
  EXPECT_EQ(diroCommunityHeaderInk(text, kFallback), 0xFFE5EEF8u);
}

TEST(CommunityColorsTest, ThePresentationWinsOverTheThemeExtension) {
  ui::ThemeHost host;
  host.setTheme(DiroDashPresentation::themeFor(Style::cloudWhite, true));
  DiroDashPresentation presentation({Style::royalLinen, {}, false, {}, false, {}});
  Gtk::Box root;
  Gtk::Box inner;
  Gtk::Label text("x");
  root.add(inner);
  inner.add(text);
  ui::ScopeAttachment theme = host.attachTo(root);
  // The presentation sits on the inner box, nearer the label than the theme on root. The two
  // disagree, so the ink names the winner: 0xFF17294B here, against 0xFFE5EEF8 from the same theme
  // alone in the test before.
  ui::ScopeAttachment scope = presentation.attachTo(inner);
  EXPECT_EQ(diroCommunityInk(text, kFallback), 0xFF17294Bu);
  // Compares addresses, so the helper has to return the shared palette object itself, not an equal
  // copy.
  EXPECT_EQ(diroCommunityPalette(text), &diroDashPaletteOf(Style::royalLinen, false));
  // The header ink is the theme's app-bar foreground: on-primary white in a linen theme.
  host.setTheme(DiroDashPresentation::themeFor(Style::royalLinen, false));
  EXPECT_EQ(diroCommunityHeaderInk(text, kFallback), 0xFFFFFFFFu);
}

TEST(CommunityColorsTest, AccentInkFollowsRelativeLuminance) {
  EXPECT_EQ(diroAccentInk(0xFFFFFFFF), ui::kBlack);
  EXPECT_EQ(diroAccentInk(0xFF000000), ui::kWhite);
  EXPECT_EQ(diroAccentInkForLuminance(0.179), ui::kWhite) << "exactly 0.179 is not above the threshold";
  EXPECT_EQ(diroAccentInkForLuminance(0.17900001), ui::kBlack);
  // 0x757575 lies just below the threshold, 0x767676 just above it.
  EXPECT_EQ(diroAccentInk(0xFF757575), ui::kWhite);
  // By the sRGB formula a grey of 117 (0x75) has a luminance of about 0.178 and one of 118 (0x76)
  // about 0.181, so this single step crosses 0.179 and turns the ink from white to black.
  EXPECT_EQ(diroAccentInk(0xFF767676), ui::kBlack);
}

TEST(CommunityColorsTest, TabletNeedsAPresentationAndAWideScreen) {
  DiroDashPresentation presentation;
  ui::MediaQuery media({760, 900, {}});
  Gtk::Box root;
  Gtk::Label text("x");
  root.add(text);
  ui::ScopeAttachment mediaScope = media.attachTo(root);
  EXPECT_FALSE(diroIsTablet(text)) << "no presentation, however wide";
  // Updating the query is enough: the scope already attached to root answers with the new size.
  media.update({1440, 900, {}});
  EXPECT_FALSE(diroIsTablet(text));
  ui::ScopeAttachment scope = presentation.attachTo(root);
  EXPECT_TRUE(diroIsTablet(text));
  media.update({760, 900, {}});
  EXPECT_TRUE(diroIsTablet(text));
  // The limit of 760 is inclusive and the width is not rounded first, since 759.9 would otherwise
  // count as 760.
  media.update({759.9, 900, {}});
  EXPECT_FALSE(diroIsTablet(text));
}

}  // namespace
}  // namespace diro::dashboard
