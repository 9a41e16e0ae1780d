/*
 * Holds the fitness state as a value: the operations here are const and return a changed copy, so
 * a caller must keep the result. Edits to the workout, its history and the planned meals all pass
 * through copyWith, which carries over whatever is not named. toJson and fromJson use the same
 * member names and must be changed together, or a saved field is lost on the next load.
 */
#include <diro/wellbeing/fitness_state.h>

#include "fitness_json.h"

#include <algorithm>

namespace diro::wellbeing {
namespace {

using platform::OrderedJson;

// Starts from an explicit array so that an empty vector is written as [] and not as null.
template <class Record>
OrderedJson listToJson(const std::vector<Record>& records) {
  OrderedJson list = OrderedJson::array();
  for (const Record& record : records) list.push_back(record.toJson());
  return list;
}

// An absent list reads as empty, but an entry that Record::fromJson refuses throws out of the
// whole read; no entry is skipped.
template <class Record>
std::vector<Record> optionalList(const OrderedJson& object, std::string_view key) {
  std::vector<Record> records;
  if (!platform::hasValue(object, key)) return records;
  for (const OrderedJson& entry : platform::requireArray(object, key)) records.push_back(Record::fromJson(entry));
  return records;
}

}  // namespace

// An unset change keeps the current value, while a set but empty list replaces it, which is how
// finishWorkout clears the workout. An unset activeMeal also means "keep", so this method cannot
// remove an active meal. Approvals, excluded food ids and daily prepared meals have no change here
// and are copied as they are.
DiroFitnessState DiroFitnessState::copyWith(DiroFitnessStateChanges changes) const {
  DiroFitnessState next = *this;
  if (changes.activeMeal) next.activeMeal_ = std::move(changes.activeMeal);
  if (changes.excludedAllergens) next.excludedAllergens_ = std::move(*changes.excludedAllergens);
  if (changes.personalMenu) next.personalMenu_ = std::move(*changes.personalMenu);
  if (changes.plannedMeals) next.plannedMeals_ = std::move(*changes.plannedMeals);
  if (changes.workout) next.workout_ = std::move(*changes.workout);
  if (changes.workoutHistory) next.workoutHistory_ = std::move(*changes.workoutHistory);
  return next;
}

// Rebuilds the list in its existing order. Every item with this id is changed, and an unknown id
// gives back an equal state without an error.
DiroFitnessState DiroFitnessState::withSetChange(std::string_view exerciseId, int change) const {
  std::vector<DiroWorkoutItem> items;
  items.reserve(workout_.size());
  for (const DiroWorkoutItem& item : workout_) {
    items.push_back(item.exerciseId() == exerciseId ? item.withSetChange(change) : item);
  }
  return copyWith({.workout = std::move(items)});
}

DiroFitnessState DiroFitnessState::completeSet(std::string_view exerciseId) const {
  return withSetChange(exerciseId, +1);
}

DiroFitnessState DiroFitnessState::undoSet(std::string_view exerciseId) const {
  return withSetChange(exerciseId, -1);
}

bool DiroFitnessState::canFinishWorkout() const {
  // all_of is true for an empty range, so without the first test an empty workout could be
  // finished and recorded.
  return !workout_.empty() &&
         std::all_of(workout_.begin(), workout_.end(), [](const DiroWorkoutItem& item) { return item.completed(); });
}

std::int64_t DiroFitnessState::remainingWorkoutSets() const {
  std::int64_t remaining = 0;
  for (const DiroWorkoutItem& item : workout_) remaining += item.remainingSets();
  return remaining;
}

// The history entry takes its own copy of the items before the new state's workout is emptied;
// both changes go into one copyWith, so no state exists with only one of them.
DiroFitnessState DiroFitnessState::finishWorkout(DiroTimestamp at) const {
  if (!canFinishWorkout()) throw StateError("Every workout item must be complete.");
  std::vector<DiroCompletedWorkout> history = workoutHistory_;
  history.push_back(DiroCompletedWorkout{at, workout_});
  return copyWith({.workout = std::vector<DiroWorkoutItem>{}, .workoutHistory = std::move(history)});
}

// Returns the first match, or null. The pointer refers into this state's own list, so it must not
// outlive the state or be taken from a temporary one.
const DiroPlannedMeal* DiroFitnessState::plannedMealFor(std::string_view dayKey, DiroDailyMealSlot slot) const {
  for (const DiroPlannedMeal& planned : plannedMeals_) {
    if (planned.dayKey == dayKey && planned.slot == slot) return &planned;
  }
  return nullptr;
}

const DiroDailyPreparedMeal* DiroFitnessState::preparedMealFor(std::string_view dayKey,
                                                               DiroDailyMealSlot slot) const {
  for (const DiroDailyPreparedMeal& prepared : dailyPreparedMeals_) {
    if (prepared.dayKey == dayKey && prepared.slot == slot) return &prepared;
  }
  return nullptr;
}

DiroFitnessState DiroFitnessState::lockMeal(std::string_view dayKey, DiroDailyMealSlot slot,
                                            const DiroStoredMeal& meal, std::vector<std::string> ingredientNames,
                                            bool replace) const {
  // An occupied slot is refused unless replace is set; with replace set, a free slot is simply
  // filled.
  if (plannedMealFor(dayKey, slot) && !replace) {
    throw StateError(std::string(dailyMealSlotName(slot)) + " is already locked for " + std::string(dayKey) + ".");
  }
  // Built through its JSON form, so the planned meal's own rules check what is locked.
  OrderedJson object = OrderedJson::object();
  object["dayKey"] = dayKey;
  object["slot"] = dailyMealSlotName(slot);
  object["meal"] = meal.toJson();
  object["ingredientNames"] = std::move(ingredientNames);
  DiroPlannedMeal planned = DiroPlannedMeal::fromJson(object);

  std::vector<DiroPlannedMeal> meals;
  for (const DiroPlannedMeal& existing : plannedMeals_) {
    // Keeps an entry that differs in day or in slot, so other slots of the same day survive and
    // every entry for this exact pair is dropped. The new meal goes last, even when it replaces an
    // earlier one.
    if (existing.dayKey != dayKey || existing.slot != slot) meals.push_back(existing);
  }
  meals.push_back(std::move(planned));
  return copyWith({.plannedMeals = std::move(meals)});
}

OrderedJson DiroFitnessState::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["version"] = kVersion;
  object["workout"] = listToJson(workout_);
  object["workoutHistory"] = listToJson(workoutHistory_);
  object["approvals"] = listToJson(approvals_);
  // Written as null when there is none, which fromJson treats like a missing member.
  object["activeMeal"] = activeMeal_ ? activeMeal_->toJson() : OrderedJson(nullptr);
  object["excludedFoodIds"] = detail::sortedStringArray(excludedFoodIds_);
  object["excludedAllergens"] = detail::sortedStringArray(excludedAllergens_);
  object["dailyPreparedMeals"] = listToJson(dailyPreparedMeals_);
  object["plannedMeals"] = listToJson(plannedMeals_);
  object["personalMenu"] = listToJson(personalMenu_);
  return object;
}

DiroFitnessState DiroFitnessState::fromJson(const OrderedJson& object) {
  platform::requireObject(object, "The Fitness state");
  auto version = object.find("version");
  if (version == object.end() || !version->is_number()) throw FormatError("Unsupported Fitness state.");
  const double number = version->get<double>();
  // Compared as a double, so 2.0 is accepted and 2.5 refused. All four versions take the same path
  // below, where members an input lacks become empty; the number is not kept, and toJson writes
  // kVersion.
  if (number != 1 && number != 2 && number != 3 && number != 4) throw FormatError("Unsupported Fitness state.");

  // Filled locally and returned only at the end, so a member that throws leaves the caller with no
  // half-read state.
  DiroFitnessState state;
  state.workout_ = optionalList<DiroWorkoutItem>(object, "workout");
  state.workoutHistory_ = optionalList<DiroCompletedWorkout>(object, "workoutHistory");
  state.approvals_ = optionalList<DiroMealApproval>(object, "approvals");
  if (platform::hasValue(object, "activeMeal")) {
    state.activeMeal_ = DiroStoredMeal::fromJson(platform::requireObjectMember(object, "activeMeal"));
  }
  state.excludedFoodIds_ = detail::optionalStringSet(object, "excludedFoodIds");
  state.excludedAllergens_ = detail::optionalStringSet(object, "excludedAllergens");
  state.dailyPreparedMeals_ = optionalList<DiroDailyPreparedMeal>(object, "dailyPreparedMeals");
  state.plannedMeals_ = optionalList<DiroPlannedMeal>(object, "plannedMeals");
  state.personalMenu_ = optionalList<DiroPreparedRecipe>(object, "personalMenu");
  return state;
}

}  // namespace diro::wellbeing
