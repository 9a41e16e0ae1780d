// The persona context and the chef's passage pick over generated libraries of about 3 MB,
// against one plain case-insensitive substring scan of the same text (the least any search of
// it costs).

#include <diro/coordinator/chef_corpus.h>
#include <diro/coordinator/zazev_corpus.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace {

using diro::coordinator::DiroChefCorpus;
using diro::coordinator::ZazevCorpusRetriever;
using diro::platform::Json;

// Six of these words (patience, grow, through, long, winter, grief) are in the generated
// vocabulary, so the query meets real matches.
constexpr const char* kQuery = "How can patience grow through the long winter of grief";

// 300 texts of about 10,000 characters of words drawn from a small vocabulary, so that the
// query's words occur with realistic frequencies.
std::vector<std::string> generatedTexts() {
  // Holds words of the persona query, the chef's query and the plain scan's needle. Removing one
  // of those changes how often that search matches, and so its figure.
  static const std::vector<std::string> vocabulary = {
      "patience", "winter", "grief", "garden", "letters", "morning", "river", "bread", "garlic",
      "butter", "roasted", "season", "prayer", "quiet", "long", "grow", "through", "hands",
      "window", "kitchen", "light", "stone", "harvest", "cream", "wine", "friend", "road"};
  // A fixed seed with plain remainders, instead of a library distribution, gives the same texts on
  // every standard library, which keeps figures comparable between machines.
  std::mt19937 random(42);
  std::vector<std::string> texts;
  for (int file = 0; file < 300; ++file) {
    std::string text;
    // The length is checked before a word is added, so a text ends slightly over the limit: at
    // most 9,999 + 8 for "patience" + 2 for ". ", or 10,009 characters.
    while (text.size() < 10000) {
      text += vocabulary[random() % vocabulary.size()];
      // About one word in twelve closes a sentence, so sentences average twelve words.
      text += (random() % 12 == 0) ? ". " : " ";
    }
    texts.push_back(std::move(text));
  }
  return texts;
}

// Generated on the first call and kept for the life of the program, so all three benchmarks read
// identical texts.
const std::vector<std::string>& texts() {
  static const std::vector<std::string> generated = generatedTexts();
  return generated;
}

void BM_PlainSubstringScan(benchmark::State& state) {
  const std::string needle = "patience grow";
  for (auto _ : state) {
    std::size_t hits = 0;
    for (const std::string& text : texts()) {
      // The search stops at a text's first match, so hits counts texts that contain the needle,
      // not its occurrences.
      auto found = std::search(text.begin(), text.end(), needle.begin(), needle.end(), [](char a, char b) {
        // The casts matter because std::tolower is undefined for a negative char other than EOF.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      });
      hits += found != text.end();
    }
    benchmark::DoNotOptimize(hits);
  }
}
BENCHMARK(BM_PlainSubstringScan)->Unit(benchmark::kMillisecond);

void BM_ZazevContextFor(benchmark::State& state) {
  Json corpus = Json::array();
  for (std::size_t i = 0; i < texts().size(); ++i) {
    corpus.push_back({{"filename", "letters-" + std::to_string(i)}, {"source", "Letters"}, {"content", texts()[i]}});
  }
  // The retriever is built once before the loop; only contextFor is timed.
  const ZazevCorpusRetriever retriever = ZazevCorpusRetriever::fromDecoded({{"corpus", corpus}});
  for (auto _ : state) benchmark::DoNotOptimize(retriever.contextFor(kQuery));
}
BENCHMARK(BM_ZazevContextFor)->Unit(benchmark::kMillisecond);

void BM_ChefRetrieveCreative(benchmark::State& state) {
  Json books = Json::array();
  for (std::size_t i = 0; i < texts().size(); ++i) {
    // These rows name their file under "file_name", while the persona's rows above use "filename".
    books.push_back({{"file_name", "book-" + std::to_string(i)}, {"content", texts()[i]}});
  }
  const DiroChefCorpus corpus = DiroChefCorpus::fromJson({{"books", books}});
  // Reseeded whenever the benchmark function is entered, so each run starts from the same
  // generator state.
  std::mt19937 random(7);
  for (auto _ : state) benchmark::DoNotOptimize(corpus.retrieveCreative("roasted garlic bread with butter", random));
}
BENCHMARK(BM_ChefRetrieveCreative)->Unit(benchmark::kMillisecond);

}  // namespace
