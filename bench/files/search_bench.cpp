// The name search below a folder (DiroLocalFileIntelligence) against the yardstick, a plain
// recursive walk with the same name test (hidden names skipped, links not followed, the
// query lower-cased and found anywhere in the lower-cased name), on a generated tree of 300
// folders (the root, 23 folders and 12 sub-folders in each: all of them within the search's
// limit) with 12 files in each sub-folder. Almost nothing matches, so both walk the whole tree.

#include <diro/files/local_file_intelligence.h>
#include <diro/platform/task.h>
#include <diro/platform/text_helpers.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class GeneratedTree {
 public:
  GeneratedTree() {
    char pattern[] = "/tmp/diro-search-bench-XXXXXX";
    root_ = mkdtemp(pattern);
    for (int top = 0; top < 23; ++top) {
      const fs::path outer = root_ / ("Album " + std::to_string(top));
      for (int sub = 0; sub < 12; ++sub) {
        const fs::path folder = outer / ("Disc " + std::to_string(sub));
        fs::create_directories(folder);
        for (int file = 0; file < 12; ++file) std::ofstream(folder / ("track-" + std::to_string(file) + ".ogg"));
      }
    }
    std::ofstream(root_ / "Album 7" / "Disc 3" / "Needle in the hay.mp3");
    fs::create_directories(root_ / ".cache" / "needle");
  }
  ~GeneratedTree() { fs::remove_all(root_); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

const GeneratedTree& tree() {
  static const GeneratedTree generated;
  return generated;
}

std::size_t plainWalk(const fs::path& root, const std::string& query) {
  const std::string q = diro::platform::diroLowerCased(diro::platform::diroTrimmedText(query));
  std::size_t found = 0;
  for (auto entry = fs::recursive_directory_iterator(root); entry != fs::recursive_directory_iterator(); ++entry) {
    const std::string name = entry->path().filename().string();
    if (name.front() == '.') {
      entry.disable_recursion_pending();
      continue;
    }
    if (diro::platform::diroLowerCased(name).find(q) != std::string::npos) ++found;
  }
  return found;
}

void BM_LocalFileSearch(benchmark::State& state) {
  const std::string root = tree().root().string();
  for (auto _ : state) {
    auto results = diro::platform::runUntilComplete(diro::files::DiroLocalFileIntelligence().search(root, "NEEDLE"));
    benchmark::DoNotOptimize(results);
    if (results.size() != 1) state.SkipWithError("the search missed the needle");
  }
}
BENCHMARK(BM_LocalFileSearch)->Unit(benchmark::kMillisecond);

void BM_PlainRecursiveWalk(benchmark::State& state) {
  for (auto _ : state) {
    const std::size_t found = plainWalk(tree().root(), "NEEDLE");
    benchmark::DoNotOptimize(found);
    if (found != 1) state.SkipWithError("the walk missed the needle");
  }
}
BENCHMARK(BM_PlainRecursiveWalk)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
