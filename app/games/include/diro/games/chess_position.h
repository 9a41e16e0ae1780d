#pragma once

// A chess position with its own legal-move generator: the standard rules of the game
// (castling, en passant, promotion), the history of the moves made so that they can be taken
// back, and the game's endings (checkmate, and the draws by stalemate, the fifty-move rule,
// insufficient material and threefold repetition). Positions are set up from the standard start
// or from Forsyth-Edwards notation ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1").
//
// Squares are numbered 0..63 from a1 (0) along the ranks to h8 (63): file = square % 8,
// rank = square / 8. Moves are generated in a fixed order: by from-square upwards from a1,
// then by the piece's directions, promotions as queen, rook, bishop, knight.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::games {

enum class ChessSide { white, black };
enum class ChessPieceType { pawn, knight, bishop, rook, queen, king };

inline ChessSide opposite(ChessSide side) { return side == ChessSide::white ? ChessSide::black : ChessSide::white; }

struct ChessPiece {
  ChessPieceType type;
  ChessSide side;
  bool operator==(const ChessPiece&) const = default;
};

// 'p', 'n', 'b', 'r', 'q', 'k'.
char chessPieceLetter(ChessPieceType type);
// The type of a lower-case letter among those above, else none.
std::optional<ChessPieceType> chessPieceTypeOf(char letter);

using ChessSquare = int;
// "a1".."h8" to 0..63; none for anything else.
std::optional<ChessSquare> chessSquareNamed(std::string_view name);
std::string chessSquareName(ChessSquare square);

struct ChessMove {
  ChessSquare from = 0;
  ChessSquare to = 0;
  // The piece a pawn reaching the last rank becomes; none for every other move.
  std::optional<ChessPieceType> promotion;
  bool operator==(const ChessMove&) const = default;
};
// "e2e4", "e7e8q".
std::string chessMoveText(const ChessMove& move);

class ChessPosition {
 public:
  static constexpr const char* kStandardFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

  // The standard starting position, White to move.
  ChessPosition();
  // A position from its six FEN fields (the two counters may be left out); FormatError naming
  // what is wrong for a text that is not a position with one king of each side and the side
  // not to move out of check.
  static ChessPosition fromFen(std::string_view fen);
  std::string fen() const;

  ChessSide turn() const { return turn_; }
  std::optional<ChessPiece> pieceAt(ChessSquare square) const;

  // The legal moves of the side to move in the generation order; only those from `from` when given.
  std::vector<ChessMove> legalMoves(std::optional<ChessSquare> from = std::nullopt) const;
  int legalMoveCount() const;

  // Makes `move` when it is one of the legal moves; false, changing nothing, otherwise.
  bool play(const ChessMove& move);
  // The legal move from `from` to `to`; `promotion` chooses the piece of a promoting pawn (a
  // promoting move without one is refused) and is ignored for every other move.
  bool play(ChessSquare from, ChessSquare to, std::optional<ChessPieceType> promotion = std::nullopt);
  // Takes back the last move made and returns it; none when no move was made.
  std::optional<ChessMove> undo();
  int movesMade() const { return static_cast<int>(history_.size()); }

  bool kingAttacked(ChessSide side) const;
  bool inCheck() const { return kingAttacked(turn_); }
  bool checkmate() const { return inCheck() && legalMoveCount() == 0; }
  bool stalemate() const { return !inCheck() && legalMoveCount() == 0; }
  // 100 half-moves without a capture or a pawn move.
  bool fiftyMoveRule() const { return halfmoveClock_ >= 100; }
  // Neither side can mate: kings alone, one knight or bishop alone, or bishops only, all on
  // squares of one colour.
  bool insufficientMaterial() const;
  // The present position (same pieces, side to move, castling rights and en passant
  // capture) has stood three times since the last capture or pawn move.
  bool threefoldRepetition() const;
  bool draw() const { return fiftyMoveRule() || stalemate() || insufficientMaterial() || threefoldRepetition(); }

  // The number of move sequences `depth` half-moves deep (the standard generator check).
  std::uint64_t perft(int depth);

 private:
  // +1..+6 White pawn..king, -1..-6 Black's, 0 empty.
  using Board = std::array<std::int8_t, 64>;
  struct Key {
    Board board;
    std::uint8_t turnAndCastling;
    std::int8_t enPassant;
    bool operator==(const Key&) const = default;
  };
  struct Undo {
    ChessMove move;
    std::int8_t captured;
    std::uint8_t castling;
    std::int8_t enPassant;
    int halfmoveClock;
    int fullmoveNumber;
  };

  struct Blank {};
  explicit ChessPosition(Blank) {}

  void pseudoLegalMoves(std::vector<ChessMove>& out, std::optional<ChessSquare> from) const;
  bool leavesKingSafe(const ChessMove& move) const;
  // Applies `move` to `board` (the pieces only).
  static std::int8_t movePieces(Board& board, const ChessMove& move, int enPassant);
  static bool attacked(const Board& board, ChessSquare square, ChessSide by);
  static ChessSquare kingSquare(const Board& board, ChessSide side);
  void makeUnchecked(const ChessMove& move);
  Key key() const;

  Board board_{};
  ChessSide turn_ = ChessSide::white;
  // 1 White short, 2 White long, 4 Black short, 8 Black long.
  std::uint8_t castling_ = 0;
  // The square a pawn skipped with its double step, or -1.
  int enPassant_ = -1;
  int halfmoveClock_ = 0;
  int fullmoveNumber_ = 1;
  std::vector<Undo> history_;
  // The key of every position since the start, the present one last.
  std::vector<Key> keys_;
};

}  // namespace diro::games
