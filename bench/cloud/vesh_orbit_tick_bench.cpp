// One rotation tick of the orbit canvas of shared files with 50 orbs on a 360 x 720 surface:
// the canvas's way, which turns the offsets, repaints each sphere from the gradient it keeps and
// places each face painted once, against the yardstick, which builds every orb's box again in
// every tick (a new sphere painter and a new face). The ratio of the two is the figure: what
// keeping the boxes saves per tick.
#include <diro/cloud/pages/vesh_orb_painting.h>
#include <diro/cloud/vesh_orbit_layout.h>

#include <benchmark/benchmark.h>
#include <gtkmm/main.h>
#include <pangomm/init.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace diro::cloud;
using namespace diro::cloud::pages;

constexpr int kOrbs = 50;

struct Orb {
  DiroVeshOrbIdentity identity;
  DiroOrbPoint offset;
};

struct Scene {
  Scene() {
    // The faces' icons come from the display's icon theme.
    if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("The benchmark needs a display.");
    Gtk::Main::init_gtkmm_internals();
    Pango::init();
    target = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 360, 720);
    cr = Cairo::Context::create(target);
    std::vector<DiroVeshPlacedOrb> placed;
    for (int i = 0; i < kOrbs; ++i) {
      DiroVeshOrb shares;
      for (int n = 0; n <= i % 4; ++n) {
        DiroVeshShare share;
        share.shareId = "vesh_" + std::to_string(i) + "_" + std::to_string(n);
        share.fileName = "Shared file " + std::to_string(i) + ".pdf";
        shares.push_back(share);
      }
      Orb orb{diroVeshOrbIdentity(shares), diroVeshDefaultOffset(static_cast<std::size_t>(i), kOrbs)};
      placed.push_back({orb.offset, orb.identity.diameter});
      orbs.push_back(orb);
    }
    extent = diroVeshExtent(placed);
    view = diroVeshFitView(360, 720, extent);
    font = Pango::FontDescription("Sans 10");
  }

  DiroVeshOrbFace faceOf(const Orb& orb) const {
    return {orb.identity.label, orb.identity.stacked, false, orb.identity.diameter, 0xFFFFFFFF};
  }

  // One tick at `rotation`: every orb's sphere and face at its turned place.
  template <class PaintOrb>
  void tick(double rotation, PaintOrb paintOrb) {
    cr->save();
    cr->set_operator(Cairo::OPERATOR_CLEAR);
    cr->paint();
    cr->set_operator(Cairo::OPERATOR_OVER);
    cr->translate(view.translateX, view.translateY);
    cr->scale(view.scale, view.scale);
    const double angle = rotation * 2 * 3.14159265358979323846;
    for (int i = 0; i < kOrbs; ++i) {
      const Orb& orb = orbs[static_cast<std::size_t>(i)];
      const DiroOrbPoint at = diroVeshPosition(orb.offset, angle, extent);
      const double d = orb.identity.diameter;
      cr->save();
      cr->translate(at.x - d / 2, at.y - d / 2);
      paintOrb(i, rotation);
      cr->restore();
    }
    cr->restore();
    target->flush();
  }

  Cairo::RefPtr<Cairo::ImageSurface> target;
  Cairo::RefPtr<Cairo::Context> cr;
  std::vector<Orb> orbs;
  double extent = 0;
  DiroOrbViewTransform view;
  Pango::FontDescription font;
};

void BM_VeshTickPlacingKeptBoxes(benchmark::State& state) {
  Scene scene;
  std::vector<DiroVeshSpherePainter> painters;
  std::vector<Cairo::RefPtr<Cairo::ImageSurface>> faces;
  for (const Orb& orb : scene.orbs) {
    painters.emplace_back(orb.identity.hueSeed, false);
    faces.push_back(paintDiroVeshOrbFace(scene.faceOf(orb), scene.view.scale, scene.font));
  }
  double rotation = 0;
  for (auto _ : state) {
    scene.tick(rotation, [&](int i, double value) {
      const double d = scene.orbs[static_cast<std::size_t>(i)].identity.diameter;
      painters[static_cast<std::size_t>(i)].paint(scene.cr, d, value);
      placeDiroVeshOrbFace(scene.cr, faces[static_cast<std::size_t>(i)], scene.view.scale, 0, 0);
    });
    rotation += 1.0 / (28 * 60);
  }
}
BENCHMARK(BM_VeshTickPlacingKeptBoxes)->Unit(benchmark::kMicrosecond);

void BM_VeshTickRebuildingEveryBox(benchmark::State& state) {
  Scene scene;
  double rotation = 0;
  for (auto _ : state) {
    scene.tick(rotation, [&](int i, double value) {
      const Orb& orb = scene.orbs[static_cast<std::size_t>(i)];
      DiroVeshSpherePainter painter(orb.identity.hueSeed, false);
      painter.paint(scene.cr, orb.identity.diameter, value);
      placeDiroVeshOrbFace(scene.cr, paintDiroVeshOrbFace(scene.faceOf(orb), scene.view.scale, scene.font),
                           scene.view.scale, 0, 0);
    });
    rotation += 1.0 / (28 * 60);
  }
}
BENCHMARK(BM_VeshTickRebuildingEveryBox)->Unit(benchmark::kMicrosecond);

}  // namespace
