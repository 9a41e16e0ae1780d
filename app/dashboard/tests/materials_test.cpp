/*
 * Checks the dashboard's materials at two levels. The painters draw onto cairo image surfaces,
 * where difference() compares their pixels with a reference, or a kept picture with the same thing
 * painted in place. The widgets are shown in a window under a DiroDashPresentation, and their
 * render counters tell whether a repaint reused a picture or made a new one. shadowCases() serves
 * both levels, first with image surfaces and then with surfaces of the window's own kind.
 */
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/testing/screen.h>
#include <diro/ui/theme_host.h>

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include <cairomm/surface.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <tuple>
#include <optional>
#include <utility>
#include <vector>
#include <set>

namespace diro::dashboard {
namespace {

using Style = DiroDashVisualStyle;

// Dots step 7 across and 6 down before their offsets. On 100 pixels the columns start at 0 to 98,
// which makes 15, and the rows at 0 to 96, which makes 17.
TEST(DashPaintersTest, GlassGrainOnAHundredSquareIs17RowsOf15Dots) {
  const auto dots = GlassGrainPainter::dots(100, 100);
  ASSERT_EQ(dots.size(), 17u * 15u);
  std::set<int> rows;
  // The vertical offset is a remainder of 4, at most 3, so dividing by the step of 6 gives back
  // the row. The list runs row by row, which is why row 1, column 1 is at 15 + 1.
  for (const auto& [x, y] : dots) rows.insert(static_cast<int>(y) / 6);
  EXPECT_EQ(rows.size(), 17u);
  // Row 1, column 1: (7 + (13 + 7) mod 5, 6 + (3 + 11) mod 4).
  EXPECT_EQ(dots[15 + 1], std::make_pair(7.0, 8.0));
}

// Layers the painters from the light up to the edge on a new canvas. Each is drawn over the one
// before, so the order is part of the result.
Cairo::RefPtr<Cairo::ImageSurface> paintOnce(int width, int height) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  const DiroDashPalette& p = diroDashPaletteOf(Style::royalLinen, false);
  AmbientLightPainter{p.primary, p.accent, false}.paint(cr, width, height);
  LinenWeavePainter{p.ink, false}.paint(cr, width, height);
  GlassGrainPainter{p.ink, false}.paint(cr, width, height);
  SurfaceEdgePainter{p.border, ui::kWhite, CornerRadii::all(24)}.paint(cr, width, height);
  // Cairo wants a flush before the pixel memory is read directly, as the caller does.
  surface->flush();
  return surface;
}

// A weave painted directly is kept for later paints, so the second canvas may take its weave from
// there; the result must not show it.
TEST(DashPaintersTest, TwoPaintsOfOneSizeArePixelIdentical) {
  auto first = paintOnce(120, 90);
  auto second = paintOnce(120, 90);
  ASSERT_EQ(first->get_stride(), second->get_stride());
  // An ARGB32 row of 120 pixels fills its 480 bytes, so no padding with undefined content is
  // compared.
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

// Alignment runs from -1 to 1 with 0 in the middle. On 360 x 720, alignment (-0.8, -0.7) puts the
// centre at (36, 108), and a radius of 1.15 is 414 pixels, measured on the shorter side.
void pool(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, double alignX, double alignY, double radius,
          ui::Argb inner) {
  const double cx = w / 2 + alignX * w / 2;
  const double cy = h / 2 + alignY * h / 2;
  auto gradient = Cairo::RadialGradient::create(cx, cy, 0, cx, cy, radius * std::min(w, h));
  // The outer stop keeps the inner colour's channels and drops only the alpha to 0, so the pool
  // fades without turning grey. Past the radius cairo repeats that last stop, which adds nothing
  // when the whole rectangle is filled.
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
  // The band scales with the shorter side: 61.2 pixels wide on 360 x 720. Its end points lie left
  // and right of the canvas, so it seems to run through.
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

// Draws horizontal threads, then vertical ones, then white highlights on top. Positions come from
// the index and not from a running sum, so no rounding builds up.
void linenWeave(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h, ui::Argb thread, bool night) {
  for (int i = 0; i * 2.2 < h; ++i) {
    // By day thread 7 lies at 15.4 + 1 * 0.18 = 15.58 with opacity 0.028 + 2 * 0.002 = 0.032, and
    // ends 0.45 lower at the right edge.
    const double y = i * 2.2 + (i % 3) * 0.18;
    hairline(cr, 0.4, ui::withOpacity(thread, (night ? 0.024 : 0.028) + (i % 5) * 0.002), 0, y, w, y + 0.45);
  }
  for (int i = 0; i * 2.8 < w; ++i) {
    const double x = i * 2.8 + (i % 4) * 0.13;
    hairline(cr, 0.4, ui::withOpacity(thread, night ? 0.020 : 0.024), x, 0, x + 0.35, h);
  }
  // Every third vertical thread gets a highlight 0.65 to its right. The position must be worked
  // out as in the loop above: thread 3 is at 8.4 + 3 * 0.13 = 8.79, its highlight at 9.44.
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
    // A new ARGB32 surface starts transparent, so without a ground the alpha channel is compared
    // as well.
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
      // Each byte is one channel. Rows are reached through each surface's own stride, which may be
      // wider than the pixels.
      const int d = std::abs(first->get_data()[y * first->get_stride() + x] - second->get_data()[y * second->get_stride() + x]);
      largest = std::max(largest, d);
      total += d;
    }
  }
  return {largest, static_cast<double>(total) / (width * height * 4)};
}

// Zero is asked for, with no allowance for rounding: the two ways must give the very same bytes.
// The sides are odd, so neither is a multiple of the thread spacing.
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
  // The sizes cover tall, wide and narrow shapes, so a painter that took the wrong side for its
  // radius or band would show.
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
    // The mean catches a faint error spread over the whole canvas that would pass the limit for a
    // single channel.
    EXPECT_LT(lightMean, 0.3);
    auto [weaveLargest, weaveMean] = difference(
        c.width, c.height, [&](auto& cr, double w, double h) { LinenWeavePainter{p.ink, c.night}.paint(cr, w, h); },
        [&](auto& cr, double w, double h) { reference::linenWeave(cr, w, h, p.ink, c.night); }, c.ground);
    EXPECT_LE(weaveLargest, allowed);
    EXPECT_LT(weaveMean, 0.3);
  }
}

// The shadows of a `width` x `height` surface placed `margin` pixels into the canvas, painted
// in place or composited from a kept picture made by `make`; `clip`, when given, is the part
// repainted, in the surface's own coordinates.
struct ShadowCase {
  int width;
  int height;
  CornerRadii radii;
  Style style;
  bool night;
  std::optional<ui::Argb> ground;
  // x, y, width and height, set after the move to the surface's origin, so negative values reach
  // into the margin.
  std::optional<std::array<double, 4>> clip;
};

// Room for the shadow on each side: a 200 x 120 surface is painted on a 296 x 216 canvas.
constexpr int kShadowMargin = 48;

// Ink gives one shadow colour and primary the other, both fainter by day than by night.
SurfaceShadowPainter shadowsOf(const ShadowCase& c) {
  const DiroDashPalette& p = diroDashPaletteOf(c.style, c.night);
  return {ui::withOpacity(p.ink, c.night ? 0.13 : 0.08), ui::withOpacity(p.primary, c.night ? 0.10 : 0.04), c.radii};
}

// Returns how far a reused picture is from the same shadows painted directly. The ground is a
// parameter of its own because the caller compares the same case with and without one.
std::pair<int, double> keptAgainstInPlace(const ShadowCase& c, std::optional<ui::Argb> ground,
                                          const KeptSurfaceShadows::MakeSurface& make) {
  const SurfaceShadowPainter painter = shadowsOf(c);
  KeptSurfaceShadows kept;
  // Moves the origin first and clips second, since the clip is given in the surface's coordinates.
  // Both paintings go through it, so they cover the same part.
  auto place = [&](const Cairo::RefPtr<Cairo::Context>& cr) {
    cr->translate(kShadowMargin, kShadowMargin);
    if (c.clip) {
      cr->rectangle((*c.clip)[0], (*c.clip)[1], (*c.clip)[2], (*c.clip)[3]);
      cr->clip();
    }
  };
  // A first paint of the whole surface, so that the compared paint composites a kept picture.
  auto scratch = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, c.width + 2 * kShadowMargin,
                                             c.height + 2 * kShadowMargin);
  auto scratchCr = Cairo::Context::create(scratch);
  scratchCr->translate(kShadowMargin, kShadowMargin);
  // Painted without the clip and at the size and scale used below, so the clipped repaint has to
  // work from a complete picture.
  kept.paint(scratchCr, painter, c.width, c.height, 1, make);
  EXPECT_TRUE(kept.kept());
  auto result = difference(
      c.width + 2 * kShadowMargin, c.height + 2 * kShadowMargin,
      [&](auto& cr, double, double) {
        place(cr);
        painter.paint(cr, c.width, c.height);
      },
      [&](auto& cr, double, double) {
        place(cr);
        kept.paint(cr, painter, c.width, c.height, 1, make);
      },
      ground);
  // A second render would mean that a fresh picture was compared and not a reused one.
  EXPECT_EQ(kept.renders(), 1) << "the picture of the first paint is reused";
  return result;
}

void expectKeptAsInPlace(const ShadowCase& c, const KeptSurfaceShadows::MakeSurface& make) {
  // Over nothing, the picture holds what the fills leave on a transparent target: a level
  // apart at most, where a shifted or cut shadow differs by many.
  auto [largest, mean] = keptAgainstInPlace(c, std::nullopt, make);
  EXPECT_LE(largest, 1);
  EXPECT_LT(mean, 0.05);
  // Cases without a ground are finished with the strict comparison.
  if (!c.ground) return;
  // Over a ground, each of the sixteen faint fills in place rounds the ground again (half a
  // level each, most often the same way), the picture rounds it once: a few levels apart in
  // the shadows, never a shape.
  std::tie(largest, mean) = keptAgainstInPlace(c, c.ground, make);
  EXPECT_LE(largest, 12);
  EXPECT_LT(mean, 2.0);
}

// Held in a static so that the painter test and the window test run the same cases. The third one
// has four different radii, which would reveal corners that were mixed up.
const std::vector<ShadowCase>& shadowCases() {
  static const std::vector<ShadowCase> cases{
      {200, 120, CornerRadii::all(24), Style::royalLinen, false, std::nullopt, std::nullopt},
      {200, 120, CornerRadii::all(24), Style::royalLinen, true, 0xFF101820, std::nullopt},
      {331, 77, {28, 4, 0, 40}, Style::cloudWhite, false, 0xFFEDE0CC, std::nullopt},
      // Radii past half the shorter side, and a repaint of a strip of whole pixels (as the
      // window system's regions are) across the panel and the shadow below it.
      {40, 30, CornerRadii::all(30), Style::royalLinen, false, 0xFFFFFFFF, std::nullopt},
      {360, 180, CornerRadii::all(22), Style::cloudWhite, true, 0xFF203040,
       std::array<double, 4>{-40, 150, 300, 37}},
  };
  return cases;
}

TEST(DashPaintersTest, KeptShadowsLookAsShadowsPaintedInPlace) {
  for (const ShadowCase& c : shadowCases()) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.night ? " night" : " day")
                                      << (c.clip ? " clipped" : ""));
    expectKeptAsInPlace(c, [](int width, int height) -> Cairo::RefPtr<Cairo::Surface> {
      return Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
    });
  }
}

// Each row changes one thing from the row before, so a count that rises by one belongs to that
// change. Putting a row elsewhere would alter several at once and blur what is being tested.
TEST(DashPaintersTest, KeptShadowsArePaintedAgainOnlyWhenWhatTheyShowChanges) {
  const SurfaceShadowPainter first{0x14000000, 0x0A3366CC, CornerRadii::all(24)};
  struct Change {
    const char* what;
    SurfaceShadowPainter painter;
    int width, height, scale;
    int renders;  // after the change
  };
  auto canvas = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 400, 300);
  auto cr = Cairo::Context::create(canvas);
  // Counts the surfaces asked for, independently of renders(). Both must move together, so a
  // render without a new surface fails as well.
  int made = 0;
  auto make = [&](int width, int height) -> Cairo::RefPtr<Cairo::Surface> {
    ++made;
    return Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  };
  KeptSurfaceShadows kept;
  for (const Change& change : {
           Change{"the first paint", first, 200, 120, 1, 1},
           Change{"the same again", first, 200, 120, 1, 1},
           Change{"another deep colour", {0x21000000, 0x0A3366CC, CornerRadii::all(24)}, 200, 120, 1, 2},
           Change{"another near colour", {0x21000000, 0x1A3366CC, CornerRadii::all(24)}, 200, 120, 1, 3},
           Change{"another corner", {0x21000000, 0x1A3366CC, {24, 24, 24, 8}}, 200, 120, 1, 4},
           Change{"wider", {0x21000000, 0x1A3366CC, {24, 24, 24, 8}}, 201, 120, 1, 5},
           Change{"taller", {0x21000000, 0x1A3366CC, {24, 24, 24, 8}}, 201, 140, 1, 6},
           Change{"another scale", {0x21000000, 0x1A3366CC, {24, 24, 24, 8}}, 201, 140, 2, 7},
           Change{"the same again", {0x21000000, 0x1A3366CC, {24, 24, 24, 8}}, 201, 140, 2, 7},
       }) {
    kept.paint(cr, change.painter, change.width, change.height, change.scale, make);
    EXPECT_EQ(kept.renders(), change.renders) << change.what;
    EXPECT_EQ(made, change.renders) << change.what;
    EXPECT_TRUE(kept.kept()) << change.what;
  }
  // Too large to keep: painted in place, and the last picture let go.
  kept.paint(cr, first, 2000, 1000, 1, make);
  EXPECT_FALSE(kept.kept());
  // Still 7: painting in place asks for no surface.
  EXPECT_EQ(made, 7);
  // This look and size were kept at the very start, but one picture is held at a time and it has
  // been let go, so another has to be made.
  kept.paint(cr, first, 200, 120, 1, make);
  EXPECT_TRUE(kept.kept());
  EXPECT_EQ(made, 8) << "a size that fits again is kept again";
}

// The window belongs to the fixture and so outlives the widgets, which are locals of the tests and
// are destroyed first.
class MaterialsTest : public ::testing::Test {
 protected:
  testing::TestWindow window_;
};

TEST_F(MaterialsTest, FrostBlursOnlyInTheGlassStyle) {
  // The third value is night: the tests below pass true there for it.
  DiroDashPresentation presentation({Style::royalLinen, {}, false, {}, false, {}});
  DiroDashBackdrop backdrop;
  // Declared after the backdrop, so it detaches the presentation while the widget still exists.
  ui::ScopeAttachment scope = presentation.attachTo(backdrop);
  // frosted gives no base colour and takes the theme's; plain brings its own. The last flag asks
  // for the blur, which the linen style does not draw even when asked.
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

  // The surfaces are already shown and no frame is pumped before the checks, so a change of style
  // must reach them during the update.
  presentation.update({Style::cloudWhite, {}, false, {}, false, {}});
  EXPECT_TRUE(frosted.blursBehind());
  EXPECT_FALSE(plain.blursBehind());
  EXPECT_FALSE(backdrop.weavePainter().has_value()) << "glass has no texture on the backdrop";
  EXPECT_EQ(frosted.rimColor(), ui::withOpacity(ui::kWhite, 0.88));
}

// No presentation is attached, which makes linen by day the fallback a lone material uses.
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
  // The final true connects the slot after the backdrop's own drawing, and returning false lets
  // the signal go on. The slot only records and does not disturb the frame.
  backdrop.signal_draw().connect(
      [&](const Cairo::RefPtr<Cairo::Context>&) {
        layersAtDraws.push_back(backdrop.layerPaints());
        return false;
      },
      true);
  window_.show(backdrop);
  // Nothing in the test calls queue_draw() before this, so the frame with the texture has to be
  // requested by the backdrop itself.
  testing::pumpUntil([&] { return !layersAtDraws.empty() && layersAtDraws.back() == 1; },
                     "a frame with the texture, drawn without being asked for");
  EXPECT_EQ(layersAtDraws.front(), 0) << "the first frame does not wait for the texture";
  const int painted = backdrop.layerPaints();
  EXPECT_EQ(painted, 1);
  // New content inside the backdrop forces a redraw, but the layer does not depend on it and must
  // not be painted again.
  label.set_text("changed content");
  backdrop.queue_draw();
  testing::pumpFrame(backdrop);
  EXPECT_EQ(backdrop.layerPaints(), painted);
  presentation.update({Style::royalLinen, {}, true, {}, false, {}});
  testing::pumpFrame(backdrop);
  // Exactly one more paint for the change to night.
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
  // The first recorded draw must be without the weave and a later one with it, so the surface
  // appears at once and gains its texture afterwards.
  EXPECT_FALSE(wovenAtDraws.front()) << "the first frame does not wait for the weave";
}

// A surface keeps its fill, weave included, as a picture: a second copy of the weave kept for
// it would only hold memory for as long as the shell runs. A painter used directly keeps its own.
TEST_F(MaterialsTest, ASurfaceWithAKeptFillLeavesNoWeaveKeptBesideIt) {
  DiroDashPresentation presentation({Style::royalLinen, {}, false, {}, false, {}});
  DiroDashSurface surface;
  ui::ScopeAttachment scope = presentation.attachTo(surface);
  // A size used by no other test here. What is kept is found by look and size even from another
  // painter object, so a shared size could be kept already and make the checks meaningless.
  surface.set_size_request(203, 117);
  // Aligning to the start stops the window from stretching the surface, which would change the
  // size looked up below.
  surface.set_halign(Gtk::ALIGN_START);
  surface.set_valign(Gtk::ALIGN_START);
  const LinenWeavePainter weave{diroDashPaletteOf(Style::royalLinen, false).ink, false};
  ASSERT_FALSE(weave.kept(203, 117));
  window_.show(surface);
  ASSERT_TRUE(testing::pumpUntil([&] { return surface.woven(); }, "the surface woven"));
  testing::pumpFrame(surface);
  // Makes sure that a fill was really rendered; otherwise an absent weave would prove nothing.
  ASSERT_GT(surface.fillRenders(), 0);
  const int width = surface.get_allocated_width(), height = surface.get_allocated_height();
  ASSERT_EQ(width, 203);
  ASSERT_EQ(height, 117);
  EXPECT_FALSE(weave.kept(width, height)) << "the fill holds the weave";

  auto image = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  weave.paint(Cairo::Context::create(image), width, height);
  EXPECT_TRUE(weave.kept(width, height)) << "painted directly, the weave is kept for the next paint";
}

// A still surface composites the fill it keeps; after a change of look or size it shows what a
// surface made in that look and size shows, never the picture of before.
TEST_F(MaterialsTest, ASurfaceKeepsItsFillUntilItsLookOrSizeChangesAndThenShowsTheNewOne) {
  DiroDashPresentation presentation({Style::royalLinen, {}, false, {}, false, {}});
  Gtk::Box row;
  DiroDashSurface surface;
  surface.set_size_request(200, 120);
  surface.set_valign(Gtk::ALIGN_START);
  row.pack_start(surface, Gtk::PACK_SHRINK);
  ui::ScopeAttachment scope = presentation.attachTo(row);
  window_.show(row);
  ASSERT_TRUE(testing::pumpUntil([&] { return surface.woven(); }, "the surface woven"));
  // Lets the frame that follows the weave finish, so that the count taken next belongs to a
  // surface at rest.
  testing::pumpFrame(surface);
  const int kept = surface.fillRenders();
  surface.queue_draw();
  testing::pumpFrame(surface);
  EXPECT_EQ(surface.fillRenders(), kept) << "a repaint of a still surface composites its fill";

  struct Change {
    const char* what;
    DiroDashPresentation::Settings look;
    int width, height;
  };
  std::vector<std::uint32_t> before = testing::drawnInItsWindow(surface);
  // Look and size change one after the other, each row starting from the one before, and before is
  // renewed at the end of the loop to match.
  for (const Change& change : {
           Change{"by night", {Style::royalLinen, {}, true, {}, false, {}}, 200, 120},
           Change{"wider", {Style::royalLinen, {}, true, {}, false, {}}, 260, 120},
           Change{"taller", {Style::royalLinen, {}, true, {}, false, {}}, 260, 150},
           Change{"of glass", {Style::cloudWhite, {}, true, {}, false, {}}, 260, 150},
           Change{"of glass by day", {Style::cloudWhite, {}, false, {}, false, {}}, 260, 150},
       }) {
    SCOPED_TRACE(change.what);
    presentation.update(change.look);
    surface.set_size_request(change.width, change.height);
    // Drawn without waiting for the weave, although the fresh surface below is waited for. The
    // changed surface must therefore already show its complete new look.
    const std::vector<std::uint32_t> changed = testing::drawnInItsWindow(surface);
    EXPECT_NE(changed, before) << "the change shows";

    DiroDashSurface fresh;
    fresh.set_size_request(change.width, change.height);
    fresh.set_valign(Gtk::ALIGN_START);
    // Packed into the same row, so it stands under the same presentation. Shrink packing and start
    // alignment keep it at the requested size.
    row.pack_start(fresh, Gtk::PACK_SHRINK);
    fresh.show();
    // Glass passes at once, as there is no weave to wait for in that style.
    ASSERT_TRUE(testing::pumpUntil([&] { return fresh.woven() || change.look.visualStyle == Style::cloudWhite; },
                                   "the fresh surface woven"));
    EXPECT_EQ(changed, testing::drawnInItsWindow(fresh)) << "as a surface made in that look and size";
    // Taken out before it is destroyed at the end of the pass, so the next change begins with the
    // first surface alone in the row.
    row.remove(fresh);
    before = changed;
  }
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
  // Held in an optional so that the watch can be ended while its label lives on. Declared after
  // the label and the counter, it also goes before them.
  std::optional<DiroDashMaterialWatch> watch(std::in_place, label, [&] { ++steps; });
  outside.pack_start(label);
  // How many steps one placement takes is left open, so later checks count from this value.
  const int placed = steps;
  EXPECT_GE(placed, 1) << "coming into a window may put another presentation above";
  presentation.update({Style::royalLinen, {}, true, {}, false, {}});
  // The label is under outside while the presentation is attached to inside, so the update does
  // not concern it.
  EXPECT_EQ(steps, placed) << "not the presentation of another subtree";
  outside.remove(label);
  inside.pack_start(label);
  const int moved = steps;
  EXPECT_GT(moved, placed);
  presentation.update({Style::cloudWhite, {}, true, {}, false, {}});
  // One update gives exactly one step, even after the label has moved between parents.
  EXPECT_EQ(steps, moved + 1);
  watch.reset();
  // Both a move and an update follow the end of the watch, the two things that ran its step
  // before.
  inside.remove(label);
  presentation.update({Style::royalLinen, {}, false, {}, false, {}});
  EXPECT_EQ(steps, moved + 1) << "an ended watch runs nothing";
}

TEST_F(MaterialsTest, ASurfaceKeepsItsShadowsBesideItsWindowUntilItsLookOrSizeChanges) {
  DiroDashPresentation presentation({Style::royalLinen, {}, false, {}, false, {}});
  DiroDashSurface surface;
  ui::ScopeAttachment scope = presentation.attachTo(surface);
  surface.set_size_request(200, 120);
  surface.set_halign(Gtk::ALIGN_START);
  surface.set_valign(Gtk::ALIGN_START);
  window_.show(surface);
  ASSERT_TRUE(testing::pumpUntil([&] { return surface.woven(); }, "the surface woven"));
  testing::pumpFrame(surface);
  // How often the shadows were rendered on the way to the first complete frame is left open; what
  // follows counts from here.
  const int kept = surface.shadowRenders();
  EXPECT_GE(kept, 1);
  surface.queue_draw();
  testing::pumpFrame(surface);
  EXPECT_EQ(surface.shadowRenders(), kept) << "a repaint of a still surface composites its shadows";
  presentation.update({Style::royalLinen, {}, true, {}, false, {}});
  testing::pumpFrame(surface);
  EXPECT_EQ(surface.shadowRenders(), kept + 1) << "the night's shadows are darker";
  // The resize comes after the frame for the night was counted, so each change has its own render:
  // kept + 1 for the look, kept + 2 for the size.
  surface.set_size_request(240, 160);
  testing::pumpFrame(surface);
  EXPECT_EQ(surface.shadowRenders(), kept + 2);

  // The picture the surface keeps is the window's kind, composited onto it as painted in place.
  Glib::RefPtr<Gdk::Window> window = surface.get_window();
  // A widget has its window only once realized, and the surfaces below are created from it.
  ASSERT_TRUE(window);
  for (const ShadowCase& c : shadowCases()) {
    SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << (c.night ? " night" : " day"));
    expectKeptAsInPlace(c, [&](int width, int height) {
      // Surfaces made here are of the window's own backend and may differ from image surfaces, yet
      // they have to stay within the same limits as in KeptShadowsLookAsShadowsPaintedInPlace.
      return window->create_similar_surface(Cairo::CONTENT_COLOR_ALPHA, width, height);
    });
  }
}

}  // namespace
}  // namespace diro::dashboard
