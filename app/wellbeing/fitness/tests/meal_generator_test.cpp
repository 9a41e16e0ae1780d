/*
 * Treats the meal generator as a function of catalogue and input: equal inputs must give equal
 * meals, with picks derived from a hash of the input's text. Small catalogues built from JSON keep
 * the number of candidates known, so positions and shortages can be worked out by hand. The tests
 * move from the hash to the picks, then to locks and exclusions, and last to the messages given
 * when no meal can be made. Most inputs start from breakfast() with a field or two changed.
 */
#include <diro/wellbeing/meal_generator.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

namespace diro::wellbeing {
namespace {

// Forty plain foods ("Food 00" to "Food 39") in one diet, and a few that carry allergens.
DiroFoodCatalog fortyFoods(const std::vector<std::string>& extra = {}) {
  std::string names;
  for (int i = 0; i < 40; ++i) {
    char name[16];
    // The zero padding makes text order equal number order, so position 4 among the sorted
    // candidates is food_04. The quoted name takes nine characters and a terminator, which fits
    // the buffer.
    std::snprintf(name, sizeof name, "\"Food %02d\"", i);
    names += (names.empty() ? "" : ",") + std::string(name);
  }
  // Names go into the JSON unescaped, so they must not contain quotes or backslashes. The forty
  // foods come first, so a leading comma is always right here.
  for (const std::string& name : extra) names += ",\"" + name + "\"";
  return DiroFoodCatalog::fromJsonString(R"({"diets":[{"id":"plain","categories":{"All":[)" + names + "]}}]}");
}

// Names are inserted unescaped here as well. The diet id "d" is what the required-diet check
// further down asks for.
DiroFoodCatalog catalogOf(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "\"" : ",\"") + name + "\"";
  return DiroFoodCatalog::fromJsonString(R"({"diets":[{"id":"d","categories":{"All":[)" + list + "]}}]}");
}

// The fixed day makes the picks repeatable, since the day is part of the seed. The generation
// index stays at its default.
DiroMealInput breakfast() {
  DiroMealInput input;
  input.mealType = DiroMealType::breakfast;
  input.dayKey = "2026-03-07";
  return input;
}

// Dereferences the suggestion unchecked, so it needs a result that has one.
std::vector<std::string> roleFoods(const DiroMealResult& result) {
  std::vector<std::string> foods;
  for (const DiroMealComponent& component : result.suggestion->components) foods.push_back(component.role + "=" + component.food.id);
  return foods;
}

TEST(MealGeneratorTest, SeedHashIsThirtyOneBitFnv) {
  // The plain 32-bit FNV-1a hash of "abc" has its top bit clear, so the 31-bit value equals it.
  EXPECT_EQ(DiroMealGenerator::seedHash("abc"), 440920331u);
  // The seed text joins meal type, day, generation index and role with bars. This is the seed for
  // the first choice of breakfast().
  EXPECT_EQ(DiroMealGenerator::seedHash("breakfast|2026-03-07|0|choice 1"), 237523364u);
  // The plain 32-bit hash of "a" has its top bit set; the seed never does once a byte is read.
  EXPECT_EQ(DiroMealGenerator::seedHash("a"), 1678518572u);
  // With no byte read the FNV offset basis comes back unmasked; at 2166136261 it lies above the
  // 31-bit maximum of 2147483647.
  EXPECT_EQ(DiroMealGenerator::seedHash(""), 2166136261u);
}

TEST(MealGeneratorTest, TheSameInputGivesTheSameMealOfDistinctFoods) {
  const DiroFoodCatalog catalog = fortyFoods();
  const DiroMealResult first = DiroMealGenerator::generate(catalog, breakfast());
  ASSERT_EQ(first.status, DiroMealStatus::ready);
  EXPECT_FALSE(first.message);
  // 237523364 modulo 40 candidates is position 4.
  EXPECT_EQ(first.suggestion->components[0].food.id, "food_04");
  EXPECT_EQ(roleFoods(DiroMealGenerator::generate(catalog, breakfast())), roleFoods(first));

  struct Case {
    DiroMealType type;
    std::size_t count;
  };
  for (const Case& c : {Case{DiroMealType::breakfast, 5}, Case{DiroMealType::lunch, 5}, Case{DiroMealType::dinner, 6},
                        Case{DiroMealType::snack, 3}}) {
    DiroMealInput input = breakfast();
    input.mealType = c.type;
    const DiroMealResult result = DiroMealGenerator::generate(catalog, input);
    // Stops the test here on a wrong count, because the loop below indexes up to c.count.
    ASSERT_EQ(result.suggestion->components.size(), c.count);
    std::string id = std::string(mealTypeName(c.type)) + ":";
    std::set<std::string> foods;
    for (std::size_t i = 0; i < c.count; ++i) {
      EXPECT_EQ(result.suggestion->components[i].role, "choice " + std::to_string(i + 1));
      // Builds the expected id from the type and the foods in role order, in the form
      // "snack:food_a+food_b+food_c".
      id += (i ? "+" : "") + result.suggestion->components[i].food.id;
      foods.insert(result.suggestion->components[i].food.id);
    }
    // The set drops repeats, so a dinner with one food used twice would count 5 instead of 6.
    EXPECT_EQ(foods.size(), c.count);
    EXPECT_EQ(result.suggestion->id, id);
    EXPECT_EQ(result.suggestion->mealType, c.type);
  }
}

TEST(MealGeneratorTest, NewGenerationsChangeUnlockedChoicesOnly) {
  const DiroFoodCatalog catalog = fortyFoods();
  DiroMealInput input = breakfast();
  // Roles count from 1 and components from 0, so "choice 3" is components[2] below.
  input.lockedFoodIdsByRole = {{"choice 3", "food_17"}};
  std::set<std::string> ids;
  for (int generation = 0; generation < 10; ++generation) {
    input.generationIndex = generation;
    const DiroMealResult result = DiroMealGenerator::generate(catalog, input);
    ASSERT_EQ(result.status, DiroMealStatus::ready);
    EXPECT_EQ(result.suggestion->generationIndex, generation);
    EXPECT_EQ(result.suggestion->components[2].food.id, "food_17");
    for (std::size_t i : {0u, 1u, 3u, 4u}) EXPECT_NE(result.suggestion->components[i].food.id, "food_17");
    ids.insert(result.suggestion->id);
  }
  // Asks for at least six different meals out of ten, not ten, because two generations may arrive
  // at the same foods.
  EXPECT_GT(ids.size(), 5u);
}

TEST(MealGeneratorTest, LocksAndExclusionsDecideTheOutcome) {
  // The two extra names carry the peanut and fish allergens, so a row can exclude either food by
  // allergen instead of by id.
  const DiroFoodCatalog catalog = fortyFoods({"Peanut bar", "Salmon"});
  struct Case {
    const char* name;
    DiroRoleFoodMap locked;
    std::set<std::string> excludedFoods;
    std::set<std::string> excludedAllergens;
    DiroMealStatus status;
    const char* message;
  };
  // Every lock is checked for eligibility, even one on "choice 9", which a breakfast of five roles
  // does not have.
  const Case cases[] = {
      {"locked food excluded by id", {{"choice 2", "food_05"}}, {"food_05"}, {}, DiroMealStatus::lockedFoodExcluded,
       "choice 2 is no longer eligible."},
      {"locked food excluded by allergen", {{"choice 1", "peanut_bar"}}, {}, {"peanut"},
       DiroMealStatus::lockedFoodExcluded, "choice 1 is no longer eligible."},
      {"locked role beyond the meal, excluded", {{"choice 9", "salmon"}}, {}, {"fish"},
       DiroMealStatus::lockedFoodExcluded, "choice 9 is no longer eligible."},
      {"unknown locked food", {{"choice 4", "food_99"}}, {}, {}, DiroMealStatus::lockedFoodExcluded,
       "choice 4 is no longer eligible."},
      {"allergen kept out", {}, {}, {"peanut", "fish"}, DiroMealStatus::ready, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiroMealInput input = breakfast();
    input.lockedFoodIdsByRole = c.locked;
    input.excludedFoodIds = c.excludedFoods;
    input.excludedAllergens = c.excludedAllergens;
    const DiroMealResult result = DiroMealGenerator::generate(catalog, input);
    EXPECT_EQ(result.status, c.status);
    // A null message marks the row that should succeed; only the failing rows must explain
    // themselves and carry no suggestion.
    if (c.message) {
      EXPECT_EQ(result.message, c.message);
      EXPECT_FALSE(result.suggestion);
    }
  }

  // A locked role beyond the meal's roles adds no component but keeps its food out of the others.
  DiroMealInput beyond = breakfast();
  beyond.lockedFoodIdsByRole = {{"choice 7", "food_04"}};
  const DiroMealResult kept = DiroMealGenerator::generate(catalog, beyond);
  ASSERT_EQ(kept.status, DiroMealStatus::ready);
  EXPECT_EQ(kept.suggestion->components.size(), 5u);
  for (const DiroMealComponent& component : kept.suggestion->components) EXPECT_NE(component.food.id, "food_04");

  // Two roles locked to one food both keep it.
  DiroMealInput twice = breakfast();
  twice.lockedFoodIdsByRole = {{"choice 1", "salmon"}, {"choice 5", "salmon"}};
  // This meal has five components but at most four different foods, so distinct foods cannot be
  // assumed once roles are locked.
  const DiroMealResult doubled = DiroMealGenerator::generate(catalog, twice);
  EXPECT_EQ(doubled.suggestion->components[0].food.id, "salmon");
  EXPECT_EQ(doubled.suggestion->components[4].food.id, "salmon");
}

TEST(MealGeneratorTest, TooFewEligibleFoodsAreExplained) {
  // Breakfast has five roles, so four foods are one short.
  const DiroFoodCatalog four = catalogOf({"Oats", "Kiwi", "Pear", "Plum"});
  const DiroMealResult short_ = DiroMealGenerator::generate(four, breakfast());
  EXPECT_EQ(short_.status, DiroMealStatus::noEligibleMeal);
  EXPECT_EQ(short_.message, "This meal needs 5 distinct ingredients, but only 4 match the current food needs.");

  // Exclusions and required diets count: five foods, one excluded.
  const DiroFoodCatalog five = catalogOf({"Oats", "Kiwi", "Pear", "Plum", "Fig"});
  DiroMealInput excluded = breakfast();
  excluded.excludedFoodIds = {"fig"};
  EXPECT_EQ(DiroMealGenerator::generate(five, excluded).message,
            "This meal needs 5 distinct ingredients, but only 4 match the current food needs.");
  DiroMealInput diet = breakfast();
  diet.requiredDiets = {"keto"};
  // No food belongs to the diet "keto", so the count of matches falls to 0.
  EXPECT_EQ(DiroMealGenerator::generate(five, diet).message,
            "This meal needs 5 distinct ingredients, but only 0 match the current food needs.");
  diet.requiredDiets = {"d"};
  // All five foods belong to "d", exactly as many as breakfast needs.
  EXPECT_EQ(DiroMealGenerator::generate(five, diet).status, DiroMealStatus::ready);

  // Enough foods, but a lock beyond the meal's roles leaves the last role nothing to choose.
  DiroMealInput locked = breakfast();
  // Five eligible foods pass the count check, but fig is reserved for "choice 8". Four are left
  // for five roles, so the failure comes during picking and has a different message.
  locked.lockedFoodIdsByRole = {{"choice 8", "fig"}};
  const DiroMealResult none = DiroMealGenerator::generate(five, locked);
  EXPECT_EQ(none.status, DiroMealStatus::noEligibleMeal);
  EXPECT_EQ(none.message, "No eligible combination is available.");
}

}  // namespace
}  // namespace diro::wellbeing
