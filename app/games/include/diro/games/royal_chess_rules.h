#pragma once

// Royal Chess: standard chess from the starting position, the player as White against the
// computer as Black. The rules wrap one ChessPosition and add the player's move entry, the
// take-back of a whole turn and the computer's reply: a three half-move alpha-beta search over
// a small evaluation (material, mobility and check), a mate in one played at once.

#include <diro/games/chess_position.h>

#include <set>
#include <string>
#include <string_view>

namespace diro::games {

// The computer's view of a position, positive when it favours Black: +/-10,000 for a side
// mated, 0 for a draw, else Black's material minus White's (pawn 1, knight 3.2, bishop 3.3,
// rook 5, queen 9) plus, for the side to move (+ for Black, - for White), 0.012 per legal move
// and -0.45 when it is in check.
double evaluateChessPosition(const ChessPosition& position);

class RoyalChessRules {
 public:
  RoyalChessRules() = default;
  // Rules over a position of the test's own.
  explicit RoyalChessRules(ChessPosition position) : position_(std::move(position)) {}

  // A draw or a checkmate.
  bool over() const { return position_.checkmate() || position_.draw(); }
  bool check() const { return position_.inCheck(); }
  bool checkmate() const { return position_.checkmate(); }
  bool whiteToMove() const { return position_.turn() == ChessSide::white; }

  // "K", "q", ... for the piece on `square` ("e1"), upper case for White; empty for an empty
  // square or a text that names no square.
  std::string pieceAt(std::string_view square) const;
  // Where White's piece on `square` may go; empty when the game is over or Black is to move.
  std::set<std::string> destinations(std::string_view square) const;
  // White's move; refused when the game is over, Black is to move, the promotion is not one of
  // "q", "r", "b", "n" or the move is not legal.
  bool play(std::string_view from, std::string_view to, std::string_view promotion = "q");
  // Takes back the last move and, when Black is then to move, the one before: the computer's
  // reply together with the player's move, or only the player's move while the reply waits.
  void undoTurn();
  // Black's move; false when nothing was played (a draw, a mate, or White to move).
  bool reply();

  const ChessPosition& position() const { return position_; }
  // How many positions the last reply evaluated.
  long lastReplyEvaluations() const { return evaluations_; }

 private:
  double search(int depth, double alpha, double beta);
  double evaluate();

  ChessPosition position_;
  long evaluations_ = 0;
};

}  // namespace diro::games
