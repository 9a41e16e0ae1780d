#pragma once

// Words and Weapons: the player smashes target words with a weapon into pieces (letters or
// word halves), places the pieces on a 5 x 10 board and confirms the dictionary words the
// letters form across, down or diagonally. A confirmed word scores by its length, the
// weapon's power, the combo and the level, and leaves the board; every fifth word of a level
// raises the level. A one-second clock runs down (8 x level + 180 s); when it runs out a life
// is lost and new targets come. Three lives.

#include <diro/games/game_random.h>
#include <diro/games/game_word_list.h>

#include <array>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace diro::games {

enum class WeaponKind { hammer, sword, voidblade, axe, lightning, fire };

inline constexpr std::array<WeaponKind, 6> kWeaponKinds = {WeaponKind::hammer, WeaponKind::sword,
                                                          WeaponKind::voidblade, WeaponKind::axe,
                                                          WeaponKind::lightning, WeaponKind::fire};

// "hammer", "sword", ...
std::string_view weaponKindName(WeaponKind kind);
// The factor that multiplies a confirmed word's score.
double weaponPower(WeaponKind kind);

// How much a word is worth to Vowel War and to the choice among the words on the board: 20 a
// vowel (a, e, i, o, u), the vowels' share, their spread, and their runs.
int vowelScore(std::string_view word);

class WeaponsRules {
 public:
  static constexpr int kRows = 5;
  static constexpr int kColumns = 10;
  static constexpr int kCells = kRows * kColumns;
  static constexpr int kTargets = 10;

  // `words` is the whole dictionary in lower case; `random` must outlive the rules.
  WeaponsRules(std::shared_ptr<const GameWords> words, GameRandom& random);

  // One second of the clock.
  void tick();
  // New targets: ten four-letter words, or in Vowel War ten of the fifty most vowel-rich.
  void refreshWords();
  // Breaks a dictionary word into pieces for the tray with the present weapon.
  bool smash(std::string_view word);
  // Writes the tray piece `piece` from cell `index` (row x 10 + column) in the weapon's direction.
  bool place(int index, std::string_view piece);
  // Takes a cell's letter back into the tray.
  void remove(int index);
  // Scores and clears the current word.
  bool confirm();
  // Chooses the current word among those on the board.
  void scan();

  double power() const { return weaponPower(weapon_); }
  WeaponKind weapon() const { return weapon_; }
  void setWeapon(WeaponKind weapon) { weapon_ = weapon; }
  bool vowelWar() const { return vowelWar_; }
  void setVowelWar(bool on) { vowelWar_ = on; }

  // A cell's letter ('\0' for none).
  char at(int index) const { return board_[static_cast<std::size_t>(index)]; }
  const std::vector<std::string>& tray() const { return tray_; }
  const std::vector<std::string>& targets() const { return targets_; }
  const std::set<int>& highlight() const { return highlight_; }
  const std::string& currentWord() const { return currentWord_; }
  int points() const { return points_; }
  int combo() const { return combo_; }
  int level() const { return level_; }
  int lives() const { return lives_; }
  int secondsLeft() const { return secondsLeft_; }

  // Positions for tests and benchmarks.
  void setTray(std::vector<std::string> tray) { tray_ = std::move(tray); }
  void setCombo(int combo) { combo_ = combo; }

 private:
  struct Found {
    std::string word;
    std::vector<int> cells;
  };
  std::vector<Found> runs() const;
  std::vector<std::vector<int>> matchingPaths(const std::string& word) const;
  bool isWord(const std::string& lowered) const { return words_->contains(lowered); }
  int levelSeconds() const { return 8 * level_ + 180; }

  std::shared_ptr<const GameWords> words_;
  GameRandom& random_;
  std::array<char, kCells> board_{};
  std::vector<std::string> tray_;
  std::vector<std::string> targets_;
  std::set<int> highlight_;
  WeaponKind weapon_ = WeaponKind::hammer;
  std::string currentWord_;
  int points_ = 0, combo_ = 0, level_ = 1, wordsThisLevel_ = 0, lives_ = 3, secondsLeft_ = 188;
  bool vowelWar_ = false;
};

}  // namespace diro::games
