// One receipt written into a Riduzoviv store of 1 MB and of 32 MB (the whole file is encoded,
// compared with what the store last saw, written beside the target, flushed and renamed, with
// the two chmod runs), against writing the same bytes once with the platform's private-file
// writer, the least an atomic rewrite of that file costs.

#include <diro/coordinator/riduzoviv_store.h>
#include <diro/platform/private_files.h>
#include <diro/platform/task.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using diro::coordinator::RiduzovivStore;

// A HOME of its own, so the benchmark never touches the user's journal.
const std::filesystem::path& benchHome() {
  static const std::filesystem::path home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "riduzoviv-bench-XXXXXX").string();
    const char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    ::setenv("HOME", made, 1);
    return std::filesystem::path(made);
  }();
  return home;
}

// A loaded store of about `bytes` bytes of receipts, as a long run leaves it.
std::shared_ptr<RiduzovivStore> storeOf(std::size_t bytes, const std::string& uid) {
  benchHome();
  auto store = RiduzovivStore::onDevice(uid);
  std::filesystem::remove(store->file());
  diro::platform::runUntilComplete(store->load());
  const std::string result(900, 'r');
  for (std::size_t i = 0; i * 1000 < bytes; ++i) {
    (*store->operations())["report-1/op-" + std::to_string(i)] = "done:" + result;
  }
  diro::platform::runUntilComplete(store->save("A journal entry.", {}), std::chrono::minutes(2));
  return store;
}

void BM_Checkpoint(benchmark::State& state) {
  auto store = storeOf(static_cast<std::size_t>(state.range(0)) << 20, "bench-" + std::to_string(state.range(0)));
  int n = 0;
  for (auto _ : state) {
    diro::platform::runUntilComplete(store->checkpoint("report-2/op", "started " + std::to_string(++n)),
                                     std::chrono::minutes(2));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(std::filesystem::file_size(store->file())));
}
BENCHMARK(BM_Checkpoint)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PrivateFileWrite(benchmark::State& state) {
  auto store = storeOf(static_cast<std::size_t>(state.range(0)) << 20, "baseline-" + std::to_string(state.range(0)));
  const std::size_t size = std::filesystem::file_size(store->file());
  const std::string content(size, 'x');
  const std::filesystem::path target = benchHome() / "baseline.json";
  for (auto _ : state) diro::platform::writePrivateFile(target, content);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_PrivateFileWrite)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
