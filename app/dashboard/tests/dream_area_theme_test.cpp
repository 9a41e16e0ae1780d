/*
 * Checks when an area wrapper gives the page inside it the area's own style. The fixture nests
 * page, area and root under a theme, and the test adds an appearance scope and then a
 * presentation, reading the style from the page after each step.
 */
#include <diro/dashboard/area_themes.h>
#include <diro/dashboard/awake_themes.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/page_services/appearance.h>

#include <diro/testing/screen.h>
#include <diro/ui/theme_host.h>
#include <diro_engine/errors.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace diro::dashboard {
namespace {

class DreamAreaThemeTest : public ::testing::Test {
 protected:
  DreamAreaThemeTest() {
    host_.setTheme(DiroDashPresentation::themeFor(DiroDashVisualStyle::royalLinen, false));
    themeScope_ = host_.attachTo(root_);
    area_.add(page_);
    root_.pack_start(area_);
  }
  // Asks from the page, not the wrapper, so it sees what a real child would inherit; null means no
  // area style reaches it.
  std::shared_ptr<const DiroDreamAreaStyle> style() { return ui::Theme::extensionOf<DiroDreamAreaStyle>(page_); }

  testing::TestWindow window_;
  ui::ThemeHost host_;
  Gtk::Box root_;
  ui::ScopeAttachment themeScope_;
  DiroDreamAreaTheme area_{"files"};
  Gtk::Label page_{"Files"};
};

TEST_F(DreamAreaThemeTest, ThePageTakesItsAreasVariantOnlyInTheRefinedPresentation) {
  window_.show(root_);
  EXPECT_EQ(style(), nullptr) << "no appearance scope: the theme above as it is";

  page_services::DiroAppearanceController appearance;
  // The area leaves root before the scope is attached and returns afterwards, so it enters a tree
  // that already has the scope above it.
  root_.remove(area_);
  ui::ScopeAttachment appearanceScope = page_services::DiroAppearanceScope::attach(root_, appearance);
  root_.pack_start(area_);
  ASSERT_NE(style(), nullptr);
  EXPECT_EQ(*style(), DiroDreamKiss1250::areaStyle("files"));

  // Here the area stays in place: a changed appearance value alone switches its style.
  appearance.setValue(page_services::DiroAppearance::awake);
  ASSERT_NE(style(), nullptr);
  EXPECT_EQ(*style(), DiroAwakeThemes::areaStyle("files"));

  DiroDashPresentation presentation;
  root_.remove(area_);
  ui::ScopeAttachment presentationScope = presentation.attachTo(root_);
  root_.pack_start(area_);
  EXPECT_EQ(style(), nullptr) << "the dashboard presentation's own theme holds";

  // Area names are case-sensitive, and an unknown one is rejected at construction.
  EXPECT_THROW(DiroDreamAreaTheme("Files"), ArgumentError);
}

}  // namespace
}  // namespace diro::dashboard
