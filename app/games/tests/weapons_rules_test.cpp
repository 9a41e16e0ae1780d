/*
 * Checks the word board game's rules through the public interface of WeaponsRules, plus the free
 * function vowelScore. Each rules test builds its own Game, which owns the word list, the random
 * source and the rules, so nothing carries over between tests. A typical path places pieces on a
 * board of 5 rows and 10 columns, reads the word found there, confirms it, and then looks at
 * points, clock, tray or board. The other path goes from drawn targets through smash to pieces in
 * the tray. Cells are numbered row * 10 + column throughout.
 */
#include <diro/games/weapons_rules.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace diro::games {
namespace {

struct Game {
  explicit Game(GameWords words) : rules(std::make_shared<const GameWords>(std::move(words)), random) {}
  // Puts `piece` into the tray and places it with `weapon` from (row, column).
  bool put(const std::string& piece, int row, int column, WeaponKind weapon = WeaponKind::sword) {
    // The piece is added first because place refuses one that the tray does not hold. The chosen
    // weapon stays set after the call, so later place or smash calls use it too.
    std::vector<std::string> tray = rules.tray();
    tray.push_back(piece);
    rules.setTray(tray);
    rules.setWeapon(weapon);
    return rules.place(row * 10 + column, piece);
  }
  std::string board() const {
    std::string text;
    // An empty cell holds the character 0, shown here as a dot so that boards compare as
    // 50-character strings.
    for (int i = 0; i < WeaponsRules::kCells; ++i) text += rules.at(i) ? rules.at(i) : '.';
    return text;
  }
  // Must stay declared before rules: members are initialised in declaration order, and the
  // constructor hands random to rules.
  GameRandom random{11};
  WeaponsRules rules;
};

// Takes a copy, so the caller's list keeps its order.
std::vector<std::string> sorted(std::vector<std::string> pieces) {
  std::sort(pieces.begin(), pieces.end());
  return pieces;
}

TEST(WeaponsRulesTest, ConfirmingScoresByLengthPowerComboAndLevel) {
  Game hammer({"hope"});
  ASSERT_TRUE(hammer.put("HOPE", 0, 0, WeaponKind::hammer));
  EXPECT_EQ(hammer.rules.currentWord(), "hope");
  ASSERT_TRUE(hammer.rules.confirm());
  EXPECT_EQ(hammer.rules.points(), 142);
  EXPECT_EQ(hammer.rules.combo(), 1);
  EXPECT_EQ(hammer.rules.currentWord(), "");
  EXPECT_EQ(hammer.board(), std::string(50, '.'));
  // The first confirm emptied the board, so a second one has nothing to score and must report
  // false.
  EXPECT_FALSE(hammer.rules.confirm()) << "no word left";

  Game sword({"hope"});
  sword.rules.setCombo(1);
  ASSERT_TRUE(sword.put("HOPE", 2, 3, WeaponKind::sword));
  ASSERT_TRUE(sword.rules.confirm());
  EXPECT_EQ(sword.rules.points(), 115);
}

TEST(WeaponsRulesTest, TheFifthWordOfALevelRaisesTheLevelAndResetsTheClock) {
  Game game({"cat"});
  // The level 1 clock starts at 188, so three ticks leave 185. The first four words must not touch
  // it; the fifth sets it to the full 196 of level 2, not to 196 less the ticks already spent.
  for (int i = 0; i < 3; ++i) game.rules.tick();
  for (int word = 1; word <= 5; ++word) {
    // The same cells can be used in each round only because confirm clears them.
    ASSERT_TRUE(game.put("CAT", 0, 0));
    ASSERT_TRUE(game.rules.confirm());
    EXPECT_EQ(game.rules.level(), word < 5 ? 1 : 2) << "word " << word;
    EXPECT_EQ(game.rules.secondsLeft(), word < 5 ? 185 : 196) << "word " << word;
  }
  EXPECT_EQ(game.rules.combo(), 5);
}

TEST(WeaponsRulesTest, PlacementsThatDoNotFitWriteNothing) {
  struct Case {
    const char* name;
    WeaponKind weapon;
    int index;
    const char* piece;
    bool inTray;
  };
  // Each index is picked so that the piece starts well and fails later, or fails for one reason
  // alone. Hammer from 8 would need 8, 9 and 10, and 10 is already the next row. Voidblade from 30
  // needs 30, 40 and 50, and the last cell is 49. Sword from 0 finds cells 0 and 1 free and meets
  // the Z on 2, so a partly written piece would show.
  const Case cases[] = {
      {"across past column 9", WeaponKind::hammer, 8, "CAT", true},
      {"down past row 4", WeaponKind::voidblade, 30, "CAT", true},
      {"diagonally past the right edge", WeaponKind::axe, 28, "CAT", true},
      {"onto a letter", WeaponKind::sword, 0, "CAT", true},
      {"below the board", WeaponKind::sword, 50, "A", true},
      {"above the board", WeaponKind::sword, -1, "A", true},
      {"a piece not in the tray", WeaponKind::sword, 20, "DOG", false},
      {"an empty piece", WeaponKind::sword, 20, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Game game({"cat"});
    ASSERT_TRUE(game.put("Z", 0, 2));
    // Replaces the tray with exactly one piece, so the size check below proves that a refused
    // piece is not used up. For DOG the tray holds CAT, which leaves the missing piece as the only
    // reason to refuse.
    game.rules.setTray(c.inTray ? std::vector<std::string>{c.piece} : std::vector<std::string>{"CAT"});
    game.rules.setWeapon(c.weapon);
    const std::string before = game.board();
    EXPECT_FALSE(game.rules.place(c.index, c.piece));
    EXPECT_EQ(game.board(), before);
    EXPECT_EQ(game.rules.tray().size(), 1u);
  }
  Game fits({"cat"});
  // The axe steps by 11, one row down and one column right: 27, 38, 49.
  ASSERT_TRUE(fits.put("CAT", 2, 7, WeaponKind::axe)) << "the last cell of a diagonal is (4, 9)";
  EXPECT_EQ(fits.rules.at(49), 'T');
  EXPECT_TRUE(fits.rules.tray().empty()) << "the placed piece leaves the tray";
}

TEST(WeaponsRulesTest, SmashingBreaksWordsByWeapon) {
  struct Case {
    WeaponKind weapon;
    const char* word;
    std::vector<std::string> pieces;
    bool shuffled;
  };
  const std::vector<std::string> strengthened = {"STRENG", "THENED", "S", "T", "R", "E", "N", "G",
                                                 "T",      "H",      "E", "N", "E", "D"};
  // An odd length puts the shorter half first: chocolate, with 9 letters, gives 4 and 5. Three
  // letters are not halved by any weapon. Lightning on strengthened gives both halves and the 12
  // single letters, 14 pieces in all.
  const Case cases[] = {
      {WeaponKind::hammer, "hope", {"HO", "PE"}, false},
      {WeaponKind::voidblade, "HOPE", {"HO", "PE"}, false},
      {WeaponKind::axe, "chocolate", {"CHOC", "OLATE"}, false},
      {WeaponKind::sword, "hope", {"H", "O", "P", "E"}, false},
      {WeaponKind::lightning, "strengthened", strengthened, true},
      {WeaponKind::fire, "hope", {"H", "O", "P", "E"}, true},
      {WeaponKind::hammer, "cat", {"C", "A", "T"}, false},
      {WeaponKind::voidblade, "cat", {"C", "A", "T"}, false},
      {WeaponKind::axe, "cat", {"C", "A", "T"}, false},
      {WeaponKind::lightning, "cat", {"C", "A", "T"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(weaponKindName(c.weapon)) + " " + c.word);
    Game game({"hope", "chocolate", "strengthened", "cat"});
    game.rules.setWeapon(c.weapon);
    // No targets have been drawn here, so smash must accept a word from the list that is not a
    // target, in either letter case.
    ASSERT_TRUE(game.rules.smash(c.word));
    if (c.shuffled) {
      // The order is random for these weapons, so only the pieces and their counts are compared.
      EXPECT_EQ(sorted(game.rules.tray()), sorted(c.pieces));
    } else {
      EXPECT_EQ(game.rules.tray(), c.pieces);
    }
  }
  // Lightning and fire shuffle the whole tray, what was there before included.
  Game shuffled({"strengthened", "hope"});
  shuffled.rules.setTray({"A", "B", "C", "D", "E", "F", "G", "H"});
  shuffled.rules.setWeapon(WeaponKind::lightning);
  ASSERT_TRUE(shuffled.rules.smash("strengthened"));
  // The tray now holds 8 + 14 = 22 pieces. Had only the new ones been shuffled, A to H would still
  // fill the first eight places.
  const std::vector<std::string> head(shuffled.rules.tray().begin(), shuffled.rules.tray().begin() + 8);
  EXPECT_NE(head, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H"}));
}

TEST(WeaponsRulesTest, SmashingTakesOneTargetAndRefusesWhatIsNoWord) {
  Game game({"hope"});
  game.rules.refreshWords();
  // One eligible word fills all ten places, so targets may repeat, and smashing must remove a
  // single copy.
  ASSERT_EQ(game.rules.targets(), std::vector<std::string>(10, "HOPE"));
  ASSERT_TRUE(game.rules.smash("HOPE"));
  EXPECT_EQ(game.rules.targets().size(), 9u);
  EXPECT_FALSE(game.rules.smash("hopes"));
  EXPECT_FALSE(game.rules.smash(""));
  // Only the two halves of HOPE are there; the refused calls added nothing.
  EXPECT_EQ(game.rules.tray().size(), 2u);
}

TEST(WeaponsRulesTest, FindingWordsAcrossDownAndDiagonally) {
  struct Placement {
    const char* piece;
    int row, column;
    WeaponKind weapon;
  };
  struct Case {
    const char* name;
    std::vector<Placement> placements;
    const char* word;
    std::set<int> highlight;
  };
  // Across and down, the whole run of letters must be the word, while a diagonal word may sit
  // anywhere inside its run. Down to the left steps by 9: 3, 12, 21. In the tie, TAC starts at
  // cell 0 but CAT at 35 wins, because across is searched before down.
  const Case cases[] = {
      {"across", {{"CAT", 1, 2, WeaponKind::hammer}}, "cat", {12, 13, 14}},
      {"a run longer than the word is no word across", {{"XCAT", 0, 0, WeaponKind::hammer}}, "", {}},
      {"down", {{"CAT", 0, 4, WeaponKind::voidblade}}, "cat", {4, 14, 24}},
      {"a run longer than the word is no word down", {{"CATX", 0, 4, WeaponKind::voidblade}}, "", {}},
      {"diagonally from inside a run", {{"XCAT", 0, 0, WeaponKind::axe}}, "cat", {11, 22, 33}},
      {"diagonally as a prefix", {{"CATX", 0, 0, WeaponKind::axe}}, "cat", {0, 11, 22}},
      {"down and to the left",
       {{"C", 0, 3, WeaponKind::sword}, {"A", 1, 2, WeaponKind::sword}, {"T", 2, 1, WeaponKind::sword}},
       "cat",
       {3, 12, 21}},
      {"the most vowels win", {{"CAT", 0, 0, WeaponKind::hammer}, {"AREA", 2, 0, WeaponKind::hammer}}, "area",
       {20, 21, 22, 23}},
      {"equal vowel scores: the first found", {{"TAC", 0, 0, WeaponKind::voidblade}, {"CAT", 3, 5, WeaponKind::hammer}},
       "cat", {35, 36, 37}},
      {"two letters are too few", {{"AT", 0, 0, WeaponKind::hammer}}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The word "at" is in the list so that the two-letter case fails on length and not for lack of
    // an entry.
    Game game({"cat", "tac", "area", "at"});
    for (const Placement& p : c.placements) ASSERT_TRUE(game.put(p.piece, p.row, p.column, p.weapon)) << p.piece;
    EXPECT_EQ(game.rules.currentWord(), c.word);
    EXPECT_EQ(game.rules.highlight(), c.highlight);
  }
}

TEST(WeaponsRulesTest, ConfirmingClearsEveryOccurrenceAndTakingBackReturnsALetter) {
  Game game({"cat"});
  ASSERT_TRUE(game.put("CAT", 0, 0, WeaponKind::hammer));
  // This copy covers 16, 26 and 36, apart from the first on 0 to 2, so a single confirm has to
  // clear both.
  ASSERT_TRUE(game.put("CAT", 1, 6, WeaponKind::voidblade));
  ASSERT_TRUE(game.rules.confirm());
  EXPECT_EQ(game.board(), std::string(50, '.'));

  ASSERT_TRUE(game.put("CAT", 0, 0, WeaponKind::hammer));
  game.rules.setTray({"Q"});
  game.rules.remove(1);
  EXPECT_EQ(game.rules.tray(), (std::vector<std::string>{"Q", "A"})) << "the letter goes to the end";
  EXPECT_EQ(game.rules.currentWord(), "");
  game.rules.remove(1);
  game.rules.remove(60);
  EXPECT_EQ(game.rules.tray().size(), 2u) << "an empty cell or one off the board gives nothing";
  // Uses the A that remove put back into the tray; C and T never left the board, so the word is
  // whole again.
  ASSERT_TRUE(game.rules.place(1, "A"));
  EXPECT_EQ(game.rules.currentWord(), "cat");
}

TEST(WeaponsRulesTest, TheClockTakesALifeAndTheLastLifeEndsTheRound) {
  Game game({"hope"});
  game.rules.setCombo(3);
  // One tick short of the full 188: the life goes on the tick that brings the clock to 0, and the
  // clock is refilled in that same tick.
  for (int i = 0; i < 187; ++i) game.rules.tick();
  EXPECT_EQ(game.rules.secondsLeft(), 1);
  EXPECT_EQ(game.rules.lives(), 3);
  EXPECT_TRUE(game.rules.targets().empty());
  game.rules.tick();
  EXPECT_EQ(game.rules.lives(), 2);
  EXPECT_EQ(game.rules.combo(), 0);
  EXPECT_EQ(game.rules.secondsLeft(), 188);
  EXPECT_EQ(game.rules.targets().size(), 10u) << "new targets with the new life";

  ASSERT_TRUE(game.put("HOPE", 0, 0));
  // Two full clocks use up the two remaining lives. With no life left the clock is not refilled.
  for (int i = 0; i < 2 * 188; ++i) game.rules.tick();
  EXPECT_EQ(game.rules.lives(), 0);
  EXPECT_EQ(game.rules.secondsLeft(), 0);
  game.rules.tick();
  EXPECT_EQ(game.rules.secondsLeft(), 0) << "the clock stays at 0";
  EXPECT_EQ(game.board().substr(0, 4), "HOPE") << "the board stays";
  // HOPE is still on the board and in the word list, so only the ended round can explain the
  // refusal. The A set below serves the same purpose for place.
  EXPECT_FALSE(game.rules.confirm());
  EXPECT_FALSE(game.rules.smash("hope"));
  game.rules.setTray({"A"});
  EXPECT_FALSE(game.rules.place(20, "A"));
  game.rules.remove(0);
  EXPECT_EQ(game.rules.at(0), 'H');
}

TEST(WeaponsRulesTest, VowelScores) {
  // Letter case does not matter, y is no vowel, and an empty word scores 0. The search for the
  // current word relies on this order: area with 160 beats cat with 53.
  const std::pair<const char*, int> cases[] = {
      {"area", 160}, {"AREA", 160}, {"idea", 160}, {"", 0},      {"xyz", 0},
      {"cat", 53},   {"queue", 188}, {"aeiou", 228}, {"ababa", 133}, {"aaab", 60 + 75 + 7 + 15 + 25},
      {"aeiouba", 120 + 86 + 10 + 15 + 25},  // a run of five and another: no deduction
  };
  for (auto [word, score] : cases) EXPECT_EQ(vowelScore(word), score) << word;
}

TEST(WeaponsRulesTest, TargetsInTheNormalModeAndInVowelWar) {
  // At level 1 only words of exactly four letters qualify; ab1c has the length but contains a
  // digit.
  Game normal({"hope", "cats", "dog", "ab1c", "lamps"});
  normal.rules.refreshWords();
  ASSERT_EQ(normal.rules.targets().size(), 10u);
  for (const std::string& target : normal.rules.targets()) EXPECT_TRUE(target == "HOPE" || target == "CATS") << target;
  Game none({"dog", "lamps"});
  none.rules.refreshWords();
  EXPECT_TRUE(none.rules.targets().empty());

  // Fifty words of the highest vowel score and ten lower ones: only the fifty are drawn.
  GameWords words;
  std::set<std::string> best;
  const std::string consonants = "bcdfghjklmnpqrstvwxyz";
  for (const char* vowels : {"aaaa", "eeee", "iiii"}) {
    for (char c : consonants) {
      // Leaves the inner loop only. The 21 consonants give 21 + 21 words, and the third group
      // stops after 8, which makes 50.
      if (best.size() == 50) break;
      best.insert(vowels + std::string(1, c));
    }
  }
  words.insert(best.begin(), best.end());
  for (int i = 0; i < 10; ++i) words.insert(std::string("ab") + consonants[static_cast<std::size_t>(i)] + "ba");
  words.insert("cat");
  Game war(words);
  war.rules.setVowelWar(true);
  std::set<std::string> drawn;
  for (int round = 0; round < 30; ++round) {
    war.rules.refreshWords();
    ASSERT_EQ(war.rules.targets().size(), 10u);
    for (const std::string& target : war.rules.targets()) {
      std::string lower = target;
      // Targets are in capitals while best is in lower case. The arithmetic holds only for A to Z,
      // which is all these words contain.
      for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
      EXPECT_TRUE(best.contains(lower)) << target;
      drawn.insert(target);
    }
  }
  // A fixed top ten would give at most ten different words over the 30 rounds.
  EXPECT_GT(drawn.size(), 10u) << "the fifty are shuffled";

  Game few({"area", "idea", "banana", "bananas", "cat"});
  few.rules.setVowelWar(true);
  few.rules.refreshWords();
  // Unlike the normal mode, too few candidates are not repeated to reach ten: three words give
  // three targets. The words of seven and three letters drop out.
  EXPECT_EQ(sorted(few.rules.targets()), (std::vector<std::string>{"AREA", "BANANA", "IDEA"}));
}

}  // namespace
}  // namespace diro::games
