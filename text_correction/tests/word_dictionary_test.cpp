/*
 * Tests word look-up and spelling repair at three levels: a bounded cache in front of a
 * dictionary, the rule that offers a repair only when one candidate survives, and dictionaries
 * opened through Hunspell. The first two mostly run over a fake with a small word list that counts
 * its look-ups, so a test can tell a cached answer from a computed one. Repair calls share a
 * caller-owned budget and a pending flag, and the order of calls within a test matters because
 * both carry over. The Hunspell tests need the dictionary files of the build tree on disk.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "bundled_dictionary.h"
#include "dictionary_paths.h"
#include "fake_dictionary.h"
#include "hunspell_dictionary.h"
#include "lexical_repair.h"
#include "word_dictionary.h"

namespace diro::wendril {
namespace {

using testing::FakeDictionary;

// A cached dictionary over a fake whose look-ups the test can count.
class CachedDictionaryTest : public ::testing::Test {
 protected:
  CachedDictionaryTest() {
    auto fake = std::make_unique<FakeDictionary>(std::set<std::string>{
        "hello", "stop", std::string(64, 'k'), "call", "me"});
    // Taken before the move, which leaves `fake` empty. The pointer does not own the fake, so it
    // is usable only while `cached_` keeps that object alive.
    fake_ = fake.get();
    cached_ = std::make_unique<CachedWordDictionary>(std::move(fake));
  }

  FakeDictionary* fake_;
  std::unique_ptr<CachedWordDictionary> cached_;
};

TEST_F(CachedDictionaryTest, LongWordsAndWordsWithNulNeverReachTheInnerDictionary) {
  // 64 characters is the longest word passed on; at 65 the answer is false without a look-up.
  EXPECT_TRUE(cached_->Contains(std::string(64, 'k')));
  EXPECT_EQ(fake_->TimesAsked(std::string(64, 'k')), 1);
  EXPECT_FALSE(cached_->Contains(std::string(65, 'k')));
  EXPECT_EQ(fake_->TimesAsked(std::string(65, 'k')), 0);
  // The explicit length of 6 keeps the NUL inside the string; without it the literal would end at
  // "hel".
  const std::string withNul("hel\0lo", 6);
  EXPECT_FALSE(cached_->Contains(withNul));
  EXPECT_EQ(fake_->TimesAsked(withNul), 0);
}

TEST_F(CachedDictionaryTest, AnswersAreCachedFirstInFirstOut) {
  EXPECT_TRUE(cached_->Contains("hello"));
  // 511 distinct words join "hello", which fills the cache to exactly 512 entries without evicting
  // anything. These words are unknown to the fake, so negative answers take up room too.
  for (int i = 1; i < 512; ++i) cached_->Contains("word" + std::to_string(i));
  EXPECT_TRUE(cached_->Contains("hello"));  // still cached: a hit does not reorder
  EXPECT_EQ(fake_->TimesAsked("hello"), 1);

  cached_->Contains("word512");  // the 513th distinct word evicts the oldest, "hello"
  EXPECT_TRUE(cached_->Contains("hello"));
  EXPECT_EQ(fake_->TimesAsked("hello"), 2);
  // Asking "hello" again evicted "word1", the next oldest; "word2" is still cached.
  cached_->Contains("word2");
  EXPECT_EQ(fake_->TimesAsked("word2"), 1);
  // Asked last on purpose: re-adding "word1" evicts "word2", so the check on "word2" has to come
  // first.
  cached_->Contains("word1");
  EXPECT_EQ(fake_->TimesAsked("word1"), 2);
}

TEST_F(CachedDictionaryTest, RepairsAreCachedAndOnlyComputedRepairsUseBudget) {
  unsigned budget = 2;
  // Starts as true to show that a completed repair clears the flag.
  bool pending = true;
  EXPECT_EQ(cached_->Repair("hlelo", &budget, &pending), "hello");
  EXPECT_EQ(budget, 1u);
  EXPECT_FALSE(pending);

  EXPECT_EQ(cached_->Repair("hlelo", &budget, &pending), "hello");
  EXPECT_EQ(budget, 1u);

  // An empty answer is cached too.
  EXPECT_EQ(cached_->Repair("xqzvkw", &budget, &pending), "");
  // A search that finds nothing still costs one unit, as the work was done.
  EXPECT_EQ(budget, 0u);
  const int askedBefore = fake_->TotalAsked();
  EXPECT_EQ(cached_->Repair("xqzvkw", &budget, &pending), "");
  EXPECT_FALSE(pending);
  EXPECT_EQ(fake_->TotalAsked(), askedBefore);
}

TEST_F(CachedDictionaryTest, NoBudgetSetsPendingAndCachesNothing) {
  unsigned budget = 0;
  bool pending = false;
  EXPECT_EQ(cached_->Repair("sttop", &budget, &pending), "");
  EXPECT_TRUE(pending);
  // A null budget counts as an empty one: no repair, and pending is set.
  EXPECT_EQ(cached_->Repair("sttop", nullptr, &pending), "");
  EXPECT_TRUE(pending);

  // Had the earlier empty answers been cached, this call would return "" instead of "stop".
  budget = 1;
  EXPECT_EQ(cached_->Repair("sttop", &budget, &pending), "stop");
  EXPECT_FALSE(pending);
  EXPECT_EQ(budget, 0u);
}

TEST_F(CachedDictionaryTest, WordsThatAreNoCandidatesUseNoBudgetAndAreNotPending) {
  // In turn: four letters, 25 letters, a capital, a digit, an apostrophe, and a run of four equal
  // letters. With a budget of 0 a real candidate would come back pending, so a false flag shows
  // the word was refused before the budget mattered.
  for (const std::string& word : std::vector<std::string>{"abcd", std::string(25, 'a'), "Hlelo", "hle1o", "hle'lo", "stoooop"}) {
    unsigned budget = 0;
    bool pending = true;
    EXPECT_EQ(cached_->Repair(word, &budget, &pending), "") << word;
    EXPECT_FALSE(pending) << word;
  }
  EXPECT_EQ(fake_->TotalAsked(), 0);
}

TEST(CachedWordDictionary, WithoutInnerDictionaryKnowsNothing) {
  CachedWordDictionary empty(nullptr);
  unsigned budget = 5;
  bool pending = true;
  EXPECT_FALSE(empty.Contains("hello"));
  EXPECT_EQ(empty.Repair("hlelo", &budget, &pending), "");
  EXPECT_EQ(budget, 5u);
  EXPECT_FALSE(pending);
}

// One row of the table; an empty `repair` means that no repair is offered.
struct RepairCase {
  const char* word;
  const char* repair;
};

class LexicalRepairTable : public ::testing::TestWithParam<RepairCase> {};

TEST_P(LexicalRepairTable, OffersOnlyASingleSurvivingCandidate) {
  // Some entries exist to create ties. From "abbcd", dropping a "b" gives "abcd" and swapping the
  // last two letters gives "abbdc". Likewise "goo" and "dmorning" compete with "good" and
  // "morning".
  const FakeDictionary dictionary({"hello", "stop", "abcd", "abbdc", "cat", "dog", "call", "me",
                                   "good", "morning", "goo", "dmorning", "abcdefghijklmnopqrstuvwx"});
  EXPECT_EQ(ConservativeLexicalRepair(GetParam().word, dictionary), GetParam().repair);
}

// The rows cover both length limits: "hlel" with 4 letters and the row with 25 are refused, while
// 5 and 24 letters are repaired.
INSTANTIATE_TEST_SUITE_P(Variants, LexicalRepairTable, ::testing::Values(
    RepairCase{"hlelo", "hello"},           // swapped letters
    RepairCase{"sttop", "stop"},            // one doubled letter too many
    RepairCase{"abbcd", ""},                // both kinds of variant are known: ambiguous
    RepairCase{"hello", ""},                // a known word is never repaired
    RepairCase{"callme", "call me"},        // a fixed run-together word
    RepairCase{"catdog", ""},               // two known words, but not in the fixed set
    RepairCase{"goodmorning", ""},          // two different splits: ambiguous
    RepairCase{"hlel", ""},                 // too short
    RepairCase{"abcdefghijklmnopqrstuvxw", "abcdefghijklmnopqrstuvwx"},  // the longest candidate
    RepairCase{"hlelohlelohlelohlelohlelo", ""},
    RepairCase{"Hlelo", ""},
    RepairCase{"hlel0", ""},
    RepairCase{"hlelllo", ""}));

TEST(WordDictionary, DefaultRepairSpendsBudgetAndReportsPending) {
  const FakeDictionary dictionary({"hello"});
  unsigned budget = 1;
  bool pending = true;
  EXPECT_EQ(dictionary.Repair("hlelo", &budget, &pending), "hello");
  EXPECT_EQ(budget, 0u);
  EXPECT_FALSE(pending);
  // There is no cache here, so the same word is charged again, and the budget is already 0.
  EXPECT_EQ(dictionary.Repair("hlelo", &budget, &pending), "");
  EXPECT_TRUE(pending);
  // Too short to be a candidate, so pending is cleared even though the budget is spent.
  EXPECT_EQ(dictionary.Repair("hle", &budget, &pending), "");
  EXPECT_FALSE(pending);
  // Both pointers may be null; the result is then simply empty.
  EXPECT_EQ(dictionary.Repair("hlelo", nullptr, nullptr), "");
}

// The real Hunspell dictionary, from the build tree's bundle.
class EnglishDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dictionary_ = LoadEnglishDictionary(testing::BundleDirectory());
    // A fatal failure in SetUp skips the test body, so the tests can dereference `dictionary_`
    // unchecked.
    ASSERT_NE(dictionary_, nullptr) << "no bundled dictionary under " << testing::BundleDirectory();
  }
  std::unique_ptr<WordDictionary> dictionary_;
};

TEST_F(EnglishDictionaryTest, SplitsTheFixedRunTogetherWords) {
  EXPECT_EQ(ConservativeLexicalRepair("dinnerlater", *dictionary_), "dinner later");
  EXPECT_EQ(ConservativeLexicalRepair("comingsoon", *dictionary_), "coming soon");
  EXPECT_EQ(ConservativeLexicalRepair("callme", *dictionary_), "call me");
  EXPECT_EQ(ConservativeLexicalRepair("gethome", *dictionary_), "get home");
  // Ambiguous in the table above, where the fake also knows "goo" and "dmorning"; here only one
  // split is expected to survive.
  EXPECT_EQ(ConservativeLexicalRepair("goodmorning", *dictionary_), "good morning");
}

TEST_F(EnglishDictionaryTest, NeverSplitsOtherRunTogetherWords) {
  // Establishes that the word is unknown; otherwise the empty repair below could just mean that it
  // needs none.
  EXPECT_FALSE(dictionary_->Contains("bluesky"));
  EXPECT_EQ(ConservativeLexicalRepair("bluesky", *dictionary_), "");
  EXPECT_EQ(ConservativeLexicalRepair("recieve", *dictionary_), "receive");
}

TEST(HunspellDictionary, MissingPiecesGiveNoDictionary) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const std::filesystem::path directory =
      std::filesystem::temp_directory_path() / ("wendril-dict-" + std::to_string(::getpid()));
  // Has to match the folder that EnglishDictionaryBasePath points into, since copy_file does not
  // create missing directories.
  std::filesystem::create_directories(directory / "data/diro_assets/assets/wendril");
  const std::string base = EnglishDictionaryBasePath(directory.string());
  const std::string bundled = EnglishDictionaryBasePath(testing::BundleDirectory());

  std::filesystem::copy_file(bundled + ".dic", base + ".dic");
  EXPECT_EQ(OpenHunspellDictionary(base), nullptr);  // no .aff
  std::filesystem::remove(base + ".dic");
  std::filesystem::copy_file(bundled + ".aff", base + ".aff");
  EXPECT_EQ(OpenHunspellDictionary(base), nullptr);  // no .dic
  EXPECT_EQ(LoadEnglishDictionary(directory.string()), nullptr);
  // From here both files are present, so the next two failures come from the library name alone.
  // The last open, with the default library, confirms that the files themselves are usable.
  std::filesystem::copy_file(bundled + ".dic", base + ".dic");
  EXPECT_EQ(OpenHunspellDictionary(base, "libwendril-no-such-library.so.0"), nullptr);
  EXPECT_EQ(OpenHunspellDictionary(base, "libc.so.6"), nullptr);  // no Hunspell functions
  EXPECT_NE(OpenHunspellDictionary(base), nullptr);
  std::filesystem::remove_all(directory);
}

TEST(HunspellDictionary, WithoutAHandleKnowsNothing) {
  const HunspellDictionary empty(nullptr, nullptr, nullptr, nullptr);
  EXPECT_FALSE(empty.Contains("hello"));
}

TEST(BundledEnglishDictionary, WithoutItsWordListStaysAbsent) {
  // This program's asset bundle holds the affix file but no word list, so the build fails,
  // once and for good.
  const std::string base =
      EnglishDictionaryBasePath(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
  // These assertions stop the test if the bundle is not laid out as described, because a null
  // result would then prove nothing about the missing word list.
  ASSERT_EQ(::access((base + ".aff").c_str(), R_OK), 0);
  ASSERT_NE(::access((base + ".dic").c_str(), F_OK), 0);
  EXPECT_EQ(BundledEnglishDictionary(), nullptr);
  EXPECT_EQ(BundledEnglishDictionary(), nullptr);
}

}  // namespace
}  // namespace diro::wendril
