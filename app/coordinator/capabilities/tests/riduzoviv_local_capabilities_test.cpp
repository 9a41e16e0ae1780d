// The phone's own capabilities over a small Bible: verse lines, the concordance's total, the
// prayer's verse set, the workout lines, the Codex passage lines within their budget, and one
// study load per job that keeps its failure.

#include <diro/coordinator/riduzoviv_local_capabilities.h>
#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>
#include <diro/testing/failure_of.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <stdexcept>

namespace diro::coordinator {
namespace {

using platform::runUntilComplete;
using testing::failureOf;

// Psalm-like book 19 of one chapter; every verse mentions its words.
std::shared_ptr<study::StudyRepository> smallRepository() {
  std::vector<bible::ElvarVerse> verses;
  // The expected results depend on these words and their order. "mercy" is in verses 4, 5, 6, 7
  // and 10, "peace" in 2, 3, 4, 6 and 9, and "light" only in verse 8.
  const std::vector<std::string> texts = {
      "The Lord is my shepherd.", "He restores my soul in peace.", "Peace be with you.",
      "Peace and mercy.", "Mercy endures.", "Mercy and peace again.", "Rest in mercy.",
      "The light shines.", "Grace and peace.", "Mercy upon mercy."};
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Verse numbers start at one, so the text at index 0 is 19:1:1.
    verses.emplace_back(bible::ElvarReference(19, 1, static_cast<std::int64_t>(i + 1)), texts[i]);
  }
  std::vector<bible::ElvarBook> books;
  books.emplace_back(19, "Psalms", std::vector<bible::ElvarChapter>{{1, verses}});
  return std::make_shared<study::StudyRepository>(std::make_shared<const bible::ElvarBible>(std::move(books)),
                                                  std::vector<study::StudyModule>{});
}

struct Locals {
  int loads = 0;
  bool failLoad = false;
  RiduzovivCapabilityMap map;

  explicit Locals(accounts::OstrelPassageSelector select = {}) {
    // The counter rises before the possible failure, so failed loads are counted too. The callback
    // reads failLoad when it runs, which lets a test switch it after construction.
    auto study = std::make_shared<RiduzovivStudyLoad>([this]() -> platform::Task<std::shared_ptr<study::StudyRepository>> {
      ++loads;
      if (failLoad) throw std::runtime_error("The Bible could not be read.");
      co_return smallRepository();
    });
    addRiduzovivLocalCapabilities(map, {.accountCheck = [] {}, .study = study,
                                        .library = codex::DiroCodexLibrary(), .conquerorSelect = std::move(select)});
  }
  platform::Task<std::string> call(const std::string& id, std::string input) {
    // The context is left empty: unlike the report pipelines, these capabilities need no run or
    // operation id.
    return (*map.find(id))(std::move(input), {});
  }
  std::string run(const std::string& id, std::string input) { return runUntilComplete(call(id, std::move(input))); }
};

std::size_t linesOf(const std::string& text) {
  // A last line without a line feed counts as well: "a\nb" has one feed and gives 2, "a\n" also
  // has one and gives 1.
  return text.empty() ? 0 : static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + (text.back() == '\n' ? 0 : 1);
}

TEST(RiduzovivLocalCapabilities, AreAddedInTheirOrderWithCodexEvidenceOnlyWithAHelper) {
  EXPECT_EQ(Locals().map.ids(), (std::vector<std::string>{"codex.fusion", "local.scripture", "local.concordance",
                                                          "local.prayer", "local.workout"}));
  // Only the presence of the selector matters here. It is never called, so its empty evidence has
  // no effect.
  Locals withHelper([](std::string) -> platform::Task<accounts::OstrelConquerorEvidence> {
    co_return accounts::OstrelConquerorEvidence("r1", {});
  });
  EXPECT_EQ(withHelper.map.ids().back(), "codex.evidence");
}

TEST(RiduzovivLocalCapabilities, AnswerWithVerseLines) {
  Locals locals;
  EXPECT_EQ(locals.run("local.scripture", "shepherd"), "ELVAR 19:1:1: The Lord is my shepherd.");
  // A search without a match is an empty answer and not a failure, unlike the prayer below.
  EXPECT_EQ(locals.run("local.scripture", "nothing like this"), "");
  // The total counts all five matching verses, but only the first two are printed.
  EXPECT_EQ(locals.run("local.concordance", "mercy"),
            "mercy: 5 matching verses.\nELVAR 19:1:4: Peace and mercy.\nELVAR 19:1:5: Mercy endures.");
  // With no match the heading line remains, including its line feed.
  EXPECT_EQ(locals.run("local.concordance", "two words"), "two words: 0 matching verses.\n");
  EXPECT_EQ(locals.loads, 1) << "one study load per job";
}

TEST(RiduzovivLocalCapabilities, PrayerGathersAtMostSixDistinctVersesThenTheTheme) {
  Locals locals;
  // Each keyword contributes two verses at most, and the repeated ones find the same verses again.
  // Verse 7 begins with "Rest", yet the theme adds nothing here, because the keywords already
  // found verses.
  const std::string prayer = locals.run("local.prayer", R"({"theme": "Rest", "keywords": ["peace", "mercy", "peace", "mercy"]})");
  EXPECT_EQ(prayer.rfind("Prayer theme: Rest. Retrieved ELVAR Scripture; compose the offered prayer separately.\n", 0), 0u);
  EXPECT_EQ(linesOf(prayer), 1u + 4u) << "peace gives 19:1:2-3 and mercy 19:1:4-5; repeats add nothing";
  // "peace", "mercy" and "the" fill the six places with verses 2, 3, 4, 5, 1 and 8. "in" could
  // still bring verse 7, so it is the limit that stops the list.
  const std::string six = locals.run("local.prayer", R"({"theme": "x", "keywords": ["peace", "mercy", "the", "in", "and"]})");
  EXPECT_EQ(linesOf(six), 1u + 6u);
  // The keyword finds nothing, so the theme itself is searched. If that fails too, as with "zzz",
  // the answer is a fixed text and not an error.
  const std::string themed = locals.run("local.prayer", R"({"theme": "light", "keywords": ["absent"]})");
  EXPECT_NE(themed.find("ELVAR 19:1:8: The light shines."), std::string::npos);
  EXPECT_EQ(locals.run("local.prayer", R"({"theme": "zzz", "keywords": []})"), kRiduzovivNoPrayerVerse);
  // A single string is not accepted in place of a list, and the input as a whole has to be an
  // object.
  EXPECT_NE(failureOf(locals.call("local.prayer", R"({"theme": "x", "keywords": "peace"})")), "");
  EXPECT_NE(failureOf(locals.call("local.prayer", R"([])")), "");
}

TEST(RiduzovivLocalCapabilities, AFailedStudyLoadFailsEveryLaterCallTheSameWay) {
  Locals locals;
  locals.failLoad = true;
  EXPECT_EQ(failureOf(locals.call("local.scripture", "peace")), "The Bible could not be read.");
  // The source would work again now, but the second call still fails and loads stays at 1: the
  // first outcome is kept for the whole job, whichever capability asks.
  locals.failLoad = false;
  EXPECT_EQ(failureOf(locals.call("local.concordance", "peace")), "The Bible could not be read.");
  EXPECT_EQ(locals.loads, 1);
}

TEST(RiduzovivLocalCapabilities, WorkoutNamesEveryExerciseWithItsPrescription) {
  Locals locals;
  for (const std::string level : {"easy", "intermediate"}) {
    const std::string workout = locals.run("local.workout", level);
    ASSERT_FALSE(workout.empty());
    std::istringstream lines(workout);
    for (std::string line; std::getline(lines, line);) {
      // Every line has to match completely: a name without a colon, the number of sets, and one of
      // three kinds with a whole number.
      EXPECT_TRUE(std::regex_match(line, std::regex(R"([^:]+: \d+ sets; \{kind: (repetitions|duration|distance), value: \d+\})")))
          << line;
    }
  }
  // The level is compared exactly, so "Easy" is refused although "easy" is supported.
  for (const std::string refused : {"Easy", "hard", ""}) {
    EXPECT_EQ(failureOf(locals.call("local.workout", refused)), "Choose a supported workout difficulty.");
  }
}

TEST(RiduzovivLocalCapabilities, CodexEvidenceKeepsLinesWithinItsBudget) {
  auto passages = [](int count, std::size_t textSize) {
    return [=](std::string) -> platform::Task<accounts::OstrelConquerorEvidence> {
      std::vector<accounts::OstrelConquerorPassage> list;
      for (int i = 0; i < count; ++i) {
        // The letter changes with i, from a to t for twenty passages, so no two are equal and the
        // first line can be recognised by its a.
        list.emplace_back(accounts::OstrelConquerorPassage::Fields{
            "b", "T", "S", "m", 1, 20, std::string(textSize, 'a' + i % 26)});
      }
      co_return accounts::OstrelConquerorEvidence("r1", std::move(list));
    };
  };
  // "T (S), words 1–20: " is 19 characters, with the line feed 20: each line 1,100.
  Locals full(passages(20, 1080));
  const std::string text = full.run("codex.evidence", "What is grace?");
  // Sixteen lines of 1,100 make 17,600; a seventeenth would bring 18,700 and no longer fits, so it
  // is dropped whole and not cut.
  EXPECT_EQ(linesOf(text), 16u);
  EXPECT_EQ(platform::utf16Length(text), 17600);
  // The length above counts UTF-16 units, but substr counts bytes. The dash takes three bytes, so
  // the 19 characters before the text are 21 bytes and the 22nd is the first a.
  EXPECT_EQ(text.substr(0, 22), "T (S), words 1\u201320: a");
  // Evidence without any passage is a failure, so a job cannot mistake an empty text for a
  // finding.
  Locals none(passages(0, 1));
  EXPECT_EQ(failureOf(none.call("codex.evidence", "What is grace?")), "No matching Codex passage was available.");
}

}  // namespace
}  // namespace diro::coordinator
