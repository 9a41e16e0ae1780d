#pragma once

// The alphabet game's rules: Alpha (side 0, the player) and Bet (side 1, the computer) each own
// the letters A to Z once and take turns placing one on a 6 x 7 grid; after the first letter a
// new one must touch a letter (diagonals count). The side whose letter completes a four-letter
// word of the list in a line wins. Rows read left to right only, columns downwards only,
// both diagonals in either sense. A full grid without a word ends the game undecided.
//
// The rules are a plain value: a copy (the word list is shared, never changed) can be handed
// to a worker for Bet's move and the result adopted afterwards.

#include <diro/games/game_word_list.h>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::games {

class AlphabetRules {
 public:
  static constexpr int kRows = 6;
  static constexpr int kColumns = 7;
  // (row, column); row 0 at the top, column 0 at the left.
  using Cell = std::pair<int, int>;

  explicit AlphabetRules(std::shared_ptr<const GameWords> words);

  // Finds the first word on the grid in reading order (cells, then directions), fills
  // highlight() with its cells and returns it as on the grid; none when there is no word.
  std::optional<std::string> checkWord();
  // Whether one of the eight cells around (row, column) that lie on the grid holds a letter.
  bool hasNeighbor(int row, int column) const;
  // Places `letter` (any case) for the side to move; false, changing nothing, when the game is
  // over, the cell is off the grid or taken, the letter is not in the mover's pool, or the
  // grid holds letters and none touches the cell.
  bool place(int row, int column, std::string_view letter);
  // Bet's move for the side to move: the best-scoring empty cell and pool letter (a word is
  // worth 10,000, each touching letter 5, nearness to the centre the rest); ties go to the
  // earlier cell in reading order, then the earlier letter.
  void cpuMove();
  // A word was formed or every cell holds a letter.
  bool over() const;

  // The letter on a cell ("A".."Z"), or none.
  std::optional<std::string> letterAt(int row, int column) const;
  // The side that placed a cell's letter, or none.
  std::optional<int> ownerAt(int row, int column) const;
  // The letters side 0 or 1 still has, in alphabetical order.
  const std::vector<char>& pool(int side) const { return pools_[static_cast<std::size_t>(side)]; }
  int turn() const { return turn_; }
  void setTurn(int side) { turn_ = side; }
  const std::optional<std::string>& winningWord() const { return winningWord_; }
  const std::optional<int>& winner() const { return winner_; }
  const std::set<Cell>& highlight() const { return highlight_; }
  const GameWords& words() const { return *words_; }

 private:
  bool onGrid(int row, int column) const { return row >= 0 && row < kRows && column >= 0 && column < kColumns; }
  bool isWord(const std::string& letters) const;
  int touchingLetters(int row, int column) const;
  // Puts the letter for the side to move and settles the turn or the winner.
  void apply(int row, int column, char letter);

  std::shared_ptr<const GameWords> words_;
  std::array<std::array<char, kColumns>, kRows> board_{};   // '\0' for an empty cell
  std::array<std::array<signed char, kColumns>, kRows> owners_{};
  std::array<std::vector<char>, 2> pools_;
  int turn_ = 0;
  std::optional<std::string> winningWord_;
  std::optional<int> winner_;
  std::set<Cell> highlight_;
};

}  // namespace diro::games
