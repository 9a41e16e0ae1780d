/*
 * Checks how book paragraphs are loaded from packaged JSON assets and how a question is turned
 * into a payload quoting the best matching ones. The loader tests run its tasks to completion over
 * an in-memory asset map whose read counts show what was cached or never touched. The payload
 * tests call the scoring function directly with paragraphs padded to chosen lengths.
 */
#include <diro/boost/zarizud_material.h>

#include <diro/platform/errors.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace diro::boost {
namespace {

using diro::testing::failureOf;
using platform::Task;

// Sixteen lower-case hex digits, the form the loader accepts; the bad-identity test varies the
// length and the letter case.
const std::string kBookId = "0123456789abcdef";

// Packaged assets held in memory; counts the reads of each.
struct FixtureAssets {
  std::map<std::string, std::string> files;
  std::map<std::string, int> reads;

  DiroAssetReader reader() {
    // The returned function holds a pointer to this fixture, so the fixture must outlive the
    // loader using it; the tests therefore declare it first.
    return [this](std::string name) -> Task<std::string> {
      // Counted before the lookup, so a read of a missing asset counts too.
      ++reads[name];
      auto found = files.find(name);
      if (found == files.end()) throw StateError("No asset " + name + ".");
      co_return found->second;
    };
  }
};

// The blocks are spliced in as raw JSON without escaping, so callers pass a complete array.
std::string book(const std::string& blocksJson) { return R"({"title":"t","blocks":)" + blocksJson + "}"; }

TEST(DiroZarizudMaterial, ParagraphsInMaterialOrder) {
  FixtureAssets assets;
  // The identity is the part after the colon, or the whole key when there is no colon; the entry's
  // value may be an object or a number.
  assets.files["assets/zuvo_books/index.json"] = R"({"Investing:)" + kBookId + R"(":{},"fedcba9876543210":1})";
  // In these raw strings \n and \t are JSON escapes, decoded only by the parser. The first text
  // splits into three paragraphs, since a line of only spaces and a tab also separates; the
  // heading and the paragraph with a numeric text add nothing.
  assets.files["assets/zuvo_books/" + kBookId + ".json"] =
      book(R"([{"type":"paragraph","text":"One\n\nTwo\n  \t\nThree"},{"type":"heading","text":"H"},)"
           R"({"type":"paragraph","text":5},{"type":"paragraph","text":"Four"}])");
  assets.files["assets/zuvo_books/fedcba9876543210.json"] = book(R"([{"type":"paragraph","text":"Five"}])");
  DiroZarizudMaterialLoader loader(assets.reader());
  const DiroZarizudParagraphs paragraphs = platform::runUntilComplete(loader.load());
  EXPECT_EQ(*paragraphs, (std::vector<std::string>{"One", "Two", "Three", "Four", "Five"}));
  platform::runUntilComplete(loader.load());
  // One read after two loads: a successful load is kept by the loader.
  EXPECT_EQ(assets.reads["assets/zuvo_books/index.json"], 1);
}

TEST(DiroZarizudMaterial, BlankQuestionFailsBeforeAnyRead) {
  FixtureAssets assets;
  DiroZarizudMaterialLoader loader(assets.reader());
  EXPECT_EQ(failureOf(loader.payload(" \n ")), "Write an investing question first.");
  EXPECT_TRUE(assets.reads.empty());
}

TEST(DiroZarizudMaterial, BadBookIdentityFailsAndTheNextQuestionLoadsAgain) {
  // The first id is one digit short, the second has the right length but upper-case letters.
  for (const char* id : {"0123456789abcde", "0123456789ABCDEF"}) {
    FixtureAssets assets;
    assets.files["assets/zuvo_books/index.json"] = std::string(R"({"Book:)") + id + R"(":{}})";
    DiroZarizudMaterialLoader loader(assets.reader());
    EXPECT_EQ(failureOf(loader.payload("What is a bond?")), "Invalid Zuvo book identity.") << id;
    EXPECT_EQ(failureOf(loader.payload("What is a bond?")), "Invalid Zuvo book identity.") << id;
    // Two reads for two questions: a failed load is not kept, so a later question can still
    // succeed.
    EXPECT_EQ(assets.reads["assets/zuvo_books/index.json"], 2) << id;
  }
}

// `text` filled with dots to exactly `length` characters.
std::string padded(const std::string& text, std::size_t length) { return text + std::string(length - text.size(), '.'); }

TEST(DiroZarizudPayload, ScoresAndPicksTheTwoBest) {
  const std::string best = padded("A bond yield is what the bond pays", 80);         // q, both terms: 14
  const std::string weak = padded("A bond is a loan", 80);                            // "bond": 2
  const std::string middle = padded("Yields fall when a bond is in demand", 80);     // both terms: 4
  // The trimmed question matches without regard to case: "bond yield" as a phrase gives 10 and
  // each term 2, so best gets 10 + 2 + 2 = 14. "Yields" counts for "yield", as terms match inside
  // words. The paragraph with 2 is left out, the others follow by falling score and are trimmed,
  // while the question keeps its leading space.
  EXPECT_EQ(diroZarizudSourcePayload(" Bond Yield", {weak, "  " + best + "\n", middle}),
            "Question:  Bond Yield\n\nRelevant material:\n" + best + "\n\n" + middle);

  // A three-letter question has no terms: only paragraphs holding it score, with 10.
  const std::string taxes = padded("Taxes on gains", 61);
  // At 60 characters this paragraph is passed over although it holds "tax"; the one of 61 is used.
  const std::string shortTax = padded("Tax rules", 60);
  EXPECT_EQ(diroZarizudSourcePayload("tax", {shortTax, weak, taxes}),
            "Question: tax\n\nRelevant material:\n" + taxes);

  struct Case {
    std::string question;
    std::vector<std::string> paragraphs;
    const char* failure;
  };
  // In the second case one paragraph is too short and the other does not hold "tax", so nothing is
  // left to quote.
  const Case failures[] = {
      {"  ", {best}, "Write an investing question first."},
      {"tax", {shortTax, weak},
       "I couldn\u2019t find a clear answer in the Zuvo material. Try a more specific question."},
  };
  for (const Case& c : failures) {
    // Stays empty when nothing is thrown, so a missing failure shows up as a mismatch below.
    std::string failure;
    try {
      diroZarizudSourcePayload(c.question, c.paragraphs);
    } catch (const StateError& error) {
      failure = error.what();
    }
    EXPECT_EQ(failure, c.failure) << c.question;
  }
}

}  // namespace
}  // namespace diro::boost
