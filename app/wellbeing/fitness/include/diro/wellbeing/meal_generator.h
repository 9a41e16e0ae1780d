#pragma once

// DiroMealGenerator: the ingredients of one meal, a fixed number of distinct foods of the food
// catalogue, skipping excluded foods and allergens and keeping the foods of locked roles. The
// choice is deterministic: the same catalogue and input always give the same meal; a new
// generation index gives a new one.

#include <diro/wellbeing/food_catalog.h>
#include <diro/wellbeing/meal_records.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace diro::wellbeing {

enum class DiroMealType { breakfast, lunch, dinner, snack };

// "breakfast", "lunch", "dinner", "snack": the name in suggestion ids and stored meals.
const char* mealTypeName(DiroMealType type);

struct DiroMealTypeRules {
  // Breakfast 5, lunch 5, dinner 6, snack 3; the roles are "choice 1" to "choice N".
  static int ingredientCount(DiroMealType type);
};

struct DiroMealInput {
  DiroMealType mealType = DiroMealType::breakfast;
  std::string dayKey;  // part of the seed
  std::int64_t generationIndex = 0;
  std::set<std::string> requiredDiets;  // empty admits every food
  std::set<std::string> excludedFoodIds;
  std::set<std::string> excludedAllergens;
  DiroRoleFoodMap lockedFoodIdsByRole;
};

struct DiroMealComponent {
  std::string role;
  DiroFood food;
};

struct DiroMealSuggestion {
  std::string id;  // "<meal type>:<food id>+<food id>..."
  DiroMealType mealType = DiroMealType::breakfast;
  std::vector<DiroMealComponent> components;  // in role order
  std::int64_t generationIndex = 0;

  // Suggestions are equal when their ids are.
  bool operator==(const DiroMealSuggestion& other) const { return id == other.id; }
};

enum class DiroMealStatus { ready, noEligibleMeal, lockedFoodExcluded };

struct DiroMealResult {
  DiroMealStatus status = DiroMealStatus::noEligibleMeal;
  std::optional<DiroMealSuggestion> suggestion;  // for ready
  std::optional<std::string> message;            // for the other statuses
};

class DiroMealGenerator {
 public:
  static DiroMealResult generate(const DiroFoodCatalog& catalog, const DiroMealInput& input);

  // 32-bit FNV-1a over the UTF-8 bytes, kept to the low 31 bits after every byte ("abc" gives
  // 440920331).
  static std::uint32_t seedHash(std::string_view text);
};

}  // namespace diro::wellbeing
