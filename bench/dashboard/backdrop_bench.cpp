// The dashboard backdrop's textured layer at 1440 x 900 (gradient, ambient light, linen weave),
// against a plain three-stop gradient fill of the same size as the baseline.

#include <diro/dashboard/dash_painters.h>
#include <diro/dashboard/dash_palette.h>

#include <benchmark/benchmark.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>

namespace {

using namespace diro;

// The surfaces, the gradient's end points and the painters all take their size from these two
// constants, so the layers cover the same area.
constexpr int kWidth = 1440;
constexpr int kHeight = 900;

// Fills the whole surface along the diagonal from the top left to the bottom right corner. All
// three benchmarks call it, which makes its cost common to them.
void gradient(const Cairo::RefPtr<Cairo::Context>& cr, const dashboard::DiroDashPalette& p) {
  auto fill = Cairo::LinearGradient::create(0, 0, kWidth, kHeight);
  // Only the first stop spells out std::pair; the list's element type is deduced from it, and the
  // other two braces convert to that type.
  for (auto [offset, colour] : {std::pair{0.0, ui::mix(p.background, p.surface, 0.26)}, {0.5, p.background},
                                {1.0, ui::mix(p.background, p.accent, 0.10)}}) {
    // Cairo takes channels from 0 to 1, hence the division: 255 becomes 1.0. Alpha is fixed at 1,
    // so each iteration paints over the previous one completely.
    fill->add_color_stop_rgba(offset, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                              ui::blueOf(colour) / 255.0, 1.0);
  }
  cr->set_source(fill);
  cr->paint();
}

void PlainGradientFill(benchmark::State& state) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kWidth, kHeight);
  auto cr = Cairo::Context::create(surface);
  const auto& p = dashboard::diroDashPaletteOf(dashboard::DiroDashVisualStyle::royalLinen, false);
  for (auto _ : state) {
    gradient(cr, p);
    // Makes Cairo finish any pending drawing to the surface inside the timed iteration.
    surface->flush();
  }
}
BENCHMARK(PlainGradientFill)->Unit(benchmark::kMillisecond);

void LinenBackdropLayer(benchmark::State& state) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kWidth, kHeight);
  auto cr = Cairo::Context::create(surface);
  const auto& p = dashboard::diroDashPaletteOf(dashboard::DiroDashVisualStyle::royalLinen, false);
  for (auto _ : state) {
    // The opaque gradient has to come first, since it would hide the light and the weave if
    // painted after them.
    gradient(cr, p);
    dashboard::AmbientLightPainter{p.primary, p.accent, false}.paint(cr, kWidth, kHeight);
    dashboard::LinenWeavePainter{p.ink, false}.paint(cr, kWidth, kHeight);
    surface->flush();
  }
}
BENCHMARK(LinenBackdropLayer)->Unit(benchmark::kMillisecond);

// The same stack without the weave, in the cloudWhite palette. Its gap to the linen figure
// therefore reflects mainly the weave, though the colours differ as well.
void GlassBackdropLayer(benchmark::State& state) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kWidth, kHeight);
  auto cr = Cairo::Context::create(surface);
  const auto& p = dashboard::diroDashPaletteOf(dashboard::DiroDashVisualStyle::cloudWhite, false);
  for (auto _ : state) {
    gradient(cr, p);
    dashboard::AmbientLightPainter{p.primary, p.accent, false}.paint(cr, kWidth, kHeight);
    surface->flush();
  }
}
BENCHMARK(GlassBackdropLayer)->Unit(benchmark::kMillisecond);

}  // namespace
