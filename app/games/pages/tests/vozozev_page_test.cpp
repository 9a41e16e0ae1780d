// Vozozev on the seven-game page: the compact board stepped by the main timer on a phone, and
// in the tablet arcade the field sized from its first layout with the 50 ms growth timer, the
// keys (a listed key's release is kept, any other key goes on), swipes and taps, a paused game
// that takes nothing, a full board ending the game, and the arcade in each presentation.

#include "seven_game_fixture.h"

#include <diro/games/pages/vozozev_playfield.h>
#include <diro/games/pages/vozozev_section.h>
#include <diro/games/vozozev_geometry.h>

#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

namespace diro::games {
namespace {

using test::PageFixtureOptions;
using test::SevenGamePageFixture;

// No word of two or three letters: nothing but full rows ever leaves the board.
constexpr const char* kLongWordsOnly = "code\nroad\n";

// Opens the page in the window size given by the options, which is how the arcade tests below
// reuse all of it. Call openVozozev() first and startGame() next: section_ is null before the one,
// and the piece helpers need the game begun by the other.
class VozozevPageTest : public ::testing::Test, public SevenGamePageFixture {
 protected:
  explicit VozozevPageTest(PageFixtureOptions options = {}) : SevenGamePageFixture(options) {
    // Written before any page opens, because openVozozev() waits for the words before the start
    // button is enabled.
    writeWords(kLongWordsOnly);
  }

  SevenGamePage& openVozozev() {
    SevenGamePage& page =
        openSection(GameKind::vozozev, section_, [](SevenGameHost& host) { return std::make_unique<VozozevSection>(host); });
    waitFor([&] { return enabled("seven-game-start"); }, "the words");
    return page;
  }
  // Starts a game and waits for its first frame, after which it is scheduled.
  void startGame(const char* key = "seven-game-start") {
    press(key);
    // Time advanced before a timer is armed would not count towards the first step, and the tests
    // that measure intervals to the millisecond would fail.
    waitFor([&] { return clock_.pendingTimers() > 0; }, "the first step to be armed");
  }
  const VozozevRules& rules() { return *section_->rules(); }
  // Dereferences the active piece without a check, so it may be called only while a piece is
  // falling.
  int pieceRow() { return rules().piece()->row(); }
  int pieceColumn() { return rules().piece()->column(); }
  // Writes the board row by row into one string, with a dot for an empty cell; the compact board
  // of 10 by 18 gives 180 characters. The falling piece is part of it, which is why comparing two
  // of these strings shows a rotation.
  std::string cells() {
    std::string text;
    for (int row = 0; row < rules().rows(); ++row) {
      for (int column = 0; column < rules().columns(); ++column) text += rules().cell(row, column).value_or('.');
    }
    return text;
  }

  VozozevSection* section_ = nullptr;
};

TEST_F(VozozevPageTest, OnAPhoneTheCompactBoardStepsWithTheLevelsInterval) {
  SevenGamePage& page = openVozozev();
  startGame();
  EXPECT_EQ(page.layout(), SevenGameLayout::standard);
  EXPECT_EQ(rules().columns(), 10);
  EXPECT_EQ(rules().rows(), 18);
  EXPECT_FALSE(rules().timedGrowth());
  EXPECT_EQ(text("seven-game-summary"), "Points 0 · Lines 0 · Words 0 · Level 1");
  EXPECT_EQ(pieceRow(), 0);
  // The piece is four columns wide for this purpose and starts centred: (10 - 4) / 2 = 3.
  EXPECT_EQ(pieceColumn(), 3);
  // One millisecond short of the interval and then the last one, which pins the first level's step
  // to exactly 720 ms.
  advance(719);
  EXPECT_EQ(pieceRow(), 0);
  advance(1);
  EXPECT_EQ(pieceRow(), 1);
  advance(720);
  EXPECT_EQ(pieceRow(), 2);
  // The spoken position counts from one, the rules from zero: row 2 and column 3 are read out as
  // row 3, column 4.
  EXPECT_EQ(testing::find(window_, "vozozev-playfield").get_accessible()->get_name(),
            "Vozozev board, active piece at row 3, column 4");

  // The pad's buttons.
  press("vozozev-left");
  // No time is advanced from here on, so every change of position comes from a button: column 3
  // goes to 2, then twice right to 4.
  EXPECT_EQ(pieceColumn(), 2);
  press("vozozev-right");
  press("vozozev-right");
  EXPECT_EQ(pieceColumn(), 4);
  press("vozozev-down");
  EXPECT_EQ(pieceRow(), 3);
  const int before = rules().score();
  press("vozozev-drop");
  EXPECT_GT(rules().score(), before);
  EXPECT_EQ(pieceRow(), 0) << "a new piece";
  // The record is waited for and not expected at once, as saving it may need further events to be
  // handled.
  waitFor([&] { return page.records().contains("vozozev_best"); }, "the best score");
}

TEST_F(VozozevPageTest, ADropThatFillsTheTopEndsTheGame) {
  SevenGamePage& page = openVozozev();
  startGame();
  // No piece is moved aside, so they pile up where they appear. The limit of 40 keeps a game that
  // never ends from hanging the test; the assertion below then reports it.
  for (int drop = 0; drop < 40 && !page.over(); ++drop) press("vozozev-drop");
  ASSERT_TRUE(page.over());
  EXPECT_TRUE(rules().finished());
  EXPECT_EQ(text("seven-game-message"), "The letter board is full");
  EXPECT_FALSE(enabled("vozozev-drop"));
  advance(5000);
  // An armed timer would still be counted here, so this also catches a step that does nothing but
  // keeps rescheduling itself.
  EXPECT_EQ(clock_.pendingTimers(), 0u) << "nothing is stepped after the end";
}

class VozozevArcadeTest : public VozozevPageTest {
 protected:
  // A window this wide gets the arcade layout once the game starts; words and helpers stay those
  // of the base fixture.
  VozozevArcadeTest() : VozozevPageTest({.width = 1440, .height = 900}) {}
};

TEST_F(VozozevArcadeTest, AStartedGameShowsTheArcadeWithItsFieldSizedFromTheFirstLayout) {
  SevenGamePage& page = openVozozev();
  startGame();
  EXPECT_EQ(page.layout(), SevenGameLayout::arcade);
  EXPECT_TRUE(shown("seven-game-arcade-bar"));
  Gtk::Widget& field = testing::find(window_, "vozozev-field");
  // The expected grid is worked out from allocated sizes, which mean something only once the field
  // is on screen.
  ASSERT_TRUE(field.get_mapped());
  EXPECT_TRUE(rules().timedGrowth());
  Gtk::Widget& playfield = testing::find(window_, "vozozev-playfield");
  // The expectation comes from the playfield's real allocation, so a change to the bars around it
  // does not break the test.
  const VozozevGridDimensions expected =
      VozozevGridDimensions::forViewport(playfield.get_allocated_width(), playfield.get_allocated_height());
  EXPECT_EQ(rules().columns(), expected.columns);
  EXPECT_EQ(rules().rows(), expected.rows);
  EXPECT_GT(rules().columns(), 100);
  // A piece created for the compact board would start at column 3, so this shows that the field
  // was sized before its first piece was made.
  EXPECT_EQ(pieceColumn(), (rules().columns() - 4) / 2) << "the first piece is the sized rules' own";
  EXPECT_EQ(text("seven-game-arcade-summary"), "Points 0 · Lines 0 · Words 0 · Level 1");

  // The first gravity step comes with the 15th tick of 50 ms (750 ms, at least 720 ms).
  for (int tick = 1; tick <= 14; ++tick) advance(50);
  // Fourteen ticks make 700 ms, still short of 720.
  EXPECT_EQ(pieceRow(), 0);
  advance(50);
  EXPECT_EQ(pieceRow(), 1);
  // The step takes 720 of the 750 ms and the other 30 are kept. At the same interval the next step
  // would therefore need 14 ticks and not 15: 30 + 700 = 730.
  EXPECT_EQ(section_->gravityMs(), 30);
  EXPECT_NEAR(rules().activeSeconds(), 0.75, 1e-9);

  // A restart in the same arcade sizes the field again for the new game.
  press("seven-game-arcade-restart");
  // The new game has its field sized only after a layout, so the old column count may be compared
  // only when growth is timed again.
  waitFor([&] { return rules().timedGrowth(); }, "the sized field");
  EXPECT_EQ(rules().columns(), expected.columns);
  // The remainder of the game before is not carried into the new one.
  EXPECT_EQ(section_->gravityMs(), 0);
}

TEST_F(VozozevArcadeTest, ASpaceReleaseIsKeptAndQGoesOn) {
  openVozozev();
  startGame();
  std::vector<std::pair<GdkEventType, guint>> reached;
  // Key events travel up from the focused widget, so handlers on root_ see just what nothing
  // beneath it has taken. Returning false lets the event go on, so the recording changes nothing.
  auto record = [&](GdkEventKey* event) {
    reached.emplace_back(event->type, event->keyval);
    return false;
  };
  root_.signal_key_press_event().connect(record, false);
  root_.signal_key_release_event().connect(record, false);

  const int before = rules().score();
  testing::pressKey(window_, GDK_KEY_space);
  EXPECT_GT(rules().score(), before) << "Space dropped the piece";
  EXPECT_TRUE(reached.empty()) << "neither the press nor the release of Space goes on";

  testing::pressKey(window_, GDK_KEY_q);
  // Both halves of the key must arrive, and in this order; a page that took only the release would
  // leave one entry here.
  EXPECT_EQ(reached, (std::vector<std::pair<GdkEventType, guint>>{{GDK_KEY_PRESS, GDK_KEY_q}, {GDK_KEY_RELEASE, GDK_KEY_q}}));

  const int column = pieceColumn();
  testing::pressKey(window_, GDK_KEY_Left);
  testing::pressKey(window_, GDK_KEY_a);
  // Left and A each move one column. D below is sent as a capital and moves one back, so letter
  // keys work in both cases.
  EXPECT_EQ(pieceColumn(), column - 2);
  testing::pressKey(window_, GDK_KEY_D);
  EXPECT_EQ(pieceColumn(), column - 1);
  const int row = pieceRow();
  testing::pressKey(window_, GDK_KEY_s);
  // The clock stands still during the test, so gravity cannot be what moved the piece down.
  EXPECT_EQ(pieceRow(), row + 1);
  const std::string shown = cells();
  testing::pressKey(window_, GDK_KEY_x);
  EXPECT_NE(cells(), shown) << "X rotates";
}

TEST_F(VozozevArcadeTest, SwipesMoveAndDropAndATapRotates) {
  openVozozev();
  startGame();
  Gtk::Widget& playfield = testing::find(window_, "vozozev-playfield");
  const testing::WindowPoint middle = testing::pointOnScreen(playfield);
  auto swipe = [&](double dx, double dy, std::uint32_t milliseconds) {
    // Static, so that every swipe is a new touch sequence and begins later than the one before:
    // the first runs from 1000 to 1100 ms, the second starts at 1200.
    static std::uintptr_t sequence = 10;
    static std::uint32_t time = 1000;
    testing::swipe(playfield, ++sequence, middle, {middle.x + dx, middle.y + dy}, time, milliseconds, 6);
    time += milliseconds + 100;
  };
  const int column = pieceColumn();
  // A sideways swipe moves one column however far it goes; here 200 px in 100 ms.
  swipe(200, 0, 100);  // 2,000 px/s
  EXPECT_EQ(pieceColumn(), column + 1);
  swipe(-200, 0, 100);
  EXPECT_EQ(pieceColumn(), column);
  // The same gesture slowed down: 60 px in a whole second must leave the piece where it is.
  swipe(60, 0, 1000);  // 60 px/s: too slow
  EXPECT_EQ(pieceColumn(), column);
  const int row = pieceRow();
  swipe(0, 40, 100);  // 400 px/s down: one row
  EXPECT_EQ(pieceRow(), row + 1);
  const std::string beforeTurn = cells();
  swipe(0, -40, 100);  // up: rotates
  EXPECT_NE(cells(), beforeTurn);
  const std::string beforeTap = cells();
  testing::tap(playfield);
  EXPECT_NE(cells(), beforeTap) << "a tap rotates";
  const int score = rules().score();
  // Only the speed tells this from the one-row swipe above, as both go straight down: 400 px/s
  // moves a row, 3,000 px/s drops.
  swipe(0, 300, 100);  // 3,000 px/s down: drops
  EXPECT_GT(rules().score(), score);
}

TEST_F(VozozevArcadeTest, APausedGameTakesNoTapKeyOrButton) {
  SevenGamePage& page = openVozozev();
  startGame();
  press("seven-game-arcade-action");  // Pause
  ASSERT_TRUE(page.paused());
  const std::string before = cells();
  testing::tap(testing::find(window_, "vozozev-playfield"));
  // Keys still reach the page while it is paused, so they are really sent; the buttons are only
  // checked for being disabled.
  for (guint key : {GDK_KEY_Left, GDK_KEY_space, GDK_KEY_Up, GDK_KEY_Down}) testing::pressKey(window_, key);
  for (const char* button : {"vozozev-field-left", "vozozev-field-rotate", "vozozev-field-down", "vozozev-field-right",
                             "vozozev-field-drop"}) {
    EXPECT_FALSE(enabled(button)) << button;
  }
  advance(5000);
  EXPECT_EQ(cells(), before);
  EXPECT_EQ(rules().score(), 0);
  // Exactly zero may be expected, because no growth tick has run before or during the pause.
  EXPECT_EQ(rules().activeSeconds(), 0) << "no active time while paused";

  press("seven-game-arcade-action");  // Resume
  // Fifteen ticks of 50 ms, as many as a fresh game needs for its first row: the 5 seconds of the
  // pause have not counted.
  advance(750);
  EXPECT_EQ(pieceRow(), 1) << "the growth timer runs again";
}

// A plain test and not one on the fixture class, since each presentation needs a fixture of its
// own, built inside the loop.
TEST(VozozevArcadeLooks, TheArcadeInEachPresentation) {
  for (const testing::PresentationCase& look : testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    SevenGamePageFixture fixture({.width = 1440, .height = 900, .look = &look});
    fixture.writeWords("cat\nat\ncode\n");
    fixture.open(GameKind::vozozev);
    fixture.waitFor([&] { return fixture.enabled("seven-game-start"); }, "the words");
    fixture.press("seven-game-start");
    fixture.waitFor([&] { return fixture.clock_.pendingTimers() > 0; }, "the first step");
    for (int drop = 0; drop < 3; ++drop) {
      // Goes right, left, right, so that the three dropped pieces do not all land in one stack.
      testing::pressKey(fixture.window_, drop % 2 ? GDK_KEY_Left : GDK_KEY_Right);
      testing::pressKey(fixture.window_, GDK_KEY_space);
    }
    // Long enough for two gravity steps of 720 ms, so the picture shows a piece on its way down.
    fixture.advance(2000);
    testing::pumpFrame(fixture.window_);
    testing::saveScreenshot(fixture.window_.window(), look.screenshotName("seven-game-vozozev-arcade-1440x900"));
  }
}

}  // namespace
}  // namespace diro::games
