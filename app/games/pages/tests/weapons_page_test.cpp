// Words and Weapons on the seven-game page: the mode chosen before the start, the board made at
// the first start, smashing a target, choosing and placing pieces, a placement that does not
// fit, confirming a word and its best score, a letter taken back with a long press, the clock
// and the end of the round.

#include "seven_game_fixture.h"

#include <diro/games/pages/weapons_section.h>
#include <diro/ui/keys.h>

#include <gtest/gtest.h>

namespace diro::games {
namespace {

using test::SevenGamePageFixture;

// The key counts rows and columns from zero while the accessible name counts from one: cell(0, 9)
// is read out as row 1, column 10.
std::string cell(int row, int column) { return "weapons-cell-" + std::to_string(row) + "-" + std::to_string(column); }

// openWeapons() has to come first, as it sets section_. The rules are there to read once a round
// has started.
class WeaponsPageTest : public ::testing::Test, public SevenGamePageFixture {
 protected:
  // One four-letter word: every target is HOPE.
  WeaponsPageTest() { writeWords("hope\naudio\nareae\n"); }

  SevenGamePage& openWeapons() {
    SevenGamePage& page =
        openSection(GameKind::weapons, section_, [](SevenGameHost& host) { return std::make_unique<WeaponsSection>(host); });
    waitFor([&] { return enabled("seven-game-start"); }, "the words");
    return page;
  }
  const WeaponsRules& rules() { return *section_->rules(); }
  // Gives the whole accessible name, such as "Row 3, column 3, P", and not the bare letter.
  std::string letterAt(int row, int column) { return testing::find(window_, cell(row, column)).get_accessible()->get_name(); }

  WeaponsSection* section_ = nullptr;
};

TEST(WeaponsOffered, TheLightningFrom2001PointsAndFireAbove4500) {
  struct Case {
    WeaponKind weapon;
    int points;
    bool offered;
  };
  // Each limit is tested from both sides, so moving it by a single point fails one of the cases.
  for (const Case& c : {Case{WeaponKind::lightning, 2000, false}, Case{WeaponKind::lightning, 2001, true},
                        Case{WeaponKind::fire, 4500, false}, Case{WeaponKind::fire, 4501, true}}) {
    EXPECT_EQ(weaponOfferedAt(c.weapon, c.points), c.offered) << static_cast<int>(c.weapon) << " at " << c.points;
  }
}

TEST_F(WeaponsPageTest, TheModeIsChosenBeforeTheStart) {
  openWeapons();
  EXPECT_EQ(label("weapons-mode"), "Normal");
  press("weapons-mode");
  EXPECT_EQ(label("weapons-mode"), "Vowel War");
  // The mode is read at the start, so it has to be switched before this press.
  press("seven-game-start");
  EXPECT_TRUE(rules().vowelWar());
  EXPECT_FALSE(shown("weapons-mode")) << "the mode is not offered once started";
  // Vowel War draws the vowel-rich words: AUDIO and AREAE, not HOPE.
  for (const std::string& target : rules().targets()) EXPECT_TRUE(target == "AUDIO" || target == "AREAE") << target;
}

// The page opens on its help: the board, its fifty cells and its rows of buttons, is made only
// when a round starts, and stays the same board through the rounds after.
TEST_F(WeaponsPageTest, TheBoardIsMadeAtTheFirstStart) {
  SevenGamePage& page = openWeapons();
  EXPECT_FALSE(section_->boardMade());
  press("seven-game-start");
  EXPECT_TRUE(section_->boardMade());
  // The address is kept to compare after the restart: a rebuilt board would have the same key but
  // be another widget.
  Gtk::Widget* board = ui::findByKey(page, "weapons-board");
  ASSERT_NE(board, nullptr);
  // The last of five rows and ten columns, so the whole grid is there.
  EXPECT_TRUE(shown(cell(4, 9)));
  EXPECT_EQ(label("weapons-target-0"), "HOPE");
  // The same button starts the next round while one is running.
  press("seven-game-start");
  EXPECT_EQ(ui::findByKey(page, "weapons-board"), board) << "a restart keeps the board";
  EXPECT_EQ(label("weapons-target-0"), "HOPE");
}

TEST_F(WeaponsPageTest, SmashPlaceAndConfirmAWord) {
  SevenGamePage& page = openWeapons();
  press("seven-game-start");
  EXPECT_EQ(text("seven-game-summary"), "Points 0 · Level 1 · Lives 3 · 188s");
  EXPECT_EQ(text("weapons-weapon"), "Weapon: hammer");
  EXPECT_FALSE(shown("weapons-weapon-lightning"));
  EXPECT_FALSE(shown("weapons-weapon-fire"));
  EXPECT_EQ(label("weapons-target-0"), "HOPE");
  EXPECT_EQ(text("weapons-selection"), "Selected piece: choose below");
  EXPECT_EQ(label("weapons-confirm"), "Confirm word");
  EXPECT_FALSE(enabled("weapons-confirm"));

  press("weapons-target-0");
  EXPECT_EQ(rules().targets().size(), 9u);
  // The hammer breaks the word into pairs, which leaves two pieces in the tray.
  EXPECT_EQ(label("weapons-tray-0"), "HO");
  EXPECT_EQ(label("weapons-tray-1"), "PE");

  press("weapons-tray-1");
  EXPECT_EQ(text("weapons-selection"), "Selected piece: PE");
  // The piece runs across from the pressed cell, so PE would need a column after the last. It is
  // refused whole, not cut off.
  press(cell(0, 9));
  EXPECT_EQ(letterAt(0, 9), "Row 1, column 10, empty") << "PE does not fit across from the last column";
  EXPECT_EQ(text("weapons-selection"), "Selected piece: PE") << "the piece stays chosen";
  // The second half goes down first, in columns 2 and 3. HO then fills 0 and 1, and only with that
  // does the row read HOPE and the confirm button name it.
  press(cell(2, 2));
  EXPECT_EQ(letterAt(2, 2), "Row 3, column 3, P");
  EXPECT_EQ(text("weapons-selection"), "Selected piece: choose below");
  press("weapons-tray-0");
  press(cell(2, 0));
  EXPECT_EQ(label("weapons-confirm"), "Confirm HOPE");

  press("weapons-confirm");
  EXPECT_EQ(rules().points(), 142);
  EXPECT_EQ(letterAt(2, 0), "Row 3, column 1, empty");
  // The clock still reads 188, since the test has advanced no time.
  EXPECT_EQ(text("seven-game-summary"), "Points 142 · Level 1 · Lives 3 · 188s");
  waitFor([&] { return page.records().contains("weapons_best"); }, "the best score");
  EXPECT_EQ(page.records().at("weapons_best"), 142);

  press("weapons-weapon-sword");
  EXPECT_EQ(text("weapons-weapon"), "Weapon: sword");
  press("weapons-target-0");
  // Both earlier pieces were placed, so the tray starts empty and the four letters take places 0
  // to 3.
  EXPECT_EQ(label("weapons-tray-3"), "E") << "the sword breaks HOPE into letters";
}

TEST_F(WeaponsPageTest, ALongPressTakesALetterBackToTheTray) {
  openWeapons();
  press("seven-game-start");
  press("weapons-weapon-sword");
  press("weapons-target-0");
  press("weapons-tray-0");
  press(cell(1, 1));
  ASSERT_EQ(letterAt(1, 1), "Row 2, column 2, H");
  // H has left the tray for the board; O, P and E remain.
  ASSERT_EQ(rules().tray().size(), 3u);

  Gtk::Widget& held = testing::find(window_, cell(1, 1));
  const testing::WindowPoint at = testing::pointOnScreen(held);
  // The begin here and the end below share sequence 7 and so make one touch, which stays down in
  // between.
  testing::touch(held, testing::TouchPhase::begin, 7, at, 1000);
  // The hold is waited for by handling events, with no advance of the test's own clock. It must
  // take effect while the finger is still down.
  ASSERT_TRUE(testing::pumpUntil([&] { return rules().tray().size() == 4; }, "the hold", std::chrono::seconds(3)));
  testing::touch(held, testing::TouchPhase::end, 7, at, 2500);
  testing::pump();
  // Checked after the finger is lifted, so a release that placed or chose something would show up
  // here.
  EXPECT_EQ(letterAt(1, 1), "Row 2, column 2, empty");
  EXPECT_EQ(rules().tray().back(), "H") << "the letter goes to the end of the tray";
  EXPECT_EQ(label("weapons-tray-3"), "H");
}

TEST_F(WeaponsPageTest, TheClockTakesLivesAndTheLastEndsTheRound) {
  SevenGamePage& page = openWeapons();
  press("seven-game-start");
  advance(1000);
  EXPECT_EQ(text("seven-game-summary"), "Points 0 · Level 1 · Lives 3 · 187s");
  // With the second already gone, these 187 bring the clock to 188 seconds: a life is lost and the
  // count starts over.
  for (int second = 1; second < 188; ++second) advance(1000);
  EXPECT_EQ(text("seven-game-summary"), "Points 0 · Level 1 · Lives 2 · 188s");
  // Puts pieces in the tray, so that the disabled tray button checked at the end is due to the
  // round being over and not to an empty tray.
  press("weapons-target-0");
  // Two more full counts of 188 seconds use up the two lives left.
  for (int second = 0; second < 2 * 188; ++second) advance(1000);
  ASSERT_TRUE(page.over());
  EXPECT_EQ(text("seven-game-message"), "Round complete");
  EXPECT_EQ(rules().lives(), 0);
  EXPECT_FALSE(enabled("weapons-tray-0")) << "every control waits for a new round";
  EXPECT_FALSE(enabled("weapons-weapon-axe"));
  EXPECT_FALSE(enabled(cell(0, 0)));
  advance(5000);
  // The count is not refilled after the last life, and more time does not take it below zero.
  EXPECT_EQ(rules().secondsLeft(), 0);
}

TEST_F(WeaponsPageTest, APausedGameTakesNoAction) {
  openWeapons();
  press("seven-game-start");
  press("seven-game-pause");
  EXPECT_FALSE(enabled("weapons-target-0"));
  EXPECT_FALSE(enabled("weapons-weapon-sword"));
  EXPECT_FALSE(enabled(cell(0, 0)));
  // Three seconds that would have brought the count to 185 if the clock ran.
  advance(3000);
  EXPECT_EQ(rules().secondsLeft(), 188) << "the clock stands while paused";
}

TEST_F(WeaponsPageTest, ScreenshotOfTheWeaponsGame) {
  openWeapons();
  press("seven-game-start");
  press("weapons-target-0");
  press("weapons-tray-0");
  press(cell(0, 0));
  // Placing HO has moved PE up to the first place, so this chooses PE and the picture shows one
  // piece placed and another selected.
  press("weapons-tray-0");
  testing::pumpFrame(window_);
  testing::saveScreenshot(window_.window(), "seven-game-weapons-360x720");
}

}  // namespace
}  // namespace diro::games
