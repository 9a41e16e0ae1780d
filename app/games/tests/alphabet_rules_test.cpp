/*
 * Checks a game in which two sides place letters from their own alphabets on a shared grid, and a
 * line that spells a listed word wins. rulesOver builds a game over a small word list, placeAll
 * sets up a position with Alpha's letters alone, and the tests then make moves and read the state
 * back. Side 0 is Alpha and side 1 is Bet; an accepted letter passes the turn unless it wins.
 */
#include <diro/games/alphabet_rules.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

using Cell = AlphabetRules::Cell;

struct Placement {
  int row, column;
  const char* letter;
};

AlphabetRules rulesOver(GameWords words) { return AlphabetRules(std::make_shared<const GameWords>(std::move(words))); }

// Alpha places every letter, in order.
void placeAll(AlphabetRules& rules, const std::vector<Placement>& placements) {
  for (const Placement& p : placements) {
    // An accepted letter passes the turn to Bet, so it is handed back before each placement.
    rules.setTurn(0);
    // On failure ASSERT_TRUE leaves only this helper, not the test that called it.
    ASSERT_TRUE(rules.place(p.row, p.column, p.letter)) << p.row << "," << p.column << " " << p.letter;
  }
}

TEST(AlphabetRulesTest, WordsReadAlongRowsRightwardsColumnsDownwardsAndDiagonalsBothWays) {
  struct Case {
    const char* name;
    GameWords words;
    std::vector<Placement> placements;  // C, O, D, E in grid order along the line
    std::optional<std::string> word;
  };
  // In the gap case each letter still touches an earlier one, so all are accepted, but the empty
  // cell (1,1) cuts C off from D and E in row 1.
  const Case cases[] = {
      {"row left to right", {"code"}, {{2, 0, "C"}, {2, 1, "O"}, {2, 2, "D"}, {2, 3, "E"}}, "CODE"},
      {"row right to left", {"code"}, {{2, 3, "C"}, {2, 2, "O"}, {2, 1, "D"}, {2, 0, "E"}}, std::nullopt},
      {"column downwards", {"code"}, {{0, 1, "C"}, {1, 1, "O"}, {2, 1, "D"}, {3, 1, "E"}}, "CODE"},
      {"column upwards", {"code"}, {{3, 1, "C"}, {2, 1, "O"}, {1, 1, "D"}, {0, 1, "E"}}, std::nullopt},
      {"down and right", {"code"}, {{0, 0, "C"}, {1, 1, "O"}, {2, 2, "D"}, {3, 3, "E"}}, "CODE"},
      {"up and left", {"code"}, {{5, 6, "C"}, {4, 5, "O"}, {3, 4, "D"}, {2, 3, "E"}}, "CODE"},
      {"down and left", {"code"}, {{0, 3, "C"}, {1, 2, "O"}, {2, 1, "D"}, {3, 0, "E"}}, "CODE"},
      {"up and right", {"code"}, {{5, 0, "C"}, {4, 1, "O"}, {3, 2, "D"}, {2, 3, "E"}}, "CODE"},
      {"letters placed in lower case", {"code"}, {{2, 0, "c"}, {2, 1, "o"}, {2, 2, "d"}, {2, 3, "e"}}, "CODE"},
      {"a list in upper case", {"CODE"}, {{2, 0, "C"}, {2, 1, "O"}, {2, 2, "D"}, {2, 3, "E"}}, "CODE"},
      {"a list in mixed case matches neither form", {"Code"}, {{2, 0, "C"}, {2, 1, "O"}, {2, 2, "D"}, {2, 3, "E"}},
       std::nullopt},
      {"three letters are no word", {"cod"}, {{2, 0, "C"}, {2, 1, "O"}, {2, 2, "D"}}, std::nullopt},
      {"a gap breaks the line", {"code"}, {{1, 0, "C"}, {2, 1, "O"}, {1, 2, "D"}, {1, 3, "E"}}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlphabetRules rules = rulesOver(c.words);
    placeAll(rules, c.placements);
    EXPECT_EQ(rules.winningWord(), c.word);
    // Three or four letters leave most of the 42 cells free, so only a word can end these games.
    EXPECT_EQ(rules.over(), c.word.has_value());
    if (c.word) {
      EXPECT_EQ(rules.winner(), 0);
      EXPECT_EQ(rules.turn(), 0);  // the winner's turn stays
      std::set<Cell> cells;
      for (const Placement& p : c.placements) cells.insert({p.row, p.column});
      EXPECT_EQ(rules.highlight(), cells);
      // No further letter goes on a finished grid.
      EXPECT_FALSE(rules.place(5, 5, "Z"));
    } else {
      EXPECT_TRUE(rules.highlight().empty());
    }
  }
}

TEST(AlphabetRulesTest, APlacementNeedsAFreeCellOnTheGridALetterOfThePoolAndATouchingLetter) {
  // Without words no line can end the game. The refusals before the first letter fall on an empty
  // grid, where touching is not required, so they come from the cell or the letter itself.
  AlphabetRules rules = rulesOver({});
  EXPECT_FALSE(rules.place(6, 0, "A"));
  EXPECT_FALSE(rules.place(0, 7, "A"));
  EXPECT_FALSE(rules.place(-1, 0, "A"));
  EXPECT_FALSE(rules.place(0, 0, ""));
  EXPECT_FALSE(rules.place(0, 0, "AB"));
  EXPECT_FALSE(rules.place(0, 0, "1"));
  ASSERT_TRUE(rules.place(0, 0, "q"));  // any cell of the empty grid
  EXPECT_EQ(rules.letterAt(0, 0), "Q");
  EXPECT_EQ(rules.ownerAt(0, 0), 0);
  EXPECT_EQ(rules.turn(), 1);
  // Both sides start with 26 letters, and a move shrinks only the mover's pool.
  EXPECT_EQ(rules.pool(0).size(), 25u);
  EXPECT_EQ(rules.pool(1).size(), 26u);
  EXPECT_FALSE(rules.place(0, 0, "B"));  // taken
  EXPECT_FALSE(rules.place(0, 2, "B"));  // touches nothing
  ASSERT_TRUE(rules.place(1, 1, "Q"));   // diagonal contact; Bet has its own Q
  // Bet owns the cell, so the two refused tries before it did not use up Bet's turn.
  EXPECT_EQ(rules.ownerAt(1, 1), 1);
  // The cell is free and touches (1,1), so only the missing letter can refuse it.
  EXPECT_FALSE(rules.place(2, 2, "Q"));  // Alpha's Q is used
  EXPECT_TRUE(rules.place(2, 2, "R"));
  EXPECT_EQ(rules.pool(0), (std::vector<char>{'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M',
                                              'N', 'O', 'P', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z'}));
  // An empty cell has no owner at all, since 0 would mean Alpha.
  EXPECT_EQ(rules.ownerAt(0, 1), std::nullopt);
  EXPECT_FALSE(rules.hasNeighbor(0, 3));
  EXPECT_TRUE(rules.hasNeighbor(3, 3));
  EXPECT_TRUE(rules.hasNeighbor(2, 2));  // its own letter does not count, Bet's does
}

TEST(AlphabetRulesTest, BetTakesTheBestCellThenTheEarlierCellThenTheEarlierLetter) {
  struct Case {
    const char* name;
    GameWords words;
    std::vector<Placement> alpha;
    Placement bet;
    std::optional<std::string> word;
  };
  // In the last case "abce" is written first, yet D is chosen over E: the order of the pool
  // decides, not that of the words.
  const Case cases[] = {
      {"an empty grid: the centre, A", {"abcd"}, {}, {3, 3, "A"}, std::nullopt},
      // Four cells beside (3,3) score 10; the first in reading order wins, with Bet's first letter.
      {"equal cells: the earlier one", {}, {{3, 3, "Q"}}, {2, 3, "A"}, std::nullopt},
      // A word far from the centre beats every cell without one.
      {"a word beats every non-word", {"abcd", "zzzz"}, {{0, 0, "A"}, {0, 1, "B"}, {0, 2, "C"}, {1, 1, "M"}},
       {0, 3, "D"}, "ABCD"},
      // Of two letters that each form a word on the same cell, the earlier of the pool.
      {"equal words: the earlier letter", {"abce", "abcd"}, {{0, 0, "A"}, {0, 1, "B"}, {0, 2, "C"}},
       {0, 3, "D"}, "ABCD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AlphabetRules rules = rulesOver(c.words);
    placeAll(rules, c.alpha);
    // Needed for the empty grid, where Alpha has placed nothing and would still be to move.
    rules.setTurn(1);
    rules.cpuMove();
    EXPECT_EQ(rules.letterAt(c.bet.row, c.bet.column), c.bet.letter);
    EXPECT_EQ(rules.ownerAt(c.bet.row, c.bet.column), 1);
    EXPECT_EQ(rules.winningWord(), c.word);
    EXPECT_EQ(rules.turn(), c.word ? 1 : 0);
    EXPECT_EQ(rules.winner(), c.word ? std::optional<int>(1) : std::nullopt);
    // Only the letter played is spent; those merely tried are still in the pool.
    EXPECT_EQ(rules.pool(1).size(), 25u);
    if (!c.word) EXPECT_TRUE(rules.highlight().empty());  // the trials leave no highlight
  }
}

TEST(AlphabetRulesTest, AFullGridWithoutAWordEndsUndecided) {
  // The word needs four Qs and each side owns one, so no filling of the grid can spell it.
  AlphabetRules rules = rulesOver({"qqqq"});
  for (int move = 0; move < AlphabetRules::kRows * AlphabetRules::kColumns; ++move) {
    EXPECT_FALSE(rules.over());
    rules.cpuMove();  // for whichever side is to move
  }
  EXPECT_TRUE(rules.over());
  EXPECT_EQ(rules.winningWord(), std::nullopt);
  EXPECT_EQ(rules.winner(), std::nullopt);
  // Each of the 42 cells took one letter out of the two alphabets of 26.
  EXPECT_EQ(rules.pool(0).size() + rules.pool(1).size(), 52u - 42u);
  // A copy to compare with: a move on a finished game must take no letter from either pool.
  const AlphabetRules before = rules;
  rules.cpuMove();
  EXPECT_EQ(rules.pool(0), before.pool(0));
  EXPECT_EQ(rules.pool(1), before.pool(1));
}

}  // namespace
}  // namespace diro::games
