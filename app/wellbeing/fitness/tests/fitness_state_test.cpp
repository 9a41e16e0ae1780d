/*
 * Exercises the fitness state as a value: each operation returns a new state, and the tests
 * compare that with the old one. They cover reading stored versions, counting sets, finishing a
 * workout, locking meals to a day and slot, and writing JSON. The helpers at the top build small
 * items, states and meals, and failure() turns an expected exception into its message, so that the
 * exact text can be compared. Some tests also fix which of several errors is reported first.
 */
#include <diro/wellbeing/exercise.h>
#include <diro/wellbeing/fitness_state.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace diro::wellbeing {
namespace {

using platform::OrderedJson;

// Passes done on unchecked, so tests can build items whose recorded count lies outside 0 to sets.
DiroWorkoutItem item(std::string id, std::int64_t sets, std::int64_t done = 0) {
  return DiroWorkoutItem(std::move(id), DiroRepetitions{10}, sets, done);
}

DiroFitnessState withWorkout(std::vector<DiroWorkoutItem> workout) {
  return DiroFitnessState().copyWith({.workout = std::move(workout)});
}

DiroStoredMeal meal(std::string type) {
  DiroStoredMeal meal;
  // The id has to be built before type is moved from on the next line.
  meal.id = type + ":oats+kiwi";
  meal.type = std::move(type);
  meal.foodIdsByRole = {{"choice 1", "oats"}, {"choice 2", "kiwi"}};
  return meal;
}

// Returns the text of an exception of the given type, or a fixed marker when nothing is thrown, so
// a missing error shows up as an ordinary mismatch. An exception of an unrelated type is not
// caught here and fails the test by itself.
template <class Error>
std::string failure(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "(no failure)";
}

TEST(FitnessStateTest, ReadsEveryAcceptedVersionAndRefusesOthers) {
  struct Case {
    const char* json;
    bool accepted;
  };
  // Accepted inputs must equal a default state, so absent lists read as empty and null meals as
  // not set. The version may be written as 4.0 but not as a string. The last row shows that an
  // error deep inside a workout item refuses the whole state.
  const Case cases[] = {
      {R"({"version":1,"workout":[]})", true},
      {R"({"version":2})", true},
      {R"({"version":3,"activeMeal":null,"plannedMeals":null})", true},
      {R"({"version":4.0})", true},
      {R"({"version":5})", false},
      {R"({"version":"4"})", false},
      {R"({"workout":[]})", false},
      {R"({"version":4,"workout":{}})", false},
      {R"({"version":4,"excludedFoodIds":[1]})", false},
      {R"({"version":4,"workout":[{"exerciseId":"push_up","prescription":{"kind":"weight","value":3}}]})", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    if (c.accepted) {
      EXPECT_EQ(DiroFitnessState::fromJson(OrderedJson::parse(c.json)), DiroFitnessState());
    } else {
      EXPECT_THROW(DiroFitnessState::fromJson(OrderedJson::parse(c.json)), FormatError);
    }
  }
  EXPECT_EQ(failure<FormatError>([] { DiroFitnessState::fromJson(OrderedJson::parse(R"({"version":5})")); }),
            "Unsupported Fitness state.");
}

TEST(FitnessStateTest, ItemsReadTheirDefaultsAndWriteTheDerivedCounts) {
  struct Case {
    const char* json;
    const char* written;
  };
  // The third row reads 2.7 sets as 2 and then clamps 9 done sets to 2, which makes the item
  // completed. Its value goes from -3.5 to -3, toward zero, and a negative value is not refused on
  // reading. In the last row 0 of 0 sets is not completed, although the input says it is.
  const Case cases[] = {
      {R"({"exerciseId":"a","sets":3,"completed":true,"prescription":{"kind":"duration","value":30.9}})",
       R"({"exerciseId":"a","sets":3,"completed":true,"completedSets":3,"prescription":{"kind":"duration","value":30}})"},
      {R"({"exerciseId":"a","prescription":{"kind":"distance","value":400}})",
       R"({"exerciseId":"a","sets":1,"completed":false,"completedSets":0,"prescription":{"kind":"distance","value":400}})"},
      {R"({"exerciseId":"a","sets":2.7,"completedSets":9,"prescription":{"kind":"repetitions","value":-3.5}})",
       R"({"exerciseId":"a","sets":2,"completed":true,"completedSets":2,"prescription":{"kind":"repetitions","value":-3}})"},
      {R"({"exerciseId":"a","sets":0,"completed":true,"prescription":{"kind":"repetitions","value":1}})",
       R"({"exerciseId":"a","sets":0,"completed":false,"completedSets":0,"prescription":{"kind":"repetitions","value":1}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Comparing the dumped text checks the order of the members as well as their values.
    EXPECT_EQ(DiroWorkoutItem::fromJson(OrderedJson::parse(c.json)).toJson().dump(), c.written);
  }
  EXPECT_EQ(failure<FormatError>([] {
              DiroWorkoutItem::fromJson(OrderedJson::parse(R"({"exerciseId":"a","prescription":{"value":3}})"));
            }),
            "Unknown workout prescription.");
}

TEST(FitnessStateTest, SetChangesSaturateAndTouchOnlyTheirExercise) {
  // Two separate entries share the id squat, and a change applies to both. 2, 1 and 1 sets remain
  // at the start, which gives 4.
  DiroFitnessState state = withWorkout({item("squat", 2), item("plank", 1), item("squat", 2, 1)});
  EXPECT_EQ(state.remainingWorkoutSets(), 4);

  state = state.undoSet("squat");
  // This entry was already at 0 and stays there, while the third one goes from 1 to 0.
  EXPECT_EQ(state.workout()[0].completedSets(), 0);
  EXPECT_EQ(state.workout()[2].completedSets(), 0);

  // Three completions on entries of 2 sets: the third has no effect, because the count is clamped.
  state = state.completeSet("squat").completeSet("squat").completeSet("squat");
  EXPECT_TRUE(state.workout()[0].completed());
  EXPECT_FALSE(state.workout()[1].completed());
  // A finished item stays finished, and one undo takes it one below.
  EXPECT_EQ(state.undoSet("squat").workout()[0].completedSets(), 1);
  // Surplus completions are not remembered. After two more on a finished entry, one undo still
  // leads from 2 to 1.
  EXPECT_EQ(state.completeSet("squat").completeSet("squat").undoSet("squat").workout()[0].completedSets(), 1);
  EXPECT_EQ(state.completeSet("nothing"), state);
  EXPECT_FALSE(state.canFinishWorkout());
  EXPECT_EQ(state.remainingWorkoutSets(), 1);

  // Items read with counts outside their range never count below zero.
  const DiroFitnessState odd = withWorkout({item("a", 3, 7), item("b", 2, -4), item("c", 0, 5)});
  // The first item counts as 3 of 3 and leaves nothing, the second as 0 of 2 and leaves 2, and the
  // third has no sets to do.
  EXPECT_EQ(odd.remainingWorkoutSets(), 2);
}

TEST(FitnessStateTest, FinishWorkoutMovesTheCompletedWorkoutIntoHistory) {
  // An empty workout is refused with the same message as an unfinished one, so no empty entry can
  // reach the history this way.
  EXPECT_EQ(failure<StateError>([] { DiroFitnessState().finishWorkout({}); }), "Every workout item must be complete.");
  EXPECT_EQ(failure<StateError>([] { withWorkout({item("a", 1, 1), item("b", 2, 1)}).finishWorkout({}); }),
            "Every workout item must be complete.");

  const DiroTimestamp at = DiroTimestamp::parse("2026-03-07T18:04:05.120Z");
  const DiroFitnessState done = withWorkout({item("a", 1, 1), item("b", 2, 2)});
  const DiroFitnessState finished = done.finishWorkout(at);
  EXPECT_TRUE(finished.workout().empty());
  ASSERT_EQ(finished.workoutHistory().size(), 1u);
  EXPECT_EQ(finished.workoutHistory()[0].completedAt, at);
  EXPECT_EQ(finished.workoutHistory()[0].items, done.workout());

  // The second workout is added after the first, so the history runs in the order of finishing and
  // earlier entries stay as they were.
  const DiroFitnessState again = finished.copyWith({.workout = std::vector{item("c", 1, 1)}}).finishWorkout(at);
  EXPECT_EQ(again.workoutHistory().size(), 2u);
  EXPECT_EQ(again.workoutHistory()[0], finished.workoutHistory()[0]);
}

TEST(FitnessStateTest, LockMealKeepsOneMealPerDayAndSlot) {
  const DiroFitnessState first = DiroFitnessState().lockMeal("2026-03-07", DiroDailyMealSlot::dinner, meal("dinner"), {"Oats", "Kiwi"});
  const DiroFitnessState second = first.lockMeal("2026-03-08", DiroDailyMealSlot::dinner, meal("dinner"), {"Kiwi"});
  // The slot is taken only for that day: the same slot on the 8th was locked above without
  // complaint.
  EXPECT_EQ(failure<StateError>([&] {
              second.lockMeal("2026-03-07", DiroDailyMealSlot::dinner, meal("dinner"), {"Oats"});
            }),
            "dinner is already locked for 2026-03-07.");

  // Replacing removes the old dinner and appends the new one. The list goes from dinner on the
  // 7th, dinner on the 8th and lunch on the 7th to dinner on the 8th, then lunch and dinner on the
  // 7th.
  const DiroFitnessState replaced =
      second.lockMeal("2026-03-07", DiroDailyMealSlot::lunch, meal("lunch"), {"Kiwi"})
          .lockMeal("2026-03-07", DiroDailyMealSlot::dinner, meal("dinner"), {"Rice"}, /*replace=*/true);
  ASSERT_EQ(replaced.plannedMeals().size(), 3u);
  EXPECT_EQ(replaced.plannedMeals()[0].dayKey, "2026-03-08");
  EXPECT_EQ(replaced.plannedMeals()[1].slot, DiroDailyMealSlot::lunch);
  EXPECT_EQ(replaced.plannedMeals()[2].ingredientNames, std::vector<std::string>{"Rice"});
  // The result points into the state's own list, so it must not be used after that state is gone.
  EXPECT_EQ(replaced.plannedMealFor("2026-03-07", DiroDailyMealSlot::dinner), &replaced.plannedMeals()[2]);
  EXPECT_EQ(replaced.plannedMealFor("2026-03-07", DiroDailyMealSlot::snack1), nullptr);

  // A snack fits either snack slot; the meal's type must fit the slot; the day key and names are checked.
  const DiroFitnessState snack = DiroFitnessState().lockMeal("2026-03-07", DiroDailyMealSlot::snack2, meal("snack"), {"Kiwi"});
  EXPECT_EQ(snack.plannedMealFor("2026-03-07", DiroDailyMealSlot::snack2)->meal.type, "snack");
  struct Case {
    const char* day;
    DiroDailyMealSlot slot;
    const char* type;
    std::vector<std::string> names;
    const char* message;
  };
  // Each row breaks one thing. A name made only of blanks counts as missing, and one such name
  // spoils the list. The day key must be a real calendar date in its exact padded form, so
  // February 30, a one-digit month, an added time and a five-digit year are all refused.
  const Case cases[] = {
      {"2026-03-07", DiroDailyMealSlot::lunch, "dinner", {"Kiwi"}, "Invalid planned meal ingredients or slot."},
      {"2026-03-07", DiroDailyMealSlot::lunch, "lunch", {}, "Invalid planned meal ingredients or slot."},
      {"2026-03-07", DiroDailyMealSlot::lunch, "lunch", {"Kiwi", " \t"}, "Invalid planned meal ingredients or slot."},
      {"2026-02-30", DiroDailyMealSlot::lunch, "lunch", {"Kiwi"}, "Invalid planned meal date."},
      {"2026-3-07", DiroDailyMealSlot::lunch, "lunch", {"Kiwi"}, "Invalid planned meal date."},
      {"2026-03-07T00:00", DiroDailyMealSlot::lunch, "lunch", {"Kiwi"}, "Invalid planned meal date."},
      {"02026-03-07", DiroDailyMealSlot::lunch, "lunch", {"Kiwi"}, "Invalid planned meal date."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day + std::string(" ") + c.type);
    EXPECT_EQ(failure<FormatError>([&] { DiroFitnessState().lockMeal(c.day, c.slot, meal(c.type), c.names); }),
              c.message);
  }
  // The other members are well formed, which leaves the unknown slot as the only cause of the
  // error.
  EXPECT_EQ(failure<FormatError>([] {
              DiroPlannedMeal::fromJson(OrderedJson::parse(
                  R"({"dayKey":"2026-03-07","slot":"brunch","meal":{"id":"x","type":"lunch","foodIdsByRole":{},"generationIndex":0},"ingredientNames":["a"]})"));
            }),
            "Invalid planned meal slot.");
}

TEST(FitnessStateTest, WritesMembersInOrderWithSortedSetsAndUtcTimes) {
  // A locked role need not exist in the meal: "choice 10" has no food here and is still kept and
  // written.
  DiroStoredMeal active = meal("breakfast").copyWith({"choice 2", "choice 10"});
  // Approvals and prepared meals come in through JSON, while the active meal is added with
  // copyWith(). The day key "x" is accepted for a prepared meal, unlike in lockMeal(), which
  // insists on a real date.
  const DiroFitnessState state = DiroFitnessState::fromJson(OrderedJson::parse(R"({
      "version": 1,
      "excludedFoodIds": ["zucchini", "apple"],
      "excludedAllergens": ["\ue000", "\ud83e\udd5c", "egg"],
      "approvals": [{"mealId": "m", "localDateKey": "2026-03-07", "approvedAt": "2026-03-07T19:04:05+01:00"}],
      "dailyPreparedMeals": [{"dayKey": "x", "slot": "snack1", "recipe": {"id": "r", "title": "t", "mealType": "snack",
          "ingredients": [], "body": "b", "sourceBooks": ["s"], "preparedAt": "2026-03-07T08:00:00Z"}}]
  })")).copyWith({.activeMeal = active});

  // Version 1 was read and version 4 is written. Sets are sorted as text, so "choice 10" precedes
  // "choice 2". The allergens follow UTF-16 units: the surrogate pair starts with d83e and so
  // comes before e000, whereas plain UTF-8 byte order would put it last. The approval time moves
  // from 19:04:05 at +01:00 to 18:04:05 UTC.
  EXPECT_EQ(state.toJson(),
            OrderedJson::parse(R"({"version":4,"workout":[],"workoutHistory":[],)"
            R"("approvals":[{"mealId":"m","localDateKey":"2026-03-07","approvedAt":"2026-03-07T18:04:05.000Z"}],)"
            R"("activeMeal":{"id":"breakfast:oats+kiwi","type":"breakfast","foodIdsByRole":{"choice 1":"oats","choice 2":"kiwi"},)"
            R"("lockedRoles":["choice 10","choice 2"],"generationIndex":0,"approved":false},)"
            R"("excludedFoodIds":["apple","zucchini"],"excludedAllergens":["egg","\ud83e\udd5c","\ue000"],)"
            R"("dailyPreparedMeals":[{"dayKey":"x","slot":"snack1","recipe":{"id":"r","title":"t","mealType":"snack",)"
            R"("ingredients":[],"body":"b","sourceBooks":["s"],"preparedAt":"2026-03-07T08:00:00.000Z"}}],)"
            R"("plannedMeals":[],"personalMenu":[]})"));
  EXPECT_EQ(DiroFitnessState::fromJson(state.toJson()), state);

  // copyWith keeps what it may not change and cannot clear the active meal.
  const DiroFitnessState copied = state.copyWith({.excludedAllergens = std::set<std::string>{}});
  EXPECT_EQ(copied.activeMeal(), state.activeMeal());
  EXPECT_EQ(copied.approvals(), state.approvals());
  EXPECT_EQ(copied.dailyPreparedMeals(), state.dailyPreparedMeals());
  EXPECT_TRUE(copied.excludedAllergens().empty());
  EXPECT_EQ(copied.preparedMealFor("x", DiroDailyMealSlot::snack1), &copied.dailyPreparedMeals()[0]);
}

TEST(FitnessStateTest, DailyPreparedMealsNameTheirFault) {
  struct Case {
    const char* json;
    const char* message;
  };
  // The first three rows have a blank or wrongly typed member and share one message. The fourth
  // pairs an unknown slot with an empty recipe, and the slot is the one reported, so it is checked
  // before the recipe's content. "snack" is a meal type, while the slots are snack1 and snack2.
  const Case cases[] = {
      {R"({"dayKey":" ","slot":"lunch","recipe":{}})", "Invalid daily prepared meal."},
      {R"({"dayKey":"d","slot":2,"recipe":{}})", "Invalid daily prepared meal."},
      {R"({"dayKey":"d","slot":"lunch","recipe":[]})", "Invalid daily prepared meal."},
      {R"({"dayKey":"d","slot":"snack","recipe":{}})", "Invalid daily meal slot."},
      {R"({"dayKey":"d","slot":"lunch","recipe":{"id":"r"}})", "Invalid prepared recipe."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(failure<FormatError>([&] { DiroDailyPreparedMeal::fromJson(OrderedJson::parse(c.json)); }), c.message);
  }
}

TEST(FitnessStateTest, ValidateChecksTheExerciseThenSetsThenValue) {
  // Only the id and the allowed kinds are filled in, because validate() looks at nothing else in
  // the exercise.
  DiroExercise squat;
  squat.id = "air_squat";
  squat.prescriptionKinds = {DiroPrescriptionKind::repetitions, DiroPrescriptionKind::duration};
  struct Case {
    DiroWorkoutItem item;
    const char* message;
  };
  // The two accepted rows sit on the limits: 1 set of 1, and 99 sets of 86400. Two later rows have
  // two faults each and so fix the order: a foreign exercise with 0 sets reports the exercise, and
  // 0 sets of 0 repetitions reports the sets.
  const Case cases[] = {
      {DiroWorkoutItem("air_squat", DiroRepetitions{1}, 1), nullptr},
      {DiroWorkoutItem("air_squat", DiroDuration{86400}, 99), nullptr},
      {DiroWorkoutItem("push_up", DiroRepetitions{10}, 0), "This measurement does not fit the exercise."},
      {DiroWorkoutItem("air_squat", DiroDistance{10}, 1), "This measurement does not fit the exercise."},
      {DiroWorkoutItem("air_squat", DiroRepetitions{0}, 0), "Sets must be 1\u201399."},
      {DiroWorkoutItem("air_squat", DiroRepetitions{10}, 100), "Sets must be 1\u201399."},
      {DiroWorkoutItem("air_squat", DiroRepetitions{0}, 1), "Prescription must be positive and bounded."},
      {DiroWorkoutItem("air_squat", DiroDuration{86401}, 1), "Prescription must be positive and bounded."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item.toJson().dump());
    // A null message marks a row that must pass.
    if (c.message) {
      EXPECT_EQ(failure<ArgumentError>([&] { c.item.validate(squat); }), c.message);
    } else {
      EXPECT_NO_THROW(c.item.validate(squat));
    }
  }
}

}  // namespace
}  // namespace diro::wellbeing
