// The second Bible text and verse memory: the repository's load (read, UTF-8 check and the
// position scan on a worker, the canon check) against the yardstick of parsing the same asset
// into a JSON tree; and a verse search and a collection over every verse against a plain scan of
// texts lowered beforehand for the same terms.

#include <diro/bible/bible_repository.h>
#include <diro/bible/verse_discovery.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/json.h>
#include <diro/platform/main_loop.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace diro;

const std::filesystem::path kBundle = std::filesystem::path(DIRO_BIBLEDOC_ASSET).parent_path().parent_path().parent_path();

std::string readAsset() {
  std::ifstream in(DIRO_BIBLEDOC_ASSET, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void BM_RepositoryLoad(benchmark::State& state) {
  platform::AssetBundle::setRootForTesting(kBundle);
  for (auto _ : state) {
    bible::DiroBibleRepository repository;
    platform::runUntilComplete(repository.load());
    benchmark::DoNotOptimize(repository.loaded());
  }
}
BENCHMARK(BM_RepositoryLoad)->Unit(benchmark::kMillisecond);

// The yardstick: the same bytes, already read, parsed into a tree.
void BM_YardstickJsonTree(benchmark::State& state) {
  const std::string bytes = readAsset();
  for (auto _ : state) benchmark::DoNotOptimize(platform::parseJson(bytes));
}
BENCHMARK(BM_YardstickJsonTree)->Unit(benchmark::kMillisecond);

const bible::RememberThatVerseRepository& verses() {
  static bible::DiroBibleRepository bible;
  static bible::RememberThatVerseRepository repository(bible);
  static const bool loaded = [] {
    platform::AssetBundle::setRootForTesting(kBundle);
    platform::runUntilComplete(repository.load());
    return true;
  }();
  (void)loaded;
  return repository;
}

void BM_SearchTwoWords(benchmark::State& state) {
  const auto& repository = verses();
  for (auto _ : state) benchmark::DoNotOptimize(repository.search("fear not"));
}
BENCHMARK(BM_SearchTwoWords)->Unit(benchmark::kMillisecond);

void BM_CategoryPopular(benchmark::State& state) {
  const auto& repository = verses();
  for (auto _ : state) benchmark::DoNotOptimize(repository.category(bible::VerseDiscoveryCategory::popular));
}
BENCHMARK(BM_CategoryPopular)->Unit(benchmark::kMillisecond);

// The yardstick: every verse's reference and text lowered beforehand, scanned once for the two
// words of the search (no limit, no copies of the verses found).
void BM_YardstickPreLoweredScan(benchmark::State& state) {
  std::vector<std::string> lowered;
  const auto& repository = verses();
  for (const std::string& book : bible::DiroBibleRepository::books()) {
    for (int chapter : repository.chapters(book)) {
      for (const bible::RememberedVerse& verse : repository.verses(book, chapter)) {
        std::string text = verse.reference() + " " + verse.text;
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        lowered.push_back(std::move(text));
      }
    }
  }
  for (auto _ : state) {
    int matches = 0;
    for (const std::string& text : lowered) {
      if (text.find("fear") != std::string::npos && text.find("not") != std::string::npos) ++matches;
    }
    benchmark::DoNotOptimize(matches);
  }
}
BENCHMARK(BM_YardstickPreLoweredScan)->Unit(benchmark::kMillisecond);

}  // namespace
