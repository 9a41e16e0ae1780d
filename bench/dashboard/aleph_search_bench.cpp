// One reader search over 10,000 readings (the index's substring scan of one volume's search
// texts) against the yardstick: one std::string::find pass over the same texts joined into one
// string. Each iteration uses a new query, so the reader's cache never answers.

#include <diro/dashboard/aleph_reader_index.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using diro::dashboard::DiroAlephEntry;
using diro::dashboard::DiroAlephReaderIndex;
using diro::dashboard::DiroAlephVolume;

std::vector<DiroAlephEntry> readings() {
  static const char* kWords[] = {"light", "word", "mercy", "river", "stone", "morning", "shepherd", "voice"};
  std::vector<DiroAlephEntry> entries;
  for (int i = 1; i <= 10000; ++i) {
    std::string text;
    for (int w = 0; w < 24; ++w) text += std::string(kWords[(i * 7 + w * 3) % 8]) + " ";
    entries.push_back({DiroAlephVolume::aleph, i, 1 + i / 100, text});
  }
  return entries;
}

// A query found nowhere, different each time ("zq0", "zq1", ...), so both scans read all.
std::string missingQuery(std::int64_t n) { return "zq" + std::to_string(n % 1000); }

void BM_ReaderSearch(benchmark::State& state) {
  DiroAlephReaderIndex index;
  index.rebuild(readings());
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(index.visible(DiroAlephVolume::aleph, missingQuery(n++)).size());
}
BENCHMARK(BM_ReaderSearch);

void BM_YardstickJoinedFind(benchmark::State& state) {
  std::string joined;
  for (const DiroAlephEntry& entry : readings()) joined += entry.text + "\n";
  std::int64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(joined.find(missingQuery(n++)));
}
BENCHMARK(BM_YardstickJoinedFind);

}  // namespace
