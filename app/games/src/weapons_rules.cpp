/*
 * Turns words into letter pieces, lets them be laid on a board and scores the words they spell
 * there. smash breaks a known word into tray pieces; place and remove move letters between tray
 * and board and finish with scan, which stores the best word found and its cells. confirm cashes
 * in that stored word, clears it and scans again, so currentWord_ follows the board. tick runs the
 * clock, and once lives_ reaches zero these calls change nothing more.
 */
#include <diro/games/weapons_rules.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace diro::games {
namespace {

struct Direction {
  int row, column;
};
// Across, down, down-right, down-left: the order words are looked for.
constexpr std::array<Direction, 4> kDirections = {{{0, 1}, {1, 0}, {1, 1}, {1, -1}}};

bool isVowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), lower);
  return out;
}
std::string uppered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), upper);
  return out;
}
bool onlyLetters(const std::string& word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}
int vowelsIn(const std::string& word) {
  return static_cast<int>(std::count_if(word.begin(), word.end(), [](char c) { return isVowel(lower(c)); }));
}
// Halves away from zero.
long roundHalfAway(double value) { return std::lround(value); }

// Row and column are checked apart, because row * kColumns + column would turn a step past the
// right edge into the first cell of the next row.
bool onBoard(int row, int column) {
  return row >= 0 && row < WeaponsRules::kRows && column >= 0 && column < WeaponsRules::kColumns;
}

}  // namespace

std::string_view weaponKindName(WeaponKind kind) {
  switch (kind) {
    case WeaponKind::hammer: return "hammer";
    case WeaponKind::sword: return "sword";
    case WeaponKind::voidblade: return "voidblade";
    case WeaponKind::axe: return "axe";
    case WeaponKind::lightning: return "lightning";
    case WeaponKind::fire: return "fire";
  }
  return "";
}

double weaponPower(WeaponKind kind) {
  switch (kind) {
    case WeaponKind::hammer: return 1.45;
    case WeaponKind::sword: return 1.25;
    case WeaponKind::voidblade: return 1.4;
    case WeaponKind::axe: return 1.6;
    case WeaponKind::lightning: return 2.15;
    case WeaponKind::fire: return 1.85;
  }
  return 1;
}

// Rates a word by its number of vowels, their share of the length, their spread and their longest
// run. For "queue", 4 vowels give 80 and the 4/5 share another 80, the spread from 1 to 4 gives 30
// / 4 rounded to 8, and the run of four adds 15 and 25 and loses 20: 188 in all.
int vowelScore(std::string_view text) {
  const std::string word = lowered(text);
  if (word.empty()) return 0;
  std::vector<int> positions;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (isVowel(word[i])) positions.push_back(static_cast<int>(i));
  }
  const int v = static_cast<int>(positions.size());
  const int length = static_cast<int>(word.size());
  long score = 20L * v + roundHalfAway(100.0 * v / length);
  if (v >= 2) {
    const int spread = positions.back() - positions.front();  // the sum of the gaps between neighbours
    score += roundHalfAway(10.0 * spread / v);
  }
  int longest = 0, run = 0, runs = 0;
  for (char c : word) {
    if (isVowel(c)) {
      if (run == 0) ++runs;
      longest = std::max(longest, ++run);
    } else {
      run = 0;
    }
  }
  if (longest >= 2) score += 15;
  if (longest >= 3) score += 25;
  if (runs == 1 && longest >= 4) score -= 20;
  return static_cast<int>(score);
}

// A null list becomes an empty one, so the loops over *words_ need no null check.
WeaponsRules::WeaponsRules(std::shared_ptr<const GameWords> words, GameRandom& random)
    : words_(words ? std::move(words) : std::make_shared<const GameWords>()), random_(random) {}

// Replaces the targets. The plain mode picks four-letter words independently, so one word can
// appear twice; vowelWar_ shuffles the 50 best-scoring vowel-rich words and takes the first ones.
void WeaponsRules::refreshWords() {
  targets_.clear();
  if (!vowelWar_) {
    std::vector<const std::string*> candidates;
    for (const std::string& word : *words_) {
      if (word.size() == 4 && onlyLetters(word)) candidates.push_back(&word);
    }
    // With no candidate, size() - 1 would wrap to a huge upper bound; targets_ stays empty
    // instead.
    if (candidates.empty()) return;
    std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
    for (int i = 0; i < kTargets; ++i) targets_.push_back(uppered(*candidates[pick(random_)]));
    return;
  }
  std::vector<std::pair<int, std::string>> candidates;
  for (const std::string& word : *words_) {
    const int vowels = vowelsIn(word);
    // At least half the characters must be vowels: "banana" has 3 of 6 and passes, "bananas" has 3
    // of 7 and does not.
    if (word.size() >= 4 && vowels >= 3 && vowels * 2 >= static_cast<int>(word.size())) {
      candidates.emplace_back(vowelScore(word), word);
    }
  }
  // Highest score first; the words themselves only make the order the same on every run.
  std::sort(candidates.begin(), candidates.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  if (candidates.size() > 50) candidates.resize(50);
  std::shuffle(candidates.begin(), candidates.end(), random_);
  for (std::size_t i = 0; i < candidates.size() && i < kTargets; ++i) targets_.push_back(uppered(candidates[i].second));
}

// Takes any known word, not only a target; a matching target is struck off once. The lookup uses
// lower case, while targets and tray pieces are stored in upper case.
bool WeaponsRules::smash(std::string_view text) {
  if (lives_ <= 0 || text.empty() || !isWord(lowered(text))) return false;
  const std::string word = uppered(text);
  if (auto found = std::find(targets_.begin(), targets_.end(), word); found != targets_.end()) targets_.erase(found);

  // Hammer, voidblade and axe leave two halves, sword and fire single letters, lightning both;
  // words under four letters fall into letters with every weapon. An odd length makes the second
  // half longer: APPLE gives AP and PLE.
  const bool halves = word.size() >= 4 && weapon_ != WeaponKind::sword && weapon_ != WeaponKind::fire;
  const bool letters = word.size() < 4 || !halves || weapon_ == WeaponKind::lightning;
  if (halves) {
    tray_.push_back(word.substr(0, word.size() / 2));
    tray_.push_back(word.substr(word.size() / 2));
  }
  if (letters) {
    for (char c : word) tray_.emplace_back(1, c);
  }
  if (weapon_ == WeaponKind::lightning || weapon_ == WeaponKind::fire) std::shuffle(tray_.begin(), tray_.end(), random_);
  return true;
}

// Lays a tray piece starting at index, in a direction set by the weapon. Every cell is checked
// before the first is written, so a refused piece leaves board and tray unchanged.
bool WeaponsRules::place(int index, std::string_view piece) {
  if (lives_ <= 0 || index < 0 || index >= kCells || piece.empty()) return false;
  auto inTray = std::find(tray_.begin(), tray_.end(), piece);
  if (inTray == tray_.end()) return false;
  const Direction step = weapon_ == WeaponKind::voidblade ? Direction{1, 0}
                         : weapon_ == WeaponKind::axe     ? Direction{1, 1}
                                                          : Direction{0, 1};
  std::vector<int> cells;
  for (std::size_t i = 0; i < piece.size(); ++i) {
    const int row = index / kColumns + static_cast<int>(i) * step.row;
    const int column = index % kColumns + static_cast<int>(i) * step.column;
    if (!onBoard(row, column) || board_[static_cast<std::size_t>(row * kColumns + column)] != '\0') return false;
    cells.push_back(row * kColumns + column);
  }
  for (std::size_t i = 0; i < piece.size(); ++i) board_[static_cast<std::size_t>(cells[i])] = upper(piece[i]);
  tray_.erase(inTray);
  scan();
  return true;
}

// The letter returns to the tray on its own, even if it was laid as part of a longer piece.
void WeaponsRules::remove(int index) {
  if (lives_ <= 0 || index < 0 || index >= kCells || board_[static_cast<std::size_t>(index)] == '\0') return;
  tray_.emplace_back(1, board_[static_cast<std::size_t>(index)]);
  board_[static_cast<std::size_t>(index)] = '\0';
  scan();
}

// CODEX across is tested only as a whole, so the CODE inside it is not found, while on a diagonal
// each start and each length from three up is tested.
std::vector<WeaponsRules::Found> WeaponsRules::runs() const {
  std::vector<Found> found;
  auto letterAt = [this](int row, int column) {
    return onBoard(row, column) ? board_[static_cast<std::size_t>(row * kColumns + column)] : '\0';
  };
  for (std::size_t d = 0; d < kDirections.size(); ++d) {
    const Direction step = kDirections[d];
    // Relies on across and down being the first two entries of kDirections.
    const bool straight = d < 2;
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        if (letterAt(row, column) == '\0') continue;
        // Across and down only whole runs count; a diagonal word may start at any letter.
        if (straight && letterAt(row - step.row, column - step.column) != '\0') continue;
        std::string word;
        std::vector<int> cells;
        for (int r = row, c = column; letterAt(r, c) != '\0'; r += step.row, c += step.column) {
          word += lower(letterAt(r, c));
          cells.push_back(r * kColumns + c);
          if (!straight && word.size() >= 3 && isWord(word)) found.push_back({word, cells});
        }
        if (straight && word.size() >= 3 && isWord(word)) found.push_back({word, cells});
      }
    }
  }
  return found;
}

void WeaponsRules::scan() {
  currentWord_.clear();
  highlight_.clear();
  // Lies below the lowest score, so a word without vowels, worth 0, can still be chosen. On a tie
  // the first word found stays.
  int best = -1;
  for (Found& found : runs()) {
    const int score = vowelScore(found.word);
    if (score <= best) continue;
    best = score;
    currentWord_ = found.word;
    highlight_ = std::set<int>(found.cells.begin(), found.cells.end());
  }
}

// Finds the word anywhere in the four directions, also inside a longer run that runs() passes
// over. An empty word would match at every cell with an empty path and keep confirm's loop going
// forever, so confirm turns it away first.
std::vector<std::vector<int>> WeaponsRules::matchingPaths(const std::string& word) const {
  std::vector<std::vector<int>> paths;
  const int length = static_cast<int>(word.size());
  for (Direction step : kDirections) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        std::vector<int> cells;
        for (int i = 0; i < length; ++i) {
          const int r = row + i * step.row, c = column + i * step.column;
          if (!onBoard(r, c) || lower(board_[static_cast<std::size_t>(r * kColumns + c)]) != word[static_cast<std::size_t>(i)]) break;
          cells.push_back(r * kColumns + c);
        }
        if (static_cast<int>(cells.size()) == length) paths.push_back(std::move(cells));
      }
    }
  }
  return paths;
}

bool WeaponsRules::confirm() {
  if (lives_ <= 0 || currentWord_.empty()) return false;
  std::vector<std::vector<int>> paths = matchingPaths(currentWord_);
  if (paths.empty()) return false;
  const int n = static_cast<int>(currentWord_.size());
  const double p = power();
  // A four-letter word at power 1.25, combo 0 and level 1 has base 648 and bonus 162; the gain is
  // (648 + 40 + 162) * 1.25 = 1062.5, rounded to 1063, worth 106 points. combo_ rises only
  // afterwards, so the first word of a streak earns no combo share.
  const double base = 130.0 * n + 8.0 * n * n;
  const long bonus = roundHalfAway(base * (p - 1));
  const long gain = roundHalfAway((base + 75.0 * combo_ + 40.0 * level_ + static_cast<double>(bonus)) * p);
  points_ += static_cast<int>(gain / 10);
  ++combo_;
  if (++wordsThisLevel_ == 5) {
    wordsThisLevel_ = 0;
    ++level_;
    secondsLeft_ = levelSeconds();
  }
  // Every occurrence of the word leaves the board.
  while (!paths.empty()) {
    for (int cell : paths.front()) board_[static_cast<std::size_t>(cell)] = '\0';
    // Searched again after each clearing, since paths can share cells and a crossing word that has
    // lost a letter no longer matches; its other letters stay.
    paths = matchingPaths(currentWord_);
  }
  scan();
  return true;
}

// Takes one unit off the clock. At zero a life and the combo are lost; if lives remain, clock and
// targets are renewed, while board and tray stay as they are.
void WeaponsRules::tick() {
  if (lives_ <= 0) return;
  if (--secondsLeft_ > 0) return;
  --lives_;
  combo_ = 0;
  if (lives_ > 0) {
    secondsLeft_ = levelSeconds();
    refreshWords();
  }
}

}  // namespace diro::games
