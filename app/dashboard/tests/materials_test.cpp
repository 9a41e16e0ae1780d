#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/testing/screen.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cairomm/surface.h>

#include <cstring>
#include <set>

namespace diro::dashboard {
namespace {

using Style = DiroDashVisualStyle;

TEST(DashPaintersTest, GlassGrainOnAHundredSquareIs17RowsOf15Dots) {
  const auto dots = GlassGrainPainter::dots(100, 100);
  ASSERT_EQ(dots.size(), 17u * 15u);
  std::set<int> rows;
  for (const auto& [x, y] : dots) rows.insert(static_cast<int>(y) / 6);
  EXPECT_EQ(rows.size(), 17u);
  // Row 1, column 1: (7 + (13 + 7) mod 5, 6 + (3 + 11) mod 4).
  EXPECT_EQ(dots[15 + 1], std::make_pair(7.0, 8.0));
}

Cairo::RefPtr<Cairo::ImageSurface> paintOnce(int width, int height) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  const DiroDashPalette& p = diroDashPaletteOf(Style::royalLinen, false);
  AmbientLightPainter{p.primary, p.accent, false}.paint(cr, width, height);
  LinenWeavePainter{p.ink, false}.paint(cr, width, height);
  GlassGrainPainter{p.ink, false}.paint(cr, width, height);
  SurfaceEdgePainter{p.border, ui::kWhite, CornerRadii::all(24)}.paint(cr, width, height);
  surface->flush();
  return surface;
}

TEST(DashPaintersTest, TwoPaintsOfOneSizeArePixelIdentical) {
  auto first = paintOnce(120, 90);
  auto second = paintOnce(120, 90);
  ASSERT_EQ(first->get_stride(), second->get_stride());
  EXPECT_EQ(std::memcmp(first->get_data(), second->get_data(), first->get_stride() * 90), 0);
}

TEST(DashPaintersTest, PaintersCompareByTheirValues) {
  EXPECT_TRUE((LinenWeavePainter{0xFF000000, false} == LinenWeavePainter{0xFF000000, false}));
  EXPECT_FALSE((LinenWeavePainter{0xFF000000, false} == LinenWeavePainter{0xFF000000, true}));
  EXPECT_FALSE((SurfaceEdgePainter{1, 2, CornerRadii::all(24)} == SurfaceEdgePainter{1, 2, CornerRadii::all(20)}));
}

class MaterialsTest : public ::testing::Test {
 protected:
  testing::TestWindow window_;
};

TEST_F(MaterialsTest, FrostBlursOnlyInTheGlassStyle) {
  DiroDashPresentation presentation({Style::royalLinen, {}, false, {}, false, {}});
  DiroDashBackdrop backdrop;
  ui::ScopeAttachment scope = presentation.attachTo(backdrop);
  DiroDashSurface frosted({CornerRadii::all(24), {}, std::nullopt, true});
  DiroDashSurface plain({CornerRadii::all(24), {}, 0xFF336699, false});
  Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
  column.pack_start(frosted, Gtk::PACK_EXPAND_WIDGET);
  column.pack_start(plain, Gtk::PACK_EXPAND_WIDGET);
  backdrop.add(column);
  window_.show(backdrop);
  EXPECT_FALSE(frosted.blursBehind()) << "linen draws no blur";
  EXPECT_EQ(frosted.baseColor(), 0xFFFFFCF3u);
  EXPECT_EQ(plain.baseColor(), 0xFF336699u) << "the gradient is made from the given colour";
  EXPECT_TRUE(backdrop.weavePainter().has_value()) << "linen weaves the backdrop";
  EXPECT_EQ(backdrop.weavePainter()->thread, 0xFF17294Bu);

  presentation.update({Style::cloudWhite, {}, false, {}, false, {}});
  EXPECT_TRUE(frosted.blursBehind());
  EXPECT_FALSE(plain.blursBehind());
  EXPECT_FALSE(backdrop.weavePainter().has_value()) << "glass has no texture on the backdrop";
  EXPECT_EQ(frosted.rimColor(), ui::withOpacity(ui::kWhite, 0.88));
}

TEST_F(MaterialsTest, OutsideEveryPresentationTheMaterialsAreLinenByDay) {
  DiroDashSurface surface;
  window_.show(surface);
  EXPECT_EQ(diroDashMaterialTheme(surface), DiroDashThemeData(Style::royalLinen, false));
  EXPECT_EQ(surface.baseColor(), 0xFFFFFCF3u);
}

TEST_F(MaterialsTest, TheBackdropRepaintsItsLayerOnlyWhenItsLookChanges) {
  DiroDashPresentation presentation({Style::royalLinen, {}, false, {}, false, {}});
  DiroDashBackdrop backdrop;
  ui::ScopeAttachment scope = presentation.attachTo(backdrop);
  Gtk::Label label("content");
  backdrop.add(label);
  window_.show(backdrop);
  testing::pumpFrame(backdrop);
  const int painted = backdrop.layerPaints();
  EXPECT_GE(painted, 1);
  label.set_text("changed content");
  backdrop.queue_draw();
  testing::pumpFrame(backdrop);
  EXPECT_EQ(backdrop.layerPaints(), painted);
  presentation.update({Style::royalLinen, {}, true, {}, false, {}});
  testing::pumpFrame(backdrop);
  EXPECT_EQ(backdrop.layerPaints(), painted + 1);
}

}  // namespace
}  // namespace diro::dashboard
