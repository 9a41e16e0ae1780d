/*
 * Runs the public Correct call against the process-wide English dictionary and checks the
 * corrected text or the result flags. Most tests apply the returned edits to the input with
 * ApplyEdits and compare the outcome. The dictionary is shared by all tests in the process and
 * remembers earlier answers, so the pending-work and threading tests build words that other tests
 * do not use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bundled_dictionary.h"
#include "word_dictionary.h"
#include "diro_wendril/correction.h"
#include "edit_application.h"
#include "rule_engine.h"

// This program runs from a directory with the English dictionary in its asset bundle, as the
// runner does, so the public entry point uses the process-wide dictionary.
namespace diro::wendril {
namespace {

using testing::ApplyEdits;

char Letter(int n) { return static_cast<char>('a' + n % 26); }

// An unknown lowercase word that no single typing error turns into a known one.
std::string UnknownWord(int a, int b) {
  // The last two letters count b in base 26, so b = 27 ends in "bwb" and b = 1 in "awb". Words
  // stay distinct while a is below 26 and b below 676.
  return std::string("qz") + Letter(a) + "x" + Letter(b / 26) + "w" + Letter(b);
}

TEST(BundledCorrection, TheProcessWideDictionaryIsLoaded) {
  ASSERT_NE(BundledEnglishDictionary(), nullptr);
  // Both calls must give the same pointer, since the dictionary is loaded once for the process.
  EXPECT_EQ(BundledEnglishDictionary(), BundledEnglishDictionary());
  EXPECT_TRUE(BundledEnglishDictionary()->Contains("morning"));
}

TEST(BundledCorrection, AnEmptyTextIsOkWithoutEdits) {
  for (Context context : {0u, kNoCorrection}) {
    const Result result = Correct("", context);
    EXPECT_TRUE(result.ok) << context;
    EXPECT_FALSE(result.hasPendingWork) << context;
    EXPECT_TRUE(result.edits.empty()) << context;
  }
}

TEST(BundledCorrection, InvalidUtf8IsNotProcessedEvenWithoutCorrection) {
  // An overlong zero, an encoded surrogate, a value above U+10FFFF, a lone continuation byte and a
  // three-byte sequence without its last byte.
  const std::string sequences[] = {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xE2\x82"};
  for (const std::string& bytes : sequences) {
    for (Context context : {0u, kNoCorrection}) {
      // The cut-short sequence ends the text.
      const Result result = Correct("teh  alot " + bytes, context);
      EXPECT_FALSE(result.ok) << context;
      EXPECT_TRUE(result.edits.empty()) << context;
    }
  }
}

TEST(BundledCorrection, RunTogetherWordsAreSplit) {
  const std::string text = "see you at dinnerlater, callme";
  const Result result = Correct(text, 0);
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(ApplyEdits(text, result), "See you at dinner later, call me");
}

TEST(BundledCorrection, TheNoCorrectionFlagUsesNoDictionary) {
  const Result result = Correct("gethome", kNoCorrection);
  EXPECT_TRUE(result.ok);
  EXPECT_TRUE(result.edits.empty());
}

TEST(BundledCorrection, ASecondCallFinishesThePendingWords) {
  std::string text;
  // A call has twelve repairs to spend, so thirteen unknown words exhaust them before "gethome" is
  // reached.
  for (int i = 0; i < 13; ++i) text += UnknownWord(25, i) + " ";
  text += "gethome";

  const Result first = Correct(text, 0);
  ASSERT_TRUE(first.ok);
  EXPECT_TRUE(first.hasPendingWork);
  EXPECT_EQ(ApplyEdits(text, first).find("get home"), std::string::npos);

  // The same text again: the answers kept from the first call cost no repair, which leaves enough
  // for the words that were still pending.
  const Result second = Correct(text, 0);
  ASSERT_TRUE(second.ok);
  EXPECT_FALSE(second.hasPendingWork);
  EXPECT_NE(ApplyEdits(text, second).find("get home"), std::string::npos);
}

TEST(BundledCorrection, ConcurrentCallsAgreeWithASingleThread) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 40;
  auto textFor = [](int thread, int round) {
    std::string text = "hlelo " + UnknownWord(thread, round) + " he go home.thanks";
    // Thread numbers past 25 wrap, so thread 2's last word equals thread 0's first in the same
    // round, and threads also meet on shared words. In all 26 * 40 = 1040 made-up words occur,
    // more than the 512 entries the cache keeps, so entries are dropped during the run.
    for (int k = 1; k < 4; ++k) text += " " + UnknownWord(thread + kThreads * k, round);
    return text + " , dinnerlater  i know";
  };

  // What each text must give, from a dictionary of its own.
  const std::unique_ptr<WordDictionary> reference =
      LoadEnglishDictionary(std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
  ASSERT_NE(reference, nullptr);
  std::vector<std::vector<std::string>> expected(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    for (int r = 0; r < kRounds; ++r) {
      const std::string text = textFor(t, r);
      expected[t].push_back(ApplyEdits(text, Correct(text, 0, reference.get())));
    }
  }
  // Without this check the comparison below could pass with neither side repairing anything.
  ASSERT_EQ(expected[0][0].substr(0, 6), "Hello ");

  std::vector<std::vector<std::string>> actual(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread appends to its own element of a vector sized beforehand, so the results need no
    // lock.
    threads.emplace_back([&, t] {
      for (int r = 0; r < kRounds; ++r) {
        const std::string text = textFor(t, r);
        actual[t].push_back(ApplyEdits(text, Correct(text, 0)));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(actual, expected);
}

}  // namespace
}  // namespace diro::wendril
