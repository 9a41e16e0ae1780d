/*
 * Lets a player move White against a search that answers for Black. play and destinations work
 * only on White's turn, and reply picks Black's move by trying each one on the shared position,
 * searching ahead and undoing it. Scores are from Black's view throughout, so Black maximises and
 * White minimises.
 */
#include <diro/games/royal_chess_rules.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace diro::games {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kMate = 10000;
// Black's move, White's answer, Black's next move.
constexpr int kReplyDepth = 2;

double pieceValue(ChessPieceType type) {
  switch (type) {
    case ChessPieceType::pawn: return 1.0;
    case ChessPieceType::knight: return 3.2;
    case ChessPieceType::bishop: return 3.3;
    case ChessPieceType::rook: return 5.0;
    case ChessPieceType::queen: return 9.0;
    // The king adds nothing to the material count, as mate is scored separately.
    case ChessPieceType::king: return 0.0;
  }
  return 0;
}

}  // namespace

double evaluateChessPosition(const ChessPosition& position) {
  const bool blackToMove = position.turn() == ChessSide::black;
  const int moves = position.legalMoveCount();
  const bool inCheck = position.inCheck();
  // The side to move is the one mated, so the score is -10000 when that is Black.
  if (inCheck && moves == 0) return blackToMove ? -kMate : kMate;
  // The draws, with the moves counted once (no move and no check is stalemate).
  if (moves == 0 || position.fiftyMoveRule() || position.insufficientMaterial() || position.threefoldRepetition()) {
    return 0;
  }
  double score = 0;
  for (ChessSquare square = 0; square < 64; ++square) {
    const std::optional<ChessPiece> piece = position.pieceAt(square);
    if (piece) score += piece->side == ChessSide::black ? pieceValue(piece->type) : -pieceValue(piece->type);
  }
  const double s = blackToMove ? 1 : -1;
  // The sign s credits mobility to the side to move: 30 legal moves for White add 0.012 * -1 * 30
  // = -0.36, and White being in check adds 0.45.
  score += 0.012 * s * moves;
  if (inCheck) score -= 0.45 * s;
  return score;
}

std::string RoyalChessRules::pieceAt(std::string_view square) const {
  const std::optional<ChessSquare> at = chessSquareNamed(square);
  const std::optional<ChessPiece> piece = at ? position_.pieceAt(*at) : std::nullopt;
  if (!piece) return {};
  const char letter = chessPieceLetter(piece->type);
  return std::string(1, piece->side == ChessSide::white ? static_cast<char>(letter - 'a' + 'A') : letter);
}

std::set<std::string> RoyalChessRules::destinations(std::string_view square) const {
  std::set<std::string> to;
  const std::optional<ChessSquare> from = chessSquareNamed(square);
  if (!from || !whiteToMove() || over()) return to;
  for (const ChessMove& move : position_.legalMoves(*from)) to.insert(chessSquareName(move.to));
  return to;
}

bool RoyalChessRules::play(std::string_view from, std::string_view to, std::string_view promotion) {
  if (over() || !whiteToMove()) return false;
  // The promotion letter is checked for every move, so an ordinary move must also pass one of q,
  // r, b or n.
  if (promotion.size() != 1 || std::string_view("qrbn").find(promotion[0]) == std::string_view::npos) return false;
  const std::optional<ChessSquare> fromSquare = chessSquareNamed(from), toSquare = chessSquareNamed(to);
  if (!fromSquare || !toSquare) return false;
  return position_.play(*fromSquare, *toSquare, chessPieceTypeOf(promotion[0]));
}

void RoyalChessRules::undoTurn() {
  if (!position_.undo()) return;
  // After Black's answer two moves come off. If Black has not answered yet, the first undo already
  // gives White the turn.
  if (!whiteToMove()) position_.undo();
}

bool RoyalChessRules::reply() {
  evaluations_ = 0;
  if (whiteToMove() || position_.checkmate() || position_.draw()) return false;
  std::vector<std::pair<ChessMove, double>> scored;
  for (const ChessMove& move : position_.legalMoves()) {
    position_.play(move);
    if (position_.checkmate()) return true;  // a mate in one stays played at once
    // Each root move gets the full window, so its score is exact. A window narrowed by earlier
    // moves could return mere bounds, and the tie rule below would compare them as if equal.
    scored.emplace_back(move, search(kReplyDepth, -kInfinity, kInfinity));
    position_.undo();
  }
  // Among equal scores the earlier move in the generation order.
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return !scored.empty() && position_.play(scored.front().first);
}

double RoyalChessRules::search(int depth, double alpha, double beta) {
  // A finished game is scored at any depth, and a mate counts the same whether it comes sooner or
  // later.
  if (depth == 0 || position_.checkmate() || position_.draw()) return evaluate();
  const bool maximising = !whiteToMove();
  double best = maximising ? -kInfinity : kInfinity;
  for (const ChessMove& move : position_.legalMoves()) {
    position_.play(move);
    const double e = search(depth - 1, alpha, beta);
    // Each play is matched by an undo before the loop can break, so the position is unchanged when
    // search returns.
    position_.undo();
    if (maximising) {
      best = std::max(best, e);
      alpha = std::max(alpha, best);
    } else {
      best = std::min(best, e);
      beta = std::min(beta, best);
    }
    // Once the bounds meet, the other side already has a choice at least as good elsewhere, so the
    // remaining moves can't affect the result.
    if (alpha >= beta) break;
  }
  return best;
}

double RoyalChessRules::evaluate() {
  ++evaluations_;
  return evaluateChessPosition(position_);
}

}  // namespace diro::games
