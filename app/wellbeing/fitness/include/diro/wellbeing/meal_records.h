#pragma once

// The meal records of the Fitness state: a generated meal as the screen keeps it, the five
// slots of a day, meals locked into a day and slot, approvals and prepared recipes on a day.

#include <diro/platform/json.h>
#include <diro/wellbeing/fitness_timestamp.h>
#include <diro/wellbeing/prepared_recipe.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace diro::wellbeing {

// Role ("choice 1", "choice 2" ...) to food id, in the order the roles were added.
using DiroRoleFoodMap = std::vector<std::pair<std::string, std::string>>;

enum class DiroDailyMealSlot { breakfast, lunch, dinner, snack1, snack2 };

// The member name ("snack1").
const char* dailyMealSlotName(DiroDailyMealSlot slot);
std::optional<DiroDailyMealSlot> dailyMealSlotNamed(std::string_view name);
// "breakfast", "lunch", "dinner", and "snack" for both snack slots.
const char* mealTypeNameOf(DiroDailyMealSlot slot);

struct DiroStoredMeal {
  std::string id;    // "<type>:<food id>+<food id>..."
  std::string type;  // "breakfast", "lunch", "dinner" or "snack"
  DiroRoleFoodMap foodIdsByRole;
  std::set<std::string> lockedRoles;
  std::int64_t generationIndex = 0;
  bool approved = false;

  DiroStoredMeal copyWith(std::set<std::string> newLockedRoles) const;

  platform::OrderedJson toJson() const;
  static DiroStoredMeal fromJson(const platform::OrderedJson& object);
  bool operator==(const DiroStoredMeal&) const = default;
};

struct DiroPlannedMeal {
  std::string dayKey;  // YYYY-MM-DD
  DiroDailyMealSlot slot = DiroDailyMealSlot::breakfast;
  DiroStoredMeal meal;                   // of the slot's meal type
  std::vector<std::string> ingredientNames;  // at least one, none blank

  platform::OrderedJson toJson() const;
  // FormatErrors "Invalid planned meal date.", "Invalid planned meal slot." and "Invalid planned
  // meal ingredients or slot." (a meal of another type, or no or blank names).
  static DiroPlannedMeal fromJson(const platform::OrderedJson& object);
  bool operator==(const DiroPlannedMeal&) const = default;
};

struct DiroMealApproval {
  std::string mealId;
  std::string localDateKey;
  DiroTimestamp approvedAt;

  platform::OrderedJson toJson() const;
  static DiroMealApproval fromJson(const platform::OrderedJson& object);
  bool operator==(const DiroMealApproval&) const = default;
};

struct DiroDailyPreparedMeal {
  std::string dayKey;
  DiroDailyMealSlot slot = DiroDailyMealSlot::breakfast;
  DiroPreparedRecipe recipe;

  platform::OrderedJson toJson() const;
  // FormatErrors "Invalid daily prepared meal." and "Invalid daily meal slot.".
  static DiroDailyPreparedMeal fromJson(const platform::OrderedJson& object);
  bool operator==(const DiroDailyPreparedMeal&) const = default;
};

}  // namespace diro::wellbeing
