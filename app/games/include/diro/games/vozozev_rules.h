#pragma once

// Vozozev, the falling-letters game: four-cell shapes fall into a well, every cell carrying a
// letter. A lock clears the full rows first, then the two- and three-letter words that the
// letters form across or down; what is left of every column settles to the bottom. Words in
// consecutive locks build a chain that raises their score (counted up to 20).
//
// On the compact board (10 x 18) every piece has size 1. With timed growth (the full-screen
// field) the host feeds active play time in: pieces double in size every 30 seconds up to a cap
// that fits the field, and a lock that forms words earns a larger shape for the next piece.
//
// The rules own no timer and draw nothing; the page drives them and painters read them.

#include <diro/games/game_random.h>
#include <diro/games/game_word_list.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace diro::games {

// (row, column); row 0 at the top.
struct VozozevOffset {
  int row, column;
  bool operator==(const VozozevOffset&) const = default;
};

class VozozevPiece {
 public:
  using Cells = std::array<VozozevOffset, 4>;
  using Letters = std::array<char, 4>;

  // The six shapes, in their fixed order (the square, the upright bar, then four of three).
  static const std::array<Cells, 6>& shapes();

  // ArgumentError named "scale" ("Must be positive") for a scale below 1.
  VozozevPiece(Cells cells, Letters letters, int row, int column, int scale);

  const Cells& cells() const { return cells_; }
  // letters()[i] belongs to cells()[i].
  const Letters& letters() const { return letters_; }
  int row() const { return row_; }
  int column() const { return column_; }
  int scale() const { return scale_; }
  // The board cells the piece covers, relative to (row, column): every shape cell's
  // scale x scale square, in shape order, row by row within the square.
  std::vector<VozozevOffset> occupiedCells() const;

  VozozevPiece movedBy(int dRow, int dColumn) const { return {cells_, letters_, row_ + dRow, column_ + dColumn, scale_}; }
  // The shape turned a quarter clockwise at the same place; the letters keep their cells.
  VozozevPiece turned() const;

 private:
  Cells cells_;
  Letters letters_;
  int row_, column_, scale_;
};

class VozozevRules {
 public:
  static constexpr const char* kLetterBag = "EEEEEEEEAAAARRRRIIIIOOOOTTTNNNSSLLCCUDPMHGBFYVKJXQZ";
  static constexpr int kDefaultColumns = 10;
  static constexpr int kDefaultRows = 18;
  // Active seconds after which pieces double in size.
  static constexpr double kGrowthSeconds = 30;
  static constexpr double kBonusSeconds = 3;

  // `words` are the lower-case words the locks look for; `random` must outlive the rules.
  // ArgumentError named "columns", then "rows" ("Must fit a tetromino") below 4.
  VozozevRules(std::shared_ptr<const GameWords> words, GameRandom& random, int columns = kDefaultColumns,
               int rows = kDefaultRows, bool timedGrowth = false);

  // A new game on an empty board with its first piece.
  void begin();
  // One gravity step: the piece moves down a row or, when it cannot, locks.
  void tick();
  bool move(int dRow, int dColumn);
  // Moves the piece down as far as it goes, 2 points a row, and locks it.
  void drop();
  // A clockwise quarter turn, shifted off a wall or a letter by up to two piece widths.
  void rotate();
  // Active play time for the growth of pieces (finite and positive amounts only).
  void advanceActiveTime(double seconds);
  // Clears full rows and formed words and scores them (locking does this).
  void resolveBoard();

  // The letter shown at a cell: the falling piece's over the board's; none for an empty cell.
  std::optional<char> cell(int row, int column) const;
  // The board's own letter ('\0' for none).
  char boardAt(int row, int column) const { return board_[row][column]; }
  // Sets up a board cell or the falling piece (positions for tests and benchmarks).
  void setBoardAt(int row, int column, char letter) { board_[row][column] = letter; }
  void setPiece(std::optional<VozozevPiece> piece) { piece_ = std::move(piece); }

  const std::optional<VozozevPiece>& piece() const { return piece_; }
  // Whether `piece` lies on the board over empty cells only.
  bool fits(const VozozevPiece& piece) const;
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  bool timedGrowth() const { return timedGrowth_; }
  int score() const { return score_; }
  int level() const { return level_; }
  int linesCleared() const { return linesCleared_; }
  int wordsFound() const { return wordsFound_; }
  int chain() const { return chain_; }
  void setChain(int chain) { chain_ = chain; }
  const std::string& lastWords() const { return lastWords_; }
  bool finished() const { return finished_; }
  double activeSeconds() const { return activeSeconds_; }
  int bonusCount() const { return bonusCount_; }
  double bonusUntil() const { return bonusUntil_; }

  // The largest power of two up to a quarter of the smaller side (at least 1).
  int maximumScale() const;
  int pieceScale() const;
  int nextSpawnScale() const;
  // The latest bonus while it is announced, else empty.
  std::string bonusAnnouncement() const;
  bool bonusVisible() const { return bonusCount_ > 0 && activeSeconds_ < bonusUntil_; }
  // Milliseconds between gravity steps at `level`: 720, 48 fewer a level, at least 115.
  static int gravityIntervalMs(int level);
  int gravityIntervalMs() const { return gravityIntervalMs(level_); }

 private:
  void reset();
  void spawn();
  void lock();
  void clearFullRows();
  void settle();

  std::shared_ptr<const GameWords> words_;
  GameRandom& random_;
  int columns_, rows_;
  bool timedGrowth_;
  std::vector<std::vector<char>> board_;
  std::optional<VozozevPiece> piece_;
  int score_ = 0, level_ = 1, linesCleared_ = 0, wordsFound_ = 0, chain_ = 0;
  std::string lastWords_;
  bool finished_ = false;
  double activeSeconds_ = 0;
  int spawnMultiplier_ = 1, bonusCount_ = 0;
  std::string bonusText_;
  double bonusUntil_ = 0;
};

}  // namespace diro::games
