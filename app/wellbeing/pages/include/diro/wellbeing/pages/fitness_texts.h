#pragma once

// The texts and day arithmetic of the Fitness screen that need no toolkit: day keys, slot
// labels, how a prescription and the remaining sets read, and calendar steps between meal days.

#include <diro/wellbeing/daily_workout_plan.h>
#include <diro/wellbeing/exercise.h>
#include <diro/wellbeing/meal_generator.h>
#include <diro/wellbeing/meal_records.h>
#include <diro/wellbeing/workout_item.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace diro::wellbeing {

// The first and last day a meal can be planned for.
inline constexpr std::chrono::year_month_day kFirstMealDay{std::chrono::year{1900}, std::chrono::January,
                                                          std::chrono::day{1}};
inline constexpr std::chrono::year_month_day kLastMealDay{std::chrono::year{2200}, std::chrono::December,
                                                         std::chrono::day{31}};

// YYYY-MM-DD, the year padded to at least four digits: the day keys of the fitness state.
std::string fitnessDateKey(std::chrono::year_month_day date);
// The local calendar day of a moment (the TZ in force).
std::chrono::year_month_day localDayOf(std::chrono::system_clock::time_point moment);
// The calendar day before or after `date` (never a 24-hour step, so daylight saving time
// cannot skip or repeat a day).
std::chrono::year_month_day previousDay(std::chrono::year_month_day date);
std::chrono::year_month_day nextDay(std::chrono::year_month_day date);

// "Breakfast", "Lunch", "Dinner", "Snack 1", "Snack 2".
const char* mealSlotLabel(DiroDailyMealSlot slot);
// The daily slot a meal type fills; a snack fills snack1 or snack2 by `snackNumber`.
DiroDailyMealSlot dailySlotFor(DiroMealType type, int snackNumber);
// "Breakfast", "Lunch", "Dinner", "Snack".
std::string mealTypeLabel(DiroMealType type);

// "12 reps", "400 m", "45 sec", "1 min 30 sec", "2 min".
std::string prescriptionText(const DiroPrescription& prescription);
// The allowed measurements in stored order as "reps", "time" and "distance", joined by " / ".
std::string prescriptionKindsText(const DiroExercise& exercise);
// "Repetitions", "Duration (seconds)", "Distance (meters)": the measurement list's entries.
const char* prescriptionKindChoice(DiroPrescriptionKind kind);
// "Repetitions", "Seconds", "Meters": the value field's label.
const char* prescriptionValueLabel(DiroPrescriptionKind kind);
// "1 set remaining", "2 sets remaining".
std::string setsRemainingText(std::int64_t remaining);
// "3 exercises · 1 set each": what a level of the daily plan holds.
std::string workoutLevelSummary(DiroWorkoutLevel level);

}  // namespace diro::wellbeing
