// The page's places for the games that come later, driven by a stand-in game: the main timer
// and its generation guard, the keys of the "game controls", and on a tablet the arcade with
// its bar.

#include "seven_game_fixture.h"

#include <gtest/gtest.h>
#include <gtkmm/drawingarea.h>

namespace diro::games {
namespace {

using test::SevenGamePageFixture;

// A game stepped every 100 ms by the page's main timer that ends at its fifth step.
class SteppedGame : public SevenGameSection {
 public:
  explicit SteppedGame(SevenGameHost& host) : host_(host) {
    ui::setKey(board_, "stepped-board");
    ui::setKey(field_, "stepped-field");
    field_.set_size_request(200, 200);
  }

  // The steps return to zero while starts keeps counting, so a test can tell a restart from a run
  // that went on. The argument is kept to show what Replay passed in.
  void start(const SevenGameStart& start) override {
    ++starts;
    steps = 0;
    lastStart = start;
  }
  void schedule() override { host_.armStepTimer(platform::Milliseconds(100)); }
  // Returns true even at the fifth step, so stopping the timer is left to the host's end(), which
  // the tests check by letting more time pass.
  bool step() override {
    ++steps;
    if (steps == 5) host_.end("Your butterfly is flying free");
    return true;
  }
  std::string summary() const override { return "Steps " + std::to_string(steps); }
  Gtk::Widget& board() override { return board_; }
  void refresh() override {}
  bool handleKey(const GdkEventKey& event) override {
    keys.push_back(event.keyval);
    return true;
  }
  // Makes the first step wait for a frame, which is why the phone test pumps one after a start or
  // resume before it moves the clock.
  bool schedulesAfterFirstFrame() const override { return true; }
  bool usesControlsFocus() const override { return true; }
  // An easily recognised level, which the tablet test looks for in lastStart after pressing
  // Replay.
  SevenGameStart replayStart() const override { return {.level = 7}; }
  Gtk::Widget* arcadeField() override { return &field_; }
  // Empty until the first step, so one run covers both the hidden and the visible highlight.
  std::string arcadeHighlight() const override { return steps ? "WORD" : ""; }
  std::vector<SevenGameControl> arcadeControls() override {
    return {{.key = "stepped-details", .label = "Game details", .onPressed = [this] { ++details; }}};
  }

  int starts = 0, steps = 0, details = 0;
  std::optional<SevenGameStart> lastStart;
  std::vector<guint> keys;

 private:
  SevenGameHost& host_;
  Gtk::Label board_{"the board"};
  Gtk::DrawingArea field_;
};

// Neither pointer owns its object; the game belongs to whoever took the unique_ptr from the
// factory, so both are good only while the page lives.
struct Opened {
  SevenGamePage* page = nullptr;
  SteppedGame* game = nullptr;
};

Opened openStepped(SevenGamePageFixture& fixture) {
  Opened opened;
  // The factory refers to the local variable, so it has to run inside open(), before this function
  // returns. The plain pointer is taken before ownership of the game is passed on.
  opened.page = &fixture.open(GameKind::caterpillar, {.sections = [&opened](GameKind, SevenGameHost& host) {
                                                        auto game = std::make_unique<SteppedGame>(host);
                                                        opened.game = game.get();
                                                        return game;
                                                      }});
  return opened;
}

class SteppedGameTest : public ::testing::Test, public SevenGamePageFixture {};

TEST_F(SteppedGameTest, TheMainTimerStepsOnlyWhileTheGameRunsAndTheKeysReachTheGame) {
  auto [page, game] = openStepped(*this);
  press("seven-game-start");
  EXPECT_EQ(page->layout(), SevenGameLayout::standard) << "a phone keeps the standard page";
  EXPECT_TRUE(shown("stepped-board"));
  // The first step waits for the first frame after the start.
  testing::pumpFrame(*page);
  // Stopping at 99 ms and then adding 1 pins the interval down: no step comes early and the first
  // falls exactly on 100 ms.
  advance(99);
  EXPECT_EQ(game->steps, 0);
  advance(1);
  EXPECT_EQ(text("seven-game-summary"), "Steps 1");
  advance(100);
  EXPECT_EQ(game->steps, 2);

  testing::pressKey(window_, GDK_KEY_Up);
  EXPECT_EQ(game->keys, std::vector<guint>{GDK_KEY_Up});

  press("seven-game-pause");
  // Ten intervals pass during the pause, so a timer left running would show in the count.
  advance(1000);
  EXPECT_EQ(game->steps, 2);
  press("seven-game-pause");
  testing::pumpFrame(*page);
  testing::pressKey(window_, GDK_KEY_space);
  EXPECT_EQ(game->keys.back(), static_cast<guint>(GDK_KEY_space));
  // Two steps from before the pause and three from these 300 ms make five, the step that ends the
  // game.
  advance(300);
  EXPECT_EQ(game->steps, 5);
  EXPECT_EQ(text("seven-game-message"), "Your butterfly is flying free");
  advance(1000);
  EXPECT_EQ(game->steps, 5) << "an ended game is not stepped";

  // A restart abandons the old run: only the new timer steps.
  press("seven-game-start");
  press("seven-game-start");
  testing::pumpFrame(*page);
  advance(100);
  EXPECT_EQ(game->starts, 3);
  // If the timer of the abandoned run were still alive, the same 100 ms would have given two
  // steps.
  EXPECT_EQ(game->steps, 1);
}

class SteppedGameTabletTest : public ::testing::Test, public SevenGamePageFixture {
 protected:
  // The window has the tablet size that leads to the arcade once a game starts. The catalog page
  // lies below the game, so the back button has somewhere to return to.
  SteppedGameTabletTest() : SevenGamePageFixture({.width = 1440, .height = 900}) {
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::make_unique<Gtk::Label>("catalog"),
                                                          ui::RouteSettings{"catalog"}));
    testing::pumpFrame(navigator_);
  }
};

TEST_F(SteppedGameTabletTest, AStartedGameMovesToTheArcadeWithItsBar) {
  auto [page, game] = openStepped(*this);
  // Size alone does not bring up the arcade; the page keeps the standard layout until the game
  // starts.
  EXPECT_EQ(page->layout(), SevenGameLayout::standard);
  press("seven-game-start");
  testing::pumpFrame(*page);
  ASSERT_EQ(page->layout(), SevenGameLayout::arcade);
  EXPECT_TRUE(shown("stepped-field"));
  EXPECT_FALSE(shown("seven-game-controls-row"));
  EXPECT_EQ(text("seven-game-arcade-title"), "Caterpillar");
  EXPECT_EQ(text("seven-game-arcade-summary"), "Steps 0");
  EXPECT_FALSE(shown("seven-game-arcade-highlight"));
  EXPECT_EQ(text("seven-game-arcade-action-label"), "Pause");

  advance(100);
  EXPECT_EQ(text("seven-game-arcade-summary"), "Steps 1");
  EXPECT_EQ(text("seven-game-arcade-highlight"), "WORD");
  press("seven-game-arcade-action");
  EXPECT_EQ(text("seven-game-arcade-action-label"), "Resume");
  advance(500);
  EXPECT_EQ(game->steps, 1);
  press("seven-game-arcade-action");
  EXPECT_EQ(text("seven-game-arcade-action-label"), "Pause");
  testing::pumpFrame(*page);
  testing::pressKey(window_, GDK_KEY_Left);
  EXPECT_EQ(game->keys, std::vector<guint>{GDK_KEY_Left});
  press("stepped-details");
  EXPECT_EQ(game->details, 1);
  testing::saveScreenshot(window_.window(), "seven-game-arcade-1440x900");

  // One step before the pause and four now reach the fifth, which ends the game and turns the
  // action into Replay.
  advance(400);
  EXPECT_EQ(text("seven-game-arcade-message"), "Your butterfly is flying free");
  EXPECT_EQ(text("seven-game-arcade-action-label"), "Replay");
  press("seven-game-arcade-action");
  EXPECT_EQ(game->starts, 2);
  // An assertion that stops the test, because the next line reads the optional's value.
  ASSERT_TRUE(game->lastStart);
  EXPECT_EQ(game->lastStart->level, 7) << "Replay starts what the game asks for";
  press("seven-game-arcade-restart");
  EXPECT_EQ(game->starts, 3);

  // Opening the information pauses the game, and closing it resumes without a press on the action
  // button.
  press("seven-game-arcade-information");
  waitFor([&] { return shown("seven-game-information-done"); }, "the dialog");
  EXPECT_TRUE(page->paused());
  press("seven-game-information-done");
  waitFor([&] { return !page->paused(); }, "the game to resume");

  press("seven-game-arcade-back");
  // With the game page gone only the catalog is left, so the navigator has nothing more to pop.
  waitFor([&] { return !navigator_.canPop(); }, "the page to close");
}

}  // namespace
}  // namespace diro::games
