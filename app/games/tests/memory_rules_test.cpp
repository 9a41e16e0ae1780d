/*
 * Plays the memory game's rules without any display: begin() sets up a sequence, readyForInput()
 * opens the input, and tap() judges each press. The tests read the expected lights from the rules
 * themselves, so they do not depend on which lights the seed yields.
 */
#include <diro/games/memory_rules.h>

#include <gtest/gtest.h>

#include <set>

namespace diro::games {
namespace {

// Repeats the whole sequence correctly; returns the last press's result.
MemoryResult repeat(MemoryRules& rules) {
  rules.readyForInput();
  MemoryResult last = MemoryResult::ignored;
  // A copy is needed because the last correct press adds a light to the rules' own sequence, and a
  // loop over that one would run a press too far.
  const std::vector<int> sequence = rules.sequence();
  for (std::size_t i = 0; i < sequence.size(); ++i) {
    last = rules.tap(sequence[i]);
    EXPECT_EQ(last, i + 1 < sequence.size() ? MemoryResult::correct : MemoryResult::roundComplete);
  }
  return last;
}

// Adding one and wrapping round gives a light that is in range and never the expected one: 4
// becomes 0. An input position must still be open, as the sequence is indexed with it.
int wrongLight(const MemoryRules& rules) { return (rules.sequence()[rules.inputIndex()] + 1) % MemoryRules::kLights; }

TEST(MemoryRulesTest, EachCompletedRoundAddsOneLightAndKeepsTheOthers) {
  GameRandom random(7);
  MemoryRules rules(random);
  rules.begin();
  ASSERT_EQ(rules.sequence().size(), 1u);
  EXPECT_FALSE(rules.acceptingInput());
  // Nothing is taken before the input starts, and nothing changes.
  EXPECT_EQ(rules.tap(rules.sequence()[0]), MemoryResult::ignored);
  EXPECT_EQ(rules.inputIndex(), 0);

  std::vector<int> before = rules.sequence();
  for (int round = 1; round <= 7; ++round) {
    EXPECT_EQ(repeat(rules), MemoryResult::roundComplete);
    EXPECT_EQ(rules.score(), round);
    EXPECT_FALSE(rules.acceptingInput());
    // This has to stop the test on failure, because the comparison below reads as many lights from
    // the new sequence as the old one had.
    ASSERT_EQ(rules.sequence().size(), static_cast<std::size_t>(round + 1));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), rules.sequence().begin()));
    before = rules.sequence();
  }
}

TEST(MemoryRulesTest, AWrongPressEndsTheInputWithTheLastCompletedLength) {
  struct Case {
    int completedRounds;
    int correctPressesFirst;
    int score;
  };
  // Two completed rounds leave a sequence of three. One right press and then a wrong one still
  // scores 2: presses in an unfinished round do not count.
  for (const Case& c : {Case{0, 0, 0}, Case{2, 1, 2}, Case{2, 0, 2}}) {
    GameRandom random(11);
    MemoryRules rules(random);
    rules.begin();
    for (int round = 0; round < c.completedRounds; ++round) repeat(rules);
    rules.readyForInput();
    // The number of presses must stay below the sequence length, or the last one would return
    // roundComplete.
    for (int i = 0; i < c.correctPressesFirst; ++i) EXPECT_EQ(rules.tap(rules.sequence()[i]), MemoryResult::correct);
    EXPECT_EQ(rules.tap(wrongLight(rules)), MemoryResult::wrong);
    EXPECT_EQ(rules.score(), c.score);
    EXPECT_FALSE(rules.acceptingInput());
    EXPECT_EQ(rules.tap(rules.sequence()[0]), MemoryResult::ignored);
  }
}

TEST(MemoryRulesTest, InputStartsAgainFromTheFirstLightAndANewGameFromOne) {
  GameRandom random(3);
  MemoryRules rules(random);
  rules.readyForInput();
  EXPECT_FALSE(rules.acceptingInput());  // no sequence yet
  rules.begin();
  repeat(rules);
  repeat(rules);
  rules.readyForInput();
  // The sequence holds three lights after two rounds, so this press cannot complete it.
  EXPECT_EQ(rules.tap(rules.sequence()[0]), MemoryResult::correct);
  rules.holdInput();
  EXPECT_EQ(rules.tap(rules.sequence()[1]), MemoryResult::ignored);
  // After a replay the earlier presses no longer count.
  rules.readyForInput();
  EXPECT_EQ(rules.inputIndex(), 0);
  EXPECT_EQ(rules.tap(rules.sequence()[0]), MemoryResult::correct);

  rules.begin();
  EXPECT_EQ(rules.sequence().size(), 1u);
  EXPECT_EQ(rules.score(), 0);
  EXPECT_EQ(rules.inputIndex(), 0);
}

TEST(MemoryRulesTest, LightsAreDrawnFromAllFiveAndMayRepeat) {
  GameRandom random(5);
  MemoryRules rules(random);
  rules.begin();
  // The sequence ends with 201 lights, and the fixed seed makes the outcome the same on each run.
  for (int round = 0; round < 200; ++round) repeat(rules);
  std::set<int> seen(rules.sequence().begin(), rules.sequence().end());
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
  bool repeated = false;
  for (std::size_t i = 1; i < rules.sequence().size(); ++i) repeated |= rules.sequence()[i] == rules.sequence()[i - 1];
  EXPECT_TRUE(repeated);
}

}  // namespace
}  // namespace diro::games
