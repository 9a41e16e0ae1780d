// The seven-game page as the user meets it: the memory game from its start to a second page
// that reads the saved best, pausing by the control, the information dialog and the window
// going away, the word list's failure and retry, and the games that have no board yet.

#include "seven_game_fixture.h"

#include <diro/page_services/shell_gesture.h>
#include <diro/testing/window_state.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace diro::games {
namespace {

using test::SevenGamePageFixture;

constexpr int kLeadIn = 650, kOn = 620, kOff = 330, kNextRound = 900;

class SevenGamePageTest : public ::testing::Test, public SevenGamePageFixture {
 protected:
  // The light drawn at full strength, -1 when every light is dim.
  int litLight() {
    testing::pumpFrame(window_);
    int lit = -1;
    for (int light = 0; light < 5; ++light) {
      Gtk::Widget& button = testing::find(window_, "memory-light-" + std::to_string(light));
      if (ui::alphaOf(testing::drawnPixel(button, 3, button.get_allocated_height() / 2)) == 0xFF) {
        EXPECT_EQ(lit, -1) << "two lights are lit";
        lit = light;
      }
    }
    return lit;
  }

  // Plays a whole sequence back, noting the lights as they come on and go off.
  std::vector<int> watchPlayback(int lights, int before = kLeadIn) {
    std::vector<int> seen;
    advance(before - 1);
    EXPECT_EQ(litLight(), -1);
    for (int i = 0; i < lights; ++i) {
      advance(i == 0 ? 1 : kOff);
      seen.push_back(litLight());
      EXPECT_FALSE(enabled("memory-light-0")) << "no press during the playback";
      advance(kOn);
      EXPECT_EQ(litLight(), -1);
    }
    advance(kOff);
    return seen;
  }
};

TEST_F(SevenGamePageTest, MemoryRoundsAreRepeatedByTheLightsAndTheBestIsReadByTheNextPage) {
  open(GameKind::memory);
  EXPECT_EQ(label("seven-game-start"), "Start");
  EXPECT_FALSE(shown("seven-game-summary"));
  EXPECT_FALSE(shown("seven-game-pause"));
  EXPECT_EQ(text("seven-game-help"), gameKindHelp(GameKind::memory));
  press("seven-game-start");
  EXPECT_EQ(text("seven-game-summary"), "Round 1 \u00b7 Best 0");
  EXPECT_EQ(text("memory-prompt"), "Watch the lights");
  EXPECT_EQ(label("seven-game-start"), "Restart");
  EXPECT_EQ(label("seven-game-pause"), "Pause");

  const std::vector<int> first = watchPlayback(1);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_NE(first[0], -1);
  EXPECT_EQ(text("memory-prompt"), "Your turn");
  press("memory-light-" + std::to_string(first[0]));
  EXPECT_EQ(text("seven-game-summary"), "Round 2 \u00b7 Best 1");
  EXPECT_EQ(text("memory-prompt"), "Watch the lights");
  waitFor([&] { return progressFile() == R"({"version":1,"records":{"memory_best":1}})"; }, "the best on file");

  // The next round plays two lights after 900 + 650 ms, the first unchanged.
  const std::vector<int> second = watchPlayback(2, kNextRound + kLeadIn);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0], first[0]);
  // A wrong press ends the game with the last completed length.
  press("memory-light-" + std::to_string((second[0] + 1) % 5));
  EXPECT_EQ(text("seven-game-message"), "Sequence ended \u00b7 Score 1");
  EXPECT_FALSE(shown("seven-game-pause"));
  EXPECT_FALSE(enabled("memory-light-0"));

  // A page of the next run reads the best from the file.
  navigator_.pop();
  open(GameKind::memory, {.progress = &nextRunStore()});
  press("seven-game-start");
  waitFor([&] { return text("seven-game-summary") == "Round 1 \u00b7 Best 1"; }, "the stored best");
}

TEST_F(SevenGamePageTest, PausingAbandonsThePlaybackAndTheInputAndResumePlaysTheSequenceAgain) {
  SevenGamePage& page = open(GameKind::memory);
  press("seven-game-start");
  const int light = watchPlayback(1)[0];
  // Paused halfway through the input: the light no longer takes presses.
  press("seven-game-pause");
  EXPECT_TRUE(page.paused());
  EXPECT_TRUE(shown("seven-game-paused"));
  EXPECT_EQ(label("seven-game-pause"), "Resume");
  EXPECT_FALSE(enabled("memory-light-0"));
  advance(5000);
  EXPECT_EQ(litLight(), -1);

  press("seven-game-pause");
  EXPECT_FALSE(shown("seven-game-paused"));
  EXPECT_EQ(watchPlayback(1), std::vector<int>{light});
  // Paused while a light is on: it goes dark and the playback stops there.
  press("seven-game-start");
  advance(kLeadIn);
  ASSERT_NE(litLight(), -1);
  press("seven-game-pause");
  EXPECT_EQ(litLight(), -1);
  // Resumed at once: only the new playback goes on, from its lead-in.
  press("seven-game-pause");
  advance(1000);
  EXPECT_EQ(text("memory-prompt"), "Watch the lights");
  EXPECT_FALSE(enabled("memory-light-0"));
  advance(kOn + kOff - 350);
  EXPECT_EQ(text("memory-prompt"), "Your turn");
}

TEST_F(SevenGamePageTest, LeavingTheForegroundPausesAndComingBackLeavesItPaused) {
  SevenGamePage& page = open(GameKind::memory);
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_ICONIFIED);
  EXPECT_FALSE(page.paused()) << "nothing runs before a start";
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_FOCUSED);
  press("seven-game-start");
  advance(kLeadIn);

  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_ICONIFIED);
  testing::pump();
  EXPECT_TRUE(page.paused());
  testing::reportWindowState(window_.window(), GDK_WINDOW_STATE_FOCUSED);
  testing::pump();
  EXPECT_TRUE(page.paused());
  EXPECT_TRUE(shown("seven-game-paused"));
  advance(5000);
  EXPECT_EQ(text("memory-prompt"), "Watch the lights");
  press("seven-game-pause");
  EXPECT_FALSE(page.paused());
  // A window that is still shown but has lost the focus is no longer resumed either.
  testing::reportWindowState(window_.window(), 0);
  testing::pump();
  EXPECT_TRUE(page.paused());
}

TEST_F(SevenGamePageTest, TheInformationDialogPausesARunningGameAndResumesItOnDone) {
  SevenGamePage& page = open(GameKind::memory);
  // Before a start it only shows the help.
  press("seven-game-information-button");
  waitFor([&] { return shown("seven-game-information-done"); }, "the dialog");
  EXPECT_EQ(text("seven-game-information-text"), gameKindHelp(GameKind::memory));
  press("seven-game-information-done");
  waitFor([&] { return !shown("seven-game-information-done"); }, "the dialog to close");
  EXPECT_FALSE(page.started());

  press("seven-game-start");
  advance(kLeadIn);
  press("seven-game-information-button");
  waitFor([&] { return shown("seven-game-information-done"); }, "the dialog");
  EXPECT_TRUE(page.paused());
  press("seven-game-information-done");
  waitFor([&] { return !page.paused(); }, "the game to resume");
  EXPECT_FALSE(watchPlayback(1).empty());
  EXPECT_EQ(text("memory-prompt"), "Your turn");

  // A game paused by hand stays paused after the dialog.
  press("seven-game-pause");
  press("seven-game-information-button");
  waitFor([&] { return shown("seven-game-information-done"); }, "the dialog");
  press("seven-game-information-done");
  waitFor([&] { return !shown("seven-game-information-done"); }, "the dialog to close");
  EXPECT_TRUE(page.paused());
}

TEST_F(SevenGamePageTest, ScoresThatCannotBeReadOrSavedAreSaidAndTheGameGoesOn) {
  std::filesystem::create_directories(store().directory());
  std::ofstream(store().file()) << R"({"version":2,"records":{"memory_best":9}})";
  SevenGamePage& page = open(GameKind::memory);
  waitFor([&] { return page.message() == "Saved scores could not be read."; }, "the read failure");
  press("seven-game-start");
  EXPECT_EQ(text("seven-game-summary"), "Round 1 \u00b7 Best 0");
  const int light = watchPlayback(1)[0];
  press("memory-light-" + std::to_string(light));
  EXPECT_EQ(text("seven-game-summary"), "Round 2 \u00b7 Best 1");
  waitFor([&] { return shown("seven-game-message") && text("seven-game-message") == "This score could not be saved."; },
          "the write failure");
  EXPECT_EQ(test::fileContent(store().file()), R"({"version":2,"records":{"memory_best":9}})");
  EXPECT_FALSE(watchPlayback(2, kNextRound + kLeadIn).empty());
}

TEST_F(SevenGamePageTest, AWordGameWaitsForTheWordsAndAFailureOffersRetry) {
  writeWords(" \n\t \n");
  // Until the list has been read (a worker's job, so not before the loop runs again).
  SevenGamePage& loading = open(GameKind::alphabet, {}, /*settle=*/false);
  EXPECT_EQ(testing::find<Gtk::Label>(loading, "seven-game-words-status", ui::Reach::all).get_text(),
            "Loading original game words\u2026");
  EXPECT_FALSE(testing::find(loading, "seven-game-start", ui::Reach::all).is_sensitive());
  EXPECT_FALSE(testing::find(loading, "seven-game-words-retry", ui::Reach::all).get_visible());
  waitFor([&] { return text("seven-game-words-status") == "Game words could not be loaded."; }, "the failure");
  EXPECT_FALSE(enabled("seven-game-start"));
  EXPECT_EQ(label("seven-game-words-retry"), "Retry");

  // A second page gets the cached failure at once, without reading the list again.
  writeWords("code road");
  navigator_.pop();
  open(GameKind::vozozev);
  waitFor([&] { return shown("seven-game-words-retry"); }, "the cached failure");
  EXPECT_EQ(text("seven-game-words-status"), "Game words could not be loaded.");
  press("seven-game-words-retry");
  waitFor([&] { return !shown("seven-game-words-status"); }, "the words");
  EXPECT_FALSE(shown("seven-game-words-retry"));

  // Loaded once, the list serves every later page, even if the file changes.
  writeWords("   ");
  navigator_.pop();
  open(GameKind::alphabet);
  waitFor([&] { return enabled("seven-game-start"); }, "the words for the next page");
  EXPECT_FALSE(shown("seven-game-words-status"));
}

// The dictionary the build packages (from Debian's English word list) holds words of every
// length the three games draw and nothing they could never match; each word game starts on it.
TEST_F(SevenGamePageTest, ThePackagedDictionaryServesEveryWordGame) {
  const std::string packaged = test::fileContent(DIRO_GAME_DICTIONARY);
  const GameWords words = parseGameWords(packaged);
  EXPECT_GT(gameWordsOfLengths(words, {4}).size(), 2000u);
  EXPECT_GT(gameWordsOfLengths(words, {2, 3}).size(), 700u);
  for (const char* word : {"ox", "bee", "road", "garden", "wonderful"}) EXPECT_TRUE(words.contains(word)) << word;
  for (const std::string& word : words) {
    ASSERT_TRUE(std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) << word;
  }
  // Proper names are no words of a word game: "Aaron" is in the list only with its capital.
  EXPECT_FALSE(words.contains("aaron"));

  writeWords(packaged);
  for (GameKind kind : {GameKind::alphabet, GameKind::vozozev, GameKind::weapons}) {
    SCOPED_TRACE(gameKindTitle(kind));
    SevenGamePage& page = open(kind);
    waitFor([&] { return enabled("seven-game-start"); }, "the words");
    EXPECT_FALSE(shown("seven-game-words-status"));
    press("seven-game-start");
    EXPECT_TRUE(page.started());
    navigator_.pop();
    testing::pump();
  }
}

TEST_F(SevenGamePageTest, GamesWithoutABoardYetShowTheirHelpAndCannotStart) {
  writeWords("code");
  for (GameKind kind : {GameKind::caterpillar, GameKind::alphabet}) {
    SCOPED_TRACE(gameKindTitle(kind));
    SevenGamePage& page = open(kind, {.sections = [](GameKind, SevenGameHost&) { return nullptr; }});
    testing::pumpFrame(page);
    EXPECT_EQ(text("seven-game-title"), gameKindTitle(kind));
    EXPECT_EQ(text("seven-game-help"), gameKindHelp(kind));
    if (gameKindNeedsWords(kind)) waitFor([&] { return !shown("seven-game-words-status"); }, "the words");
    EXPECT_FALSE(enabled("seven-game-start"));
    EXPECT_FALSE(page.started());
    navigator_.pop();
    testing::pump();
  }
}

// A wrapping label is measured at the fewest characters a line it may take, and the help of the
// longer games, laid out a word a line, was most of their page's opening. The help takes a
// floor of its own: the lines shown at the phone's width are the same as without it, and every
// game's page still fits the narrowest phone.
TEST_F(SevenGamePageTest, EveryGamesHelpWrapsAsBeforeAndThePageFitsANarrowPhone) {
  constexpr int kNarrowPhone = 320;
  writeWords("code");
  for (GameKind kind : kGameKinds) {
    SCOPED_TRACE(gameKindTitle(kind));
    SevenGamePage& page = open(kind, {.sections = [](GameKind, SevenGameHost&) { return nullptr; }});
    testing::pumpFrame(page);
    auto& help = testing::find<Gtk::Label>(window_, "seven-game-help");
    const int width = help.get_allocated_width();
    const int height = help.get_allocated_height();
    int minimum = 0, natural = 0;
    page.get_preferred_width(minimum, natural);
    EXPECT_LE(minimum, kNarrowPhone) << "the page's narrowest form";
    const int floor = help.get_width_chars();
    help.set_width_chars(-1);
    int plainMinimum = 0, plainHeight = 0;
    help.get_preferred_height_for_width(width, plainMinimum, plainHeight);
    EXPECT_EQ(height, plainHeight) << "the help's lines at " << width << " pixels";
    help.set_width_chars(floor);
    navigator_.pop();
    testing::pump();
  }
}

TEST_F(SevenGamePageTest, ATouchOnTheBoardIsKeptFromTheShellsSwipes) {
  std::vector<page_services::PointerId> released;
  page_services::DiroShellGestureHost host(root_, [&](page_services::PointerId pointer) { released.push_back(pointer); });
  open(GameKind::memory);
  press("seven-game-start");
  EXPECT_TRUE(released.empty()) << "a tap on a control is the shell's as any other";
  advance(kLeadIn + kOn + kOff);
  Gtk::Widget& light = testing::find(window_, "memory-light-2");
  const testing::WindowPoint at = testing::pointOnScreen(light);
  testing::touch(light, testing::TouchPhase::begin, 5, at, 100);
  testing::touch(light, testing::TouchPhase::end, 5, at, 150);
  testing::pump();
  EXPECT_EQ(released.size(), 1u);
}

TEST_F(SevenGamePageTest, ScreenshotOfTheMemoryGame) {
  open(GameKind::memory);
  press("seven-game-start");
  const int light = watchPlayback(1)[0];
  press("memory-light-" + std::to_string(light));
  advance(kNextRound + kLeadIn);
  testing::pumpFrame(window_);
  testing::saveScreenshot(window_.window(), "seven-game-memory-360x720");
}

class SevenGameTabletTest : public ::testing::Test, public SevenGamePageFixture {
 protected:
  SevenGameTabletTest() : SevenGamePageFixture({.width = 1440, .height = 900}) {}
};

TEST_F(SevenGameTabletTest, BeforeAStartThePageIsACardOnTheBackdropAndPlainOnceStarted) {
  SevenGamePage& page = open(GameKind::memory);
  testing::pumpFrame(page);
  EXPECT_TRUE(shown("seven-game-surface"));
  testing::saveScreenshot(window_.window(), "seven-game-memory-1440x900");
  press("seven-game-start");
  testing::pumpFrame(page);
  EXPECT_FALSE(shown("seven-game-surface"));
  EXPECT_EQ(page.layout(), SevenGameLayout::standard) << "memory keeps the standard page on a tablet";
  // The lights grow with the width: (W - 48) / 5, at most 190.
  EXPECT_EQ(testing::find(window_, "memory-light-0").get_allocated_width(), 190);
}

TEST_F(SevenGameTabletTest, ANarrowerWindowTurnsTheCardIntoThePhonePage) {
  SevenGamePage& page = open(GameKind::memory);
  testing::pumpFrame(page);
  ASSERT_TRUE(shown("seven-game-surface"));
  window_.window().resize(360, 720);
  waitFor([&] { return !shown("seven-game-surface"); }, "the phone form");
  EXPECT_TRUE(shown("seven-game-start"));
  window_.window().resize(1440, 900);
  waitFor([&] { return shown("seven-game-surface"); }, "the tablet form again");
}

TEST(SevenGameLayoutTest, TheArcadeIsForThreeGamesOnATabletAndVezovHasItsOwnPage) {
  using L = SevenGameLayout;
  struct Case {
    GameKind kind;
    bool started, tablet;
    L layout;
  };
  const Case cases[] = {
      {GameKind::caterpillar, true, true, L::arcade},   {GameKind::vozozev, true, true, L::arcade},
      {GameKind::vezov, true, true, L::arcade},         {GameKind::vezov, true, false, L::fullPage},
      {GameKind::vezov, false, false, L::standard},     {GameKind::vezov, false, true, L::standard},
      {GameKind::caterpillar, false, true, L::standard}, {GameKind::caterpillar, true, false, L::standard},
      {GameKind::memory, true, true, L::standard},      {GameKind::alphabet, true, true, L::standard},
      {GameKind::weapons, true, true, L::standard},     {GameKind::chess, true, true, L::standard},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chooseSevenGameLayout(c.kind, c.started, c.tablet), c.layout)
        << gameKindName(c.kind) << " started " << c.started << " tablet " << c.tablet;
  }
}

}  // namespace
}  // namespace diro::games
