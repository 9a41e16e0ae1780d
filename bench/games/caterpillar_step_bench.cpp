// A step of the Caterpillar garden in the 123 x 75 garden of a 1280 x 800 arcade field, with
// and without the full-screen garden painted after it (the garden painter over the whole field,
// then the butterflies), as the board does on every step. The yardstick is the step alone, so
// the ratio says what a repaint adds to the rules' work.

#include <diro/games/caterpillar_geometry.h>
#include <diro/games/caterpillar_rules.h>
#include <diro/games/pages/caterpillar_painters.h>

#include <benchmark/benchmark.h>
#include <cairomm/context.h>

#include <memory>

namespace {

using namespace diro::games;

constexpr int kWidth = 1280, kHeight = 800;

// A stage-5 caterpillar at its length cap that circles the garden, eating now and then, so a
// step moves a full-length body with its wings and places food after a meal.
class Garden {
 public:
  Garden() : grid_(CaterpillarGridDimensions::forViewport(kWidth, kHeight)) { restart(); }

  void step() {
    const CaterpillarCell head = rules_->body().front();
    // Along the edges of an inner rectangle, clockwise.
    const int left = 10, top = 10, right = grid_.columns - 10, bottom = grid_.rows - 10;
    if (rules_->heading() == CaterpillarDirection::right && head.x >= right) rules_->turn(CaterpillarDirection::down);
    if (rules_->heading() == CaterpillarDirection::down && head.y >= bottom) rules_->turn(CaterpillarDirection::left);
    if (rules_->heading() == CaterpillarDirection::left && head.x <= left) rules_->turn(CaterpillarDirection::up);
    if (rules_->heading() == CaterpillarDirection::up && head.y <= top) rules_->turn(CaterpillarDirection::right);
    if (++steps_ % 40 == 0) {
      rules_->setFoodForTesting(CaterpillarCell{head.x + caterpillarDx(rules_->nextHeading()),
                                                head.y + caterpillarDy(rules_->nextHeading())});
    }
    const CaterpillarResult result = rules_->step();
    if (result == CaterpillarResult::ate) rules_->placeFood();
    if (result == CaterpillarResult::crashed) restart();
  }
  const CaterpillarRules& rules() const { return *rules_; }

 private:
  void restart() {
    rules_ = std::make_unique<CaterpillarRules>(random_, grid_.columns, grid_.rows);
    rules_->setMealsForTesting(100);
    std::vector<CaterpillarCell> body;
    for (int i = 0; i < rules_->lengthCap(); ++i) body.push_back({grid_.columns / 2 - i, 10});
    rules_->setBodyForTesting(std::move(body), CaterpillarDirection::right);
  }

  GameRandom random_{42};
  CaterpillarGridDimensions grid_;
  std::unique_ptr<CaterpillarRules> rules_;
  long steps_ = 0;
};

void BM_CaterpillarStep(benchmark::State& bench) {
  Garden garden;
  for (auto _ : bench) {
    garden.step();
    benchmark::DoNotOptimize(garden.rules().body().front());
  }
}
BENCHMARK(BM_CaterpillarStep);

void BM_CaterpillarStepAndFullScreenPaint(benchmark::State& bench) {
  Garden garden;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kWidth, kHeight);
  auto cr = Cairo::Context::create(surface);
  double loop = 0;
  for (auto _ : bench) {
    garden.step();
    CaterpillarDominionPainter(garden.rules(), std::nullopt).paint(cr, kWidth, kHeight);
    loop += 1.0 / 1080;  // an 18 s loop at 60 frames a second
    if (loop >= 1) loop -= 1;
    CaterpillarButterflyPainter(garden.rules(), loop, std::nullopt).paint(cr, kWidth, kHeight);
    surface->flush();
    benchmark::DoNotOptimize(surface->get_data());
  }
}
BENCHMARK(BM_CaterpillarStepAndFullScreenPaint);

}  // namespace
