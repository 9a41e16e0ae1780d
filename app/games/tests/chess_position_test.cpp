/*
 * Drives the chess rules through their public interface: positions go in as FEN text, and the
 * tests compare the text, moves and flags that come back. Tables of cases cover move generation,
 * special moves, refusals, endings and bad input, while random games check that generation, play,
 * undo, FEN and perft agree with one another. The text from fen() serves as the measure of
 * equality, so a position counts as restored when its placement, turn, castling rights, en passant
 * square and both counters read as before.
 */
#include <diro/games/chess_position.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace diro::games {
namespace {

// value() throws on a name that is no square, so a typing error in a case table fails the test
// instead of playing from some other square.
ChessSquare sq(const char* name) { return chessSquareNamed(name).value(); }

// Sorting makes the result independent of the order of generation; a test of that order has to
// read legalMoves() itself. Without a square, the empty optional is passed on and the moves of the
// whole side come back.
std::vector<std::string> moveTexts(const ChessPosition& position, std::optional<ChessSquare> from = std::nullopt) {
  std::vector<std::string> texts;
  for (const ChessMove& move : position.legalMoves(from)) texts.push_back(chessMoveText(move));
  std::sort(texts.begin(), texts.end());
  return texts;
}

// The published node counts of the standard generator test positions: the start, "Kiwipete"
// (every castling, en passant and promotion case at shallow depth) and the others of the
// usual suite (discovered checks through an en passant capture, promotions with capture,
// castling rights lost by a captured rook).
TEST(ChessPositionTest, PerftCountsOfThePublishedTestPositions) {
  struct Case {
    const char* name;
    const char* fen;
    std::vector<std::uint64_t> nodes;  // depth 1, 2, ...
  };
  const Case cases[] = {
      {"start", ChessPosition::kStandardFen, {20, 400, 8902, 197281}},
      {"kiwipete", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", {48, 2039, 97862}},
      {"position 3", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", {14, 191, 2812, 43238}},
      {"position 4", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", {6, 264, 9467}},
      {"position 4 mirrored", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", {6, 264, 9467}},
      {"position 5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", {44, 1486, 62379}},
      {"position 6", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", {46, 2079, 89890}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChessPosition position = ChessPosition::fromFen(c.fen);
    // Depth counts from 1 but the vector from 0: for the start position, depth 3 is compared with
    // nodes[2], which is 8902. The length of the list sets how deep a case goes, so adding a count
    // makes the test slower by roughly the growth between its last two numbers.
    for (std::size_t depth = 1; depth <= c.nodes.size(); ++depth) {
      EXPECT_EQ(position.perft(static_cast<int>(depth)), c.nodes[depth - 1]) << "depth " << depth;
    }
    // perft runs on the position itself, so one move not taken back exactly would show here even
    // if the counts came out right.
    EXPECT_EQ(position.fen(), ChessPosition::fromFen(c.fen).fen()) << "perft leaves the position as it found it";
  }
}

// Each expected text is a full FEN, so a case also checks the counters and rights that the move
// touches in passing. Black's long castling starts at "3 9" and ends at "4 10": no pawn moved and
// nothing was captured, so the half-move clock goes up, and the move number grows after Black's
// turn. The pawn's double step takes the clock from 5 back to 0, and e3 is written although no
// black pawn could capture there.
TEST(ChessPositionTest, SpecialMovesChangeTheBoardAndTakeBackExactly) {
  struct Case {
    const char* name;
    const char* fen;
    const char* from;
    const char* to;
    std::optional<ChessPieceType> promotion;
    const char* after;
  };
  const Case cases[] = {
      {"short castling moves the rook", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "e1", "g1", std::nullopt,
       "r3k2r/8/8/8/8/8/8/R4RK1 b kq - 1 1"},
      {"long castling moves the rook", "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 3 9", "e8", "c8", std::nullopt,
       "2kr3r/8/8/8/8/8/8/R3K2R w KQ - 4 10"},
      {"en passant removes the passed pawn", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2", "e5", "d6", std::nullopt,
       "4k3/8/3P4/8/8/8/8/4K3 b - - 0 2"},
      {"a double step leaves the skipped square", "4k3/8/8/8/8/8/4P3/4K3 w - - 5 1", "e2", "e4", std::nullopt,
       "4k3/8/8/8/4P3/8/8/4K3 b - e3 0 1"},
      {"promotion with capture to a knight", "1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "b8", ChessPieceType::knight,
       "1N2k3/8/8/8/8/8/8/4K3 b - - 0 1"},
      {"capturing a rook on its home square ends that castling", "r3k2r/8/8/8/8/8/6B1/R3K2R w KQkq - 0 1", "g2", "a8",
       std::nullopt, "B3k2r/8/8/8/8/8/8/R3K2R b KQk - 0 1"},
      {"a rook leaving home ends its side's castling", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "h1", "h5",
       std::nullopt, "r3k2r/8/8/7R/8/8/8/R3K3 b Qkq - 1 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChessPosition position = ChessPosition::fromFen(c.fen);
    // Taken from the position rather than from c.fen, so that undo is measured against what fen()
    // wrote before the move.
    const std::string before = position.fen();
    ASSERT_TRUE(position.play(sq(c.from), sq(c.to), c.promotion));
    EXPECT_EQ(position.fen(), c.after);
    ASSERT_TRUE(position.undo());
    EXPECT_EQ(position.fen(), before);
    // A position read from FEN has no earlier moves to go back to, so undo must report false once
    // the one move is gone.
    EXPECT_FALSE(position.undo()) << "only one move was made";
  }
}

TEST(ChessPositionTest, RefusesMovesThatAreNotLegal) {
  struct Case {
    const char* name;
    const char* fen;
    const char* from;
    const char* to;
    std::optional<ChessPieceType> promotion;
  };
  // Several cases differ in one detail. The rook on e7 attacks the king itself, while the one on
  // f7 attacks f1, which the king would pass over. With a knight on b1, long castling fails
  // although the king would cross just d1 and c1, because the rook's path counts too. In the
  // uncovering en passant, both the d5 and c5 pawns leave the fifth rank at once, which opens the
  // line from the rook on h5 to the king on a5.
  const Case cases[] = {
      {"a piece of the side not to move", ChessPosition::kStandardFen, "e7", "e5", std::nullopt},
      {"a pinned knight", "4k3/4r3/8/8/8/8/4N3/4K3 w - - 0 1", "e2", "c3", std::nullopt},
      {"castling out of check", "4k3/4r3/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", std::nullopt},
      {"castling across an attacked square", "4k3/5r2/8/8/8/8/8/R3K2R w KQ - 0 1", "e1", "g1", std::nullopt},
      {"castling without the right", "4k3/8/8/8/8/8/8/R3K2R w Q - 0 1", "e1", "g1", std::nullopt},
      {"castling through a piece", "4k3/8/8/8/8/8/8/RN2K2R w KQ - 0 1", "e1", "c1", std::nullopt},
      {"en passant that uncovers the king", "8/8/8/K1pP3r/8/8/8/4k3 w - c6 0 1", "d5", "c6", std::nullopt},
      {"en passant after the moment passed", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 2", "e5", "d6", std::nullopt},
      {"a promotion without its piece", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", std::nullopt},
      {"a promotion to a king", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1", "a7", "a8", ChessPieceType::king},
      {"a rook moving like a bishop", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1", "b2", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ChessPosition position = ChessPosition::fromFen(c.fen);
    const std::string before = position.fen();
    // A refusal is a false return, not an exception, and it must leave no trace: neither in the
    // text nor in the count of moves made.
    EXPECT_FALSE(position.play(sq(c.from), sq(c.to), c.promotion));
    EXPECT_EQ(position.fen(), before);
    EXPECT_EQ(position.movesMade(), 0);
  }
}

TEST(ChessPositionTest, MovesFromOneSquareInTheFixedOrder) {
  ChessPosition start;
  EXPECT_EQ(moveTexts(start, sq("g1")), (std::vector<std::string>{"g1f3", "g1h3"}));
  EXPECT_EQ(moveTexts(start, sq("e8")), std::vector<std::string>{}) << "Black does not move first";
  EXPECT_EQ(moveTexts(start, sq("e4")), std::vector<std::string>{});
  // The order of generation is part of what the computer's reply relies on: it must not
  // change from one call to the next, and goes from a1 upwards, promotions queen first.
  const ChessPosition promoting = ChessPosition::fromFen("4k3/1P6/8/8/8/8/8/R3K3 w - - 0 1");
  std::vector<std::string> inOrder;
  for (const ChessMove& move : promoting.legalMoves()) inOrder.push_back(chessMoveText(move));
  // The rook on a1 stands on the lowest square, so its moves come first. The pawn on b7 is White's
  // highest piece and can do nothing but promote on b8, so its four promotions are the last four
  // entries.
  EXPECT_EQ(inOrder.front().substr(0, 2), "a1");
  const std::vector<std::string> promotions(inOrder.end() - 4, inOrder.end());
  EXPECT_EQ(promotions, (std::vector<std::string>{"b7b8q", "b7b8r", "b7b8b", "b7b8n"}));
  EXPECT_EQ(promoting.legalMoves(), promoting.legalMoves());
}

TEST(ChessPositionTest, EndingsAndDraws) {
  struct Case {
    const char* name;
    const char* fen;
    // The flags are independent of one another, and more than one may be true for the same
    // position.
    bool checkmate, stalemate, fifty, insufficient;
  };
  // The bishop cases depend on square colour: with files and ranks counted from 0, c1 gives 2 + 0
  // and f8 gives 5 + 7, both even, so they share a colour, while g8 gives 6 + 7, which is odd. Two
  // knights are not counted as insufficient, since a mate with them can arise even if it cannot be
  // forced.
  const Case cases[] = {
      {"fool's mate", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", true, false, false, false},
      {"a check that can be met", "4k3/8/8/8/8/8/4r3/4K3 w - - 0 1", false, false, false, false},
      {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", false, true, false, false},
      {"99 half-moves are not yet a draw", "4k3/8/8/8/8/8/8/R3K3 w - - 99 80", false, false, false, false},
      {"100 half-moves", "4k3/8/8/8/8/8/8/R3K3 w - - 100 80", false, false, true, false},
      {"mate on the hundredth half-move is still mate", "R3k3/8/4K3/8/8/8/8/8 b - - 100 80", true, false, true, false},
      {"kings alone", "4k3/8/8/8/8/8/8/4K3 w - - 0 1", false, false, false, true},
      {"one knight", "4k3/8/8/8/8/8/8/4KN2 w - - 0 1", false, false, false, true},
      {"one bishop", "4k3/8/8/8/8/8/8/4KB2 b - - 0 1", false, false, false, true},
      {"bishops on one colour", "4kb2/8/8/8/8/8/8/2B1K3 w - - 0 1", false, false, false, true},
      {"bishops on both colours", "4k1b1/8/8/8/8/8/8/2B1K3 w - - 0 1", false, false, false, false},
      {"two knights", "4k3/8/8/8/8/8/8/3NKN2 w - - 0 1", false, false, false, false},
      {"a pawn", "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ChessPosition position = ChessPosition::fromFen(c.fen);
    EXPECT_EQ(position.checkmate(), c.checkmate);
    EXPECT_EQ(position.stalemate(), c.stalemate);
    EXPECT_EQ(position.fiftyMoveRule(), c.fifty);
    EXPECT_EQ(position.insufficientMaterial(), c.insufficient);
    // Repetition plays no part here because no move has been played. Note that draw() does not
    // exclude mate: for the mate on the hundredth half-move both checkmate() and draw() are true,
    // so a caller that announces the result has to ask for checkmate first.
    EXPECT_EQ(position.draw(), c.stalemate || c.fifty || c.insufficient);
  }
}

TEST(ChessPositionTest, ThreefoldRepetitionCountsPositionsSinceTheLastIrreversibleMove) {
  ChessPosition position;
  const char* shuffle[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
  // Splits "g1f3" into g1 and f3 and passes no promotion piece, so it cannot play a promotion. It
  // captures the position by reference and therefore goes on working after the assignments below.
  // A failed ASSERT leaves just the lambda, not the test.
  auto playText = [&](const std::string& text) {
    ASSERT_TRUE(position.play(sq(text.substr(0, 2).c_str()), sq(text.substr(2, 2).c_str()))) << text;
  };
  // The four knight moves bring both knights home again. The start counts as its own first
  // occurrence, so it has stood twice after one round and three times after two.
  for (const char* move : shuffle) playText(move);
  EXPECT_FALSE(position.threefoldRepetition()) << "the start has stood twice";
  for (const char* move : shuffle) playText(move);
  EXPECT_TRUE(position.threefoldRepetition());
  EXPECT_TRUE(position.draw());
  position.undo();
  EXPECT_FALSE(position.threefoldRepetition()) << "taking back a move forgets its position";

  // A pawn move in between starts the count again.
  ChessPosition fresh;
  // Assigning a new position replaces the history along with the board, so the earlier game adds
  // nothing to the count.
  position = fresh;
  for (const char* move : shuffle) playText(move);
  playText("e2e4");
  playText("e7e5");
  // The placement after e7e5 is new to the game and comes back once with this round, so it has
  // stood at most twice.
  for (const char* move : shuffle) playText(move);
  EXPECT_FALSE(position.threefoldRepetition());

  // The same pieces with different castling rights are another position.
  position = ChessPosition::fromFen("r3k3/8/8/8/8/8/8/R3K3 w Qq - 0 1");
  // The first rook moves give up both castling rights, so the opening position never returns. The
  // same placement without rights arises after moves 4 and 8, which makes two, and the further
  // round below brings the third.
  for (const char* move : {"a1a2", "a8a7", "a2a1", "a7a8", "a1a2", "a8a7", "a2a1", "a7a8"}) playText(move);
  EXPECT_FALSE(position.threefoldRepetition()) << "the first position still had castling rights";
  for (const char* move : {"a1a2", "a8a7", "a2a1", "a7a8"}) playText(move);
  EXPECT_TRUE(position.threefoldRepetition());
}

TEST(ChessPositionTest, FenRoundTripsAndRejectsWhatIsNoPosition) {
  for (const char* fen : {ChessPosition::kStandardFen, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2"}) {
    EXPECT_EQ(ChessPosition::fromFen(fen).fen(), fen);
  }
  // Four fields are enough: the counters then default to 0 and 1. The doubled space also shows
  // that a run of blanks separates fields just as one does.
  EXPECT_EQ(ChessPosition::fromFen("4k3/8/8/8/8/8/8/4K3 b -  -").fen(), "4k3/8/8/8/8/8/8/4K3 b - - 0 1");
  struct Case {
    const char* fen;
    const char* why;
  };
  // Each text has one thing wrong, so the message is not decided by the order of the checks. "4K4"
  // adds up to 4 + 1 + 4 = 9 squares; e3 is refused because with White to move the skipped square
  // must lie on the sixth rank; and in the last case White could capture the king.
  const Case bad[] = {
      {"", "it needs four or six fields"},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0", "it needs four or six fields"},
      {"4k3/8/8/8/8/8/8/4K4 w - - 0 1", "a rank does not hold eight squares"},
      {"4k3/8/8/8/8/8/4K3 w - - 0 1", "the placement does not hold eight ranks"},
      {"4k3/8/8/8/8/8/8/4X3 w - - 0 1", "the placement holds 'X'"},
      {"4k3/8/8/8/8/8/8/8 w - - 0 1", "each side needs one king"},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", "a pawn stands on the first or last rank"},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", "the side to move is not w or b"},
      {"4k3/8/8/8/8/8/8/4K3 w X - 0 1", "the castling rights hold 'X'"},
      {"4k3/8/8/8/8/8/8/4K3 w - e3 0 1", "the en passant square is not on the rank a pawn skips"},
      {"4k3/8/8/8/8/8/8/4K3 w - - x 1", "the half-move clock is not a number"},
      {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", "the side not to move is in check"},
  };
  for (const Case& c : bad) {
    try {
      (void)ChessPosition::fromFen(c.fen);
      ADD_FAILURE() << c.fen << " was accepted";
    } catch (const FormatError& error) {
      // The message is compared whole, with its opening words and full stop, so rewording it means
      // changing this table.
      EXPECT_EQ(std::string(error.what()), std::string("Not a chess position: ") + c.why + ".") << c.fen;
    }
  }
}

// Seeded random games through many kinds of position: each legal move made and taken back
// restores the position exactly, no legal move leaves the mover's king attacked, a position
// rebuilt from its own FEN offers the same moves, and perft agrees with counting the moves.
TEST(ChessPositionTest, RandomGamesKeepTheirInvariants) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    SCOPED_TRACE(seed);
    // The generator gives the same numbers everywhere for a seed, but the standard leaves the
    // distribution's method open, so another standard library may play other games.
    std::mt19937 random(seed);
    ChessPosition position;
    for (int ply = 0; ply < 160; ++ply) {
      const std::vector<ChessMove> moves = position.legalMoves();
      ASSERT_EQ(position.perft(1), moves.size());
      const ChessPosition rebuilt = ChessPosition::fromFen(position.fen());
      ASSERT_EQ(rebuilt.legalMoves(), moves) << position.fen();
      // This stands after the checks above so that they also cover the final position, and before
      // the draw of a move, where size() - 1 would wrap round for an empty list.
      if (moves.empty() || position.draw()) break;
      const std::string before = position.fen();
      for (const ChessMove& move : moves) {
        ChessPosition copy = position;
        ASSERT_TRUE(copy.play(move)) << chessMoveText(move);
        // The side is asked of the untouched position: in the copy the turn has already passed to
        // the opponent, whose king may well be attacked.
        ASSERT_FALSE(copy.kingAttacked(position.turn())) << before << " " << chessMoveText(move);
        copy.undo();
        ASSERT_EQ(copy.fen(), before) << chessMoveText(move);
      }
      ASSERT_TRUE(position.play(moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(random)]));
    }
  }
}

TEST(ChessPositionTest, SquareNames) {
  EXPECT_EQ(chessSquareNamed("a1"), 0);
  EXPECT_EQ(chessSquareNamed("h8"), 63);
  // Squares count along the ranks from a1, as file + 8 * rank from 0: e4 is 4 + 8 * 3 = 28.
  EXPECT_EQ(chessSquareNamed("e4"), 28);
  for (const char* name : {"", "i1", "a9", "a0", "e44", "E4"}) EXPECT_EQ(chessSquareNamed(name), std::nullopt) << name;
  for (int square = 0; square < 64; ++square) EXPECT_EQ(chessSquareNamed(chessSquareName(square)), square);
}

}  // namespace
}  // namespace diro::games
