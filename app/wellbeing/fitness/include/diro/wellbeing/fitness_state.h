#pragma once

// DiroFitnessState: everything the Fitness screen remembers between runs, as one immutable value.
// Every change is an operation that returns a new state; DiroFitnessStore writes it whole.

#include <diro/platform/json.h>
#include <diro/wellbeing/meal_records.h>
#include <diro/wellbeing/prepared_recipe.h>
#include <diro/wellbeing/workout_item.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace diro::wellbeing {

// The fields copyWith replaces; a field left empty keeps its old value.
struct DiroFitnessStateChanges {
  std::optional<DiroStoredMeal> activeMeal;
  std::optional<std::set<std::string>> excludedAllergens;
  std::optional<std::vector<DiroPreparedRecipe>> personalMenu;
  std::optional<std::vector<DiroPlannedMeal>> plannedMeals;
  std::optional<std::vector<DiroWorkoutItem>> workout;
  std::optional<std::vector<DiroCompletedWorkout>> workoutHistory;
};

class DiroFitnessState {
 public:
  // The version written; files of versions 1 to 4 are read.
  static constexpr int kVersion = 4;

  // The empty state: every list and set empty, no active meal.
  DiroFitnessState() = default;

  const std::vector<DiroWorkoutItem>& workout() const { return workout_; }
  const std::vector<DiroCompletedWorkout>& workoutHistory() const { return workoutHistory_; }
  const std::vector<DiroMealApproval>& approvals() const { return approvals_; }
  const std::optional<DiroStoredMeal>& activeMeal() const { return activeMeal_; }
  const std::set<std::string>& excludedFoodIds() const { return excludedFoodIds_; }
  const std::set<std::string>& excludedAllergens() const { return excludedAllergens_; }
  const std::vector<DiroDailyPreparedMeal>& dailyPreparedMeals() const { return dailyPreparedMeals_; }
  const std::vector<DiroPlannedMeal>& plannedMeals() const { return plannedMeals_; }
  const std::vector<DiroPreparedRecipe>& personalMenu() const { return personalMenu_; }

  // Approvals, excluded food ids and daily prepared meals are always kept; the active meal can
  // be replaced but not cleared.
  DiroFitnessState copyWith(DiroFitnessStateChanges changes) const;

  // One set more, or one fewer, on every item of the workout with that exercise id.
  DiroFitnessState completeSet(std::string_view exerciseId) const;
  DiroFitnessState undoSet(std::string_view exerciseId) const;

  bool canFinishWorkout() const;
  std::int64_t remainingWorkoutSets() const;
  // Moves the finished workout into the history, stamped `at`; a StateError "Every workout item
  // must be complete." while canFinishWorkout is false.
  DiroFitnessState finishWorkout(DiroTimestamp at) const;

  const DiroPlannedMeal* plannedMealFor(std::string_view dayKey, DiroDailyMealSlot slot) const;
  const DiroDailyPreparedMeal* preparedMealFor(std::string_view dayKey, DiroDailyMealSlot slot) const;

  // Stores `meal` as the planned meal of that day and slot, at the end of the list. Without
  // `replace` a slot that holds a meal is a StateError ("dinner is already locked for
  // 2026-03-07."); a wrong day key, a meal of another type or no or blank names fail with the
  // planned meal's FormatError.
  DiroFitnessState lockMeal(std::string_view dayKey, DiroDailyMealSlot slot, const DiroStoredMeal& meal,
                            std::vector<std::string> ingredientNames, bool replace = false) const;

  platform::OrderedJson toJson() const;
  // Versions 1 to 4 (a FormatError "Unsupported Fitness state." otherwise); absent or null members
  // read as empty.
  static DiroFitnessState fromJson(const platform::OrderedJson& object);

  bool operator==(const DiroFitnessState&) const = default;

 private:
  DiroFitnessState withSetChange(std::string_view exerciseId, int change) const;

  std::vector<DiroWorkoutItem> workout_;
  std::vector<DiroCompletedWorkout> workoutHistory_;
  std::vector<DiroMealApproval> approvals_;
  std::optional<DiroStoredMeal> activeMeal_;
  std::set<std::string> excludedFoodIds_;
  std::set<std::string> excludedAllergens_;
  std::vector<DiroDailyPreparedMeal> dailyPreparedMeals_;
  std::vector<DiroPlannedMeal> plannedMeals_;
  std::vector<DiroPreparedRecipe> personalMenu_;
};

}  // namespace diro::wellbeing
