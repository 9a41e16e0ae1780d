// One frame of the sleep clock's face at the phone's size (a 317-pixel square in 360 x 720),
// painted into the face's own layer: with the artwork's caches, as in the frames of a pulse
// (same hand angle and glow) and at each new second (a new hand angle), against a fresh artwork
// that works out every paint, gradient and the geometry again for each frame (the yardstick);
// and the artwork's preparation alone, from its caches and fresh.

#include "clock_artwork.h"

#include <benchmark/benchmark.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <memory>
#include <numbers>

namespace {

using diro::devices::DiroClockMoment;
using diro::devices::diroLocalTimeOf;
using diro::devices::clock::ClockArtwork;
using diro::devices::clock::DiroClockPainter;

constexpr int kSide = 317;

struct Frame {
  Cairo::RefPtr<Cairo::ImageSurface> surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kSide, kSide);
  Cairo::RefPtr<Cairo::Context> cr = Cairo::Context::create(surface);
  DiroClockMoment moment = DiroClockMoment::from(diroLocalTimeOf(std::chrono::system_clock::time_point(
      std::chrono::seconds(1767225600 + 12 * 3600 + 5))));  // 12:00:05, the glow at its peak

  void clear() {
    cr->set_operator(Cairo::OPERATOR_CLEAR);
    cr->paint();
    cr->set_operator(Cairo::OPERATOR_OVER);
  }
};

// Frames painted one after another; `next` gives the painter of each.
template <class Next>
void paintFrames(benchmark::State& state, Next next) {
  Frame frame;
  for (auto _ : state) {
    frame.clear();
    next(frame).paint(frame.cr, kSide, kSide);
    frame.surface->flush();
    benchmark::ClobberMemory();
  }
}

void BM_FaceFromTheCachesPulseFrame(benchmark::State& state) {
  ClockArtwork artwork;
  double pulse = 0;
  paintFrames(state, [&](Frame& frame) {
    pulse = pulse >= 1 ? 0 : pulse + 0.1;
    return DiroClockPainter{&artwork, frame.moment, pulse, 0, 1};
  });
}
BENCHMARK(BM_FaceFromTheCachesPulseFrame);

void BM_FaceFromTheCachesNewSecond(benchmark::State& state) {
  ClockArtwork artwork;
  paintFrames(state, [&](Frame& frame) {
    frame.moment.minuteAngle += 2 * std::numbers::pi / 3600;  // one second of the hand
    return DiroClockPainter{&artwork, frame.moment, 0, 0, 1};
  });
}
BENCHMARK(BM_FaceFromTheCachesNewSecond);

void BM_FaceRebuiltEveryFrame(benchmark::State& state) {
  std::unique_ptr<ClockArtwork> fresh;
  paintFrames(state, [&](Frame& frame) {
    fresh = std::make_unique<ClockArtwork>();
    return DiroClockPainter{fresh.get(), frame.moment, 0, 0, 1};
  });
}
BENCHMARK(BM_FaceRebuiltEveryFrame);

// The artwork's own work without the painting: what the caches keep from being done again.
void BM_PrepareFromTheCaches(benchmark::State& state) {
  ClockArtwork artwork;
  for (auto _ : state) {
    artwork.prepare(kSide, kSide, 1.0, 1);
    benchmark::DoNotOptimize(artwork.handEnd());
  }
}
BENCHMARK(BM_PrepareFromTheCaches);

void BM_PrepareFresh(benchmark::State& state) {
  for (auto _ : state) {
    ClockArtwork fresh;
    fresh.prepare(kSide, kSide, 1.0, 1);
    benchmark::DoNotOptimize(fresh.handEnd());
  }
}
BENCHMARK(BM_PrepareFresh);

}  // namespace
