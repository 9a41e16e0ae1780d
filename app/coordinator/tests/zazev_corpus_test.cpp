#include <diro/coordinator/zazev_corpus.h>

#include <gtest/gtest.h>

#include <cmath>

namespace diro::coordinator {
namespace {

using platform::Json;

Json corpusOf(std::vector<Json> entries) { return {{"corpus", entries}}; }

Json entry(const std::string& filename, const std::string& content, const std::string& source = "") {
  return {{"filename", filename}, {"source", source}, {"content", content}};
}

TEST(ZazevCorpus, Windows) {
  // 2,000 characters without spaces; the letter of each character tells its hundred.
  std::string unspacedText;
  for (int i = 0; i < 2000; ++i) unspacedText += static_cast<char>('a' + i / 100);
  const ZazevCorpusRetriever unspaced = ZazevCorpusRetriever::fromDecoded(corpusOf({entry("f", unspacedText)}));
  ASSERT_EQ(unspaced.passages().size(), 3u);
  EXPECT_EQ(unspaced.passages()[0].text, unspacedText.substr(0, 980));
  EXPECT_EQ(unspaced.passages()[1].text, unspacedText.substr(820, 980));
  EXPECT_EQ(unspaced.passages()[2].text, unspacedText.substr(1640));

  EXPECT_TRUE(ZazevCorpusRetriever::fromDecoded(corpusOf({entry("f", std::string(79, 'w'))})).passages().empty());
  EXPECT_EQ(ZazevCorpusRetriever::fromDecoded(corpusOf({entry("f", std::string(80, 'w'))})).passages().size(), 1u);

  // A window ends at the last space more than 500 characters in.
  const std::string words = std::string(600, 'a') + " " + std::string(600, 'b');
  const ZazevCorpusRetriever spaced = ZazevCorpusRetriever::fromDecoded(corpusOf({entry("f", words)}));
  EXPECT_EQ(spaced.passages()[0].text, std::string(600, 'a'));

  const ZazevCorpusRetriever odd = ZazevCorpusRetriever::fromDecoded(
      Json{{"corpus", {5, {{"content", std::string(90, 'c')}}}}});
  ASSERT_EQ(odd.passages().size(), 1u);
  EXPECT_EQ(odd.passages()[0].filename, "Fusion source");
  EXPECT_TRUE(ZazevCorpusRetriever::fromDecoded(Json::array()).passages().empty());
}

TEST(ZazevCorpus, OneWordScoresAndFormats) {
  const std::string filler(90, '.');
  const ZazevCorpusRetriever retriever = ZazevCorpusRetriever::fromDecoded(corpusOf({
      entry("Letters", "Patience, patience: patience is learned " + filler, "Book one"),
      entry("Notes", "Nothing here but dots " + filler),
      entry("ROYALIST diary", "Patience grows slowly " + filler),
  }));
  // Two more occurrences weigh about 12.9 here; the royalist passage's 18 still put it first.
  // The passage without the word is dropped.
  EXPECT_EQ(retriever.contextFor("patience"),
            "[Fusion passage 1: ROYALIST diary]\nPatience grows slowly " + filler +
                "\n\n[Fusion passage 2: Letters — Book one]\nPatience, patience: patience is learned " +
                filler);
  EXPECT_EQ(retriever.contextFor("and the of is to"), "");
  EXPECT_EQ(retriever.contextFor("  "), "");
}

TEST(ZazevCorpus, BudgetAndRepeatedOpenings) {
  auto words = [](char letter, std::size_t count) {
    std::string text;
    while (text.size() + 6 < count) text += std::string(5, letter) + " ";
    return text;
  };
  // Three long matches (each cut into windows of about 980); the budget of 5,600 characters
  // stops before a sixth passage.
  std::vector<Json> entries;
  for (int i = 0; i < 3; ++i) entries.push_back(entry("Long " + std::to_string(i), "river " + words('a' + i, 2000)));
  entries.push_back(entry("Short", "river bend " + words('z', 100)));
  const std::string context = ZazevCorpusRetriever::fromDecoded(corpusOf(entries)).contextFor("river");
  EXPECT_NE(context.find("[Fusion passage 1: "), std::string::npos);
  EXPECT_EQ(context.find("[Fusion passage 6: "), std::string::npos);
  EXPECT_NE(context.find("Short"), std::string::npos);
  std::size_t passages = 0;
  for (std::size_t at = context.find("[Fusion passage"); at != std::string::npos; at = context.find("[Fusion passage", at + 1)) ++passages;
  EXPECT_LE(passages, 5u);

  // Two passages with the same first 120 normalised characters: only the first is kept.
  const std::string same = "river " + words('q', 200);
  const ZazevCorpusRetriever twins = ZazevCorpusRetriever::fromDecoded(corpusOf({entry("A", same), entry("B", same)}));
  EXPECT_EQ(twins.contextFor("river").find("[Fusion passage 2"), std::string::npos);
}

}  // namespace
}  // namespace diro::coordinator
