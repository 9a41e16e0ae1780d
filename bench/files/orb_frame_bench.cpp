// One revolution frame of the orb canvas with 60 orbs on a 360 x 720 surface: the canvas's way,
// which places bodies painted once per layout at their turned positions, against the
// yardstick, which paints every orb's body again in every frame. The ratio of the two is the
// figure: how much the painted bodies save per frame.
#include <diro/files/orb_canvas_geometry.h>
#include <diro/files/orb_directory.h>
#include <diro/files/orbs/orb_sphere_painting.h>

#include <benchmark/benchmark.h>
#include <gtkmm/main.h>
#include <pangomm/init.h>

#include <string>
#include <vector>

namespace {

using namespace diro::files;
using namespace diro::files::orbs;

constexpr int kOrbs = 60;

struct Scene {
  Scene() {
    Pango::init();
    target = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 360, 720);
    cr = Cairo::Context::create(target);
    for (int i = 0; i < kOrbs; ++i) {
      placements.push_back(diroDefaultOrbLayout(static_cast<std::size_t>(i), kOrbs));
      names.push_back("Folder " + std::to_string(i));
      colours.push_back(diroOrbColor("/home/u/Folder " + std::to_string(i)));
    }
    side = diroOrbCanvasSide(placements);
    transform = diroFitOrbCanvas(360, 720, side);
    canvas = diroOrbCanvasSize(360, 720, side);
  }
  DiroOrbBody body(int i) {
    Glib::RefPtr<Pango::Layout> label = Pango::Layout::create(cr);
    label->set_text(names[static_cast<std::size_t>(i)]);
    return paintDiroOrbBody(label, 0xD9FFFFFF, "folder-symbolic", placements[static_cast<std::size_t>(i)].diameter(),
                            {colours[static_cast<std::size_t>(i)], 0});
  }
  // One frame at `angle`; `bodyOf` gives each orb's body.
  template <class BodyOf>
  void frame(double angle, BodyOf bodyOf) {
    cr->save();
    cr->set_source_rgb(0.05, 0.08, 0.15);
    cr->paint();
    cr->translate(transform.translateX, transform.translateY);
    cr->scale(transform.scale, transform.scale);
    const DiroOrbRegion region = diroOrbVisibleRegion(transform, 360, 720);
    for (int i = 0; i < kOrbs; ++i) {
      const DiroOrbPoint at = diroOrbCentre(placements[static_cast<std::size_t>(i)], angle, canvas);
      if (!region.contains(at)) continue;
      placeDiroOrbBody(cr, bodyOf(i), at);
    }
    cr->restore();
    target->flush();
  }

  Cairo::RefPtr<Cairo::ImageSurface> target;
  Cairo::RefPtr<Cairo::Context> cr;
  std::vector<DiroOrbLayout> placements;
  std::vector<std::string> names;
  std::vector<std::uint32_t> colours;
  double side = 0;
  DiroOrbViewTransform transform;
  DiroOrbPoint canvas;
};

void BM_OrbFramePlacingPaintedBodies(benchmark::State& state) {
  Scene scene;
  std::vector<DiroOrbBody> bodies;
  for (int i = 0; i < kOrbs; ++i) bodies.push_back(scene.body(i));
  double angle = 0;
  for (auto _ : state) {
    scene.frame(angle, [&](int i) -> const DiroOrbBody& { return bodies[static_cast<std::size_t>(i)]; });
    angle += 0.001;
  }
}
BENCHMARK(BM_OrbFramePlacingPaintedBodies)->Unit(benchmark::kMicrosecond);

void BM_OrbFrameRepaintingEveryBody(benchmark::State& state) {
  Scene scene;
  double angle = 0;
  for (auto _ : state) {
    scene.frame(angle, [&](int i) { return scene.body(i); });
    angle += 0.001;
  }
}
BENCHMARK(BM_OrbFrameRepaintingEveryBody)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The orb icons come from the display's icon theme.
  if (!gtk_init_check(&argc, &argv)) return 1;
  Gtk::Main::init_gtkmm_internals();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
