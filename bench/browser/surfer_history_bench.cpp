// A Dodure history of 20,000 entries, reloaded by its controller after a save changed one
// entry on disk (every other row is the entry already read, so no address is parsed or hashed
// again), against parsing the same file's JSON alone. The reload reads the file off the main
// loop, parses it, keys every row and builds the lists.

#include <diro/browser/surfer_store.h>
#include <diro/platform/main_loop.h>
#include <diro/platform/task.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using diro::browser::SurferController;
using diro::browser::SurferEntryRef;
using diro::browser::SurferFileStore;
using diro::browser::SurferSiteRef;
using diro::platform::Json;
using diro::platform::Task;

constexpr int kEntries = 20000;

std::filesystem::path historyHome() {
  static const std::filesystem::path home = [] {
    char pattern[] = "/var/tmp/surfer-bench.XXXXXX";
    return std::filesystem::path(::mkdtemp(pattern));
  }();
  return home;
}

// The history with entry `marked` bookmarked (none when negative).
std::string historyText(int marked = -1) {
  std::string rows;
  for (int i = 0; i < kEntries; ++i) {
    if (i) rows += ',';
    rows += "{\"url\":\"https://site" + std::to_string(i) +
            ".example.com/path?b=2&a=1\",\"title\":\"Site " + std::to_string(i) +
            "\",\"why\":\"A useful place to learn something new.\",\"discoveredAt\":"
            "\"2026-12-18T01:02:03.000Z\",\"openedAt\":null,\"disposedAt\":null,\"bookmarked\":" +
            std::string(i == marked ? "true" : "false") + "}";
  }
  return "{\"protocol\":\"ostrel.surfer.history.v1\",\"owner\":\"uid\",\"entries\":[" + rows + "]}";
}

void BM_ParseHistoryJson(benchmark::State& state) {
  const std::string text = historyText();
  for (auto _ : state) benchmark::DoNotOptimize(Json::parse(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseHistoryJson)->Unit(benchmark::kMillisecond);

void BM_ReloadAfterOneSave(benchmark::State& state) {
  auto store = SurferFileStore::forOwner("uid", historyHome());
  std::filesystem::create_directories(store->path().parent_path());
  auto put = [&](const std::string& text) {
    std::ofstream(store->path(), std::ios::trunc) << text;
    std::filesystem::permissions(store->path(),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  };
  const std::string versions[] = {historyText(7), historyText(8)};
  put(historyText());
  auto probe = [] { return std::optional<std::string>("uid"); };
  auto discover = [](std::vector<SurferEntryRef>) -> Task<std::vector<SurferSiteRef>> {
    co_return std::vector<SurferSiteRef>();
  };
  SurferController controller(discover, probe, "uid", store);
  diro::platform::runUntilComplete(controller.recommendations(), std::chrono::minutes(5));
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    put(versions[round++ % 2]);  // a save changed one entry
    state.ResumeTiming();
    diro::platform::runUntilComplete(controller.recommendations(), std::chrono::minutes(5));
  }
  if (controller.entries().size() != kEntries) state.SkipWithError("the history changed size");
}
BENCHMARK(BM_ReloadAfterOneSave)->Unit(benchmark::kMillisecond);

}  // namespace
