// The colour catalogue's two lookups, each against a yardstick:
//  - naming a colour (its family file's binary search and the naming rule) over random colours
//    of one family, against std::lower_bound over the same family file's records in memory;
//  - a search page of three words (the block walk over the word positions) against a hex-code
//    search, which finds its one colour directly.

#include <diro/paint/ostrel_color_catalog.h>
#include <diro/platform/asset_bundle.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace diro;

std::shared_ptr<paint::DiroOstrelColorCatalog> catalog() {
  static std::shared_ptr<paint::DiroOstrelColorCatalog> shared = [] {
    platform::AssetBundle::setRootForTesting(DIRO_ASSETS_ROOT);
    return platform::runUntilComplete(paint::DiroOstrelColorCatalog::load());
  }();
  return shared;
}

std::vector<std::uint32_t> familyRecords() {
  std::ifstream in(std::string(DIRO_ASSETS_ROOT) + "/assets/ostrel/colors/family-09.bin", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const std::string file = bytes.str();
  std::vector<std::uint32_t> records(file.size() / 4);
  for (std::size_t i = 0; i < records.size(); ++i) {
    const auto* at = reinterpret_cast<const unsigned char*>(file.data() + 4 * i);
    records[i] = at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
  }
  return records;
}

// The same random colours of one family for both sides.
std::vector<std::uint32_t> sample(const std::vector<std::uint32_t>& records) {
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, records.size() - 1);
  std::vector<std::uint32_t> colors(4096);
  for (std::uint32_t& color : colors) color = records[pick(random)];
  return colors;
}

void YardstickLowerBound(benchmark::State& state) {
  const std::vector<std::uint32_t> records = familyRecords();
  const std::vector<std::uint32_t> colors = sample(records);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto found = std::lower_bound(records.begin(), records.end(), colors[i++ % colors.size()]);
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(YardstickLowerBound);

void ColorByRgb(benchmark::State& state) {
  const std::shared_ptr<paint::DiroOstrelColorCatalog> colors = catalog();
  const std::vector<std::uint32_t> wanted = sample(familyRecords());
  std::size_t i = 0;
  for (auto _ : state) {
    paint::DiroOstrelColor named = platform::runUntilComplete(colors->color(wanted[i++ % wanted.size()]));
    benchmark::DoNotOptimize(named);
  }
}
BENCHMARK(ColorByRgb);

void YardstickHexSearch(benchmark::State& state) {
  const std::shared_ptr<paint::DiroOstrelColorCatalog> colors = catalog();
  for (auto _ : state) {
    paint::DiroOstrelColorPage page = platform::runUntilComplete(colors->search("#3366FF"));
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(YardstickHexSearch);

void ThreeWordSearchPage(benchmark::State& state) {
  const std::shared_ptr<paint::DiroOstrelColorCatalog> colors = catalog();
  // Two name prefixes and a colour word: the walk looks at blocks of Azure and Blue.
  for (auto _ : state) {
    paint::DiroOstrelColorPage page = platform::runUntilComplete(colors->search("a blue e"));
    benchmark::DoNotOptimize(page);
  }
}
BENCHMARK(ThreeWordSearchPage);

}  // namespace
