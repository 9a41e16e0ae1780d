/*
 * Checks a chess game in which the player has White and the program answers for Black: which moves
 * are offered and accepted, how the reply is chosen, how a turn is taken back and how a position
 * is scored. Positions come from the standard start or from a FEN string, and the results are read
 * from the same rules object that was played on. Calls have to alternate, because play() is
 * refused while Black is to move and reply() while White is.
 */
#include <diro/games/royal_chess_rules.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

RoyalChessRules rulesAt(const char* fen) { return RoyalChessRules(ChessPosition::fromFen(fen)); }

TEST(RoyalChessRulesTest, OnlyWhitesPiecesOfferDestinationsAndOnlyWhiteMoves) {
  RoyalChessRules rules;
  EXPECT_EQ(rules.pieceAt("e1"), "K");
  EXPECT_EQ(rules.pieceAt("d8"), "q");
  EXPECT_EQ(rules.pieceAt("e4"), "");
  EXPECT_EQ(rules.pieceAt("z9"), "");
  EXPECT_EQ(rules.destinations("e2"), (std::set<std::string>{"e3", "e4"}));
  EXPECT_EQ(rules.destinations("b1"), (std::set<std::string>{"a3", "c3"}));
  EXPECT_TRUE(rules.destinations("e7").empty()) << "a Black piece";
  EXPECT_TRUE(rules.destinations("e4").empty()) << "an empty square";
  EXPECT_FALSE(rules.play("e7", "e5"));
  EXPECT_FALSE(rules.play("e2", "e5"));
  // The move itself is legal, so the third argument alone causes the refusal: it is checked even
  // when no pawn promotes. An empty string is refused too, so it is not the same as leaving the
  // argument out.
  EXPECT_FALSE(rules.play("e2", "e4", "k")) << "not a promotion piece";
  EXPECT_FALSE(rules.play("e2", "e4", "")) << "not a promotion piece";

  // Succeeds only if the refused calls above left the position and the side to move untouched.
  ASSERT_TRUE(rules.play("e2", "e4"));
  EXPECT_FALSE(rules.whiteToMove());
  EXPECT_TRUE(rules.destinations("d2").empty()) << "Black is to move";
  EXPECT_FALSE(rules.play("d2", "d4")) << "Black is to move";
}

TEST(RoyalChessRulesTest, APromotingPawnBecomesTheChosenPieceQueenByDefault) {
  RoyalChessRules queen = rulesAt("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  ASSERT_TRUE(queen.play("a7", "a8"));
  EXPECT_EQ(queen.pieceAt("a8"), "Q");
  RoyalChessRules knight = rulesAt("4k3/P7/8/8/8/8/8/4K3 w - - 0 1");
  ASSERT_TRUE(knight.play("a7", "a8", "n"));
  EXPECT_EQ(knight.pieceAt("a8"), "N");
}

TEST(RoyalChessRulesTest, UndoTurnTakesBackTheReplyWithThePlayersMove) {
  RoyalChessRules rules;
  rules.undoTurn();
  EXPECT_EQ(rules.position().movesMade(), 0) << "nothing to take back";

  ASSERT_TRUE(rules.play("e2", "e4"));
  rules.undoTurn();
  // Comparing whole FEN strings also covers the side to move, castling rights and move counters,
  // not just the pieces.
  EXPECT_EQ(rules.position().fen(), ChessPosition::kStandardFen) << "before the reply: one move";

  ASSERT_TRUE(rules.play("e2", "e4"));
  ASSERT_TRUE(rules.reply());
  EXPECT_TRUE(rules.whiteToMove());
  EXPECT_EQ(rules.position().movesMade(), 2);
  // White is to move again here, so one undo has to remove two moves; removing just the reply
  // would leave Black on turn.
  rules.undoTurn();
  EXPECT_EQ(rules.position().fen(), ChessPosition::kStandardFen) << "after the reply: both moves";
}

TEST(RoyalChessRulesTest, TheReplyPlaysAMateInOneAtOnce) {
  // Black's first move in the generation order (the knight on d1; its first step is blocked by
  // its own pawn) is a smothered mate: it is played without scoring any later move.
  RoyalChessRules rules = rulesAt("k7/8/8/8/8/4p3/6PP/3n2RK b - - 0 1");
  ASSERT_TRUE(rules.reply());
  EXPECT_EQ(rules.pieceAt("f2"), "n");
  EXPECT_TRUE(rules.checkmate());
  EXPECT_TRUE(rules.over());
  EXPECT_EQ(rules.lastReplyEvaluations(), 0);
  EXPECT_TRUE(rules.destinations("g1").empty()) << "nothing moves after mate";
  EXPECT_FALSE(rules.play("g1", "f1"));
  EXPECT_FALSE(rules.reply());

  // Found later in the order, the mate is still preferred over every other move.
  RoyalChessRules later = rulesAt("k3r3/8/8/8/8/8/5PPP/6K1 b - - 0 1");
  ASSERT_TRUE(later.reply());
  EXPECT_EQ(later.pieceAt("e1"), "r");
  EXPECT_TRUE(later.checkmate());
  EXPECT_GT(later.lastReplyEvaluations(), 0) << "the king's moves came first and were scored";
}

TEST(RoyalChessRulesTest, TheReplyTakesMaterialAndPlaysOnlyForBlack) {
  // A queen is taken even when the king takes back: the bare kings are a draw, better for
  // Black than a queen down.
  RoyalChessRules hanging = rulesAt("4k3/8/8/3r4/8/8/3Q4/4K3 b - - 0 1");
  ASSERT_TRUE(hanging.reply());
  EXPECT_EQ(hanging.pieceAt("d2"), "r");
  EXPECT_FALSE(RoyalChessRules().reply()) << "White is to move";
  // Black is to move, so it is the drawn game and not the turn that stops this reply.
  EXPECT_FALSE(rulesAt("4k3/8/8/8/8/8/8/4K3 b - - 0 1").reply()) << "a draw";
}

TEST(RoyalChessRulesTest, TheEvaluation) {
  struct Case {
    const char* name;
    const char* fen;
    double value;
  };
  // Positive values favour Black. Each move open to the side to move counts 0.012 for that side,
  // and being in check costs it 0.45. In the second row the king on e8 has d8, d7, f7 and f8,
  // which gives -5 + 4 * 0.012 - 0.45 = -5.402. Finished games skip this sum: mate is 10000 either
  // way and a draw is 0, even with a queen or rook on the board.
  const Case cases[] = {
      {"the start: White's 20 moves", ChessPosition::kStandardFen, -0.24},
      {"Black in check with four moves, a rook down", "4k3/8/8/8/8/8/8/4R1K1 b - - 0 1", -5 + 0.048 - 0.45},
      {"the same rook off the king's file", "4k3/8/8/8/8/8/8/R5K1 b - - 0 1", -5 + 0.012 * 5},
      {"White in check with four moves, a rook down", "4r1k1/8/8/8/8/8/8/4K3 w - - 0 1", 5 - 0.048 + 0.45},
      {"White mated", "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3", 10000},
      {"Black mated", "R3k3/8/4K3/8/8/8/8/8 b - - 0 1", -10000},
      {"stalemate", "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 0},
      {"insufficient material", "4k3/8/8/8/8/8/8/4KB2 b - - 0 1", 0},
      {"fifty moves", "4k3/8/8/8/8/8/8/R3K3 b - - 100 90", 0},
      {"minor pieces", "1n2k3/8/8/8/8/8/8/2B1K3 b - - 0 1", 3.2 - 3.3 + 0.012 * 8},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(evaluateChessPosition(ChessPosition::fromFen(c.fen)), c.value, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace diro::games
