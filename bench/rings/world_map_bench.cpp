// The world giving map on a generated world of 100,000 points (250 countries, each one shape
// of 400 points on a wobbly ring): one whole paint of the map into a 1440 x 720 surface, and
// the hit test of a tap that lands in no shape (so every shape is tried), each against the
// yardstick of one cairo fill of the same 100,000 points as a single path.

#include <diro/rings/daza_ra_map_geometry.h>
#include <diro/rings/pages/daza_ra_map.h>

#include <benchmark/benchmark.h>
#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace diro::rings;

constexpr int kCountries = 250;
constexpr int kPointsPerShape = 400;
constexpr DazaRaMapSize kSize{1440, 720};

struct World {
  std::shared_ptr<const std::vector<DazaRaCountry>> countries;
  std::shared_ptr<const std::vector<DazaRaShape>> shapes;
};

std::string codeOf(int i) { return {static_cast<char>('A' + i / 26), static_cast<char>('A' + i % 26)}; }

const World& world() {
  static const World built = [] {
    std::vector<DazaRaCountry> countries;
    std::vector<DazaRaShape> shapes;
    for (int i = 0; i < kCountries; ++i) {
      // A grid of 25 x 10 cells over the world, each country a ring inside its cell.
      const double longitude = -180 + 7.2 + (i % 25) * 14.4;
      const double latitude = -90 + 9 + (i / 25) * 18.0;
      DazaRaCountry country;
      country.code = codeOf(i);
      country.name = "Country " + country.code;
      country.longitude = longitude;
      country.latitude = latitude;
      countries.push_back(country);
      std::vector<DazaRaPoint> ring;
      for (int p = 0; p < kPointsPerShape; ++p) {
        const double angle = 2 * std::numbers::pi * p / kPointsPerShape;
        const double radius = 5 + std::sin(angle * 7 + i) * 1.5;
        ring.push_back({longitude + radius * std::cos(angle), latitude + radius * std::sin(angle) * 1.2});
      }
      shapes.push_back({country.code, {{ring}}});
    }
    return World{std::make_shared<const std::vector<DazaRaCountry>>(std::move(countries)),
                 std::make_shared<const std::vector<DazaRaShape>>(std::move(shapes))};
  }();
  return built;
}

void paintMap(benchmark::State& state) {
  const World& w = world();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kSize.width, kSize.height);
  auto cr = Cairo::Context::create(surface);
  diro::rings::pages::DazaRaWorldPaintResources resources;
  std::set<std::string> codes;
  for (const DazaRaCountry& c : *w.countries) codes.insert(c.code);
  auto countryCodes = std::make_shared<const std::set<std::string>>(codes);
  diro::rings::pages::DazaRaWorldPaint paint{w.countries, w.shapes, std::string("AB"), false, 1, countryCodes,
                                             countryCodes};
  for (auto _ : state) {
    diro::rings::pages::paintDazaRaWorld(cr, kSize, paint, resources);
    surface->flush();
  }
}

void hitTestMiss(benchmark::State& state) {
  const World& w = world();
  // The corner of the first cell: inside no shape and far from every marker.
  const DazaRaMapPoint tap = dazaRaProject(-179.5, -89.5, kSize);
  for (auto _ : state) benchmark::DoNotOptimize(dazaRaCountryAt(*w.countries, tap, *w.shapes, kSize, 1));
}

void singleCairoFill(benchmark::State& state) {
  const World& w = world();
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, kSize.width, kSize.height);
  auto cr = Cairo::Context::create(surface);
  cr->scale(kSize.width / 360, kSize.height / 180);
  cr->translate(180, 90);
  cr->scale(1, -1);
  for (auto _ : state) {
    cr->begin_new_path();
    for (const DazaRaShape& shape : *w.shapes) {
      for (const auto& ring : shape.path.rings) {
        cr->move_to(ring.front().x, ring.front().y);
        for (std::size_t i = 1; i < ring.size(); ++i) cr->line_to(ring[i].x, ring[i].y);
        cr->close_path();
      }
    }
    cr->set_source_rgb(0.2, 0.4, 0.5);
    cr->fill();
    surface->flush();
  }
}

BENCHMARK(paintMap)->Unit(benchmark::kMillisecond);
BENCHMARK(hitTestMiss)->Unit(benchmark::kMicrosecond);
BENCHMARK(singleCairoFill)->Unit(benchmark::kMillisecond);

}  // namespace
