/*
 * Checks a falling-piece word game in which each piece carries four letters, and full rows and
 * words score when it locks. Tests put a chosen piece where it rests, advance gravity one step and
 * compare the score and the board text, so the random pieces that spawn do not affect the results.
 * Locking works in a fixed order: full rows go first, then words are found and removed, then
 * letters settle, and then the next piece spawns. Further tests cover growth of the pieces over
 * active time, bonus shapes, size checks and the fitting of the board to a viewport.
 */
#include <diro/games/vozozev_geometry.h>
#include <diro/games/vozozev_rules.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace diro::games {
namespace {

// Indices into VozozevPiece::shapes(). Letters go to the cells in reading order: a square "ATQQ"
// has AT above QQ, an upright bar reads from top to bottom, and a hook "XCAT" has X above the C of
// a lower row CAT.
constexpr int kSquare = 0, kBar = 1, kHook = 2;

std::shared_ptr<const GameWords> wordsOf(GameWords words) { return std::make_shared<const GameWords>(std::move(words)); }

VozozevPiece pieceOf(int shape, const char* letters, int row, int column, int scale = 1) {
  return VozozevPiece(VozozevPiece::shapes()[shape], {letters[0], letters[1], letters[2], letters[3]}, row, column, scale);
}

struct Game {
  explicit Game(GameWords words = {}, int columns = 10, int rows = 18, bool growth = false)
      : rules(wordsOf(std::move(words)), random, columns, rows, growth) {
    // Spawns the first piece, so a test can query or replace it right after construction.
    rules.begin();
  }
  // Puts `piece` where it rests and locks it with one gravity step; returns the points it made.
  int lock(const VozozevPiece& piece) {
    rules.setPiece(piece);
    // A piece with room below would just fall one row on the tick and lock nothing, making the 0
    // points look like a real result. EXPECT is used because ASSERT cannot return from a function
    // that has a return value.
    EXPECT_FALSE(rules.fits(piece.movedBy(1, 0))) << "the piece is not resting";
    const int before = rules.score();
    rules.tick();
    return rules.score() - before;
  }
  std::string row(int r) const {
    std::string text;
    // Empty cells hold the null character, which is drawn as a dot so that rows can be compared as
    // plain text.
    for (int c = 0; c < rules.columns(); ++c) text += rules.boardAt(r, c) ? rules.boardAt(r, c) : '.';
    return text;
  }
  // Declared before rules because members are constructed in declaration order and the constructor
  // of rules is given this generator.
  GameRandom random{7};
  VozozevRules rules;
};

TEST(VozozevRulesTest, PiecesSpawnCentredAtTheTopAtTheirScale) {
  Game compact;
  ASSERT_TRUE(compact.rules.piece());
  EXPECT_EQ(compact.rules.piece()->row(), 0);
  EXPECT_EQ(compact.rules.piece()->column(), 3);
  EXPECT_EQ(compact.rules.piece()->scale(), 1);
  for (char letter : compact.rules.piece()->letters()) {
    EXPECT_NE(std::string(VozozevRules::kLetterBag).find(letter), std::string::npos);
  }

  Game field({}, 95, 67, true);
  // The piece already in play keeps its scale; the time passed shows in the next spawn, which is
  // why a piece is locked below.
  field.rules.advanceActiveTime(30);
  field.rules.setPiece(pieceOf(kSquare, "QQQQ", 65, 0));
  field.rules.tick();
  ASSERT_TRUE(field.rules.piece());
  EXPECT_EQ(field.rules.piece()->scale(), 2);
  // Centring reserves four cells times the scale: (95 - 4 * 2) / 2 = 43, rounded down. On the
  // compact board (10 - 4) / 2 gives 3.
  EXPECT_EQ(field.rules.piece()->column(), 43);
}

TEST(VozozevRulesTest, WordLocksBuildAChainThatAWordlessLockResets) {
  Game game({"at"});
  // A word earns 200 per letter plus 40 per chain step, and a lock with a word raises the chain
  // before it is paid. AT therefore gives 400 + 40, then 400 + 80, then 400 + 120.
  EXPECT_EQ(game.lock(pieceOf(kSquare, "ATQQ", 16, 0)), 440);
  EXPECT_EQ(game.lock(pieceOf(kSquare, "ATQQ", 16, 4)), 480);
  EXPECT_EQ(game.lock(pieceOf(kSquare, "ATQQ", 16, 7)), 520);
  EXPECT_EQ(game.rules.chain(), 3);
  EXPECT_EQ(game.row(17), "QQ..QQ.QQ.") << "the words went, the letters below them stayed";
  // Fills columns 2 and 3 but leaves 6 and 9 of the bottom row open, so neither a row nor a word
  // results and the chain drops to 0.
  EXPECT_EQ(game.lock(pieceOf(kSquare, "QQQQ", 16, 2)), 0);
  EXPECT_EQ(game.rules.chain(), 0);
  EXPECT_EQ(game.rules.lastWords(), "AT") << "a wordless lock keeps the last words";
  EXPECT_EQ(game.row(16), "..QQ......") << "nothing settles without a word";
  EXPECT_EQ(game.lock(pieceOf(kSquare, "ATQQ", 14, 2)), 440);
  EXPECT_EQ(game.rules.wordsFound(), 4);
}

TEST(VozozevRulesTest, ResolvingALock) {
  struct Case {
    const char* name;
    GameWords words;
    int chainBefore;
    std::vector<std::pair<int, const char*>> rowsBefore;  // board rows set up before the lock
    VozozevPiece piece;
    int points;
    const char* lastWords;
    std::vector<std::pair<int, const char*>> rowsAfter;
    int lines;
  };
  // Words of one lock share one chain step, so CAT and the AT inside it give 640 + 440. With the
  // chain at 25 the payment stops at 20 steps: 600 + 20 * 40 = 1400. The square of four As holds
  // two words across and two down, but the pair starting at its top left cell counts once, leaving
  // three. In the full-row case AT lies in the cleared row and is gone before words are looked
  // for. Two rows together pay 2000, four times a single one.
  const Case cases[] = {
      {"a long chain counts as 20", {"cat"}, 25, {}, pieceOf(kHook, "XCAT", 16, 0), 1400, "CAT", {{17, "X........."}}, 0},
      {"a word and the word inside it", {"cat", "at"}, 0, {{16, ".Z........"}}, pieceOf(kHook, "XCAT", 16, 0),
       640 + 440, "CAT · AT", {{16, ".........."}, {17, "XZ........"}}, 0},
      {"the same word across and down from one start counts once", {"aa"}, 0, {}, pieceOf(kSquare, "AAAA", 16, 0),
       3 * 440, "AA · AA · AA", {{16, ".........."}, {17, ".........."}}, 0},
      {"a full row goes before its words", {"at"}, 0, {{17, "..QQQQQQQQ"}}, pieceOf(kSquare, "QQAT", 16, 0), 500, "",
       {{16, ".........."}, {17, "QQ........"}}, 1},
      {"two full rows", {}, 0, {{16, "..QQQQQQQQ"}, {17, "..QQQQQQQQ"}}, pieceOf(kSquare, "QQQQ", 16, 0), 2000, "",
       {{17, ".........."}}, 2},
      {"words that settling forms wait for the next lock", {"at"}, 0, {{15, "T........."}, {16, "Q........."}},
       pieceOf(kBar, "QQAT", 14, 1), 440, "AT", {{16, "TQ........"}, {17, "QQ........"}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game(c.words);
    // The value before the lock; the lock itself still adds its own step if it finds a word.
    game.rules.setChain(c.chainBefore);
    for (auto [r, letters] : c.rowsBefore) {
      for (int column = 0; column < 10; ++column) {
        if (letters[column] != '.') game.rules.setBoardAt(r, column, letters[column]);
      }
    }
    EXPECT_EQ(game.lock(c.piece), c.points);
    EXPECT_EQ(game.rules.lastWords(), c.lastWords);
    // Just the rows listed in the case are compared.
    for (auto [r, letters] : c.rowsAfter) EXPECT_EQ(game.row(r), letters) << "row " << r;
    EXPECT_EQ(game.rules.linesCleared(), c.lines);
  }
}

TEST(VozozevRulesTest, LevelsComeEveryEightRowsAndShortenTheGravityStep) {
  Game game;
  for (int lock = 0; lock < 8; ++lock) {
    for (int column = 2; column < 10; ++column) game.rules.setBoardAt(17, column, 'Q');
    game.rules.setBoardAt(16, 0, '\0');
    game.lock(pieceOf(kSquare, "QQQQ", 16, 0));
    // The upper half of the square drops into the bottom row once that row is cleared. Unless
    // these two cells are emptied, the square of the next pass would have no room there.
    game.rules.setBoardAt(17, 0, '\0');
    game.rules.setBoardAt(17, 1, '\0');
  }
  EXPECT_EQ(game.rules.linesCleared(), 8);
  EXPECT_EQ(game.rules.level(), 2);
  // Each level takes 48 ms off 720 until a floor of 115 ms: level 13 gives 720 - 12 * 48 = 144,
  // while level 14 would give 96 and is held at 115.
  EXPECT_EQ(VozozevRules::gravityIntervalMs(1), 720);
  EXPECT_EQ(VozozevRules::gravityIntervalMs(2), 672);
  EXPECT_EQ(VozozevRules::gravityIntervalMs(13), 144);
  EXPECT_EQ(VozozevRules::gravityIntervalMs(14), 115);
  EXPECT_EQ(VozozevRules::gravityIntervalMs(40), 115);
}

TEST(VozozevRulesTest, DroppingScoresTwoARowAndMovesStopAtWallsAndLetters) {
  Game game;
  game.rules.setPiece(pieceOf(kBar, "QQQQ", 0, 0));
  EXPECT_FALSE(game.rules.move(0, -1)) << "the wall";
  EXPECT_TRUE(game.rules.move(0, 1));
  // The bar now stands in column 1 and covers rows 0 to 3, so a letter beside its third cell is
  // enough to stop it.
  game.rules.setBoardAt(2, 2, 'Z');
  EXPECT_FALSE(game.rules.move(0, 1)) << "a letter";
  game.rules.setBoardAt(2, 2, '\0');
  game.rules.setPiece(pieceOf(kBar, "QQQQ", 0, 0));
  game.rules.drop();
  // The bar is four cells tall and falls from row 0 to row 14: 14 rows at 2 points. The drop also
  // locks it, as the row checks below show.
  EXPECT_EQ(game.rules.score(), 28);
  EXPECT_EQ(game.row(14), "Q.........");
  EXPECT_EQ(game.row(17), "Q.........");
}

TEST(VozozevRulesTest, RotationTurnsClockwiseAndShiftsOffWalls) {
  Game game;
  game.rules.setPiece(pieceOf(kSquare, "ABCD", 5, 3));
  // A turn maps a cell (row, column) of the piece to (column, 2 - row). The A at (0, 0) goes to
  // (0, 2), which from column 3 is board column 5; this is why even a square shifts.
  game.rules.rotate();
  EXPECT_EQ(game.rules.cell(5, 4), 'C');
  EXPECT_EQ(game.rules.cell(5, 5), 'A');
  EXPECT_EQ(game.rules.cell(6, 4), 'D');
  EXPECT_EQ(game.rules.cell(6, 5), 'B');
  EXPECT_EQ(game.rules.cell(5, 3), std::nullopt) << "the square moved one column right";

  // An upright bar at the right wall lies down two columns further left.
  game.rules.setPiece(pieceOf(kBar, "ABCD", 5, 9));
  game.rules.rotate();
  ASSERT_TRUE(game.rules.piece());
  // Lying down, the bar reaches from one column left of its own column to two right of it. From
  // column 9 that would end at 11, so it moves left by 2 and covers 6 to 9.
  EXPECT_EQ(game.rules.piece()->column(), 7);
  std::string row;
  for (int column = 6; column < 10; ++column) row += game.rules.cell(5, column).value_or('.');
  EXPECT_EQ(row, "DCBA");

  // With a scale of 2 the shifts are two cells wide.
  Game field({}, 40, 40, true);
  field.rules.setPiece(pieceOf(kBar, "ABCD", 5, 38, 2));
  field.rules.rotate();
  // At this scale the turned bar ends five cells right of its column, so 34 is the furthest right
  // that fits in 40 columns: two shifts of two cells.
  EXPECT_EQ(field.rules.piece()->column(), 34);

  // Blocked at its place, one column left and one right: two columns right.
  Game hook;
  hook.rules.setPiece(pieceOf(kHook, "ABCD", 5, 0));
  for (int column = 0; column < 3; ++column) hook.rules.setBoardAt(7, column, 'Z');
  hook.rules.rotate();
  // The lowest cell of the turned hook lands in row 7, one column right of the piece's own. At
  // columns 0, -1 and 1 it meets a Z; at column 2 it reaches the free cell in column 3.
  EXPECT_EQ(hook.rules.piece()->column(), 2);
  EXPECT_EQ(hook.rules.cell(5, 4), 'A');

  // Blocked on every side: it stays as it was.
  game.rules.setPiece(pieceOf(kBar, "ABCD", 5, 0));
  game.rules.setBoardAt(5, 2, 'Z');
  game.rules.rotate();
  EXPECT_EQ(game.rules.piece()->cells(), VozozevPiece::shapes()[kBar]);
  EXPECT_EQ(game.rules.piece()->column(), 0);
}

TEST(VozozevRulesTest, PiecesGrowWithActiveTimeUpToTheFieldsCap) {
  struct Case {
    int columns, rows;
    double seconds;
    int scale;
  };
  // The scale doubles every 30 seconds up to what the shorter side can hold. On 67 rows scale 16
  // needs 64 cells and fits; on 12 columns scale 2 needs 8 and fits, while 4 would need 16.
  const Case cases[] = {{95, 67, 0, 1},    {95, 67, 29.9, 1}, {95, 67, 30, 2},   {95, 67, 60, 4},
                        {95, 67, 90, 8},   {95, 67, 120, 16}, {95, 67, 900, 16}, {12, 12, 60, 2},
                        {12, 30, 3000, 2}, {4, 4, 600, 1}};
  for (const Case& c : cases) {
    Game game({}, c.columns, c.rows, true);
    game.rules.advanceActiveTime(c.seconds);
    EXPECT_EQ(game.rules.pieceScale(), c.scale) << c.columns << "x" << c.rows << " at " << c.seconds << " s";
  }
  // Thirty seconds made of 50 ms steps still count as thirty.
  Game stepped({}, 95, 67, true);
  // 0.05 has no exact binary form, so the sum of 600 steps can end a hair off 30; the growth step
  // must still happen.
  for (int i = 0; i < 600; ++i) stepped.rules.advanceActiveTime(0.05);
  EXPECT_EQ(stepped.rules.pieceScale(), 2);

  Game compact;
  compact.rules.advanceActiveTime(300);
  EXPECT_EQ(compact.rules.activeSeconds(), 0) << "the compact board does not grow";
  EXPECT_EQ(compact.rules.pieceScale(), 1);
  // The cap follows from the board size alone, so it is 2 here although growth is off and pieces
  // stay at 1.
  EXPECT_EQ(compact.rules.maximumScale(), 2);

  // One game receives the bad values in turn. If a NaN were ever added, every later sum would be
  // NaN too, so the total is checked after each call.
  Game ignored({}, 95, 67, true);
  for (double seconds : {0.0, -5.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                         std::numeric_limits<double>::quiet_NaN()}) {
    ignored.rules.advanceActiveTime(seconds);
    EXPECT_EQ(ignored.rules.activeSeconds(), 0) << seconds;
  }
  ignored.rules.advanceActiveTime(1e15);
  // The total is held at 1e12 however long a single step is.
  EXPECT_EQ(ignored.rules.activeSeconds(), 1e12);
}

TEST(VozozevRulesTest, WordsOnTheFullScreenFieldEarnABonusShape) {
  Game game({"at", "aq"}, 95, 67, true);
  game.rules.advanceActiveTime(30);
  // Two words in one lock earn the factor 4, applied to the current scale of 2; the single word
  // further down earns 3.
  game.lock(pieceOf(kSquare, "ATQQ", 65, 10));  // AT across and AQ down
  EXPECT_EQ(game.rules.bonusAnnouncement(), "BONUS · 4× SHAPE");
  ASSERT_TRUE(game.rules.piece());
  EXPECT_EQ(game.rules.piece()->scale(), 8) << "four times the scale of 2";
  EXPECT_EQ(game.rules.piece()->column(), 31);
  EXPECT_EQ(game.rules.nextSpawnScale(), 2) << "the bonus is for one piece";
  game.rules.advanceActiveTime(2.9);
  EXPECT_EQ(game.rules.bonusAnnouncement(), "BONUS · 4× SHAPE");
  game.rules.advanceActiveTime(0.2);
  EXPECT_EQ(game.rules.bonusAnnouncement(), "") << "announced for 3 s of active time";

  Game one({"at"}, 12, 12, true);
  one.rules.advanceActiveTime(30);
  one.lock(pieceOf(kSquare, "ATQQ", 10, 0));
  EXPECT_EQ(one.rules.bonusAnnouncement(), "BONUS · 3× SHAPE");
  // Three times the scale of 2 would be 6, or 24 cells for a bar, on a field 12 wide.
  EXPECT_EQ(one.rules.piece()->scale(), 2) << "capped to the field";
  EXPECT_EQ(one.rules.bonusCount(), 1);

  Game compact({"at"});
  compact.lock(pieceOf(kSquare, "ATQQ", 16, 0));
  EXPECT_EQ(compact.rules.bonusAnnouncement(), "");
  EXPECT_EQ(compact.rules.piece()->scale(), 1);
}

TEST(VozozevRulesTest, AFullBoardFinishesTheGameAndNothingMovesAfter) {
  Game game;
  // Occupies the four top cells where pieces appear, so the spawn after the next lock finds no
  // room. That lock makes no word and fills no row, so these letters stay in place.
  for (int column = 3; column < 7; ++column) game.rules.setBoardAt(0, column, 'Q');
  game.lock(pieceOf(kSquare, "QQQQ", 16, 0));
  EXPECT_TRUE(game.rules.finished());
  EXPECT_FALSE(game.rules.piece());
  const int score = game.rules.score();
  game.rules.tick();
  game.rules.drop();
  game.rules.rotate();
  EXPECT_FALSE(game.rules.move(1, 0));
  EXPECT_EQ(game.rules.score(), score);
  game.rules.begin();
  EXPECT_FALSE(game.rules.finished()) << "a new game starts on an empty board";
  EXPECT_EQ(game.row(0).substr(0, 3), "...");
}

TEST(VozozevRulesTest, SizesAreChecked) {
  GameRandom random;
  // Turns the outcome into text, so one comparison checks both which argument was refused and why.
  auto argumentNamed = [](const std::function<void()>& make) {
    try {
      make();
    } catch (const ArgumentError& error) {
      return error.name() + ": " + error.message();
    }
    return std::string("accepted");
  };
  // Both sizes are too small here, and the columns are the ones reported. A null word list is not
  // an error, as the accepted case below shows.
  EXPECT_EQ(argumentNamed([&] { VozozevRules(nullptr, random, 3, 3); }), "columns: Must fit a tetromino");
  EXPECT_EQ(argumentNamed([&] { VozozevRules(nullptr, random, 4, 3); }), "rows: Must fit a tetromino");
  EXPECT_EQ(argumentNamed([&] { VozozevRules(nullptr, random, 4, 4); }), "accepted");
  EXPECT_EQ(argumentNamed([&] { pieceOf(kBar, "QQQQ", 0, 0, 0); }), "scale: Must be positive");
}

TEST(VozozevGeometryTest, FieldSizesForViewports) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double width, height;
    VozozevGridDimensions dimensions;
  };
  // Small viewports are raised to 12 x 12 and huge ones held at 256 x 192. If either side is
  // infinite, NaN or zero, the whole result falls back to the compact 10 x 18 board.
  const Case cases[] = {{1000, 720, {95, 67}}, {300, 200, {25, 15}}, {100, 100, {12, 12}}, {inf, inf, {10, 18}},
                        {1000, inf, {10, 18}}, {nan, 500, {10, 18}}, {0, 500, {10, 18}},  {5000, 5000, {256, 192}}};
  for (const Case& c : cases) {
    EXPECT_EQ(VozozevGridDimensions::forViewport(c.width, c.height), c.dimensions) << c.width << " x " << c.height;
  }

  // The cell size is the smaller of 400 / 10 = 40 and 360 / 18 = 20. The board is then 200 wide,
  // and the 200 left over is split evenly, which puts x at 100.
  const VozozevBoardGeometry wide = VozozevBoardGeometry::fit(400, 360, 10, 18);
  EXPECT_DOUBLE_EQ(wide.cellSize, 20);
  EXPECT_DOUBLE_EQ(wide.rect.x, 100);
  EXPECT_DOUBLE_EQ(wide.rect.y, 0);
  EXPECT_DOUBLE_EQ(wide.rect.width, 200);
  // An unusable viewport gives an empty board, not an error; zero columns, by contrast, throw.
  const VozozevBoardGeometry empty = VozozevBoardGeometry::fit(nan, -4, 10, 18);
  EXPECT_DOUBLE_EQ(empty.cellSize, 0);
  EXPECT_THROW(VozozevBoardGeometry::fit(100, 100, 0, 18), ArgumentError);
}

}  // namespace
}  // namespace diro::games
