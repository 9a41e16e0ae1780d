#pragma once

// Words and Weapons on the seven-game page: the weapon in use and the weapons to choose (the
// lightning from 2,001 points, fire above 4,500), the target words to smash, the 5 x 10 board
// on which a tap places the chosen piece and a long press takes a letter back, the tray of
// pieces and the confirm button, which offers "weapons_best" when a word scores. The clock
// ticks once a second on the page's main timer; the last life running out ends the round with
// "Round complete". Before a start the page offers the mode, "Normal" or "Vowel War".

#include <diro/games/pages/game_controls.h>
#include <diro/games/pages/seven_game_section.h>
#include <diro/games/weapons_rules.h>

#include <gtkmm/box.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace diro::games {

// Whether the weapons row offers `weapon` at `points`: the lightning from 2,001, fire above
// 4,500, the rest always.
bool weaponOfferedAt(WeaponKind weapon, int points);

class WeaponsSection : public SevenGameSection {
 public:
  static constexpr platform::Milliseconds kClockTick{1000};

  explicit WeaponsSection(SevenGameHost& host);
  ~WeaponsSection() override;

  void start(const SevenGameStart& start) override;
  void schedule() override { host_.armStepTimer(kClockTick); }
  bool step() override;
  std::string summary() const override;
  Gtk::Widget& board() override;
  void refresh() override;
  std::vector<SevenGameControl> setupControls() override;

  const WeaponsRules* rules() const { return rules_.get(); }
  bool vowelWar() const { return vowelWar_; }
  const std::string& selection() const { return selection_; }
  // Whether the board was made yet: the page opens on its help and makes it at the first start.
  bool boardMade() const { return board_ != nullptr; }

 private:
  // A row of buttons that grows as needed; the first `count` are shown.
  struct ButtonRow {
    std::string keyPrefix;
    Gtk::FlowBox row;
    std::vector<GameButton*> buttons;
    GameButton& at(std::size_t index);
    void showFirst(std::size_t count);
  };

  void selectWeapon(WeaponKind weapon);
  void smash(std::size_t target);
  void place(int row, int column);
  void takeBack(int row, int column);
  void choose(std::size_t piece);
  void confirm();
  // The board, built the first time it is asked for: the page opens on its help, and shows the
  // board only once a round starts.
  struct Board;
  Board& built();

  SevenGameHost& host_;
  std::unique_ptr<WeaponsRules> rules_;
  bool vowelWar_ = false;
  std::string selection_;

  std::unique_ptr<Board> board_;
};

}  // namespace diro::games
