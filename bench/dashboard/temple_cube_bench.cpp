// One frame of the temple cube mid-turn at 1440 x 900 (two faces of 520, each drawn to an image
// and warped through its perspective) against the yardstick: the same cover drawn flat.

#include <diro/dashboard/dash_palette.h>
#include <diro/dashboard/temple_hub.h>
#include <diro/ui/painting.h>

#include <benchmark/benchmark.h>
#include <cairomm/surface.h>
#include <pangomm/init.h>
#include <pangomm/layout.h>

namespace {

constexpr int kWidth = 1440, kHeight = 900;
constexpr double kSide = 520;

// A cover as the hub draws it: its rounded card, the icon tile and three lines of text.
void paintCover(const Cairo::RefPtr<Cairo::Context>& cr, const diro::dashboard::DiroDashPalette& palette) {
  diro::ui::roundedRectangle(cr, 0.5, 0.5, kSide - 1, kSide - 1, diro::ui::CornerRadii::all(28));
  diro::ui::setSource(cr, palette.surface);
  cr->fill_preserve();
  diro::ui::setSource(cr, palette.border);
  cr->stroke();
  diro::ui::roundedRectangle(cr, 48, 48, 164, 164, diro::ui::CornerRadii::all(24));
  diro::ui::setSource(cr, palette.softAccent);
  cr->fill();
  auto layout = Pango::Layout::create(cr);
  layout->set_width(static_cast<int>((kSide - 96) * PANGO_SCALE));
  layout->set_wrap(Pango::WRAP_WORD);
  for (auto [text, font, y] : {std::tuple{"Spiritual Life", "Serif 48", 300.0},
                               {"Faith, worship, reflection, and personal growth.", "Sans 18", 380.0},
                               {"Explore", "Sans 16", 430.0}}) {
    layout->set_text(text);
    layout->set_font_description(Pango::FontDescription(font));
    cr->move_to(48, y);
    diro::ui::setSource(cr, palette.ink);
    layout->show_in_cairo_context(cr);
  }
}

void BM_FlatCover(benchmark::State& state) {
  Pango::init();
  const auto& palette = diro::dashboard::diroDashPaletteOf(diro::dashboard::DiroDashVisualStyle::royalLinen, false);
  auto target = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kWidth, kHeight);
  auto cr = Cairo::Context::create(target);
  for (auto _ : state) {
    cr->save();
    cr->translate((kWidth - kSide) / 2, (kHeight - kSide) / 2);
    paintCover(cr, palette);
    cr->restore();
    target->flush();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FlatCover)->Unit(benchmark::kMillisecond);

void BM_CubeFrameMidTurn(benchmark::State& state) {
  Pango::init();
  const auto& palette = diro::dashboard::diroDashPaletteOf(diro::dashboard::DiroDashVisualStyle::royalLinen, false);
  auto target = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kWidth, kHeight);
  auto cr = Cairo::Context::create(target);
  const double position = diro::dashboard::DiroDashTempleHub::kFirstPage + 0.5;
  for (auto _ : state) {
    for (int page : {diro::dashboard::DiroDashTempleHub::kFirstPage, diro::dashboard::DiroDashTempleHub::kFirstPage + 1}) {
      // As a face draws itself: its cover into an image, then warped, from where its page slid to.
      auto picture = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, int(kSide), int(kSide));
      paintCover(Cairo::Context::create(picture), palette);
      cr->save();
      cr->translate((kWidth - kSide) / 2 + (page - position) * kSide, (kHeight - kSide) / 2);
      diro::dashboard::DiroDashTempleHub::paintCubeFace(cr, picture, page, position, kSide);
      cr->restore();
    }
    target->flush();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CubeFrameMidTurn)->Unit(benchmark::kMillisecond);

}  // namespace
