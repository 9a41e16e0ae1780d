#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/testing/screen.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cairomm/surface.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <utility>
#include <vector>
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

// The painters compute their pixels themselves; cairo's own radial gradients and stroked
// hairlines, drawn as the materials describe them, are the reference they must match.
namespace reference {

void pool(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, double alignX, double alignY, double radius,
          ui::Argb inner) {
  const double cx = w / 2 + alignX * w / 2;
  const double cy = h / 2 + alignY * h / 2;
  auto gradient = Cairo::RadialGradient::create(cx, cy, 0, cx, cy, radius * std::min(w, h));
  for (auto [offset, colour] : {std::pair{0.0, inner}, {1.0, ui::withOpacity(inner, 0)}}) {
    gradient->add_color_stop_rgba(offset, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                  ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
  }
  cr->set_source(gradient);
  cr->rectangle(0, 0, w, h);
  cr->fill();
}

void ambientLight(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, ui::Argb primary, ui::Argb accent,
                  bool night) {
  pool(cr, w, h, -0.8, -0.7, 1.15, ui::withOpacity(accent, night ? 0.12 : 0.16));
  pool(cr, w, h, 0.7, -0.15, 0.85, ui::withOpacity(primary, night ? 0.24 : 0.13));
  pool(cr, w, h, -0.6, -0.95, 0.95, ui::withOpacity(ui::kWhite, night ? 0.055 : 0.42));
  setSource(cr, ui::withOpacity(primary, night ? 0.11 : 0.055));
  cr->set_line_width(0.17 * std::min(w, h));
  cr->move_to(-0.15 * w, 0.64 * h);
  cr->curve_to(0.22 * w, -0.12 * h, 0.65 * w, 1.2 * h, 1.12 * w, 0.17 * h);
  cr->stroke();
}

void hairline(const Cairo::RefPtr<Cairo::Context>& cr, double width, ui::Argb colour, double x0, double y0,
              double x1, double y1) {
  cr->set_line_width(width);
  cr->move_to(x0, y0);
  cr->line_to(x1, y1);
  setSource(cr, colour);
  cr->stroke();
}

void linenWeave(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, ui::Argb thread, bool night) {
  for (int i = 0; i * 2.2 < h; ++i) {
    const double y = i * 2.2 + (i % 3) * 0.18;
    hairline(cr, 0.4, ui::withOpacity(thread, (night ? 0.024 : 0.028) + (i % 5) * 0.002), 0, y, w, y + 0.45);
  }
  for (int i = 0; i * 2.8 < w; ++i) {
    const double x = i * 2.8 + (i % 4) * 0.13;
    hairline(cr, 0.4, ui::withOpacity(thread, night ? 0.020 : 0.024), x, 0, x + 0.35, h);
  }
  for (int i = 0; i * 2.8 < w; i += 3) {
    const double x = i * 2.8 + (i % 4) * 0.13;
    hairline(cr, 0.35, ui::withOpacity(ui::kWhite, night ? 0.022 : 0.13), x + 0.65, 0, x + 1.0, h);
  }
}

}  // namespace reference

using Painting = std::function<void(const Cairo::RefPtr<Cairo::Context>&, double, double)>;

// The largest difference of one colour channel between two paintings over the same ground
// (transparent when none is given, so every level of coverage shows), and the mean difference
// over all channels.
std::pair<int, double> difference(int width, int height, const Painting& a, const Painting& b,
                                  std::optional<ui::Argb> ground = std::nullopt) {
  auto paint = [&](const Painting& painting) {
    auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    auto cr = Cairo::Context::create(surface);
    if (ground) {
      setSource(cr, *ground);
      cr->paint();
    }
    painting(cr, width, height);
    surface->flush();
    return surface;
  };
  auto first = paint(a);
  auto second = paint(b);
  int largest = 0;
  long total = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * 4; ++x) {
      const int d = std::abs(first->get_data()[y * first->get_stride() + x] - second->get_data()[y * second->get_stride() + x]);
      largest = std::max(largest, d);
      total += d;
    }
  }
  return {largest, static_cast<double>(total) / (width * height * 4)};
}

TEST(DashPaintersTest, TheWeaveNotKeptIsTheKeptOne) {
  const DiroDashPalette& p = diroDashPaletteOf(Style::royalLinen, true);
  const LinenWeavePainter weave{p.ink, true};
  auto [largest, mean] = difference(
      97, 61, [&](auto& cr, double w, double h) { weave.paint(cr, w, h); },
      [&](auto& cr, double w, double h) { weave.paintWithoutKeeping(cr, w, h); }, p.background);
  EXPECT_EQ(largest, 0);
  EXPECT_EQ(mean, 0.0);
}

TEST(DashPaintersTest, AmbientLightAndWeaveMatchCairosGradientsAndHairlines) {
  struct Case {
    int width;
    int height;
    Style style;
    bool night;
    std::optional<ui::Argb> ground;
  };
  for (const Case& c : {Case{360, 720, Style::royalLinen, false, std::nullopt},
                        Case{360, 720, Style::royalLinen, true, 0xFFEDE0CC},
                        Case{257, 131, Style::cloudWhite, false, std::nullopt},
                        Case{64, 300, Style::royalLinen, true, 0xFF101820}}) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.night ? " night" : " day"));
    const DiroDashPalette& p = diroDashPaletteOf(c.style, c.night);
    auto [lightLargest, lightMean] = difference(
        c.width, c.height,
        [&](auto& cr, double w, double h) { AmbientLightPainter{p.primary, p.accent, c.night}.paint(cr, w, h); },
        [&](auto& cr, double w, double h) { reference::ambientLight(cr, w, h, p.primary, p.accent, c.night); },
        c.ground);
    // Cairo rounds after every layer and these painters once at the end: a level or two apart,
    // where a misplaced pool, thread or highlight differs by more.
    const int allowed = c.ground ? 3 : 2;
    EXPECT_LE(lightLargest, allowed);
    EXPECT_LT(lightMean, 0.3);
    auto [weaveLargest, weaveMean] = difference(
        c.width, c.height, [&](auto& cr, double w, double h) { LinenWeavePainter{p.ink, c.night}.paint(cr, w, h); },
        [&](auto& cr, double w, double h) { reference::linenWeave(cr, w, h, p.ink, c.night); }, c.ground);
    EXPECT_LE(weaveLargest, allowed);
    EXPECT_LT(weaveMean, 0.3);
  }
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
  // The layer each draw of the backdrop found in place.
  std::vector<int> layersAtDraws;
  backdrop.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        layersAtDraws.push_back(backdrop.layerPaints());
        return false;
      },
      true);
  window_.show(backdrop);
  testing::pumpUntil([&] { return !layersAtDraws.empty() && layersAtDraws.back() == 1; },
                     "a frame with the texture, drawn without being asked for");
  EXPECT_EQ(layersAtDraws.front(), 0) << "the first frame does not wait for the texture";
  const int painted = backdrop.layerPaints();
  EXPECT_EQ(painted, 1);
  label.set_text("changed content");
  backdrop.queue_draw();
  testing::pumpFrame(backdrop);
  EXPECT_EQ(backdrop.layerPaints(), painted);
  presentation.update({Style::royalLinen, {}, true, {}, false, {}});
  testing::pumpFrame(backdrop);
  EXPECT_EQ(backdrop.layerPaints(), painted + 1);
}

TEST_F(MaterialsTest, ASurfacesFirstFrameDoesNotWaitForItsWeave) {
  DiroDashPresentation presentation({Style::royalLinen, {}, false, {}, false, {}});
  DiroDashSurface surface;
  ui::ScopeAttachment scope = presentation.attachTo(surface);
  surface.set_size_request(200, 120);
  std::vector<bool> wovenAtDraws;
  surface.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        wovenAtDraws.push_back(surface.woven());
        return false;
      },
      true);
  window_.show(surface);
  ASSERT_TRUE(testing::pumpUntil([&] { return !wovenAtDraws.empty() && wovenAtDraws.back(); },
                                 "a frame with the weave, drawn without being asked for"));
  EXPECT_FALSE(wovenAtDraws.front()) << "the first frame does not wait for the weave";
}

TEST_F(MaterialsTest, AWatchWithItsOwnStepRunsItOnEveryChangeAndMove) {
  DiroDashPresentation presentation({Style::royalLinen, {}, false, {}, false, {}});
  Gtk::Box root;
  Gtk::Box outside;
  Gtk::Box inside;
  root.pack_start(outside);
  root.pack_start(inside);
  ui::ScopeAttachment scope = presentation.attachTo(inside);
  window_.show(root);
  Gtk::Label label("watched");
  int steps = 0;
  std::optional<DiroDashMaterialWatch> watch(std::in_place, label, [&] { ++steps; });
  outside.pack_start(label);
  const int placed = steps;
  EXPECT_GE(placed, 1) << "coming into a window may put another presentation above";
  presentation.update({Style::royalLinen, {}, true, {}, false, {}});
  EXPECT_EQ(steps, placed) << "not the presentation of another subtree";
  outside.remove(label);
  inside.pack_start(label);
  const int moved = steps;
  EXPECT_GT(moved, placed);
  presentation.update({Style::cloudWhite, {}, true, {}, false, {}});
  EXPECT_EQ(steps, moved + 1);
  watch.reset();
  inside.remove(label);
  presentation.update({Style::royalLinen, {}, false, {}, false, {}});
  EXPECT_EQ(steps, moved + 1) << "an ended watch runs nothing";
}

}  // namespace
}  // namespace diro::dashboard
