// One paint of the Vezov world layer (the action painter) with seven spheres in play (warning
// rings, spheres on their way in, one turned away) and the feedback of a deflection showing,
// as the board repaints it on every 33 ms tick, against one paint of the still background (the
// arena painter), which the board paints only when the chapter or the contrast changes. Both
// at 348 x 348, the phone arena.

#include <diro/games/pages/vezov_painters.h>

#include <benchmark/benchmark.h>
#include <cairomm/context.h>

namespace {

using namespace diro::games;

constexpr int kSide = 348;

struct Scene {
  Scene() {
    rules.level = 95;
    rules.begin();
    field.emplace(rules, random);
    const VezovPoint places[] = {{-22, -22}, {200, 422}, {80, 120}, {320, 90}, {300, 310}, {110, 300}, {150, 60}};
    for (int i = 0; i < 7; ++i) {
      VezovSphere sphere;
      sphere.position = places[i];
      sphere.velocity = (kVezovCenter - places[i]) * 0.8;
      sphere.radius = 15 + i;
      sphere.warning = 0.4;
      sphere.age = i < 2 ? 0.2 : 0.5;  // two still behind their warning rings
      sphere.deflected = i == 6;
      field->spheresForTesting().push_back(sphere);
    }
    controller.begin(95);
    controller.recordDeflection({150, 60}, 1100, 11, true, false);
  }
  GameRandom random{1};
  VezovRules rules;
  std::optional<VezovField> field;
  VezovBoardController controller;
};

void BM_VezovArenaPaint(benchmark::State& bench) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kSide, kSide);
  auto cr = Cairo::Context::create(surface);
  const VezovArenaPainter arena(VezovPresentation::chapterAt(95), false);
  for (auto _ : bench) {
    arena.paint(cr, kSide, kSide);
    surface->flush();
    benchmark::DoNotOptimize(surface->get_data());
  }
}
BENCHMARK(BM_VezovArenaPaint);

void BM_VezovActionPaint(benchmark::State& bench) {
  Scene scene;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kSide, kSide);
  auto cr = Cairo::Context::create(surface);
  const VezovActionPainter action({.rules = &scene.rules,
                                   .field = &*scene.field,
                                   .controller = &scene.controller,
                                   .chapter = &VezovPresentation::chapterAt(95)});
  for (auto _ : bench) {
    cr->set_operator(Cairo::OPERATOR_CLEAR);
    cr->paint();
    cr->set_operator(Cairo::OPERATOR_OVER);
    action.paint(cr, kSide, kSide);
    surface->flush();
    benchmark::DoNotOptimize(surface->get_data());
  }
}
BENCHMARK(BM_VezovActionPaint);

}  // namespace
