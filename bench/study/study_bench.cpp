// The study workspace's two heavy worker steps, each beside its yardstick:
// - building the concordance index over the whole Elvar edition, against one pass of the
//   study word pattern over every verse (the least any index must do);
// - StudyModule::fromBytes of a 20 MiB records file, against SHA-256 plus a JSON parse of the
//   same bytes (the digest and the parse it cannot skip).
// Report the ratios of the pairs.

#include <diro/bible/elvar_bible.h>
#include <diro/platform/crypto.h>
#include <diro/platform/json.h>
#include <diro/study/study_module.h>
#include <diro/study/study_repository.h>
#include <diro/study/study_text.h>

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>

namespace {

using namespace diro;

std::string readAsset(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::vector<std::string>& verseTexts() {
  static const std::vector<std::string> texts = [] {
    auto bible = bible::ElvarBible::fromBytes(readAsset(DIRO_ELVAR_ASSET));
    std::vector<std::string> all;
    for (const bible::ElvarVerse* verse : bible->verses()) all.push_back(verse->text());
    return all;
  }();
  return texts;
}

void BM_ConcordanceIndex(benchmark::State& state) {
  const auto& texts = verseTexts();
  for (auto _ : state) benchmark::DoNotOptimize(study::StudyRepository::buildConcordanceIndex(texts));
}
BENCHMARK(BM_ConcordanceIndex)->Unit(benchmark::kMillisecond);

void BM_WordPatternPass(benchmark::State& state) {
  const auto& texts = verseTexts();
  for (auto _ : state) {
    std::size_t words = 0;
    for (const std::string& text : texts) words += study::studyWords(text).size();
    benchmark::DoNotOptimize(words);
  }
}
BENCHMARK(BM_WordPatternPass)->Unit(benchmark::kMillisecond);

// A lexicon records file of just under 20 MiB and its manifest.
struct LargeModule {
  std::string bytes;
  study::StudyModuleManifest manifest;
};

const LargeModule& largeModule() {
  static const LargeModule module = [] {
    platform::Json records = platform::Json::array();
    std::string bytes;
    for (int i = 0;; ++i) {
      records.push_back({{"id", "G" + std::to_string(i)},
                         {"original", "\xE1\xBC\x80\xCE\xB3\xCE\xAC\xCF\x80\xCE\xB7"},
                         {"gloss", "love"},
                         {"definition", std::string(400, 'd')}});
      if (records.size() % 1000 == 0) {
        bytes = platform::Json{{"schema", study::kStudyRecordsSchema}, {"records", records}}.dump();
        if (bytes.size() > study::kStudyRecordsByteLimit - 1000000) break;
      }
    }
    platform::Json manifest = {{"schema", study::kStudyModuleSchema}, {"id", "large"}, {"title", "Large"},
                               {"type", "lexicon"}, {"language", "grc"}, {"version", "1"}, {"license", "x"},
                               {"attribution", "x"}, {"sourceUrl", "https://example.org/large"},
                               {"referenceSystem", "elvar"}, {"sha256", platform::sha256Hex(bytes)},
                               {"recordCount", records.size()}};
    return LargeModule{bytes, study::StudyModuleManifest::fromJson(manifest)};
  }();
  return module;
}

void BM_ModuleFromBytes(benchmark::State& state) {
  const LargeModule& module = largeModule();
  for (auto _ : state) benchmark::DoNotOptimize(study::StudyModule::fromBytes(module.manifest, module.bytes));
}
BENCHMARK(BM_ModuleFromBytes)->Unit(benchmark::kMillisecond);

void BM_DigestAndParse(benchmark::State& state) {
  const LargeModule& module = largeModule();
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::sha256Hex(module.bytes));
    benchmark::DoNotOptimize(platform::parseJson(module.bytes));
  }
}
BENCHMARK(BM_DigestAndParse)->Unit(benchmark::kMillisecond);

}  // namespace
