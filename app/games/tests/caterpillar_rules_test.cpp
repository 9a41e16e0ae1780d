// The Caterpillar garden's rules: the first position, crashes and the tail that moves away,
// the length cap, steering from the pad and from keys, the pace, the growth values, food
// placement over every free cell, and the grid of a garden made for a viewport.

#include <diro/games/caterpillar_geometry.h>
#include <diro/games/caterpillar_rules.h>

#include <diro/platform/errors.h>

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace diro::games {
namespace {

using Cell = CaterpillarCell;
using Dir = CaterpillarDirection;

// Lists a horizontal run with both ends included, starting at fromX, so the first cell serves as
// the head: row(17, 15, 12) gives x 17, 16, 15 and row(0, 2, 5) gives 0, 1, 2. Equal ends give one
// cell.
std::vector<Cell> row(int fromX, int toX, int y) {
  std::vector<Cell> cells;
  for (int x = fromX; fromX >= toX ? x >= toX : x <= toX; fromX >= toX ? --x : ++x) cells.push_back({x, y});
  return cells;
}

bool onBody(const CaterpillarRules& rules, const Cell& cell) {
  for (const Cell& part : rules.body()) {
    if (part == cell) return true;
  }
  return false;
}

// Puts the food on the next free cell along the caterpillar's way (turning where it must) and
// steps onto it.
CaterpillarResult eatNext(CaterpillarRules& rules) {
  // The current heading is tried first, so the caterpillar goes straight on until a wall or its
  // body blocks it.
  for (Dir direction : {rules.heading(), Dir::down, Dir::left, Dir::right, Dir::up}) {
    // A reverse request is ignored by turn, so the step would miss food placed behind the head.
    if (direction == caterpillarOpposite(rules.heading())) continue;
    const Cell ahead{rules.body().front().x + caterpillarDx(direction), rules.body().front().y + caterpillarDy(direction)};
    // The tail cell counts as blocked too, because it stays in place when the meal makes the
    // caterpillar grow.
    if (ahead.x < 0 || ahead.y < 0 || ahead.x >= rules.columns() || ahead.y >= rules.rows() || onBody(rules, ahead)) {
      continue;
    }
    rules.turn(direction);
    rules.setFoodForTesting(ahead);
    return rules.step();
  }
  // ADD_FAILURE can be used in a function that returns a value, where the ASSERT macros do not
  // compile. The crashed result then stops the caller through its own ASSERT_EQ.
  ADD_FAILURE() << "the caterpillar has nowhere to go";
  return CaterpillarResult::crashed;
}

TEST(CaterpillarRulesTest, ANewGardenStartsInTheMiddleHeadingRightWithFoodOnAFreeCell) {
  GameRandom random(3);
  CaterpillarRules rules(random);
  // The head comes first and stands at (18 / 2, 24 / 2) of the default garden.
  EXPECT_EQ(rules.body(), (std::vector<Cell>{{9, 12}, {8, 12}, {7, 12}}));
  EXPECT_EQ(rules.heading(), Dir::right);
  EXPECT_EQ(rules.nextHeading(), Dir::right);
  EXPECT_FALSE(rules.bufferedTurn());
  EXPECT_EQ(rules.meals(), 0);
  EXPECT_EQ(rules.growthStage(), 1);
  EXPECT_EQ(rules.lengthCap(), 10);
  ASSERT_TRUE(rules.food());
  EXPECT_FALSE(onBody(rules, *rules.food()));
  EXPECT_GE(rules.food()->x, 0);
  EXPECT_LT(rules.food()->x, 18);
  EXPECT_GE(rules.food()->y, 0);
  EXPECT_LT(rules.food()->y, 24);
}

TEST(CaterpillarRulesTest, LeavingTheGardenCrashesAndLeavesEverythingAsItWas) {
  struct Case {
    const char* name;
    std::vector<Cell> body;
    Dir heading;
  };
  // Columns run from 0 to 17 and rows from 0 to 23 downwards; each head stands on an edge and
  // faces out.
  const Case cases[] = {
      {"right from column 17", row(17, 15, 12), Dir::right},
      {"left from column 0", row(0, 2, 5), Dir::left},
      {"up from row 0", {{4, 0}, {4, 1}, {4, 2}}, Dir::up},
      {"down from row 23", {{4, 23}, {4, 22}, {4, 21}}, Dir::down},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRandom random(1);
    CaterpillarRules rules(random);
    rules.setBodyForTesting(c.body, c.heading);
    rules.setFoodForTesting(Cell{1, 1});
    // A count other than zero shows that the crash does not reset it.
    rules.setMealsForTesting(4);
    EXPECT_EQ(rules.step(), CaterpillarResult::crashed);
    EXPECT_EQ(rules.body(), c.body);
    EXPECT_EQ(rules.food(), (Cell{1, 1}));
    EXPECT_EQ(rules.meals(), 4);
  }
}

TEST(CaterpillarRulesTest, TheTailCellIsFreeUnlessTheCaterpillarGrowsInThatStep) {
  // A four-cell ring heading up: turning left puts the head on the tail.
  const std::vector<Cell> ring{{5, 5}, {5, 6}, {4, 6}, {4, 5}};
  struct Case {
    const char* name;
    int columns, rows;  // the garden sets the length cap
    bool foodOnTail;
    CaterpillarResult result;
    std::size_t length;
  };
  // The head at (5,5) steps onto the tail at (4,5). In the 18 by 24 garden the cap of 10 lets a
  // meal add a cell, so the tail stays in the way; in the 12 by 14 garden four cells are already
  // at the cap.
  const Case cases[] = {
      {"no meal: the tail moves away", 18, 24, false, CaterpillarResult::moved, 4},
      {"a meal that grows: the tail stays", 18, 24, true, CaterpillarResult::crashed, 4},
      {"a meal at the length cap: the tail moves away", 12, 14, true, CaterpillarResult::ate, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameRandom random(2);
    CaterpillarRules rules(random, c.columns, c.rows);
    rules.setBodyForTesting(ring, Dir::up);
    rules.setFoodForTesting(c.foodOnTail ? std::optional<Cell>(Cell{4, 5}) : std::optional<Cell>(Cell{0, 0}));
    rules.turn(Dir::left);
    EXPECT_EQ(rules.step(), c.result);
    EXPECT_EQ(rules.body().size(), c.length);
    if (c.result != CaterpillarResult::crashed) {
      EXPECT_EQ(rules.body().front(), (Cell{4, 5}));
    }
  }
}

TEST(CaterpillarRulesTest, LengthLevelsOffAtTheCapWhileMealsAndStagesGoOn) {
  GameRandom random(5);
  CaterpillarRules rules(random);
  // Three starting cells and seven meals make ten, the cap.
  for (int meal = 1; meal <= 7; ++meal) ASSERT_EQ(eatNext(rules), CaterpillarResult::ate) << "meal " << meal;
  EXPECT_EQ(rules.body().size(), 10u);
  EXPECT_FALSE(rules.food()) << "the host places the next food";
  for (int meal = 8; meal <= 30; ++meal) {
    ASSERT_EQ(eatNext(rules), CaterpillarResult::ate) << "meal " << meal;
    ASSERT_EQ(rules.body().size(), 10u) << "meal " << meal;
    // Stage 2 opens with the tenth meal itself, not with the one after it.
    if (meal == 9 || meal == 10) {
      EXPECT_EQ(rules.growthStage(), meal == 9 ? 1 : 2) << "meal " << meal;
    }
  }
  EXPECT_EQ(rules.meals(), 30);
  EXPECT_EQ(rules.growthStage(), 3);
}

TEST(CaterpillarRulesTest, SteeringNeverReversesAndKeysQueueOneSecondTurn) {
  GameRandom random(4);
  CaterpillarRules rules(random);
  rules.setFoodForTesting(Cell{0, 0});

  rules.turn(Dir::left);
  EXPECT_EQ(rules.nextHeading(), Dir::right) << "the pad cannot reverse";
  rules.turn(Dir::up);
  rules.turn(Dir::down);
  EXPECT_EQ(rules.nextHeading(), Dir::down) << "the pad compares with the last step, the second request wins";
  EXPECT_FALSE(rules.bufferedTurn());

  // Sets the pending turn back to the current heading, so the keys below start afresh.
  rules.turn(Dir::right);
  rules.turn(Dir::up, true);
  // Left reverses the heading but not the pending up. A second key is measured against the pending
  // turn, so it is queued.
  rules.turn(Dir::left, true);
  rules.turn(Dir::right, true);
  EXPECT_EQ(rules.nextHeading(), Dir::up);
  EXPECT_EQ(rules.bufferedTurn(), Dir::left) << "a third key before the step is ignored";
  // Carries out up and moves the queued left into its place for the next step.
  rules.step();
  EXPECT_EQ(rules.body().front(), (Cell{9, 11}));
  EXPECT_EQ(rules.heading(), Dir::up);
  EXPECT_EQ(rules.nextHeading(), Dir::left);
  EXPECT_FALSE(rules.bufferedTurn());
  rules.step();
  EXPECT_EQ(rules.body().front(), (Cell{8, 11}));

  rules.turn(Dir::right, true);
  rules.turn(Dir::left, true);
  EXPECT_EQ(rules.nextHeading(), Dir::left) << "keys ignore the reverse and the same direction";
  EXPECT_FALSE(rules.bufferedTurn());
  rules.turn(Dir::down);
  // The heading is left, which would allow up; the pending down is what rules it out.
  rules.turn(Dir::up, true);
  EXPECT_EQ(rules.nextHeading(), Dir::down);
  EXPECT_FALSE(rules.bufferedTurn()) << "a key never reverses a pending turn either";
}

TEST(CaterpillarRulesTest, GrowthValuesAndThePaceFollowTheMeals) {
  struct Case {
    int meals;
    int stage;
    std::optional<int> next;
    double wings;
    int phone, fullscreen;
  };
  // Wings follow the stage, a quarter for each one after the first and at most 1, so 10 and 20
  // meals both give 0.25. The interval also shortens within a stage, and is the same at 449 and at
  // 1000 meals. From 450 meals on there is no next growth meal.
  const Case cases[] = {
      {0, 1, 10, 0, 210, 110},       {9, 1, 10, 0, 199, 105},        {10, 2, 30, 0.25, 198, 104},
      {20, 2, 30, 0.25, 192, 101},   {60, 4, 100, 0.75, 174, 92},    {80, 4, 100, 0.75, 168, 89},
      {100, 5, 150, 1, 162, 86},     {125, 5, 150, 1, 160, 85},
      {150, 6, 210, 1, 158, 84},     {449, 9, 450, 1, 142, 76},      {450, 10, std::nullopt, 1, 142, 76},
      {1000, 10, std::nullopt, 1, 142, 76},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.meals);
    GameRandom random(6);
    CaterpillarRules rules(random);
    rules.setMealsForTesting(c.meals);
    EXPECT_EQ(rules.growthStage(), c.stage);
    EXPECT_EQ(rules.nextGrowthMeal(), c.next);
    EXPECT_DOUBLE_EQ(rules.wingProgress(), c.wings);
    EXPECT_EQ(rules.stepInterval(false), c.phone);
    EXPECT_EQ(rules.stepInterval(true), c.fullscreen);
  }
}

TEST(CaterpillarRulesTest, FoodLandsOnEveryFreeCellAndNeverOnTheBody) {
  GameRandom random(11);
  CaterpillarRules rules(random);
  std::vector<Cell> body = row(12, 3, 7);
  rules.setBodyForTesting(body, Dir::right);
  std::set<std::pair<int, int>> seen;
  // That is about 47 draws for each of the 422 free cells if they are spread evenly, so a missed
  // cell would hardly be chance. The fixed seed repeats the same draws on each run.
  for (int i = 0; i < 20000; ++i) {
    const Cell food = rules.placeFood();
    ASSERT_EQ(rules.food(), food);
    ASSERT_FALSE(onBody(rules, food)) << food.x << ", " << food.y;
    seen.insert({food.x, food.y});
  }
  EXPECT_EQ(seen.size(), 432u - 10u);
}

TEST(CaterpillarRulesTest, AFullGardenIsComplete) {
  GameRandom random(8);
  // In a garden of four cells by one the starting body covers x 0 to 2.
  CaterpillarRules rules(random, 4, 1);
  EXPECT_EQ(rules.food(), (Cell{3, 0})) << "the one free cell";
  rules.setBodyForTesting(row(3, 0, 0), Dir::right);
  try {
    rules.placeFood();
    // Reached only when placeFood returns normally; the StateError expected here jumps past it.
    FAIL() << "placed food in a full garden";
  } catch (const StateError& error) {
    EXPECT_STREQ(error.what(), CaterpillarRules::kGardenComplete);
  }
}

TEST(CaterpillarGridTest, AGardenForAViewportAndItsRectangle) {
  struct Case {
    double width, height;
    CaterpillarGridDimensions grid;
  };
  // The first size fits 48 units of margin and ten units to a cell, rounded down: 1232 / 10 gives
  // 123 and 752 / 10 gives 75. The second is raised to 12 rows, the third is held at 256 by 192,
  // and a zero width yields the default 18 by 24.
  const Case cases[] = {
      {1280, 800, {123, 75}}, {200, 100, {15, 12}}, {3000, 3000, {256, 192}}, {0, 800, {18, 24}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CaterpillarGridDimensions::forViewport(c.width, c.height), c.grid) << c.width << " x " << c.height;
  }

  const FieldRect wide = CaterpillarGridDimensions::gardenRect(1280, 800, 123, 75);
  // The width decides the cell size: 75 rows of about 10.02 need roughly 751.2 of the 752 left in
  // height. The remainder is split above and below, so y comes out slightly over 24.
  const double cell = 1232.0 / 123;
  EXPECT_DOUBLE_EQ(wide.width, 1232);
  EXPECT_DOUBLE_EQ(wide.height, 75 * cell);
  EXPECT_DOUBLE_EQ(wide.x, 24);
  EXPECT_DOUBLE_EQ(wide.y, (800 - 75 * cell) / 2);
  // Each pair has one side shorter than the two margins of 24 together, which leaves no room for a
  // garden.
  for (auto [width, height] : {std::pair{47.0, 400.0}, {400.0, 40.0}}) {
    EXPECT_TRUE(CaterpillarGridDimensions::gardenRect(width, height, 18, 24).empty()) << width << " x " << height;
  }
}

}  // namespace
}  // namespace diro::games
