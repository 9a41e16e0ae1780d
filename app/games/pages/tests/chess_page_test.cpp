// Royal Chess on the seven-game page: selecting White's pieces and their destinations, the
// computer's reply 250 ms after the player's move, "Undo turn" before and after it, mate,
// pausing over a pending reply, and the board in each presentation.

#include "seven_game_fixture.h"

#include <diro/games/pages/chess_section.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

using test::PageFixtureOptions;
using test::SevenGamePageFixture;

// Turns a square's chess name into its widget key. Rows count from 0 at Black's side and columns
// from 0 at the a file, so "e2" gives row 8 - 2 = 6, column 4 and "chess-square-6-4". The name
// must be a lower-case file letter and a rank digit, since nothing here checks it.
std::string square(const char* name) {
  const int file = name[0] - 'a', rank = name[1] - '0';
  return "chess-square-" + std::to_string(8 - rank) + "-" + std::to_string(file);
}

class ChessPageTest : public ::testing::Test, public SevenGamePageFixture {
 protected:
  explicit ChessPageTest(PageFixtureOptions options = {}) : SevenGamePageFixture(options) {}

  // Opens the section and presses Start, so tests begin with a game in play. Without a position
  // text the start function stays empty and the standard position is used. The lambda keeps only
  // the pointer, so the text must live as long as the section may call it; the tests pass
  // literals.
  SevenGamePage& openChess(const char* fen = nullptr) {
    SevenGamePage& page = openSection(GameKind::chess, section_, [fen](SevenGameHost& host) {
      std::function<ChessPosition()> start;
      if (fen) start = [fen] { return ChessPosition::fromFen(fen); };
      return std::make_unique<ChessSection>(host, start);
    });
    press("seven-game-start");
    return page;
  }
  // Dereferences what the section holds, so it is for use once openChess() has started a game.
  const RoyalChessRules& rules() { return *section_->rules(); }
  // Reads the square's accessible name, which carries the piece along with a row and column
  // counted from 1: e1 is row 8, column 5.
  std::string shownAt(const char* name) { return testing::find(window_, square(name)).get_accessible()->get_name(); }

  ChessSection* section_ = nullptr;
};

TEST_F(ChessPageTest, OnlyWhitesPiecesAreSelectedAndAMoveBringsTheReplyAfter250Ms) {
  SevenGamePage& page = openChess();
  EXPECT_EQ(text("seven-game-summary"), "White plays Black");
  EXPECT_EQ(shownAt("e1"), "Row 8, column 5, ♔");
  EXPECT_EQ(shownAt("d8"), "Row 1, column 4, ♛");
  EXPECT_EQ(shownAt("e4"), "Row 5, column 5, empty");

  press(square("e7"));
  EXPECT_EQ(section_->selection(), std::nullopt) << "a Black piece";
  press(square("e4"));
  EXPECT_EQ(section_->selection(), std::nullopt) << "an empty square";
  press(square("e2"));
  EXPECT_EQ(section_->selection(), "e2");
  press(square("g1"));
  EXPECT_EQ(section_->selection(), "g1") << "a second White piece takes the selection";
  press(square("g4"));
  EXPECT_EQ(section_->selection(), "g1") << "not a destination: the selection stays";

  // The knight on g1 can reach f3, so this press makes the move and clears the selection.
  press(square("f3"));
  EXPECT_EQ(section_->selection(), std::nullopt);
  EXPECT_EQ(shownAt("f3"), "Row 6, column 6, ♘");
  EXPECT_TRUE(section_->replyPending());
  EXPECT_FALSE(enabled(square("e2"))) << "nothing is tapped while Black is to move";
  // One millisecond short of the reply, Black is still to move; the next millisecond brings it.
  advance(249);
  EXPECT_FALSE(rules().whiteToMove());
  advance(1);
  EXPECT_TRUE(rules().whiteToMove()) << "the reply came";
  EXPECT_FALSE(section_->replyPending());
  // Each side's move counts separately, so White's move and the reply make 2.
  EXPECT_EQ(rules().position().movesMade(), 2);
  EXPECT_TRUE(enabled(square("e2")));
  EXPECT_FALSE(page.over());
  EXPECT_TRUE(page.records().empty()) << "chess writes no record";
  EXPECT_FALSE(std::filesystem::exists(store().file()));
}

TEST_F(ChessPageTest, UndoTurnTakesBackOneMoveBeforeTheReplyAndTwoAfterIt) {
  openChess();
  press(square("e2"));
  press(square("e4"));
  // Only White's move exists at this point, so one step back restores the start. The waiting reply
  // has to be dropped too, or Black would answer a move that is no longer on the board.
  press("chess-undo");
  EXPECT_EQ(rules().position().fen(), ChessPosition::kStandardFen);
  EXPECT_FALSE(section_->replyPending());
  // Four times the reply delay, enough for a reply left waiting to show itself.
  advance(1000);
  EXPECT_EQ(rules().position().movesMade(), 0) << "no reply follows";

  press(square("d2"));
  press(square("d4"));
  advance(250);
  ASSERT_EQ(rules().position().movesMade(), 2);
  // Now the reply has been played, so both moves must go for White to be on turn again.
  press("chess-undo");
  EXPECT_EQ(rules().position().fen(), ChessPosition::kStandardFen);
  EXPECT_EQ(shownAt("d2"), "Row 7, column 4, ♙");
}

TEST_F(ChessPageTest, APausedGameWaitsWithItsReplyAndResumesIt) {
  openChess();
  press(square("e2"));
  press(square("e4"));
  press("seven-game-pause");
  // Well past 250 ms, so a reply that was merely hidden by the pause would have been made by now.
  advance(1000);
  EXPECT_FALSE(rules().whiteToMove()) << "the pause cancelled the reply";
  EXPECT_FALSE(enabled(square("e7")));
  EXPECT_FALSE(enabled("chess-undo"));
  press("seven-game-pause");  // now "Resume"
  // The reply is scheduled anew on resuming, and the full delay is enough for it to arrive.
  advance(250);
  EXPECT_TRUE(rules().whiteToMove());
}

TEST_F(ChessPageTest, AMateByThePlayerEndsPlayUntilUndone) {
  // White mates with the rook along the back rank.
  openChess("6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1");
  press(square("a1"));
  // The rook on a8 attacks along the empty back rank to the king on g8, whose own pawns on f7, g7
  // and h7 shut it in. Black has no piece that could capture the rook or step between.
  press(square("a8"));
  EXPECT_EQ(text("seven-game-summary"), "Checkmate");
  EXPECT_FALSE(section_->replyPending());
  advance(1000);
  EXPECT_EQ(rules().position().movesMade(), 1) << "no reply to mate";
  EXPECT_TRUE(enabled("chess-undo"));
  EXPECT_FALSE(enabled(square("g1"))) << "nothing moves after mate";
  // No reply followed the mate, so taking back the one move reopens play with White on turn.
  press("chess-undo");
  EXPECT_EQ(text("seven-game-summary"), "White plays Black");
  EXPECT_TRUE(enabled(square("a1")));
}

TEST_F(ChessPageTest, APawnReachingTheLastRankBecomesAQueenAndCheckIsShown) {
  openChess("8/P7/8/8/8/8/8/4K2k w - - 0 1");
  press(square("a7"));
  // Two presses are enough: the pawn becomes a queen without a further choice. From a8 the new
  // queen attacks the king on h1 down the long diagonal, which is empty.
  press(square("a8"));
  EXPECT_EQ(shownAt("a8"), "Row 1, column 1, ♕");
  EXPECT_EQ(text("seven-game-summary"), "Check") << "the new queen gives check along the back rank";
}

TEST(ChessPageLooks, TheBoardInEachPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    SevenGamePageFixture fixture({.look = &look});
    ChessSection* section = nullptr;
    // No start function is given, so the standard position is used.
    fixture.openSection(GameKind::chess, section, [](SevenGameHost& host) { return std::make_unique<ChessSection>(host); });
    fixture.press("seven-game-start");
    fixture.press(square("e2"));
    fixture.press(square("e4"));
    fixture.advance(250);
    // Selected after the reply, when White is on turn again, so the picture shows a board in play
    // with a piece selected.
    fixture.press(square("g1"));
    testing::pumpFrame(fixture.window_);
    testing::saveScreenshot(fixture.window_.window(), look.screenshotName("seven-game-chess-360x720"));
  }
}

}  // namespace
}  // namespace diro::games
