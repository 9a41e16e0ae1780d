/*
 * Checks the wendril profile as a value, without files: reading and writing its JSON, counting
 * words, registers and typing intervals, and choosing the words to protect. Most cases start from
 * one valid JSON text or from an empty profile, change it, and look at the counters. A protected
 * word comes from either of two sources, enough uses or one revert, and several tests depend on
 * that difference.
 */
#include <gtest/gtest.h>

#include <diro/correction/wendril_profile.h>

namespace diro::correction {
namespace {

using platform::Json;
using std::chrono::microseconds;
using std::chrono::milliseconds;

// The numbers agree with each other: the registers add up to the 4 commits, and "y'all" with 3
// uses is protected while "McKay" with 1 is not.
Json validProfileJson() {
  return Json::parse(R"({"version":1,"revertedTokens":["teh'x"],"cadence":{"samples":2,"microseconds":300000},
    "totalCommits":4,"ordinal":4,"registers":{"neutral":1,"formal":2,"conversational":1},
    "tokens":{"y'all":{"count":3,"lastUsed":4},"McKay":{"count":1,"lastUsed":2}}})");
}

TEST(ProfileTest, ReadsOnlyWellFormedProfilesWhole) {
  const DiroWendrilProfile read = DiroWendrilProfile::fromJson(validProfileJson());
  EXPECT_EQ(read.totalCommits(), 4);
  EXPECT_EQ(read.registerCount(DiroWendrilRegister::formal), 2);
  // One word from the reverted list and one from the use counts, merged into a single set.
  EXPECT_EQ(read.snapshot().protectedWords, (std::set<std::string>{"teh'x", "y'all"}));

  Json bare = validProfileJson();
  // These two keys may be absent and then count as empty; a missing ordinal, among the cases
  // below, rejects the profile.
  bare.erase("revertedTokens");
  bare.erase("cadence");
  const DiroWendrilProfile withoutOptional = DiroWendrilProfile::fromJson(bare);
  EXPECT_EQ(withoutOptional.totalCommits(), 4);
  EXPECT_TRUE(withoutOptional.revertedTokens().empty());
  EXPECT_EQ(withoutOptional.samples(), 0);

  Json tooMany = validProfileJson();
  for (int i = 0; i < 256; ++i) tooMany["tokens"]["w'" + std::to_string(i)] = {{"count", 1}, {"lastUsed", 1}};
  const std::vector<std::pair<const char*, std::function<void(Json&)>>> broken = {
      {"257 words", [&](Json& j) { j = tooMany; }},
      {"a word that is no preference", [](Json& j) { j["tokens"]["hello"] = {{"count", 1}, {"lastUsed", 1}}; }},
      {"registers without formal", [](Json& j) { j["registers"].erase("formal"); }},
      {"a count of 0", [](Json& j) { j["tokens"]["y'all"]["count"] = 0; }},
      {"a count as a fraction", [](Json& j) { j["tokens"]["y'all"]["count"] = 1.5; }},
      {"version 2", [](Json& j) { j["version"] = 2; }},
      {"negative commits", [](Json& j) { j["totalCommits"] = -1; }},
      {"too many samples", [](Json& j) { j["cadence"]["samples"] = 1000001; }},
      {"a reverted phrase", [](Json& j) { j["revertedTokens"] = {"two words"}; }},
      {"ordinal missing", [](Json& j) { j.erase("ordinal"); }},
      {"not an object", [](Json& j) { j = Json::array(); }},
  };
  for (const auto& [name, breakIt] : broken) {
    // A fresh copy for each case, so the breakages do not add up and a rejection is due to the one
    // change made.
    Json json = validProfileJson();
    breakIt(json);
    const DiroWendrilProfile profile = DiroWendrilProfile::fromJson(json);
    // One bad field empties everything: the valid parts, such as the reverted word, are not kept
    // either.
    EXPECT_EQ(profile.totalCommits(), 0) << name;
    EXPECT_TRUE(profile.tokens().empty()) << name;
    EXPECT_TRUE(profile.revertedTokens().empty()) << name;
  }
}

TEST(ProfileTest, WritesCompactJsonInItsKeyOrderAndAReadableSummary) {
  DiroWendrilProfile profile = DiroWendrilProfile::fromJson(validProfileJson());
  // Words are written in byte order, whatever order they were read in: "McKay" comes before
  // "y'all" because capitals sort before small letters.
  EXPECT_EQ(profile.toJson().dump(),
            R"({"version":1,"revertedTokens":["teh'x"],"cadence":{"samples":2,"microseconds":300000},)"
            R"("totalCommits":4,"ordinal":4,"registers":{"neutral":1,"formal":2,"conversational":1},)"
            R"("tokens":{"McKay":{"count":1,"lastUsed":2},"y'all":{"count":3,"lastUsed":4}}})");
  // 300,000 microseconds over 2 samples are 150,000 each, shown as 150.0 ms.
  EXPECT_EQ(profile.toMarkdown(),
            "# Wendril\n\nLocal writing preferences; no message history or model weights.\n\n"
            "Committed observations: 4\n\nTyping samples: 2\n\nMean interval: 150.0 ms\n\n"
            "Protected words: teh'x, y'all\n");
  EXPECT_NE(DiroWendrilProfile::empty().toMarkdown().find("Mean interval: 0.0 ms\n"), std::string::npos);
}

TEST(ProfileTest, CommitsCountUnusualWordsThatSurvivedIntoTheCommittedText) {
  DiroWendrilProfile profile = DiroWendrilProfile::empty();
  profile.observeCommit("y'all come, y'all hear", "y'all come, y'all hear", DiroWendrilRegister::conversational);
  // Both uses within one commit count, so uses can grow faster than commits.
  EXPECT_EQ(profile.tokens().at("y'all").count, 2);
  // Changed by the correction (McKay is not a whole token of what was sent), or ordinary.
  profile.observeCommit("ask McKayla and bob", "ask McKay and bob", DiroWendrilRegister::neutral);
  EXPECT_FALSE(profile.tokens().contains("McKay"));
  EXPECT_FALSE(profile.tokens().contains("bob"));
  // Commits and registers count once per call, even when, as in the second call, no word is
  // recorded.
  EXPECT_EQ(profile.totalCommits(), 2);
  EXPECT_EQ(profile.registerCount(DiroWendrilRegister::conversational), 1);
  EXPECT_EQ(profile.registerCount(DiroWendrilRegister::neutral), 1);

  // A word is protected with its third use; a reverted word at once.
  EXPECT_FALSE(profile.snapshot().protectedWords.contains("y'all"));
  // Takes the count from 2 to 3, the first value that protects.
  profile.observeCommit("y'all", "y'all", DiroWendrilRegister::neutral);
  EXPECT_TRUE(profile.snapshot().protectedWords.contains("y'all"));
  // The corrected text comes first and the restored one second. "cat" is in both, so "teh" alone
  // is recorded.
  profile.observeReverted("the cat", "teh cat");
  EXPECT_EQ(profile.revertedTokens(), std::vector<std::string>{"teh"});
  EXPECT_TRUE(profile.snapshot().protectedWords.contains("teh"));
}

TEST(ProfileTest, ThirdLetterRunsAndCapitalsMakeCandidates) {
  // The examples qualify by an apostrophe, by one letter three times in a row, or by a capital
  // after the first letter.
  for (const char* word : {"y'all", "DeShawn", "NASA", "McKay", "sooo", "eBay"}) {
    EXPECT_TRUE(DiroWendrilProfile::isPreferenceCandidate(word)) << word;
  }
  // "Paris" has a capital only at its start, "two words" is not a single word, and "x86" contains
  // digits.
  for (const char* word : {"hello", "Paris", "a", "two words", "x86"}) {
    EXPECT_FALSE(DiroWendrilProfile::isPreferenceCandidate(word)) << word;
  }
}

TEST(ProfileTest, TypingIntervalsCountFromTenMillisecondsToJustUnderTenSeconds) {
  DiroWendrilProfile profile = DiroWendrilProfile::empty();
  // The two refused values come first: 9,999 is one microsecond short and 10,000,000 is the
  // excluded upper end. The other two lie just inside, so the lower end is included.
  for (microseconds interval : {microseconds(9999), microseconds(10'000'000), microseconds(10'000), microseconds(9'999'000)}) {
    profile.observeTyping(interval);
  }
  EXPECT_EQ(profile.samples(), 2);
  // Refused intervals must stay out of the sum as well as the count, or the mean would be wrong.
  EXPECT_EQ(profile.microseconds(), 10'000 + 9'999'000);
}

TEST(ProfileTest, AFullWordTableForgetsTheLeastRecentlyUsedWord) {
  Json json = validProfileJson();
  json["tokens"] = Json::object();
  for (int i = 0; i < 256; ++i) json["tokens"]["w'" + std::to_string(i)] = {{"count", 1}, {"lastUsed", 10}};
  // Two words tie as the oldest at 1, against 10 for the rest, so the test also fixes which of
  // them goes: "w'1", the first in order.
  json["tokens"]["w'2"]["lastUsed"] = 1;
  json["tokens"]["w'1"]["lastUsed"] = 1;
  json["ordinal"] = 100;
  DiroWendrilProfile profile = DiroWendrilProfile::fromJson(json);
  // A table of exactly 256 words is still accepted; had it been rejected, the profile would be
  // empty and the checks below would mean nothing.
  ASSERT_EQ(profile.tokens().size(), 256u);
  profile.observeCommit("new'one", "new'one", DiroWendrilRegister::neutral);
  EXPECT_EQ(profile.tokens().size(), 256u);
  EXPECT_FALSE(profile.tokens().contains("w'1"));
  EXPECT_TRUE(profile.tokens().contains("w'2"));
  // The commit moves the ordinal from 100 to 101, and the word is stamped with the new value.
  EXPECT_EQ(profile.tokens().at("new'one").lastUsed, 101);
}

}  // namespace
}  // namespace diro::correction
