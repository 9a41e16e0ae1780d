/*
 * Suggests a meal by filtering the catalogue to eligible foods and filling numbered roles one by
 * one. A role takes its locked food if it has one, else a food picked by a hash of the meal type,
 * day, generation index and role. No random source is involved, so equal input and an equal
 * catalogue give the same meal. Failures come back as a status with a message.
 */
#include <diro/wellbeing/meal_generator.h>

#include <algorithm>

namespace diro::wellbeing {
namespace {

bool contains(const std::set<std::string>& values, const std::string& value) { return values.count(value) > 0; }

// One excluded allergen rules a food out, while every required diet must be listed on it. With no
// required diets, that check passes.
bool eligible(const DiroFood& food, const DiroMealInput& input) {
  if (contains(input.excludedFoodIds, food.id)) return false;
  for (const std::string& allergen : food.allergens) {
    if (contains(input.excludedAllergens, allergen)) return false;
  }
  for (const std::string& diet : input.requiredDiets) {
    if (std::find(food.diets.begin(), food.diets.end(), diet) == food.diets.end()) return false;
  }
  return true;
}

const DiroFood* findFood(const std::vector<const DiroFood*>& foods, const std::string& id) {
  for (const DiroFood* food : foods) {
    if (food->id == id) return food;
  }
  return nullptr;
}

// When a role is listed more than once, the first entry wins.
const std::string* lockedFoodOf(const DiroRoleFoodMap& locked, const std::string& role) {
  for (const auto& [lockedRole, food] : locked) {
    if (lockedRole == role) return &food;
  }
  return nullptr;
}

bool isLockedFood(const DiroRoleFoodMap& locked, const std::string& id) {
  return std::any_of(locked.begin(), locked.end(), [&](const auto& entry) { return entry.second == id; });
}

DiroMealResult failed(DiroMealStatus status, std::string message) {
  return DiroMealResult{status, std::nullopt, std::move(message)};
}

}  // namespace

const char* mealTypeName(DiroMealType type) {
  switch (type) {
    case DiroMealType::breakfast: return "breakfast";
    case DiroMealType::lunch: return "lunch";
    case DiroMealType::dinner: return "dinner";
    case DiroMealType::snack: return "snack";
  }
  return "breakfast";
}

// Also sets the roles of the meal: a snack has "choice 1" to "choice 3".
int DiroMealTypeRules::ingredientCount(DiroMealType type) {
  switch (type) {
    case DiroMealType::breakfast: return 5;
    case DiroMealType::lunch: return 5;
    case DiroMealType::dinner: return 6;
    case DiroMealType::snack: return 3;
  }
  return 5;
}

// An FNV-1a style hash cut to 31 bits after every byte. Changing any step would change which meals
// existing inputs produce.
std::uint32_t DiroMealGenerator::seedHash(std::string_view text) {
  std::uint32_t hash = 2166136261u;
  for (unsigned char byte : text) {
    hash = (hash ^ byte) * 16777619u;
    hash &= 0x7FFFFFFFu;
  }
  return hash;
}

DiroMealResult DiroMealGenerator::generate(const DiroFoodCatalog& catalog, const DiroMealInput& input) {
  // Pointers into the catalogue, in its order; the hash picks by position, so that order affects
  // the result.
  std::vector<const DiroFood*> foods;
  for (const DiroFood& food : catalog.foods()) {
    if (eligible(food, input)) foods.push_back(&food);
  }
  // Checks every lock, also one for a role this meal does not have. Later lookups of locked foods
  // therefore cannot return null.
  for (const auto& [role, id] : input.lockedFoodIdsByRole) {
    if (!findFood(foods, id)) return failed(DiroMealStatus::lockedFoodExcluded, role + " is no longer eligible.");
  }
  const int count = DiroMealTypeRules::ingredientCount(input.mealType);
  if (foods.size() < static_cast<std::size_t>(count)) {
    return failed(DiroMealStatus::noEligibleMeal, "This meal needs " + std::to_string(count) +
                                                      " distinct ingredients, but only " + std::to_string(foods.size()) +
                                                      " match the current food needs.");
  }

  const std::string seedPrefix = std::string(mealTypeName(input.mealType)) + "|" + input.dayKey + "|" +
                                 std::to_string(input.generationIndex) + "|";
  std::set<std::string> used;
  DiroMealSuggestion suggestion{std::string(mealTypeName(input.mealType)) + ":", input.mealType, {}, input.generationIndex};
  for (int i = 0; i < count; ++i) {
    const std::string role = "choice " + std::to_string(i + 1);
    const DiroFood* chosen = nullptr;
    if (const std::string* locked = lockedFoodOf(input.lockedFoodIdsByRole, role)) {
      chosen = findFood(foods, *locked);
    } else {
      // Locked foods stay out of every other role, also of roles before their own.
      std::vector<const DiroFood*> candidates;
      for (const DiroFood* food : foods) {
        if (!contains(used, food->id) && !isLockedFood(input.lockedFoodIdsByRole, food->id)) candidates.push_back(food);
      }
      // Can happen even though the count was sufficient: with three eligible foods for a snack and
      // one of them locked to "choice 4", only two remain for three roles.
      if (candidates.empty()) return failed(DiroMealStatus::noEligibleMeal, "No eligible combination is available.");
      // The sum is taken in 64 bits so it cannot wrap. With hash 100, i = 2 and 7 candidates, the
      // position is (100 + 62) % 7 = 1.
      const std::uint64_t position =
          (static_cast<std::uint64_t>(seedHash(seedPrefix + role)) + 31u * static_cast<std::uint64_t>(i)) % candidates.size();
      chosen = candidates[position];
    }
    // The id lists the foods in role order, as in "snack:apple+oats+tofu".
    if (i > 0) suggestion.id += '+';
    suggestion.id += chosen->id;
    suggestion.components.push_back(DiroMealComponent{role, *chosen});
    used.insert(chosen->id);
  }
  return DiroMealResult{DiroMealStatus::ready, std::move(suggestion), std::nullopt};
}

}  // namespace diro::wellbeing
