/*
 * Turns Fitness values into the words and date keys the page shows, and steps between calendar
 * days. The functions keep no state; only localDayOf() depends on its surroundings, namely the
 * time zone of the process. Labels are picked by switches over the enums, and the return after a
 * switch serves values that have no case or that break out of it.
 */
#include <diro/wellbeing/pages/fitness_texts.h>

#include <cstdio>
#include <ctime>

namespace diro::wellbeing {

using namespace std::chrono;

// The zero padding makes keys sort as text in date order for years 0 to 9999: 7 March 2024 gives
// "2024-03-07", which stands before "2024-03-10".
std::string fitnessDateKey(year_month_day date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

year_month_day localDayOf(system_clock::time_point moment) {
  const std::time_t seconds = system_clock::to_time_t(moment);
  std::tm local{};
  // Fills the caller's own struct, so threads share no buffer. tm counts years from 1900 and
  // months from 0: 124 and 2 stand for March 2024.
  localtime_r(&seconds, &local);
  return year_month_day{year{local.tm_year + 1900}, month{static_cast<unsigned>(local.tm_mon + 1)},
                        day{static_cast<unsigned>(local.tm_mday)}};
}

// Goes through a count of days, which carries over month and year ends: the day before 2024-03-01
// is 2024-02-29. No time of day is involved, so clock changes cannot shift the result.
year_month_day previousDay(year_month_day date) { return year_month_day{sys_days{date} - days{1}}; }
year_month_day nextDay(year_month_day date) { return year_month_day{sys_days{date} + days{1}}; }

const char* mealSlotLabel(DiroDailyMealSlot slot) {
  switch (slot) {
    case DiroDailyMealSlot::breakfast: return "Breakfast";
    case DiroDailyMealSlot::lunch: return "Lunch";
    case DiroDailyMealSlot::dinner: return "Dinner";
    case DiroDailyMealSlot::snack1: return "Snack 1";
    case DiroDailyMealSlot::snack2: return "Snack 2";
  }
  return "";
}

DiroDailyMealSlot dailySlotFor(DiroMealType type, int snackNumber) {
  switch (type) {
    case DiroMealType::breakfast: return DiroDailyMealSlot::breakfast;
    case DiroMealType::lunch: return DiroDailyMealSlot::lunch;
    case DiroMealType::dinner: return DiroDailyMealSlot::dinner;
    case DiroMealType::snack: break;
  }
  // Only a snack gets here; for the other meals the number is ignored. Any number but 1, even 0 or
  // 3, lands in the second snack slot.
  return snackNumber == 1 ? DiroDailyMealSlot::snack1 : DiroDailyMealSlot::snack2;
}

std::string mealTypeLabel(DiroMealType type) {
  std::string name = mealTypeName(type);
  // Shifts the first letter by its ASCII distance, "lunch" to "Lunch". This counts on a name that
  // is not empty and begins with a lower-case ASCII letter.
  name[0] = static_cast<char>(name[0] - 'a' + 'A');
  return name;
}

std::string prescriptionText(const DiroPrescription& prescription) {
  const std::int64_t value = valueOf(prescription);
  switch (kindOf(prescription)) {
    case DiroPrescriptionKind::repetitions: return std::to_string(value) + " reps";
    case DiroPrescriptionKind::distance: return std::to_string(value) + " m";
    case DiroPrescriptionKind::duration: break;
  }
  // Only durations get here, in seconds: 45 gives "45 sec", 120 gives "2 min" and 150 gives "2 min
  // 30 sec".
  if (value < 60) return std::to_string(value) + " sec";
  std::string text = std::to_string(value / 60) + " min";
  if (value % 60 != 0) text += " " + std::to_string(value % 60) + " sec";
  return text;
}

std::string prescriptionKindsText(const DiroExercise& exercise) {
  std::string text;
  for (DiroPrescriptionKind kind : exercise.prescriptionKinds) {
    // The separator goes before each kind but the first; an exercise without kinds gives an empty
    // text.
    if (!text.empty()) text += " / ";
    text += kind == DiroPrescriptionKind::repetitions ? "reps" : kind == DiroPrescriptionKind::duration ? "time" : "distance";
  }
  return text;
}

const char* prescriptionKindChoice(DiroPrescriptionKind kind) {
  switch (kind) {
    case DiroPrescriptionKind::repetitions: return "Repetitions";
    case DiroPrescriptionKind::duration: return "Duration (seconds)";
    case DiroPrescriptionKind::distance: return "Distance (meters)";
  }
  return "";
}

const char* prescriptionValueLabel(DiroPrescriptionKind kind) {
  switch (kind) {
    case DiroPrescriptionKind::repetitions: return "Repetitions";
    case DiroPrescriptionKind::duration: return "Seconds";
    case DiroPrescriptionKind::distance: return "Meters";
  }
  return "";
}

std::string setsRemainingText(std::int64_t remaining) {
  // Only exactly 1 is singular, so 0 reads "0 sets remaining".
  return std::to_string(remaining) + (remaining == 1 ? " set remaining" : " sets remaining");
}

std::string workoutLevelSummary(DiroWorkoutLevel level) {
  const DiroWorkoutLevelTraits& traits = DiroWorkoutLevelTraits::of(level);
  return std::to_string(traits.exercises) + " exercises · " + std::to_string(traits.sets) +
         (traits.sets == 1 ? " set each" : " sets each");
}

}  // namespace diro::wellbeing
