// A gallery of the dashboard chrome: the app bar, surfaces on the backdrop and the four
// palettes. It checks that every piece lays out and draws, and leaves screenshots to look at
// (in $DIRO_SCREENSHOT_DIR when set).

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/testing/presentations.h>
#include <diro/testing/screen.h>
#include <diro/ui/application_fonts.h>
#include <diro/ui/media_query.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/togglebutton.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace diro::dashboard {
namespace {

using Style = DiroDashVisualStyle;

// The name is looked up in the current icon theme, so the picture drawn depends on the machine's
// icons.
Gtk::Button* icon(const char* name) {
  auto* button = new Gtk::Button();
  button->set_image_from_icon_name(name, Gtk::ICON_SIZE_BUTTON);
  return button;
}

// One column: a presentation of its own, with the theme the root installs for it (scoped to
// the column), over a backdrop, an app bar and a card of controls.
Gtk::Widget* column(Style style, bool night, double width, std::vector<std::unique_ptr<DiroDashPresentation>>& keep,
                    std::vector<ui::ScopeAttachment>& scopes) {
  // Held by pointer so that the object stays at one address when the caller's vector grows; only
  // the pointer moves, and the attachment made below stays with the same presentation.
  auto presentation = std::make_unique<DiroDashPresentation>(DiroDashPresentation::Settings{style, {}, night, {}, false, {}});
  auto* themed = Gtk::make_managed<ui::SubtreeTheme>();
  themed->setTheme(testing::presentedTheme(style, night));
  auto* backdrop = Gtk::make_managed<DiroDashBackdrop>();
  themed->add(*backdrop);
  // Attach before the move on the next line, which leaves the local pointer empty.
  scopes.push_back(presentation->attachTo(*backdrop));
  keep.push_back(std::move(presentation));
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  DiroAppBar::Options bar;
  // The bar is told its width instead of measuring it, so callers must pass the width the column
  // will really get.
  bar.usableWidth = width;
  bar.title = new Gtk::Label(diroDashVisualStyleLabel(style) + (night ? " night" : " day"));
  bar.actions = {icon("edit-find-symbolic"), icon("view-more-symbolic"), new Gtk::Button("Share")};
  content->pack_start(*Gtk::make_managed<DiroAppBar>(bar), Gtk::PACK_SHRINK);
  auto* surface = Gtk::make_managed<DiroDashSurface>(
      DiroDashSurface::Options{CornerRadii::all(24), DiroDashSurfaceInsets::all(18), std::nullopt, true});
  surface->set_margin_start(16);
  surface->set_margin_end(16);
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  auto* heading = Gtk::make_managed<Gtk::Label>("Morning reading");
  // A style class has no effect by itself; the look comes from whatever style sheet applies to
  // this column.
  heading->get_style_context()->add_class("diro-headline-small");
  heading->set_halign(Gtk::ALIGN_START);
  card->pack_start(*heading, Gtk::PACK_SHRINK);
  card->pack_start(*Gtk::make_managed<ui::TextField>(ui::TextFieldOptions{.hint = "Search the library"}),
                   Gtk::PACK_SHRINK);
  auto* chips = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  for (const char* name : {"Psalms", "Gospels"}) {
    auto* chip = Gtk::make_managed<Gtk::ToggleButton>(name);
    chip->get_style_context()->add_class("diro-chip");
    chips->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  card->pack_start(*chips, Gtk::PACK_SHRINK);
  auto* go = Gtk::make_managed<Gtk::Button>("Continue");
  go->get_style_context()->add_class("diro-filled");
  card->pack_start(*go, Gtk::PACK_SHRINK);
  surface->add(*card);
  content->pack_start(*surface, Gtk::PACK_SHRINK);
  // The backdrop is already inside the themed widget, so adding the content here completes the
  // chain from theme to backdrop to content.
  backdrop->add(*content);
  themed->set_hexpand(true);
  return themed;
}

// Keeps the presentations and scopes that the columns need beyond the call that builds them.
class GalleryTest : public ::testing::Test {
 protected:
  // Runs before the test body builds its widgets, so the bundled fonts can be used from the first
  // layout. Without the variable the text falls back to fonts already available, and screenshots
  // may differ.
  void SetUp() override {
    if (const char* bundle = std::getenv("DIRO_BUNDLE_DIR")) {
      ui::addApplicationFonts(std::filesystem::path(bundle) / "data/diro_assets/fonts");
    }
  }
  // Declared before the scopes and so destroyed after them: an attachment is released while its
  // presentation still exists. Both vectors outlast the local windows of a test and keep growing
  // over its loop.
  std::vector<std::unique_ptr<DiroDashPresentation>> presentations_;
  std::vector<ui::ScopeAttachment> scopes_;
};

TEST_F(GalleryTest, PhoneWidthInEachPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    testing::TestWindow window(360, 720);
    Gtk::Box root;
    testing::Presented presented(root, look);
    // The 360 matches the window's width, because this single column fills it.
    root.pack_start(*column(look.style, look.night, 360, presentations_, scopes_), Gtk::PACK_EXPAND_WIDGET);
    window.show(root);
    testing::pumpFrame(root);
    // An empty result from the save counts as a failure, so the picture must be produced for the
    // test to pass.
    EXPECT_FALSE(testing::saveScreenshot(root, look.screenshotName("dashboard-gallery-360x720")).empty());
  }
}

TEST_F(GalleryTest, DesktopWidthWithTheFourPalettes) {
  testing::TestWindow window(1440, 900);
  Gtk::Box root(Gtk::ORIENTATION_HORIZONTAL);
  // Equal shares make the arithmetic below hold: 1440 / 4 = 360 for each column, the same width
  // passed to its app bar.
  root.set_homogeneous(true);
  // The first pair is spelled out because the list takes its element type from it. The order also
  // matters: the first column must be a day palette and the last a night one for the luminance
  // checks.
  for (auto [style, night] : {std::pair{Style::royalLinen, false}, {Style::royalLinen, true},
                              {Style::cloudWhite, false}, {Style::cloudWhite, true}}) {
    root.pack_start(*column(style, night, 360, presentations_, scopes_), Gtk::PACK_EXPAND_WIDGET);
  }
  window.show(root);
  testing::pumpFrame(root);
  // Each column's backdrop paints its own column only: light linen by day, dark glass at night.
  EXPECT_GT(ui::relativeLuminance(testing::drawnPixel(root, 180, 850)), 0.5);
  // Samples the middle of the last column, 3 * 360 + 180 = 1260, as the check above does for the
  // first at 180. At 850 of 900 the point is near the bottom edge, away from the app bar.
  EXPECT_LT(ui::relativeLuminance(testing::drawnPixel(root, 3 * 360 + 180, 850)), 0.1);
  EXPECT_FALSE(testing::saveScreenshot(root, "dashboard-gallery-1440x900").empty());
}

}  // namespace
}  // namespace diro::dashboard
