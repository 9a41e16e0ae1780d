// One frame of the loading emblem: the turning 12,000-point mesh against the flat aleph, at
// the largest size pages use (88 x 88).

#include <diro/dashboard/aleph_painter.h>

#include <benchmark/benchmark.h>
#include <cairomm/surface.h>

#include <cmath>
#include <random>

namespace {

// Makes a repeatable cloud of points: x and y lie between -50 and 50, and z is divided by 5 to lie
// between -10 and 10. Braces evaluate left to right, so the draws are taken in x, y, z order.
diro::dashboard::AlephMesh meshOf(std::size_t points) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-50, 50);
  diro::dashboard::AlephMesh mesh;
  for (std::size_t i = 0; i < points; ++i) {
    mesh.vertices.push_back({coordinate(random), coordinate(random), coordinate(random) / 5});
  }
  return mesh;
}

void BM_AlephMeshFrame(benchmark::State& state) {
  const diro::dashboard::AlephMesh mesh = meshOf(diro::dashboard::AlephMesh::kMaxPoints);
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 88, 88);
  auto cr = Cairo::Context::create(surface);
  double angle = 0;
  for (auto _ : state) {
    diro::dashboard::paintAlephMesh(cr, mesh, angle, 88, 88, 0xFF2A3A5A);
    // Advancing the angle gives each frame a new orientation, so no two successive frames repeat
    // the same work.
    angle += 0.02;
    // The painter's result is only pixels in memory; this makes the compiler treat those writes as
    // observed.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_AlephMeshFrame);

void BM_FlatAlephFrame(benchmark::State& state) {
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, 88, 88);
  auto cr = Cairo::Context::create(surface);
  for (auto _ : state) {
    // Size and colour match the mesh frame, leaving the painter as the difference between the two
    // figures.
    diro::dashboard::paintFlatAleph(cr, 88, 88, 0xFF2A3A5A);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FlatAlephFrame);

}  // namespace
