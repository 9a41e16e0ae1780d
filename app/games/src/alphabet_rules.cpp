/*
 * Plays a two-player letter game in which four letters in a line that spell a known word win.
 * place() checks a player's move and cpuMove() picks the best-scoring one; both end in apply(),
 * which writes the letter, takes it from the mover's pool and looks for a word. A word makes the
 * mover the winner, otherwise the turn passes. Both moves do nothing once over() is true, which is
 * when a word has been found or the grid is full. checkWord() refills the highlight on each call,
 * so trying out a letter disturbs it.
 */
#include <diro/games/alphabet_rules.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace diro::games {
namespace {

// (row step, column step) in the order words are looked for.
constexpr std::array<std::pair<int, int>, 6> kDirections = {
    {{0, 1}, {1, 0}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
constexpr int kWordLength = 4;
constexpr int kWordBonus = 10000;

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

// A null word list becomes an empty one, so the rest can use words_ unchecked. An owner of -1
// marks a free cell, and each player gets every letter from A to Z once.
AlphabetRules::AlphabetRules(std::shared_ptr<const GameWords> words) : words_(std::move(words)) {
  if (!words_) words_ = std::make_shared<const GameWords>();
  for (auto& row : owners_) row.fill(-1);
  for (std::vector<char>& pool : pools_) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) pool.push_back(letter);
  }
}

// The board holds capitals, so a list kept in lower case is matched by the second lookup.
bool AlphabetRules::isWord(const std::string& letters) const {
  return words_->contains(letters) || words_->contains(lowerAscii(letters));
}

// Returns the first word met, going by rows, then columns, then directions; any further word on
// the board is not reported or highlighted.
std::optional<std::string> AlphabetRules::checkWord() {
  highlight_.clear();
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (!board_[row][column]) continue;
      // Rows are read only rightwards and columns only downwards, but each diagonal has both of
      // its directions in the list and so is read both ways.
      for (const auto& [dRow, dColumn] : kDirections) {
        // If the fourth cell is on the grid, the two in between are as well, so the loop below
        // needs no check.
        if (!onGrid(row + dRow * (kWordLength - 1), column + dColumn * (kWordLength - 1))) continue;
        std::string letters;
        for (int step = 0; step < kWordLength; ++step) {
          const char letter = board_[row + dRow * step][column + dColumn * step];
          if (!letter) break;
          letters.push_back(letter);
        }
        // An empty cell ends the reading early and leaves fewer than four letters.
        if (letters.size() != kWordLength || !isWord(letters)) continue;
        for (int step = 0; step < kWordLength; ++step) highlight_.insert({row + dRow * step, column + dColumn * step});
        return letters;
      }
    }
  }
  return std::nullopt;
}

int AlphabetRules::touchingLetters(int row, int column) const {
  int count = 0;
  for (int dRow = -1; dRow <= 1; ++dRow) {
    for (int dColumn = -1; dColumn <= 1; ++dColumn) {
      if ((dRow || dColumn) && onGrid(row + dRow, column + dColumn) && board_[row + dRow][column + dColumn]) ++count;
    }
  }
  return count;
}

bool AlphabetRules::hasNeighbor(int row, int column) const { return touchingLetters(row, column) > 0; }

bool AlphabetRules::over() const {
  if (winningWord_) return true;
  for (const auto& row : board_) {
    if (std::find(row.begin(), row.end(), '\0') != row.end()) return false;
  }
  return true;
}

bool AlphabetRules::place(int row, int column, std::string_view letter) {
  if (letter.size() != 1) return false;
  char upper = letter.front();
  if (upper >= 'a' && upper <= 'z') upper = static_cast<char>(upper - 'a' + 'A');
  // The grid check must come before the cell is read, or a bad position would index outside the
  // board.
  if (over() || !onGrid(row, column) || board_[row][column]) return false;
  const std::vector<char>& mine = pools_[static_cast<std::size_t>(turn_)];
  if (std::find(mine.begin(), mine.end(), upper) == mine.end()) return false;
  // The first letter may go anywhere; every later one must touch a letter already there, diagonals
  // included.
  const bool gridHasLetters = std::any_of(board_.begin(), board_.end(), [](const auto& cells) {
    return std::any_of(cells.begin(), cells.end(), [](char c) { return c != '\0'; });
  });
  if (gridHasLetters && !hasNeighbor(row, column)) return false;
  apply(row, column, upper);
  return true;
}

void AlphabetRules::cpuMove() {
  if (over()) return;
  struct Candidate {
    int row, column;
    char letter;
  };
  std::optional<Candidate> best;
  int bestScore = std::numeric_limits<int>::min();
  const std::vector<char> letters = pools_[static_cast<std::size_t>(turn_)];
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      if (board_[row][column]) continue;
      // Beside one letter, row 2 and column 3 score 5 + 2 + 3 = 10. The most possible is 40 + 6 =
      // 46, so the word bonus outweighs any position.
      const int base = 5 * touchingLetters(row, column) + (3 - std::abs(row - 3)) + (3 - std::abs(column - 3));
      for (char letter : letters) {
        board_[row][column] = letter;
        const bool word = checkWord().has_value();
        // The cell is emptied again before the next try, as touchingLetters() and checkWord() read
        // the same board.
        board_[row][column] = '\0';
        const int score = base + (word ? kWordBonus : 0);
        // Only a higher score replaces the best, so a tie goes to the earliest cell and, within
        // it, to the first letter in the pool.
        if (score > bestScore) {
          bestScore = score;
          best = Candidate{row, column, letter};
        }
      }
    }
  }
  // The last try may have highlighted a word that was never played.
  highlight_.clear();
  if (best) apply(best->row, best->column, best->letter);
}

void AlphabetRules::apply(int row, int column, char letter) {
  board_[row][column] = letter;
  owners_[row][column] = static_cast<signed char>(turn_);
  std::vector<char>& mine = pools_[static_cast<std::size_t>(turn_)];
  // The letter must be in the pool, since erasing the end iterator is undefined. place() checks
  // this and cpuMove() takes its letters from there.
  mine.erase(std::find(mine.begin(), mine.end(), letter));
  winningWord_ = checkWord();
  if (winningWord_) {
    winner_ = turn_;
  } else {
    // Switches between players 0 and 1; after a win the turn stays with the winner.
    turn_ = 1 - turn_;
  }
}

std::optional<std::string> AlphabetRules::letterAt(int row, int column) const {
  if (!onGrid(row, column) || !board_[row][column]) return std::nullopt;
  return std::string(1, board_[row][column]);
}

std::optional<int> AlphabetRules::ownerAt(int row, int column) const {
  if (!onGrid(row, column) || owners_[row][column] < 0) return std::nullopt;
  return owners_[row][column];
}

}  // namespace diro::games
