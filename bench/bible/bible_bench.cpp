// The Bible's heavy steps, each of which runs on a worker while a page shows its progress:
// decoding the sealed edition, verse searches (a common word, a rare query, a word that is in no
// verse), and building and validating the complete campaign (about 2,400 scenes, every passage
// checked verse by verse). The yardstick of a search is std::string::find over the same verse
// texts joined into one string, counting the same matches.

#include <diro/bible/bible_story.h>
#include <diro/bible/elvar_bible.h>
#include <diro/platform/json.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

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

// Every verse's text, one after another, a line feed between them.
const std::string& joinedText() {
  static const std::string joined = [] {
    std::string text;
    for (const bible::ElvarVerse* verse : edition()->verses()) {
      text += verse->text();
      text += '\n';
    }
    return text;
  }();
  return joined;
}

// A rare query: the stand-in edition repeats a vocabulary of about 300 words, so no single word
// is rare in it; the query is the pair of adjacent lower-case words that stands in the fewest
// verses (the first in alphabetical order among those), so the search reads the whole Bible and
// finds little.
const std::string& rareWord() {
  static const std::string query = [] {
    std::map<std::string, int> verses;
    for (const bible::ElvarVerse* verse : edition()->verses()) {
      std::vector<std::string> words;
      std::string current;
      bool lower = true;
      for (char c : verse->text() + " ") {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter) {
          current += c;
          lower = lower && c >= 'a';
          continue;
        }
        if (!current.empty()) words.push_back(lower ? current : std::string());
        current.clear();
        lower = true;
      }
      std::set<std::string> pairs;
      for (std::size_t i = 1; i < words.size(); ++i) {
        if (!words[i - 1].empty() && !words[i].empty()) pairs.insert(words[i - 1] + " " + words[i]);
      }
      for (const std::string& pair : pairs) ++verses[pair];
    }
    const auto rarest = std::min_element(verses.begin(), verses.end(),
                                         [](const auto& a, const auto& b) { return a.second < b.second; });
    if (rarest == verses.end()) std::abort();
    return rarest->first;
  }();
  return query;
}

// A miss that starts like a word of the text, so neither side can skip ahead on its first letter.
constexpr const char* kMissingWord = "shepherdess";

// The yardstick: the verses whose text holds `needle`, found with std::string::find over the
// joined texts, at most as many as a search returns.
std::size_t findAll(const std::string& text, const std::string& needle) {
  std::size_t found = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos && found < bible::ElvarBible::kSearchLimit;
       at = text.find(needle, at + needle.size())) {
    ++found;
  }
  return found;
}

void searchFor(benchmark::State& state, const std::string& word) {
  const auto& bible = *edition();
  std::size_t results = 0;
  for (auto _ : state) {
    auto found = bible.search(word);
    results = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["results"] = static_cast<double>(results);
}

void yardstickFor(benchmark::State& state, const std::string& word) {
  const std::string& text = joinedText();
  std::size_t results = 0;
  for (auto _ : state) {
    results = findAll(text, word);
    benchmark::DoNotOptimize(results);
  }
  state.counters["results"] = static_cast<double>(results);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_ElvarSearchCommonWord(benchmark::State& state) { searchFor(state, "delight"); }
BENCHMARK(BM_ElvarSearchCommonWord)->Unit(benchmark::kMillisecond);
void BM_FindCommonWord(benchmark::State& state) { yardstickFor(state, "delight"); }
BENCHMARK(BM_FindCommonWord)->Unit(benchmark::kMillisecond);

void BM_ElvarSearchRareWord(benchmark::State& state) {
  state.SetLabel(rareWord());
  searchFor(state, rareWord());
}
BENCHMARK(BM_ElvarSearchRareWord)->Unit(benchmark::kMillisecond);
void BM_FindRareWord(benchmark::State& state) {
  state.SetLabel(rareWord());
  yardstickFor(state, rareWord());
}
BENCHMARK(BM_FindRareWord)->Unit(benchmark::kMillisecond);

void BM_ElvarSearchMiss(benchmark::State& state) {
  if (joinedText().find(kMissingWord) != std::string::npos) std::abort();
  searchFor(state, kMissingWord);
}
BENCHMARK(BM_ElvarSearchMiss)->Unit(benchmark::kMillisecond);
void BM_FindMiss(benchmark::State& state) { yardstickFor(state, kMissingWord); }
BENCHMARK(BM_FindMiss)->Unit(benchmark::kMillisecond);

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
