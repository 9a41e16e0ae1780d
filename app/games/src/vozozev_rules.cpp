/*
 * Runs a falling-block game whose pieces carry letters. begin resets the state and spawns a piece,
 * which tick, move, rotate and drop act on until it can fall no further. Locking writes its
 * letters to the board, clears full rows, then finds and removes words, lets the rest settle and
 * spawns the next piece. The game ends when a new piece doesn't fit. With timed growth on, active
 * time and found words enlarge the pieces to come.
 */
#include <diro/games/vozozev_rules.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <tuple>

namespace diro::games {
namespace {

// Keeps the running total finite however much time is added.
constexpr double kActiveSecondsCap = 1e12;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const std::array<VozozevPiece::Cells, 6>& VozozevPiece::shapes() {
  // Cells are row and column pairs at scale 1. spawn draws an index from 0 to 5, so a change in
  // the number of shapes must change that range too.
  static const std::array<Cells, 6> kShapes = {{
      {{{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {{{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{{0, 0}, {1, 0}, {1, 1}, {1, 2}}},
      {{{0, 1}, {1, 0}, {1, 1}, {1, 2}}},
      {{{0, 1}, {0, 2}, {1, 0}, {1, 1}}},
      {{{0, 0}, {0, 1}, {1, 1}, {1, 2}}},
  }};
  return kShapes;
}

VozozevPiece::VozozevPiece(Cells cells, Letters letters, int row, int column, int scale)
    : cells_(cells), letters_(letters), row_(row), column_(column), scale_(scale) {
  if (scale < 1) throw ArgumentError("scale", std::to_string(scale), "Must be positive");
}

std::vector<VozozevOffset> VozozevPiece::occupiedCells() const {
  std::vector<VozozevOffset> occupied;
  // Each cell becomes a scale by scale block, so four cells at scale 2 fill 16.
  occupied.reserve(cells_.size() * static_cast<std::size_t>(scale_ * scale_));
  for (const VozozevOffset& cell : cells_) {
    for (int j = 0; j < scale_; ++j) {
      for (int k = 0; k < scale_; ++k) occupied.push_back({cell.row * scale_ + j, cell.column * scale_ + k});
    }
  }
  return occupied;
}

VozozevPiece VozozevPiece::turned() const {
  Cells turned = cells_;
  // A clockwise quarter turn in a 3 by 3 box: {0, 0} goes to {0, 2}. The long bar's {3, 0} goes to
  // {0, -1}, left of the piece's own column, so bounds must be tested on the cells. Their order is
  // kept, so each letter stays with its cell.
  for (VozozevOffset& cell : turned) cell = {cell.column, 2 - cell.row};
  return {turned, letters_, row_, column_, scale_};
}

// A null word set becomes an empty one, so the search can use words_ without a check and simply
// finds nothing.
VozozevRules::VozozevRules(std::shared_ptr<const GameWords> words, GameRandom& random, int columns, int rows,
                           bool timedGrowth)
    : words_(words ? std::move(words) : std::make_shared<const GameWords>()),
      random_(random),
      columns_(columns),
      rows_(rows),
      timedGrowth_(timedGrowth) {
  if (columns < 4) throw ArgumentError("columns", std::to_string(columns), "Must fit a tetromino");
  if (rows < 4) throw ArgumentError("rows", std::to_string(rows), "Must fit a tetromino");
  // Leaves no falling piece, so tick and the moves do nothing until begin is called.
  reset();
}

void VozozevRules::reset() {
  board_.assign(static_cast<std::size_t>(rows_), std::vector<char>(static_cast<std::size_t>(columns_), '\0'));
  piece_.reset();
  score_ = linesCleared_ = wordsFound_ = chain_ = bonusCount_ = 0;
  level_ = spawnMultiplier_ = 1;
  activeSeconds_ = bonusUntil_ = 0;
  bonusText_.clear();
  lastWords_.clear();
  finished_ = false;
}

void VozozevRules::begin() {
  reset();
  spawn();
}

int VozozevRules::maximumScale() const {
  // The longest shape spans four cells, so a quarter of the shorter side is the largest scale that
  // fits. A 10 by 18 board gives 2; a shorter side of 22 gives 5, lowered to the power of two 4.
  const int quarter = std::min(columns_, rows_) / 4;
  int scale = 1;
  while (scale * 2 <= quarter) scale *= 2;
  return scale;
}

int VozozevRules::pieceScale() const {
  if (!timedGrowth_) return 1;
  // The small addend lets a sum of frame times that rounding left just under a growth step count
  // as having reached it.
  const double steps = std::floor((activeSeconds_ + 0.000000001) / kGrowthSeconds);
  const int maximum = maximumScale();
  int scale = 1;
  // The scale doubles at each step, so two steps give 4 if the board allows it. Stopping at the
  // maximum keeps the loop short for very long times.
  for (double step = 0; step < steps && scale < maximum; ++step) scale = std::min(scale * 2, maximum);
  return scale;
}

// A word bonus of 3 on scale 1 gives 3, so a spawned scale need not be a power of two; the board
// maximum still applies.
int VozozevRules::nextSpawnScale() const { return std::min(pieceScale() * spawnMultiplier_, maximumScale()); }

std::string VozozevRules::bonusAnnouncement() const { return bonusVisible() ? bonusText_ : std::string(); }

// Level 1 waits 720 ms and level 13 waits 144. Level 14 would get 96, so the floor of 115 applies
// from there.
int VozozevRules::gravityIntervalMs(int level) { return std::max(720 - 48 * (level - 1), 115); }

bool VozozevRules::fits(const VozozevPiece& piece) const {
  for (const VozozevOffset& offset : piece.occupiedCells()) {
    const int row = piece.row() + offset.row, column = piece.column() + offset.column;
    // The bounds are tested before the board is indexed, because turned and shifted cells may lie
    // outside it.
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_ || board_[row][column] != '\0') return false;
  }
  return true;
}

void VozozevRules::spawn() {
  const int scale = nextSpawnScale();
  // Reset once the scale has been read, so a bonus enlarges a single piece.
  spawnMultiplier_ = 1;
  // The shape is drawn first, then the four letters in cell order.
  const int shape = std::uniform_int_distribution<int>(0, 5)(random_);
  // The range covers indexes 0 to 50 of the letter bag and has to follow its length.
  std::uniform_int_distribution<int> letter(0, 50);
  VozozevPiece::Letters letters{};
  for (char& l : letters) l = kLetterBag[letter(random_)];
  // Centred by a four-cell width whatever the shape: with 10 columns, scale 1 starts at column 3
  // and scale 2 at column 1.
  VozozevPiece piece(VozozevPiece::shapes()[static_cast<std::size_t>(shape)], letters, 0, (columns_ - 4 * scale) / 2,
                     scale);
  if (fits(piece)) {
    piece_ = piece;
  } else {
    piece_.reset();
    // No room for the new piece ends the game.
    finished_ = true;
  }
}

void VozozevRules::tick() {
  if (finished_ || !piece_) return;
  // A piece resting on something locks on the tick after its last fall, which leaves time to slide
  // or turn it.
  if (!move(1, 0)) lock();
}

bool VozozevRules::move(int dRow, int dColumn) {
  if (finished_ || !piece_) return false;
  // The change is tried on a copy, so a blocked move leaves the piece as it was.
  VozozevPiece moved = piece_->movedBy(dRow, dColumn);
  if (!fits(moved)) return false;
  piece_ = moved;
  return true;
}

// Pays 2 points for each row fallen, which falling by tick does not, and then locks at once.
void VozozevRules::drop() {
  if (finished_ || !piece_) return;
  while (move(1, 0)) score_ += 2;
  lock();
}

void VozozevRules::rotate() {
  if (finished_ || !piece_) return;
  const VozozevPiece turned = piece_->turned();
  // Tries the turn in place, then one cell left, one right, two left and two right. A cell here is
  // as wide as the scale, and if nothing fits the piece stays unturned.
  for (int shift : {0, -1, 1, -2, 2}) {
    VozozevPiece placed = turned.movedBy(0, shift * turned.scale());
    if (fits(placed)) {
      piece_ = placed;
      return;
    }
  }
}

void VozozevRules::advanceActiveTime(double seconds) {
  if (!timedGrowth_ || finished_ || !std::isfinite(seconds) || seconds <= 0) return;
  activeSeconds_ = std::min(activeSeconds_ + seconds, kActiveSecondsCap);
}

std::optional<char> VozozevRules::cell(int row, int column) const {
  // The falling piece is looked up first, as its letters reach the board only in lock. The row and
  // column must lie on the board, since the lookup below doesn't check them.
  if (piece_) {
    const int scale = piece_->scale();
    for (std::size_t i = 0; i < piece_->cells().size(); ++i) {
      const int top = piece_->row() + piece_->cells()[i].row * scale;
      const int left = piece_->column() + piece_->cells()[i].column * scale;
      if (row >= top && row < top + scale && column >= left && column < left + scale) return piece_->letters()[i];
    }
  }
  const char letter = board_[row][column];
  return letter ? std::optional<char>(letter) : std::nullopt;
}

void VozozevRules::lock() {
  // Refers into piece_, so the reset has to wait until the letters are written.
  const VozozevPiece& piece = *piece_;
  const int scale = piece.scale();
  for (std::size_t i = 0; i < piece.cells().size(); ++i) {
    for (int j = 0; j < scale; ++j) {
      for (int k = 0; k < scale; ++k) {
        const int row = piece.row() + scale * piece.cells()[i].row + j;
        const int column = piece.column() + scale * piece.cells()[i].column + k;
        board_[row][column] = piece.letters()[i];
      }
    }
  }
  piece_.reset();
  // Runs before spawn, so the next piece meets the cleared board and gets the bonus scale.
  resolveBoard();
  spawn();
}

void VozozevRules::clearFullRows() {
  std::vector<std::vector<char>> kept;
  kept.reserve(board_.size());
  for (std::vector<char>& row : board_) {
    if (std::find(row.begin(), row.end(), '\0') != row.end()) kept.push_back(std::move(row));
  }
  const int removed = rows_ - static_cast<int>(kept.size());
  if (removed == 0) {
    // The rows were moved out one by one above, so they must go back even though nothing was
    // cleared.
    board_ = std::move(kept);
    return;
  }
  // The empty rows go on top and the kept ones follow in their old order, which drops them by the
  // number removed.
  std::vector<std::vector<char>> board(static_cast<std::size_t>(removed), std::vector<char>(static_cast<std::size_t>(columns_), '\0'));
  for (std::vector<char>& row : kept) board.push_back(std::move(row));
  board_ = std::move(board);
  linesCleared_ += removed;
  // Clearing rows together pays by the square: one gives 500, two give 2000 and four give 8000.
  score_ += 500 * removed * removed;
  level_ = linesCleared_ / 8 + 1;
}

void VozozevRules::resolveBoard() {
  // Letters in full rows are gone before the search, so they can't form words.
  clearFullRows();

  struct Found {
    std::string word;
    std::vector<VozozevOffset> cells;
  };
  std::vector<Found> found;
  // Keyed by start cell and word, so the same word read across and down from one cell counts once.
  std::set<std::tuple<int, int, std::string>> seen;
  for (int row = 0; row < rows_; ++row) {
    for (int column = 0; column < columns_; ++column) {
      if (board_[row][column] == '\0') continue;
      // Both lengths are tried at each cell, so a three-letter word and a two-letter word inside
      // it can both count.
      for (int length : {3, 2}) {
        // Words are read only to the right and downwards.
        for (VozozevOffset direction : {VozozevOffset{0, 1}, VozozevOffset{1, 0}}) {
          std::string letters, lowered;
          std::vector<VozozevOffset> cells;
          for (int i = 0; i < length; ++i) {
            const int r = row + direction.row * i, c = column + direction.column * i;
            // Stopping at an edge or a gap leaves the text short, and the length test below then
            // rejects it.
            if (r >= rows_ || c >= columns_ || board_[r][c] == '\0') break;
            letters += board_[r][c];
            lowered += lower(board_[r][c]);
            cells.push_back({r, c});
          }
          if (static_cast<int>(letters.size()) != length || !words_->contains(lowered)) continue;
          std::string upper = letters;
          for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
          if (!seen.emplace(row, column, upper).second) continue;
          found.push_back({upper, std::move(cells)});
        }
      }
    }
  }
  if (found.empty()) {
    // The chain counts locks in a row that found a word, so a lock without one ends it.
    chain_ = 0;
    return;
  }

  ++chain_;
  wordsFound_ += static_cast<int>(found.size());
  lastWords_.clear();
  for (const Found& word : found) lastWords_ += (lastWords_.empty() ? "" : " · ") + word.word;
  if (timedGrowth_) {
    // One word triples the next piece's scale; two or more make it four times as large.
    spawnMultiplier_ = std::max(spawnMultiplier_, found.size() == 1 ? 3 : 4);
    ++bonusCount_;
    bonusText_ = "BONUS · " + std::to_string(spawnMultiplier_) + "× SHAPE";
    // Measured in active time, so the announcement doesn't run out while that time stands still.
    bonusUntil_ = activeSeconds_ + kBonusSeconds;
  }
  for (const Found& word : found) {
    const int base = word.word.size() == 3 ? 150 : 100;
    // A three-letter word on the third lock of a chain earns 4 * (150 + 30) = 720. The chain bonus
    // stops growing at 20.
    score_ += 4 * (base + 10 * std::min(chain_, 20));
    // Emptied only after the search is over, so crossing words can share a letter and each still
    // scores.
    for (const VozozevOffset& cell : word.cells) board_[cell.row][cell.column] = '\0';
  }
  // Words formed by the settling letters aren't looked for until the next lock.
  settle();
}

void VozozevRules::settle() {
  for (int column = 0; column < columns_; ++column) {
    int bottom = rows_ - 1;
    for (int row = rows_ - 1; row >= 0; --row) {
      const char letter = board_[row][column];
      if (letter == '\0') continue;
      // Emptied before the letter is written, because a letter that doesn't fall lands in the same
      // cell and would otherwise be erased.
      board_[row][column] = '\0';
      board_[bottom--][column] = letter;
    }
  }
}

}  // namespace diro::games
