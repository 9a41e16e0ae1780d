// What the package inspection costs beyond the hashing itself: the generated package (every
// packaged theme and event, short tones) inspected from disk, against one SHA-256 over the
// same bytes already in memory.

#include <diro/platform/crypto.h>
#include <diro/platform/task.h>
#include <diro/sound/os_sound_package_inspection.h>
#include <diro/testing/generated_sound_package.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using diro::testing::GeneratedSoundPackage;

// Writes the generated package to a temporary directory once and joins its theme files in memory,
// so that one benchmark reads from disk what the other hashes from a single buffer. The process id
// in the directory name keeps runs at the same time apart, and the destructor removes the
// directory.
struct WrittenPackage {
  WrittenPackage() {
    root = fs::temp_directory_path() / ("diro-sound-bench-" + std::to_string(::getpid()));
    package.writeTo(root);
    for (const auto& [path, bytes] : package.themeFiles) allBytes += bytes;
  }
  ~WrittenPackage() { fs::remove_all(root); }
  GeneratedSoundPackage package;
  fs::path root;
  std::string allBytes;
};

// Built on the first call and shared by both benchmarks, so repeated runs of a benchmark function
// do not write the package again.
WrittenPackage& written() {
  static WrittenPackage package;
  return package;
}

void BM_InspectPackage(benchmark::State& state) {
  // This call also writes the package if nothing has yet, so it has to stay ahead of the timed
  // loop.
  const auto resolver = diro::sound::DiroOsSoundAssetResolver::at(written().root);
  for (auto _ : state) {
    auto inventory = diro::platform::runUntilComplete(diro::sound::inspectOsSoundPackage(resolver));
    benchmark::DoNotOptimize(inventory.totalBytes);
  }
  // Both benchmarks count the same bytes, so their throughputs can be compared directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(written().allBytes.size()));
  state.counters["files"] = static_cast<double>(written().package.themeFiles.size());
}
BENCHMARK(BM_InspectPackage)->Unit(benchmark::kMillisecond);

void BM_HashSameBytesInOneBuffer(benchmark::State& state) {
  const std::string& bytes = written().allBytes;
  for (auto _ : state) benchmark::DoNotOptimize(diro::platform::sha256Hex(bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_HashSameBytesInOneBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
