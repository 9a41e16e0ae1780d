// A Zezozor display frame: the engine steps 1/60 s and the arena and the vault backdrop are
// painted at 400 x 800 (the arena in its 384 square), as the screen does once per frame. The
// yardstick is the engine step alone, so the ratio says what painting adds to the simulation.

#include <diro/games/zezozor/pages/zezozor_painters.h>
#include <diro/games/zezozor/zezozor_aim.h>
#include <diro/games/zezozor/zezozor_engine.h>

#include <benchmark/benchmark.h>
#include <cairomm/context.h>

#include <memory>
#include <random>

namespace {

using namespace diro::games;

// A level in play that keeps spraying at the fire, so droplets are always in flight.
class Play {
 public:
  Play() { restart(); }

  void frame() {
    auto state = engine_->snapshot();
    if (state->outcome != ZezozorOutcome::playing) {
      restart();
      state = engine_->snapshot();
    }
    if (state->water < 15) engine_->setRefilling(true);
    if (!state->refilling) {
      engine_->rotateAim(signedAngleDelta(state->aimAngle, state->orbitAngle + M_PI) * 0.8);
      engine_->setSpitting(true);
    }
    engine_->step(1.0 / 60);
  }
  const ZezozorEngine& engine() const { return *engine_; }

 private:
  void restart() {
    engine_ = std::make_unique<ZezozorEngine>(30, 0, [this] { return uniform_(random_); });
    engine_->begin();
  }

  std::mt19937_64 random_{42};
  std::uniform_real_distribution<double> uniform_{0, 1};
  std::unique_ptr<ZezozorEngine> engine_;
};

void BM_ZezozorEngineStep(benchmark::State& bench) {
  Play play;
  for (auto _ : bench) {
    play.frame();
    benchmark::DoNotOptimize(play.engine().snapshot());
  }
}
BENCHMARK(BM_ZezozorEngineStep);

void BM_ZezozorFrame(benchmark::State& bench) {
  Play play;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 400, 800);
  auto cr = Cairo::Context::create(surface);
  for (auto _ : bench) {
    play.frame();
    const ZezozorVaultPainter vault(play.engine().snapshot()->snowMode());
    vault.paint(cr, {400, 800});
    const ZezozorArenaPainter arena(play.engine().snapshot(), play.engine().rules(), {}, {}, false);
    cr->save();
    cr->translate(8, 100);
    arena.paint(cr, {384, 384});
    cr->restore();
    surface->flush();
    benchmark::DoNotOptimize(surface->get_data());
  }
}
BENCHMARK(BM_ZezozorFrame);

}  // namespace
