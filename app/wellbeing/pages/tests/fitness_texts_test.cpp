/*
 * Checks the fitness pages' text and calendar helpers by calling them directly, with no window or
 * store. Most checks compare one input with one exact string or date, so a change of wording or
 * padding shows up here. The time zone test is the exception in that it touches shared state: it
 * changes the process's TZ variable and has to put it back before the next test runs.
 */
#include <diro/wellbeing/pages/fitness_texts.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace diro::wellbeing {
namespace {

using namespace std::chrono;

TEST(FitnessTextsTest, PrescriptionsReadInTheirUnits) {
  struct Case {
    DiroPrescription prescription;
    const char* text;
  };
  // The cases sit on both sides of the minute: 59 stays in seconds, 60 drops the seconds part, 90
  // shows both. Minutes do not carry into hours: 3601 is 60 * 60 + 1, so it reads as 60 min 1 sec.
  for (const Case& c : {Case{DiroDuration{45}, "45 sec"}, Case{DiroDuration{59}, "59 sec"}, Case{DiroDuration{60}, "1 min"},
                        Case{DiroDuration{90}, "1 min 30 sec"}, Case{DiroDuration{120}, "2 min"},
                        Case{DiroDuration{3601}, "60 min 1 sec"}, Case{DiroRepetitions{12}, "12 reps"},
                        Case{DiroDistance{400}, "400 m"}}) {
    EXPECT_EQ(prescriptionText(c.prescription), c.text);
  }
}

TEST(FitnessTextsTest, CountsTakeTheSingularForOne) {
  EXPECT_EQ(setsRemainingText(0), "0 sets remaining");
  EXPECT_EQ(setsRemainingText(1), "1 set remaining");
  EXPECT_EQ(setsRemainingText(2), "2 sets remaining");
  EXPECT_EQ(workoutLevelSummary(DiroWorkoutLevel::easy), "3 exercises · 1 set each");
  EXPECT_EQ(workoutLevelSummary(DiroWorkoutLevel::intermediate), "5 exercises · 2 sets each");
}

TEST(FitnessTextsTest, DayKeysPadTheYearAndSlotsFollowTheSnackNumber) {
  EXPECT_EQ(fitnessDateKey(2026y / March / 7), "2026-03-07");
  // Year 900 is written 0900. With four digits throughout, keys compared as text fall in date
  // order.
  EXPECT_EQ(fitnessDateKey(year{900} / January / 2), "0900-01-02");
  EXPECT_EQ(fitnessDateKey(kLastMealDay), "2200-12-31");
  EXPECT_EQ(dailySlotFor(DiroMealType::snack, 1), DiroDailyMealSlot::snack1);
  EXPECT_EQ(dailySlotFor(DiroMealType::snack, 2), DiroDailyMealSlot::snack2);
  // The number counts for snacks alone: lunch with 2 is still the lunch slot.
  EXPECT_EQ(dailySlotFor(DiroMealType::lunch, 2), DiroDailyMealSlot::lunch);
  EXPECT_STREQ(mealSlotLabel(DiroDailyMealSlot::snack2), "Snack 2");
  EXPECT_EQ(mealTypeLabel(DiroMealType::breakfast), "Breakfast");
}

TEST(FitnessTextsTest, ExerciseMeasurementsReadInStoredOrder) {
  DiroExercise exercise;
  exercise.prescriptionKinds = {DiroPrescriptionKind::repetitions, DiroPrescriptionKind::duration};
  EXPECT_EQ(prescriptionKindsText(exercise), "reps / time");
  exercise.prescriptionKinds = {DiroPrescriptionKind::distance, DiroPrescriptionKind::duration};
  EXPECT_EQ(prescriptionKindsText(exercise), "distance / time");
}

// Day steps are calendar days: month and leap-year ends carry, and a change of daylight
// saving time neither skips nor repeats a day.
TEST(FitnessTextsTest, DayStepsAreCalendarDays) {
  struct Case {
    year_month_day from;
    year_month_day next;
  };
  // 2024 is a leap year and 2023 is not, so 28 February leads to different days. Every pair is
  // checked forwards and backwards.
  for (const Case& c : {Case{2026y / January / 31, 2026y / February / 1}, Case{2024y / February / 28, 2024y / February / 29},
                        Case{2023y / February / 28, 2023y / March / 1}, Case{2025y / December / 31, 2026y / January / 1},
                        Case{2026y / March / 28, 2026y / March / 29}, Case{2026y / March / 29, 2026y / March / 30},
                        Case{2026y / October / 25, 2026y / October / 26}}) {
    EXPECT_EQ(nextDay(c.from), c.next) << fitnessDateKey(c.from);
    EXPECT_EQ(previousDay(c.next), c.from) << fitnessDateKey(c.next);
  }
}

TEST(FitnessTextsTest, TheLocalDayFollowsTheZone) {
  // The value is copied before setenv, which may overwrite the memory that getenv points to.
  const char* before = std::getenv("TZ");
  const std::string saved = before ? before : "";
  setenv("TZ", "Europe/Berlin", 1);
  // The C library keeps its own copy of the zone rules; tzset makes it read the changed TZ.
  tzset();
  // 23:30 UTC on 28 March 2026 is already the 29th in Berlin (after the spring change).
  const sys_seconds lateUtc = sys_days{2026y / March / 28} + hours{23} + minutes{30};
  EXPECT_EQ(localDayOf(lateUtc), 2026y / March / 29);
  // 22:00 UTC is 23:00 in Berlin, still on winter time that evening, so the day stays the 28th.
  EXPECT_EQ(localDayOf(sys_days{2026y / March / 28} + hours{22}), 2026y / March / 28);
  // An unset TZ and an empty one mean different zones, so a variable that was not there is removed
  // again, not set to empty text.
  if (before) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

}  // namespace
}  // namespace diro::wellbeing
