// The Bible's heavy steps, each of which runs on a worker while a page shows its progress:
// decoding the sealed edition, a verse search, and building and validating the complete
// campaign (about 2,400 scenes, every passage checked verse by verse).

#include <diro/bible/bible_story.h>
#include <diro/bible/elvar_bible.h>
#include <diro/platform/json.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using namespace diro;

std::string readAsset(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::filesystem::path kBibleAssets = std::filesystem::path(DIRO_ELVAR_ASSET).parent_path();

const std::shared_ptr<const bible::ElvarBible>& edition() {
  static const auto decoded = bible::ElvarBible::fromBytes(readAsset(DIRO_ELVAR_ASSET));
  return decoded;
}

void BM_ElvarDecode(benchmark::State& state) {
  const std::string bytes = readAsset(DIRO_ELVAR_ASSET);
  for (auto _ : state) benchmark::DoNotOptimize(bible::ElvarBible::fromBytes(bytes));
}
BENCHMARK(BM_ElvarDecode)->Unit(benchmark::kMillisecond);

void BM_ElvarSearchCommonWord(benchmark::State& state) {
  const auto& bible = *edition();
  for (auto _ : state) benchmark::DoNotOptimize(bible.search("delight"));
}
BENCHMARK(BM_ElvarSearchCommonWord)->Unit(benchmark::kMillisecond);

void BM_CampaignBuild(benchmark::State& state) {
  const auto& bible = *edition();
  const platform::Json story = platform::parseJson(readAsset(kBibleAssets / "living_bible_story.json"));
  std::vector<platform::Json> entries;
  for (const char* pack : {"living_bible_books_01_18.json", "living_bible_books_19_39.json",
                           "living_bible_books_40_66.json"}) {
    const platform::Json decoded = platform::parseJson(readAsset(kBibleAssets / pack));
    for (const platform::Json& entry : decoded.at("chapters")) entries.push_back(entry);
  }
  for (auto _ : state) benchmark::DoNotOptimize(bible::BibleStory::withChapters(story, entries, bible));
}
BENCHMARK(BM_CampaignBuild)->Unit(benchmark::kMillisecond);

}  // namespace
