// The alphabet game on the seven-game page: turns through the grid and the letter pool, Bet's
// move after 250 ms on a worker, the starting side alternating, a win on file, a failed
// computation and a move that arrives after a pause.

#include "seven_game_fixture.h"

#include <diro/games/pages/alphabet_section.h>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace diro::games {
namespace {

using test::SevenGamePageFixture;

std::string cell(int row, int column) { return "alphabet-cell-" + std::to_string(row) + "-" + std::to_string(column); }

// Bet puts its first letter on the first free cell of column 1, beside Alpha's column 0.
AlphabetRules besideColumnZero(AlphabetRules rules) {
  for (int row = 0; row < AlphabetRules::kRows; ++row) {
    if (!rules.letterAt(row, 1)) {
      rules.place(row, 1, std::string(1, rules.pool(1).front()));
      break;
    }
  }
  return rules;
}

// A worker step that waits for the test to let it go.
struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  std::atomic<int> calls{0};

  // The worker may outlive the test's own frame, so it holds the gate too.
  static AlphabetSection::Reply reply(std::shared_ptr<Gate> gate, AlphabetSection::Reply inner) {
    return [gate, inner](AlphabetRules rules) {
      ++gate->calls;
      {
        std::unique_lock lock(gate->mutex);
        gate->changed.wait(lock, [&] { return gate->open; });
      }
      return inner(std::move(rules));
    };
  }
  void release() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
};

class AlphabetPageTest : public ::testing::Test, public SevenGamePageFixture {
 protected:
  AlphabetPageTest() { writeWords("abcd\nroad\ncode\nat\nbee\n"); }

  SevenGamePage& openWith(AlphabetSection::Reply reply) {
    SevenGamePage& page = open(GameKind::alphabet, {.sections = [reply](GameKind, SevenGameHost& host) {
                                                      return std::make_unique<AlphabetSection>(host, reply);
                                                    }});
    waitFor([&] { return enabled("seven-game-start"); }, "the words");
    return page;
  }

  std::string letterAt(int row, int column) {
    return testing::find(window_, cell(row, column)).get_accessible()->get_name();
  }

  // Alpha chooses `letter` and puts it on the cell; then Bet answers.
  void alphaPlays(const std::string& letter, int row, int column, bool betAnswers = true) {
    press("alphabet-letter-" + letter);
    EXPECT_EQ(text("alphabet-choice"), "Choose a letter: " + letter);
    press(cell(row, column));
    if (!betAnswers) return;
    EXPECT_EQ(text("seven-game-summary"), "Bet is thinking");
    EXPECT_FALSE(enabled(cell(5, 6))) << "the grid waits for Bet";
    EXPECT_FALSE(enabled("alphabet-letter-Z"));
    advance(250);
    waitFor([&] { return text("seven-game-summary") == "Alpha to play"; }, "Bet's move");
  }
};

TEST_F(AlphabetPageTest, TurnsGoThroughTheGridAndTheLetterPoolAndBetsWinRecordsNothing) {
  SevenGamePage& page = openWith(besideColumnZero);
  press("seven-game-start");
  EXPECT_EQ(text("seven-game-summary"), "Alpha to play");
  EXPECT_EQ(text("alphabet-choice"), "Choose a letter: A");
  press(cell(0, 0));  // "A" is chosen at the start; any cell of the empty grid will do
  EXPECT_EQ(letterAt(0, 0), "Row 1, column 1, A");
  EXPECT_EQ(text("alphabet-choice"), "Choose your next letter");
  EXPECT_FALSE(shown("alphabet-letter-A")) << "Alpha's A is used";
  advance(250);
  waitFor([&] { return text("seven-game-summary") == "Alpha to play"; }, "Bet's move");
  EXPECT_EQ(letterAt(0, 1), "Row 1, column 2, A");

  // Without a chosen letter, or away from every letter, a tap does nothing.
  press(cell(1, 0));
  EXPECT_EQ(letterAt(1, 0), "Row 2, column 1, empty");
  press("alphabet-letter-B");
  press(cell(5, 6));
  EXPECT_EQ(letterAt(5, 6), "Row 6, column 7, empty");
  EXPECT_EQ(text("alphabet-choice"), "Choose a letter: B");
  press(cell(1, 2));  // touches Bet's A diagonally
  EXPECT_EQ(text("seven-game-summary"), "Bet is thinking");
  advance(250);
  waitFor([&] { return text("seven-game-summary") == "Alpha to play"; }, "Bet's move");

  alphaPlays("C", 2, 2);
  // Bet's fourth letter completes A B C D down column 1.
  press("alphabet-letter-E");
  press(cell(3, 3));
  advance(250);
  waitFor([&] { return page.over(); }, "Bet's win");
  EXPECT_EQ(text("seven-game-message"), "Bet wins: ABCD");
  EXPECT_FALSE(enabled(cell(5, 5)));
  EXPECT_FALSE(shown("seven-game-pause"));
  settle(100);
  EXPECT_FALSE(std::filesystem::exists(store().file()));
}

TEST_F(AlphabetPageTest, AWinEndsTheGameWithTheWordAndAddsOneToTheWins) {
  std::filesystem::create_directories(store().directory());
  std::ofstream(store().file()) << R"({"version":1,"records":{"alphabet_wins":4}})";
  SevenGamePage& page = openWith(besideColumnZero);
  press("seven-game-start");
  press(cell(0, 0));  // A
  advance(250);
  waitFor([&] { return text("seven-game-summary") == "Alpha to play"; }, "Bet's move");
  alphaPlays("B", 1, 0);
  alphaPlays("C", 2, 0);
  alphaPlays("D", 3, 0, /*betAnswers=*/false);
  EXPECT_EQ(text("seven-game-message"), "Alpha wins: ABCD");
  EXPECT_TRUE(page.over());
  EXPECT_FALSE(enabled("alphabet-letter-Z"));
  waitFor([&] { return progressFile() == R"({"version":1,"records":{"alphabet_wins":5}})"; }, "the win on file");
  waitFor([&] { return page.records() == GameRecords{{"alphabet_wins", 5}}; }, "the page's records");
}

TEST_F(AlphabetPageTest, TheStartingSideAlternatesAndBetOpensInTheMiddle) {
  openWith(alphabetReply);
  press("seven-game-start");
  EXPECT_EQ(text("seven-game-summary"), "Alpha to play");
  press("seven-game-start");  // a restart is a new game: Bet begins
  EXPECT_EQ(text("seven-game-summary"), "Bet is thinking");
  advance(249);
  EXPECT_EQ(letterAt(3, 3), "Row 4, column 4, empty");
  advance(1);
  waitFor([&] { return text("seven-game-summary") == "Alpha to play"; }, "Bet's opening");
  EXPECT_EQ(letterAt(3, 3), "Row 4, column 4, A");
  press("seven-game-start");
  EXPECT_EQ(text("seven-game-summary"), "Alpha to play");
}

TEST_F(AlphabetPageTest, AFailedComputationPausesTheGameAndResumeAsksAgain) {
  auto failures = std::make_shared<std::atomic<int>>(1);
  openWith([failures](AlphabetRules rules) {
    if (failures->fetch_sub(1) > 0) throw std::runtime_error("out of memory");
    return alphabetReply(std::move(rules));
  });
  press("seven-game-start");
  press(cell(0, 0));
  advance(250);
  waitFor([&] { return shown("seven-game-paused"); }, "the pause");
  EXPECT_EQ(text("seven-game-message"), "Computer turn paused. Resume to retry.");
  EXPECT_EQ(label("seven-game-pause"), "Resume");
  press("seven-game-pause");
  EXPECT_EQ(text("seven-game-summary"), "Bet is thinking");
  advance(250);
  waitFor([&] { return text("seven-game-summary") == "Alpha to play"; }, "Bet's move");
  EXPECT_EQ(letterAt(1, 1), "Row 2, column 2, A");
}

TEST_F(AlphabetPageTest, AMoveThatArrivesAfterAPauseIsDroppedAndBetThinksAgainOnResume) {
  auto gate = std::make_shared<Gate>();
  openWith(Gate::reply(gate, besideColumnZero));
  press("seven-game-start");
  press(cell(0, 0));
  advance(250);
  waitFor([&] { return gate->calls == 1; }, "the computation");
  // Paused and resumed while the worker computes: the move it brings back belongs to a run
  // that has ended, even though the game runs again when it arrives.
  press("seven-game-pause");
  press("seven-game-pause");
  EXPECT_EQ(text("seven-game-summary"), "Bet is thinking");
  gate->release();
  settle(200);
  EXPECT_EQ(letterAt(0, 1), "Row 1, column 2, empty");
  EXPECT_EQ(text("seven-game-summary"), "Bet is thinking");
  advance(250);
  waitFor([&] { return text("seven-game-summary") == "Alpha to play"; }, "Bet's move");
  EXPECT_EQ(gate->calls, 2);
  EXPECT_EQ(letterAt(0, 1), "Row 1, column 2, A");
  EXPECT_EQ(letterAt(1, 1), "Row 2, column 2, empty");
}

TEST_F(AlphabetPageTest, ScreenshotOfTheAlphabetGame) {
  openWith(besideColumnZero);
  press("seven-game-start");
  press(cell(0, 0));
  advance(250);
  waitFor([&] { return text("seven-game-summary") == "Alpha to play"; }, "Bet's move");
  alphaPlays("B", 1, 0);
  press("alphabet-letter-C");
  testing::pumpFrame(window_);
  testing::saveScreenshot(window_.window(), "seven-game-alphabet-360x720");
}

}  // namespace
}  // namespace diro::games
