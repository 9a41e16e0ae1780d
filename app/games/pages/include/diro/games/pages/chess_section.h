#pragma once

// Royal Chess on the seven-game page: the player as White taps a piece and then one of its
// highlighted destinations; the computer answers 250 ms later (the reply timer). "Undo turn"
// takes back the player's move, and the reply with it when it has come. A finished game in
// the rules (mate or draw) does not end the page's game: "Undo turn" brings play back.

#include <diro/games/pages/game_controls.h>
#include <diro/games/pages/seven_game_section.h>
#include <diro/games/royal_chess_rules.h>

#include <gtkmm/box.h>

#include <functional>
#include <optional>
#include <string>

namespace diro::games {

class ChessSection : public SevenGameSection {
 public:
  static constexpr platform::Milliseconds kReplyPause{250};

  // `startingPosition` makes the position of every new game (the standard start when empty).
  explicit ChessSection(SevenGameHost& host, std::function<ChessPosition()> startingPosition = {});
  ~ChessSection() override;

  void start(const SevenGameStart& start) override;
  void schedule() override { scheduleReply(); }
  void stop() override { replyTimer_.cancel(); }
  std::string summary() const override;
  Gtk::Widget& board() override { return board_; }
  void refresh() override;

  const std::optional<RoyalChessRules>& rules() const { return rules_; }
  const std::optional<std::string>& selection() const { return selection_; }
  bool replyPending() const { return replyPending_; }

 private:
  // Arms the reply timer when Black is to move in a running game that waits for its reply.
  void scheduleReply();
  void replyFired(const platform::LifetimeTicket& ticket);
  void tap(int row, int column);
  void undoTurn();

  SevenGameHost& host_;
  std::function<ChessPosition()> startingPosition_;
  std::optional<RoyalChessRules> rules_;
  std::optional<std::string> selection_;
  bool replyPending_ = false;
  platform::TimerHandle replyTimer_;

  Gtk::Box board_{Gtk::ORIENTATION_VERTICAL};
  GameLetterGrid grid_{8, 8, "chess-square"};
  GameButton undo_{"chess-undo"};
};

// The square of the board cell at (row, column): row 0 is rank 8, column 0 is file a.
std::string chessSquareOfCell(int row, int column);

}  // namespace diro::games
