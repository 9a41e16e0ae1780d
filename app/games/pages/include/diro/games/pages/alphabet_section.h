#pragma once

// The alphabet game on the seven-game page: Alpha (the player) against Bet (the computer) on a
// 6 x 7 grid, over the four-letter words of the word list. The starting side alternates from
// game to game, Alpha first. Bet's move is computed 250 ms after its turn comes, on a worker,
// over a copy of the rules; a result that arrives after a stop is dropped, and a failed
// computation pauses the game. Alpha's wins are recorded under "alphabet_wins".

#include <diro/games/alphabet_rules.h>
#include <diro/games/pages/game_controls.h>
#include <diro/games/pages/seven_game_section.h>

#include <gtkmm/box.h>
#include <gtkmm/flowbox.h>
#include <gtkmm/label.h>

#include <array>
#include <functional>
#include <optional>

namespace diro::games {

// Bet's move as the worker computes it: cpuMove() on the rules given, which it returns.
AlphabetRules alphabetReply(AlphabetRules rules);

class AlphabetSection : public SevenGameSection {
 public:
  static constexpr platform::Milliseconds kReplyPause{250};
  using Reply = std::function<AlphabetRules(AlphabetRules)>;

  // `reply` runs on a worker thread.
  explicit AlphabetSection(SevenGameHost& host, Reply reply = alphabetReply);
  ~AlphabetSection() override;

  void start(const SevenGameStart& start) override;
  void schedule() override { reply(); }
  void stop() override { thinking_ = false; }
  std::string summary() const override;
  Gtk::Widget& board() override { return board_; }
  void refresh() override;

  const std::optional<AlphabetRules>& rules() const { return rules_; }
  bool thinking() const { return thinking_; }
  const std::string& selectedLetter() const { return selectedLetter_; }

 private:
  // Lets Bet move when it is Bet's turn.
  void reply();
  platform::Task<void> replyTask();
  // Ends the game once the rules are over.
  void outcome();
  void tapCell(int row, int column);
  bool alphaMayAct() const;

  SevenGameHost& host_;
  Reply reply_;
  std::optional<AlphabetRules> rules_;
  std::shared_ptr<const GameWords> fourLetterWords_;
  const GameWords* fourLettersOf_ = nullptr;
  std::string selectedLetter_ = "A";
  int starter_ = 0;
  bool thinking_ = false;

  Gtk::Box board_{Gtk::ORIENTATION_VERTICAL};
  GameLetterGrid grid_{AlphabetRules::kRows, AlphabetRules::kColumns, "alphabet-cell"};
  Gtk::Label choice_;
  Gtk::FlowBox letters_;
  std::array<GameButton*, 26> letterButtons_{};
};

}  // namespace diro::games
