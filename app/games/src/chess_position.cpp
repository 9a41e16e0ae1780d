/*
 * Keeps a chess position on a board of 64 signed bytes, and plays, takes back and judges moves on
 * it. fromFen checks the text and fills the state. legalMoves generates moves by piece movement,
 * then tries each on a copy of the board and drops those that leave the mover's king attacked.
 * play picks from that list and hands the move to makeUnchecked, which pushes one undo record and
 * one position key; undo pops both. The keys thus hold one entry more than the history, the last
 * being the present position, and threefoldRepetition searches them.
 */
#include <diro/games/chess_position.h>

#include <diro/platform/errors.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace diro::games {
namespace {

// A board byte holds one of these codes, positive for White, negative for Black, and 0 for an
// empty square. Multiplying a byte by a side's sign makes that side's pieces positive, which the
// move generator relies on.
constexpr std::int8_t kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5, kKing = 6;
// The bits follow the order of the letters KQkq, which fromFen uses to set them; key() puts the
// side to move in the next bit, 16.
constexpr std::uint8_t kWhiteShort = 1, kWhiteLong = 2, kBlackShort = 4, kBlackLong = 8;

// (file step, rank step).
struct Step {
  int file, rank;
};
constexpr std::array<Step, 8> kKnightSteps = {{{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}}};
constexpr std::array<Step, 4> kDiagonals = {{{1, 1}, {1, -1}, {-1, -1}, {-1, 1}}};
constexpr std::array<Step, 4> kStraights = {{{0, 1}, {1, 0}, {0, -1}, {-1, 0}}};
constexpr std::array<Step, 8> kKingSteps = {{{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}}};
constexpr std::array<ChessPieceType, 4> kPromotions = {ChessPieceType::queen, ChessPieceType::rook,
                                                       ChessPieceType::bishop, ChessPieceType::knight};

// Squares run from a1 = 0 along each rank to h8 = 63, so e4 is 3 * 8 + 4 = 28.
int fileOf(ChessSquare square) { return square % 8; }
int rankOf(ChessSquare square) { return square / 8; }
// The square `step` away from `square`, or -1 off the board.
int stepFrom(ChessSquare square, Step step) {
  // File and rank are stepped separately because adding to the index would wrap at the edge: h4
  // (31) plus one is a5 (32).
  const int file = fileOf(square) + step.file, rank = rankOf(square) + step.rank;
  return file < 0 || file > 7 || rank < 0 || rank > 7 ? -1 : rank * 8 + file;
}
int sign(ChessSide side) { return side == ChessSide::white ? 1 : -1; }
ChessSide sideOf(std::int8_t piece) { return piece > 0 ? ChessSide::white : ChessSide::black; }
// Works only while the enum runs from pawn to king starting at 0, the order chessPieceLetter also
// indexes by.
std::int8_t typeCode(ChessPieceType type) { return static_cast<std::int8_t>(static_cast<int>(type) + 1); }
ChessPieceType typeOf(std::int8_t piece) { return static_cast<ChessPieceType>(std::abs(piece) - 1); }

// The castling right lost when a piece leaves or arrives on `square` (a king's or rook's home).
std::uint8_t rightsTouching(ChessSquare square) {
  // Applied to both ends of a move, this also covers a rook captured at home: a capture on h8 (63)
  // ends Black's short castling.
  switch (square) {
    case 0: return kWhiteLong;
    case 4: return kWhiteShort | kWhiteLong;
    case 7: return kWhiteShort;
    case 56: return kBlackLong;
    case 60: return kBlackShort | kBlackLong;
    case 63: return kBlackShort;
    default: return 0;
  }
}

[[noreturn]] void badFen(const std::string& why) { throw FormatError("Not a chess position: " + why + "."); }

int parseCounter(const std::string& field, const char* name) {
  // Six digits at most keep std::stoi within a 32-bit int, and the digit test shuts out signs.
  if (field.empty() || field.size() > 6 || !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    badFen(std::string("the ") + name + " is not a number");
  }
  return std::stoi(field);
}

}  // namespace

char chessPieceLetter(ChessPieceType type) { return "pnbrqk"[static_cast<int>(type)]; }

std::optional<ChessPieceType> chessPieceTypeOf(char letter) {
  const char* found = std::char_traits<char>::find("pnbrqk", 6, letter);
  if (!found) return std::nullopt;
  return static_cast<ChessPieceType>(found - "pnbrqk");
}

std::optional<ChessSquare> chessSquareNamed(std::string_view name) {
  if (name.size() != 2 || name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return std::nullopt;
  return (name[1] - '1') * 8 + (name[0] - 'a');
}

std::string chessSquareName(ChessSquare square) {
  return {static_cast<char>('a' + fileOf(square)), static_cast<char>('1' + rankOf(square))};
}

std::string chessMoveText(const ChessMove& move) {
  std::string text = chessSquareName(move.from) + chessSquareName(move.to);
  if (move.promotion) text += chessPieceLetter(*move.promotion);
  return text;
}

ChessPosition::ChessPosition() : ChessPosition(fromFen(kStandardFen)) {}

// Throws FormatError at the first check that fails. Given four fields, the two counters keep their
// initial values.
ChessPosition ChessPosition::fromFen(std::string_view fen) {
  std::istringstream in{std::string(fen)};
  std::vector<std::string> fields;
  for (std::string field; in >> field;) fields.push_back(field);
  if (fields.size() != 4 && fields.size() != 6) badFen("it needs four or six fields");

  ChessPosition position{Blank{}};
  int rank = 7, file = 0;
  for (char c : fields[0]) {
    if (c == '/') {
      // Refusing a slash on rank 0 also keeps the board index below from going negative.
      if (file != 8 || rank == 0) badFen("a rank does not hold eight squares");
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) badFen("a rank does not hold eight squares");
    } else {
      const std::optional<ChessPieceType> type = chessPieceTypeOf(static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c));
      if (!type || file > 7) badFen(std::string("the placement holds '") + c + "'");
      if (*type == ChessPieceType::pawn && (rank == 0 || rank == 7)) badFen("a pawn stands on the first or last rank");
      position.board_[rank * 8 + file] = static_cast<std::int8_t>(typeCode(*type) * (c >= 'A' && c <= 'Z' ? 1 : -1));
      ++file;
    }
  }
  if (rank != 0 || file != 8) badFen("the placement does not hold eight ranks");
  for (ChessSide side : {ChessSide::white, ChessSide::black}) {
    const std::int8_t king = static_cast<std::int8_t>(kKing * sign(side));
    if (std::count(position.board_.begin(), position.board_.end(), king) != 1) badFen("each side needs one king");
  }

  if (fields[1] != "w" && fields[1] != "b") badFen("the side to move is not w or b");
  position.turn_ = fields[1] == "w" ? ChessSide::white : ChessSide::black;
  if (fields[2] != "-") {
    for (char c : fields[2]) {
      const char* rights = "KQkq";
      const char* found = std::char_traits<char>::find(rights, 4, c);
      if (!found) badFen("the castling rights hold '" + std::string(1, c) + "'");
      // The letter k has index 2, so it sets 1 << 2 = 4, which is kBlackShort.
      position.castling_ |= static_cast<std::uint8_t>(1 << (found - rights));
    }
  }
  if (fields[3] != "-") {
    const std::optional<ChessSquare> square = chessSquareNamed(fields[3]);
    // The skipped square belongs to the side that has just moved: with White to move, Black may
    // have played e7e5, leaving e6 on rank index 5.
    const int expectedRank = position.turn_ == ChessSide::white ? 5 : 2;
    if (!square || rankOf(*square) != expectedRank) badFen("the en passant square is not on the rank a pawn skips");
    position.enPassant_ = *square;
  }
  if (fields.size() == 6) {
    position.halfmoveClock_ = parseCounter(fields[4], "half-move clock");
    position.fullmoveNumber_ = std::max(1, parseCounter(fields[5], "move number"));
  }
  // Such a position would let the mover capture a king, and leavesKingSafe expects to find one on
  // the board.
  if (position.kingAttacked(opposite(position.turn_))) badFen("the side not to move is in check");
  // Taken last because the key depends on board, rights, turn and en passant square. It makes the
  // starting position count towards a repetition.
  position.keys_.push_back(position.key());
  return position;
}

std::string ChessPosition::fen() const {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const std::int8_t piece = board_[rank * 8 + file];
      if (piece == 0) {
        ++empty;
        continue;
      }
      // A run of empty squares is written before the piece that ends it, or at the end of the
      // rank; a lone white pawn on the e-file gives 4P3.
      if (empty) text += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = chessPieceLetter(typeOf(piece));
      text += piece > 0 ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
    if (empty) text += static_cast<char>('0' + empty);
    if (rank) text += '/';
  }
  text += turn_ == ChessSide::white ? " w " : " b ";
  std::string rights;
  if (castling_ & kWhiteShort) rights += 'K';
  if (castling_ & kWhiteLong) rights += 'Q';
  if (castling_ & kBlackShort) rights += 'k';
  if (castling_ & kBlackLong) rights += 'q';
  text += rights.empty() ? "-" : rights;
  text += ' ';
  text += enPassant_ < 0 ? "-" : chessSquareName(enPassant_);
  return text + ' ' + std::to_string(halfmoveClock_) + ' ' + std::to_string(fullmoveNumber_);
}

std::optional<ChessPiece> ChessPosition::pieceAt(ChessSquare square) const {
  if (square < 0 || square > 63 || board_[square] == 0) return std::nullopt;
  return ChessPiece{typeOf(board_[square]), sideOf(board_[square])};
}

// Appends moves that obey piece movement but may expose the mover's king; legalMoves filters those
// out. A given square must lie in 0 to 63, since it indexes the board directly.
void ChessPosition::pseudoLegalMoves(std::vector<ChessMove>& out, std::optional<ChessSquare> only) const {
  const int own = sign(turn_);
  auto enemyAt = [&](int square) { return square >= 0 && board_[square] * own < 0; };
  auto add = [&](int from, int to) { out.push_back({from, to, std::nullopt}); };
  auto slide = [&](int from, const auto& steps) {
    for (Step step : steps) {
      for (int to = stepFrom(from, step); to >= 0; to = stepFrom(to, step)) {
        // An own piece ends the ray before its square, an enemy piece after it, so the capture is
        // still added.
        if (board_[to] * own > 0) break;
        add(from, to);
        if (board_[to] != 0) break;
      }
    }
  };
  auto jump = [&](int from, const auto& steps) {
    for (Step step : steps) {
      const int to = stepFrom(from, step);
      if (to >= 0 && board_[to] * own <= 0) add(from, to);
    }
  };

  const int first = only ? *only : 0, last = only ? *only : 63;
  for (int from = first; from <= last; ++from) {
    const std::int8_t piece = board_[from];
    if (piece * own <= 0) continue;
    switch (std::abs(piece)) {
      case kPawn: {
        const int lastRank = turn_ == ChessSide::white ? 7 : 0;
        const int homeRank = turn_ == ChessSide::white ? 1 : 6;
        auto pawnTo = [&](int to) {
          // Reaching the last rank adds one move per promotion piece and no plain move.
          if (rankOf(to) != lastRank) return add(from, to);
          for (ChessPieceType promotion : kPromotions) out.push_back({from, to, promotion});
        };
        const int ahead = stepFrom(from, {0, own});
        if (ahead >= 0 && board_[ahead] == 0) {
          pawnTo(ahead);
          const int twoAhead = stepFrom(ahead, {0, own});
          // Sits inside the test of the first square, so a pawn cannot jump a piece. The home rank
          // is tested first because twoAhead can be -1 from other ranks.
          if (rankOf(from) == homeRank && board_[twoAhead] == 0) add(from, twoAhead);
        }
        for (int fileStep : {-1, 1}) {
          const int to = stepFrom(from, {fileStep, own});
          // The range test must come first: an off-board step and an unset en passant square are
          // both -1 and would otherwise match.
          if (to >= 0 && (enemyAt(to) || to == enPassant_)) pawnTo(to);
        }
        break;
      }
      case kKnight: jump(from, kKnightSteps); break;
      case kBishop: slide(from, kDiagonals); break;
      case kRook: slide(from, kStraights); break;
      case kQueen:
        slide(from, kStraights);
        slide(from, kDiagonals);
        break;
      case kKing: {
        jump(from, kKingSteps);
        // Castling: the rights, empty squares between king and rook, and a king that neither
        // stands in check nor passes over an attacked square (the landing square is checked
        // with every other move).
        const ChessSide enemy = opposite(turn_);
        const int home = turn_ == ChessSide::white ? 4 : 60;
        // Checked once here for both sides, as a king in check may castle neither way.
        if (from != home || attacked(board_, home, enemy)) break;
        const std::uint8_t shortRight = turn_ == ChessSide::white ? kWhiteShort : kBlackShort;
        const std::uint8_t longRight = turn_ == ChessSide::white ? kWhiteLong : kBlackLong;
        if ((castling_ & shortRight) && board_[home + 1] == 0 && board_[home + 2] == 0 &&
            board_[home + 3] == kRook * own && !attacked(board_, home + 1, enemy)) {
          add(from, home + 2);
        }
        // The square next to the rook must be empty but may be attacked, because the king does not
        // cross it.
        if ((castling_ & longRight) && board_[home - 1] == 0 && board_[home - 2] == 0 && board_[home - 3] == 0 &&
            board_[home - 4] == kRook * own && !attacked(board_, home - 1, enemy)) {
          add(from, home - 2);
        }
        break;
      }
    }
  }
}

// Touches only the board it is given, so leavesKingSafe can run it on a copy and makeUnchecked on
// the real one. Returns the captured piece with its sign, or 0.
std::int8_t ChessPosition::movePieces(Board& board, const ChessMove& move, int enPassant) {
  const std::int8_t piece = board[move.from];
  std::int8_t captured = board[move.to];
  board[move.to] = move.promotion ? static_cast<std::int8_t>(typeCode(*move.promotion) * (piece > 0 ? 1 : -1)) : piece;
  board[move.from] = 0;
  if (std::abs(piece) == kPawn && move.to == enPassant) {
    // The captured pawn stands beside the pawn's start, on the file it moves to.
    const int victim = rankOf(move.from) * 8 + fileOf(move.to);
    captured = board[victim];
    board[victim] = 0;
  } else if (std::abs(piece) == kKing && std::abs(move.to - move.from) == 2) {
    // Ordinary king steps change the index by 1, 7, 8 or 9, so a difference of 2 means castling.
    // With the king going from e1 (4) to g1 (6), the rook goes from 7 to 5.
    const bool shortSide = move.to > move.from;
    const int rookFrom = shortSide ? move.from + 3 : move.from - 4;
    const int rookTo = shortSide ? move.from + 1 : move.from - 1;
    board[rookTo] = board[rookFrom];
    board[rookFrom] = 0;
  }
  return captured;
}

// Searches outwards from the square: if a knight's step from here meets an enemy knight, that
// knight attacks this square. Whose turn it is and whether the attacker is pinned play no part.
bool ChessPosition::attacked(const Board& board, ChessSquare square, ChessSide by) {
  const int them = sign(by);
  // A pawn of `by` attacks from one rank behind the square, seen from its side.
  for (int fileStep : {-1, 1}) {
    // For e4 attacked by White the candidates are d3 and f3, so the rank step is the reverse of
    // the pawn's own.
    const int from = stepFrom(square, {fileStep, -them});
    if (from >= 0 && board[from] == kPawn * them) return true;
  }
  for (Step step : kKnightSteps) {
    const int from = stepFrom(square, step);
    if (from >= 0 && board[from] == kKnight * them) return true;
  }
  for (Step step : kKingSteps) {
    const int from = stepFrom(square, step);
    if (from >= 0 && board[from] == kKing * them) return true;
  }
  auto rayHits = [&](const auto& steps, std::int8_t slider) {
    for (Step step : steps) {
      for (int from = stepFrom(square, step); from >= 0; from = stepFrom(from, step)) {
        const std::int8_t piece = board[from];
        if (piece == 0) continue;
        if (piece == slider * them || piece == kQueen * them) return true;
        // The first piece met blocks everything behind it.
        break;
      }
    }
    return false;
  };
  return rayHits(kStraights, kRook) || rayHits(kDiagonals, kBishop);
}

// Yields 64 when the side has no king, which kingAttacked tests before indexing.
ChessSquare ChessPosition::kingSquare(const Board& board, ChessSide side) {
  const std::int8_t king = static_cast<std::int8_t>(kKing * sign(side));
  return static_cast<ChessSquare>(std::find(board.begin(), board.end(), king) - board.begin());
}

bool ChessPosition::kingAttacked(ChessSide side) const {
  const ChessSquare king = kingSquare(board_, side);
  return king < 64 && attacked(board_, king, opposite(side));
}

// Replaying the whole move puts pins, king steps, the castling landing square and en passant
// captures that open a line through one test. turn_ must still be the mover's side.
bool ChessPosition::leavesKingSafe(const ChessMove& move) const {
  Board after = board_;
  movePieces(after, move, enPassant_);
  const ChessSquare king = kingSquare(after, turn_);
  return !attacked(after, king, opposite(turn_));
}

// Without a square it covers the whole board. A square that is off the board, empty or held by the
// other side gives an empty list.
std::vector<ChessMove> ChessPosition::legalMoves(std::optional<ChessSquare> from) const {
  std::vector<ChessMove> moves;
  if (from && (*from < 0 || *from > 63)) return moves;
  moves.reserve(48);
  pseudoLegalMoves(moves, from);
  std::erase_if(moves, [this](const ChessMove& move) { return !leavesKingSafe(move); });
  return moves;
}

int ChessPosition::legalMoveCount() const { return static_cast<int>(legalMoves().size()); }

bool ChessPosition::play(const ChessMove& move) {
  const std::vector<ChessMove> moves = legalMoves(move.from);
  // Equality includes the promotion piece, so a pawn move to the last rank without one is refused.
  if (std::find(moves.begin(), moves.end(), move) == moves.end()) return false;
  makeUnchecked(move);
  return true;
}

bool ChessPosition::play(ChessSquare from, ChessSquare to, std::optional<ChessPieceType> promotion) {
  for (const ChessMove& move : legalMoves(from)) {
    if (move.to != to) continue;
    // The promotion argument is ignored for ordinary moves. For a promoting move it must name one
    // of the offered pieces; leaving it out returns false.
    if (!move.promotion || move.promotion == promotion) {
      makeUnchecked(move);
      return true;
    }
  }
  return false;
}

// Does no checking, so callers pass moves taken from legalMoves. The piece is read first because
// movePieces empties its square.
void ChessPosition::makeUnchecked(const ChessMove& move) {
  const std::int8_t piece = board_[move.from];
  // Rights, en passant square and counters cannot be worked out from the move afterwards, so they
  // are saved before anything changes.
  Undo undo{move, 0, castling_, static_cast<std::int8_t>(enPassant_), halfmoveClock_, fullmoveNumber_};
  undo.captured = movePieces(board_, move, enPassant_);
  castling_ &= static_cast<std::uint8_t>(~(rightsTouching(move.from) | rightsTouching(move.to)));
  // A double step changes the index by 16 and the midpoint is the skipped square: e2 (12) to e4
  // (28) gives 20, e3. It is set even if no enemy pawn can capture there.
  enPassant_ = std::abs(piece) == kPawn && std::abs(move.to - move.from) == 16 ? (move.from + move.to) / 2 : -1;
  halfmoveClock_ = std::abs(piece) == kPawn || undo.captured != 0 ? 0 : halfmoveClock_ + 1;
  if (turn_ == ChessSide::black) ++fullmoveNumber_;
  turn_ = opposite(turn_);
  history_.push_back(undo);
  keys_.push_back(key());
}

std::optional<ChessMove> ChessPosition::undo() {
  if (history_.empty()) return std::nullopt;
  const Undo undo = history_.back();
  history_.pop_back();
  keys_.pop_back();
  // Flipped first, so that the sign below is that of the side whose move is taken back.
  turn_ = opposite(turn_);
  const ChessMove& move = undo.move;
  const std::int8_t own = static_cast<std::int8_t>(sign(turn_));
  // A promoted piece goes back as a pawn.
  const std::int8_t moved = move.promotion ? static_cast<std::int8_t>(kPawn * own) : board_[move.to];
  board_[move.from] = moved;
  board_[move.to] = 0;
  // Compared with the saved en passant square, since the current one belongs to the later
  // position. The captured pawn returns beside the start square and the target stays empty.
  if (std::abs(moved) == kPawn && move.to == undo.enPassant) {
    board_[rankOf(move.from) * 8 + fileOf(move.to)] = undo.captured;
  } else {
    board_[move.to] = undo.captured;
  }
  if (std::abs(moved) == kKing && std::abs(move.to - move.from) == 2) {
    const bool shortSide = move.to > move.from;
    const int rookFrom = shortSide ? move.from + 3 : move.from - 4;
    const int rookTo = shortSide ? move.from + 1 : move.from - 1;
    board_[rookFrom] = board_[rookTo];
    board_[rookTo] = 0;
  }
  castling_ = undo.castling;
  enPassant_ = undo.enPassant;
  halfmoveClock_ = undo.halfmoveClock;
  fullmoveNumber_ = undo.fullmoveNumber;
  return move;
}

ChessPosition::Key ChessPosition::key() const {
  // The en passant square belongs to the position only while a capture there is legal.
  std::int8_t enPassant = -1;
  if (enPassant_ >= 0) {
    const int own = sign(turn_);
    for (int fileStep : {-1, 1}) {
      // Looks back from the target to the squares a capturing pawn could stand on: for e6 with
      // White to move, d5 and f5.
      const int from = stepFrom(enPassant_, {fileStep, -own});
      if (from >= 0 && board_[from] == kPawn * own && leavesKingSafe({from, enPassant_, std::nullopt})) {
        enPassant = static_cast<std::int8_t>(enPassant_);
      }
    }
  }
  return {board_, static_cast<std::uint8_t>(castling_ | (turn_ == ChessSide::black ? 16 : 0)), enPassant};
}

bool ChessPosition::threefoldRepetition() const {
  // Only positions since the last capture or pawn move can recur.
  const std::size_t reach = std::min<std::size_t>(keys_.size(), static_cast<std::size_t>(halfmoveClock_) + 1);
  const Key& present = keys_.back();
  int seen = 0;
  // Steps by two because the same side must be to move; the present position is the first one
  // counted.
  for (std::size_t back = 0; back < reach; back += 2) {
    if (keys_[keys_.size() - 1 - back] == present && ++seen == 3) return true;
  }
  return false;
}

bool ChessPosition::insufficientMaterial() const {
  int minors = 0, knights = 0;
  bool lightBishop = false, darkBishop = false;
  for (int square = 0; square < 64; ++square) {
    switch (std::abs(board_[square])) {
      case 0:
      case kKing: break;
      case kKnight:
        ++minors;
        ++knights;
        break;
      case kBishop:
        ++minors;
        ((fileOf(square) + rankOf(square)) % 2 ? lightBishop : darkBishop) = true;
        break;
      default: return false;  // a pawn, rook or queen can still mate
    }
  }
  // Covers bare kings and a single knight or bishop.
  if (minors <= 1) return true;
  // Bishops that all stand on one square colour cannot mate, however many there are. Two knights
  // count as enough, since a mate can be set up with them.
  return knights == 0 && !(lightBishop && darkBishop);
}

// Counts the move sequences of the given length, a check on the move generator: the standard start
// gives 20 at depth 1 and 400 at depth 2. Each move is undone, so the position ends as it began.
std::uint64_t ChessPosition::perft(int depth) {
  if (depth <= 0) return 1;
  const std::vector<ChessMove> moves = legalMoves();
  // The list's size is the answer for the last half-move, which saves playing and undoing each
  // one.
  if (depth == 1) return moves.size();
  std::uint64_t nodes = 0;
  for (const ChessMove& move : moves) {
    makeUnchecked(move);
    nodes += perft(depth - 1);
    undo();
  }
  return nodes;
}

}  // namespace diro::games
