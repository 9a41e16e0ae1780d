// The Fitness page's Diet segment and its meal days, as the user meets them.

#include <diro/testing/list_rows.h>
#include <diro/wellbeing/food_catalog.h>

#include <diro/wellbeing/pages/fitness_texts.h>

#include "fitness_page_fixture.h"

#include <fstream>
#include <iterator>
#include <set>

namespace diro::wellbeing::testing {
namespace {

using namespace std::chrono;
using diro::testing::find;
using diro::testing::maybeFind;

// Opens the page in a 360 by 720 window in the given time zone and adds the steps the diet tests
// share. The tests find widgets by their keys and compare the page with the stored state.
class FitnessDietTest : public FitnessPageTest {
 protected:
  explicit FitnessDietTest(const char* zone = "UTC") : FitnessPageTest(360, 720, zone) {}

  // Opens the Diet segment on `day`.
  void openDiet(year_month_day day = 2026y / March / 7) {
    // The foods are installed before the page opens. Waiting for the generate button makes sure
    // the segment is built before a test goes on.
    installFoods();
    open(noonOn(day));
    press("fitness-segment-diet");
    waitFor("diet-generate");
  }
  // The name is the first line of the ingredient's text. With no line break in it, find gives npos
  // and substr returns the whole text.
  std::string ingredient(int index) {
    const std::string text = textOf(waitFor("diet-ingredient-" + std::to_string(index)));
    return text.substr(0, text.find('\n'));
  }
  // The date button's text, or an empty text while the view is being built again.
  std::string dateButton() {
    Gtk::Widget* button = maybeFind(window, "diet-plan-date");
    return button ? textOf(*button) : "";
  }
  // Presses generate and waits until the stored state has changed and the first ingredient is on
  // screen. The state is read before the press, or a quick write could be missed. A mix that
  // stores exactly what was there would never end this wait.
  void generate() {
    const std::string before = readState();
    press("diet-generate");
    waitUntil([&] { return readState() != before && maybeFind(window, "diet-ingredient-0"); }, "a new suggestion");
  }
};

// Covers both sides of a lock: the locked ingredient survives a new mix, and once its allergen is
// excluded the mix is refused instead of dropping the lock.
TEST_F(FitnessDietTest, ALockedIngredientStaysThroughRegenerationUntilItsAllergenIsExcluded) {
  openDiet();
  generate();
  const std::string second = ingredient(1);
  press("diet-ingredient-lock-1");
  // First the stored lock, then the button on screen: the next mix should start when both have
  // caught up.
  waitForState([](const DiroFitnessState& state) { return state.activeMeal()->lockedRoles.contains("choice 2"); }, "choice 2 locked");
  waitUntil([&] { return find(window, "diet-ingredient-lock-1").get_tooltip_text() == "Unlock choice 2"; }, "the closed lock");
  generate();
  EXPECT_EQ(ingredient(1), second);
  const DiroStoredMeal meal = *storedState().activeMeal();
  EXPECT_EQ(meal.lockedRoles, std::set<std::string>{"choice 2"});
  // The first mix has index 0, so the second one stores 1.
  EXPECT_EQ(meal.generationIndex, 1);
  EXPECT_FALSE(meal.approved);

  // Every fixture food carries an allergen: excluding the locked food's one makes the mix refuse.
  const std::vector<std::string> allergens = DiroFoodCatalog::allergensOf(second);
  // An assertion that stops the test, because front() of an empty list below would be undefined.
  ASSERT_FALSE(allergens.empty()) << second;
  diro::testing::tap(find(window, "diet-food-needs"));
  press("diet-allergen-" + allergens.front());
  waitForState([&](const DiroFitnessState& state) { return state.excludedAllergens().contains(allergens.front()); },
               "the allergen excluded");
  // Read after the exclusion was stored, so the comparison at the end covers nothing but the
  // refused mix.
  const std::string stored = readState();
  press("diet-generate");
  waitForMessage("choice 2 is no longer eligible.");
  EXPECT_EQ(ingredient(1), second) << "the suggestion shown stays";
  EXPECT_EQ(readState(), stored);
}

// The catalogue the build packages: every meal type mixes its number of distinct foods of it,
// and a meal locks in.
TEST_F(FitnessDietTest, ThePackagedCatalogueMixesEveryMealTypeAndLocksOneIn) {
  // The stream buffer iterators copy the file byte for byte, white space included.
  std::ifstream packaged(DIRO_FOOD_CATALOGUE);
  const std::string text((std::istreambuf_iterator<char>(packaged)), std::istreambuf_iterator<char>());
  const DiroFoodCatalog catalogue = DiroFoodCatalog::fromJsonString(text);
  // A lower bound and not an exact number, so the catalogue can grow without a change here.
  EXPECT_GT(catalogue.foods().size(), 150u);
  std::set<std::string> names;
  for (const DiroFood& food : catalogue.foods()) names.insert(food.name);
  installFoods(text);
  open(noonOn(2026y / March / 7));
  press("fitness-segment-diet");
  waitFor("diet-generate");
  // The first entry names std::pair and the others take their type from it. The number is how many
  // ingredients the meal type must show.
  for (auto [type, count] : {std::pair{"breakfast", 5}, {"lunch", 5}, {"dinner", 6}, {"snack", 3}}) {
    SCOPED_TRACE(type);
    press(std::string("diet-meal-type-") + type);
    generate();
    std::set<std::string> shown;
    for (int i = 0; i < count; ++i) {
      EXPECT_TRUE(names.contains(ingredient(i))) << ingredient(i);
      shown.insert(ingredient(i));
    }
    // A set drops repeats, so its size equals the count only if the ingredients all differ.
    EXPECT_EQ(shown.size(), std::size_t(count));
    // Ingredients are numbered from 0, so with 5 of them the last is 4 and number 5 must not
    // exist.
    EXPECT_EQ(maybeFind(window, "diet-ingredient-" + std::to_string(count)), nullptr);
  }
  // The loop ended on the snack, so that is what gets locked, in the first of the two snack slots
  // as the second was not chosen.
  press("diet-lock-meal");
  waitForMessage("Snack 1 locked for 2026-03-07.");
}

// Goes through one slot three times: locked while free, kept when the question is declined, and
// replaced when it is accepted.
TEST_F(FitnessDietTest, ALunchLockedInIsPlannedForTheDayAndASecondLockInAsksFirst) {
  openDiet(2026y / March / 7);
  press("diet-meal-type-lunch");
  generate();
  EXPECT_TRUE(showsText(find(window, "diet-lock-target"), "Lunch · 2026-03-07"));
  press("diet-lock-meal");
  waitForMessage("Lunch locked for 2026-03-07.");
  // The message is ended here because the replacement below waits for the very same text, and an
  // old one still showing would satisfy that wait too early.
  endMessage();
  const DiroFitnessState locked = storedState();
  ASSERT_EQ(locked.plannedMeals().size(), 1u);
  EXPECT_EQ(locked.plannedMeals()[0].dayKey, "2026-03-07");
  EXPECT_EQ(locked.plannedMeals()[0].slot, DiroDailyMealSlot::lunch);
  EXPECT_TRUE(showsText(diro::testing::findRow(window, "planned-meal-2026-03-07-lunch"), "Lunch"));

  // A second mix gives the slot a rival meal; the state is read after it, so declining can be
  // compared with the state just before the question.
  generate();
  const std::string before = readState();
  press("diet-lock-meal");
  Gtk::Widget& question = waitFor("diet-replace-dialog");
  EXPECT_TRUE(showsText(question, "Replace locked meal?"));
  // The question must name the meal already in the slot, beginning with its first ingredient; the
  // comma shows that more names follow.
  EXPECT_NE(textOf(question).find("Lunch on 2026-03-07 already has " + locked.plannedMeals()[0].ingredientNames[0] + ", "),
            std::string::npos);
  press("diet-keep-current");
  // The lock button becoming usable again marks the end of the declined lock-in. Only then do the
  // unchanged state and the missing message prove anything.
  waitUntil([&] { return sensitive("diet-lock-meal"); }, "the lock-in ended");
  EXPECT_EQ(readState(), before);
  EXPECT_EQ(messageText(), "");

  // Replace puts the new meal in the slot.
  const std::string shown = storedState().activeMeal()->id;
  // The meal on offer is still the one from the second mix, whose id was read just before;
  // declining did not discard it.
  press("diet-lock-meal");
  press("diet-replace-meal");
  waitForMessage("Lunch locked for 2026-03-07.");
  const DiroFitnessState replaced = storedState();
  ASSERT_EQ(replaced.plannedMeals().size(), 1u);
  EXPECT_EQ(replaced.plannedMeals()[0].meal.id, shown);
}

TEST_F(FitnessDietTest, SnackTwoFillsItsOwnSlotAndMealTypeChoicesClearTheSuggestion) {
  openDiet(2026y / March / 7);
  generate();
  // Breakfast is the type already selected, and pressing it again still clears the suggestion from
  // the screen.
  press("diet-meal-type-breakfast");
  waitUntil([&] { return !maybeFind(window, "diet-suggestion"); }, "the suggestion cleared");
  // Choosing the selected type again starts the mixes over: the same first mix again.
  const std::string firstMix = storedState().activeMeal()->id;
  // A plain press and not generate(), which waits for the stored state to change: starting over
  // yields the same mix with index 0 again, so there may be no change to wait for.
  press("diet-generate");
  waitFor("diet-ingredient-0");
  settle();
  EXPECT_EQ(storedState().activeMeal()->id, firstMix);
  EXPECT_EQ(storedState().activeMeal()->generationIndex, 0);
  press("diet-meal-type-snack");
  // The snack type has two slots; this picks the second, and the stored slot must be snack2 even
  // though the first is free.
  press("diet-snack-2");
  generate();
  press("diet-lock-meal");
  waitForMessage("Snack 2 locked for 2026-03-07.");
  EXPECT_EQ(storedState().plannedMeals().at(0).slot, DiroDailyMealSlot::snack2);
}

// Locks a breakfast for tomorrow, then looks at My Meals from both days: from today it is an
// upcoming meal, from its own day it is not listed as upcoming.
TEST_F(FitnessDietTest, TheLockInUsesTheChosenDayAndMyMealsListsTheUpcomingDays) {
  openDiet(2026y / March / 7);
  // Today carries an extra mark in the button's text, other days do not. The text read from the
  // button ends in a line break.
  waitUntil([&] { return dateButton() == "Meal date: 2026-03-07 · Today\n"; }, "today chosen");
  press("diet-next-day");
  waitUntil([&] { return dateButton() == "Meal date: 2026-03-08\n"; }, "the next day chosen");
  generate();
  press("diet-lock-meal");
  waitForMessage("Breakfast locked for 2026-03-08.");
  // Back to today first, so that 8 March is an upcoming day when My Meals opens and not the chosen
  // one.
  press("diet-previous-day");
  press("fitness-my-meals");
  waitFor("diet-plan-a-meal");
  EXPECT_TRUE(showsText(diro::testing::findRow(window, "meal-plan-title"), "My Diet · Today"));
  EXPECT_TRUE(showsText(diro::testing::findRow(window, "meal-plan-chosen-empty"), "No meals locked for today yet."));
  EXPECT_TRUE(showsText(diro::testing::findRow(window, "planned-day-2026-03-08"), "2026-03-08"));
  EXPECT_TRUE(diro::testing::findRow(window, "planned-meal-2026-03-08-breakfast").get_mapped());
  // The chosen day's meals are not repeated under the upcoming days.
  press("diet-next-day");
  waitUntil([&] { return dateButton() == "Meal date: 2026-03-08\n"; }, "the planned day chosen");
  EXPECT_TRUE(showsText(diro::testing::findRow(window, "meal-plan-title"), "My Diet · Selected day"));
  // The only planned meal belongs to the day now chosen, which leaves the upcoming list empty.
  EXPECT_TRUE(showsText(diro::testing::findRow(window, "meal-plan-upcoming-empty"), "No upcoming meals planned yet."));
  press("diet-plan-a-meal");
  waitFor("diet-generate");
}

// Each day of a table steps to its neighbour by the calendar, and the controls stop at the ends.
TEST_F(FitnessDietTest, MealDaysStepByTheCalendarBetween1900And2200) {
  struct Case {
    year_month_day today;
    const char* button;  // "next" or "previous"
    const char* shows;
  };
  // A month's end, a leap day and a step back into a February of 28 days: 28 February 2024 is
  // followed by the 29th, while 1 March 2026 is preceded by the 28th.
  for (const Case& c : {Case{2026y / January / 31, "diet-next-day", "Meal date: 2026-02-01\n"},
                        Case{2024y / February / 28, "diet-next-day", "Meal date: 2024-02-29\n"},
                        Case{2026y / March / 1, "diet-previous-day", "Meal date: 2026-02-28\n"}}) {
    SCOPED_TRACE(c.shows);
    openDiet(c.today);
    press(c.button);
    waitUntil([&] { return dateButton() == c.shows; }, c.shows);
    // Each case needs its own "today", so the page is closed and opened again on the next date.
    closePage();
  }
  openDiet(1900y / January / 1);
  // At the first day the way back is closed but the way forward is open, so it is the end that
  // stops the control and not a blocked page.
  EXPECT_FALSE(sensitive("diet-previous-day"));
  EXPECT_TRUE(sensitive("diet-next-day"));
  closePage();
  openDiet(2200y / December / 31);
  EXPECT_FALSE(sensitive("diet-next-day"));
  // One step back and forth at the last day shows that the button comes back to life and then
  // stops again at the same end.
  press("diet-previous-day");
  waitUntil([&] { return dateButton() == "Meal date: 2200-12-30\n"; }, "the day before the last");
  press("diet-next-day");
  waitUntil([&] { return !sensitive("diet-next-day"); }, "the last day again");
}

TEST_F(FitnessDietTest, TheDatePickerChoosesTheMealDay) {
  openDiet(2026y / March / 7);
  press("diet-plan-date");
  Gtk::Widget& calendar = waitFor("diet-date-picker-calendar");
  // Each press of the right arrow moves the calendar one day on: from the 7th over the 8th to the
  // 9th.
  diro::testing::pressKey(calendar, GDK_KEY_Right);
  diro::testing::pressKey(calendar, GDK_KEY_Right);
  press("diet-date-picker-ok");
  waitUntil([&] { return dateButton() == "Meal date: 2026-03-09\n"; }, "the picked day");
  press("diet-plan-date");
  // Cancelling must leave the 9th chosen before. The wait for the date button afterwards matters
  // because it can be missing while the view is built again, and dateButton then gives an empty
  // text.
  press(std::string("diet-date-picker-cancel"));
  waitUntil([&] { return !maybeFind(window, "diet-date-picker"); }, "the picker closed");
  waitFor("diet-plan-date");
  EXPECT_EQ(dateButton(), "Meal date: 2026-03-09\n");
}

TEST_F(FitnessDietTest, WhileAFoodNeedsChangeIsWrittenTheDietIgnoresInput) {
  // With the writes held, the blocked state lasts until releaseWrites and can be looked at without
  // a race.
  holdWrites();
  openDiet();
  diro::testing::tap(find(window, "diet-food-needs"));
  press("diet-allergen-milk");
  waitUntil([&] { return !sensitive("diet-generate"); }, "the segment blocked");
  EXPECT_FALSE(sensitive("diet-next-day"));
  EXPECT_FALSE(sensitive("diet-plan-date"));
  // Even another allergen is blocked, so a second change cannot start while the first is being
  // written.
  EXPECT_FALSE(sensitive("diet-allergen-egg"));
  releaseWrites();
  waitUntil([&] { return sensitive("diet-generate"); }, "the write ended");
  EXPECT_TRUE(storedState().excludedAllergens().contains("milk"));
  // After the release both sides must agree: the allergen is in the stored state and its button is
  // pressed in.
  EXPECT_TRUE(find<Gtk::ToggleButton>(window, "diet-allergen-milk").get_active());
}

// Opens the page on three stored meals: a valid one, one of an unknown type, and one with a food
// that is not in the catalogue.
TEST_F(FitnessDietTest, AStoredMealIsShownAgainUnlessOneOfItsFoodsIsGone) {
  installFoods();
  DiroStoredMeal meal{.id = "lunch:tofu+salmon+tuna+shrimp+hummus",
                      .type = "lunch",
                      .foodIdsByRole = {{"choice 1", "tofu"}, {"choice 2", "salmon"}, {"choice 3", "tuna"},
                                        {"choice 4", "shrimp"}, {"choice 5", "hummus"}},
                      .lockedRoles = {"choice 2"},
                      .generationIndex = 4};
  // The state has to be written before open, as the page restores the meal when it opens.
  writeState(DiroFitnessState().copyWith({.activeMeal = meal}));
  open();
  press("fitness-segment-diet");
  EXPECT_EQ(ingredient(1), "Salmon");
  EXPECT_TRUE(find<Gtk::ToggleButton>(window, "diet-meal-type-lunch").get_active());
  EXPECT_EQ(find(window, "diet-ingredient-lock-1").get_tooltip_text(), "Unlock choice 2");
  // The next mix goes on from the stored generation.
  generate();
  // The stored index is 4, so the next mix stores 5 instead of starting at 0 again.
  EXPECT_EQ(storedState().activeMeal()->generationIndex, 5);
  closePage();

  // A meal type the page does not know: the state is shown, the meal is not, and the user hears why.
  meal.type = "brunch";
  // A workout is stored beside the meal, so the test can tell a refused meal from a refused state:
  // the push-up card must still appear.
  writeState(DiroFitnessState().copyWith({.activeMeal = meal, .workout = std::vector{DiroWorkoutItem("push_up", DiroRepetitions{12}, 3)}}));
  open();
  waitUntil([&] { return messageText().find("brunch") != std::string::npos; }, "the restore's failure");
  EXPECT_TRUE(maybeFind(window, "fitness-workout-push_up"));
  endMessage();
  closePage();

  meal.type = "lunch";
  // The type is valid again, but one food id is unknown. The suggestion is left out as a whole,
  // while the lunch type stays selected.
  meal.foodIdsByRole[0].second = "dragon_fruit";
  writeState(DiroFitnessState().copyWith({.activeMeal = meal}));
  open();
  press("fitness-segment-diet");
  waitFor("diet-generate");
  EXPECT_FALSE(maybeFind(window, "diet-suggestion"));
  EXPECT_TRUE(find<Gtk::ToggleButton>(window, "diet-meal-type-lunch").get_active());
}

// Writes that fail: the state shown stays the one last saved, and the messages say what failed.
TEST_F(FitnessDietTest, FailedWritesKeepWhatIsShownAndSayWhy) {
  installFoods();
  DiroStoredMeal meal{.id = "lunch:tofu+salmon+tuna+shrimp+hummus",
                      .type = "lunch",
                      .foodIdsByRole = {{"choice 1", "tofu"}, {"choice 2", "salmon"}, {"choice 3", "tuna"},
                                        {"choice 4", "shrimp"}, {"choice 5", "hummus"}}};
  writeState(DiroFitnessState().copyWith({.activeMeal = meal, .workout = std::vector{DiroWorkoutItem("push_up", DiroRepetitions{12}, 3)}}));
  // Read before any write is made to fail, as the measure for the end of the test.
  const std::string stored = readState();
  storeDependencies.chmod = tools / "missing-chmod";  // every write fails before its rename
  open();
  press("fitness-complete-set-push_up");
  // rfind with position 0 asks whether the message begins with this text; the reason after it
  // depends on the system.
  waitUntil([&] { return messageText().rfind("Set progress could not be saved: ", 0) == 0; }, "the set's failure");
  // The item had no completed set, so after the failed save the card must still offer set 1 of 3.
  EXPECT_TRUE(showsText(find(window, "fitness-set-progress-push_up"), "Set 1 of 3 · 12 reps"));
  endMessage();

  press("fitness-segment-diet");
  EXPECT_EQ(ingredient(1), "Salmon");
  press("diet-generate");
  // A failed mix shows no message and changes nothing on screen, so there is no sign to wait for;
  // settle lets the work finish before the checks.
  settle();
  EXPECT_EQ(ingredient(1), "Salmon") << "a failed mix changes nothing";
  EXPECT_EQ(messageText(), "");
  press("diet-lock-meal");
  waitUntil([&] { return messageText().rfind("Meal could not be saved: ", 0) == 0; }, "the lock-in's failure");
  // After a failed set, a failed mix and a failed lock-in the file still holds exactly what it
  // held at the start.
  EXPECT_EQ(readState(), stored);
}

// The same fixture in a zone with daylight saving time, where a local day can last 23 or 25 hours.
class FitnessBerlinTest : public FitnessDietTest {
 protected:
  FitnessBerlinTest() : FitnessDietTest("Europe/Berlin") {}
};

// Across the spring and autumn changes of daylight saving time every step is one calendar day.
TEST_F(FitnessBerlinTest, DayStepsAcrossDaylightSavingChangesAreCalendarDays) {
  // Both starts lie on the day before a clock change. Adding 24 hours to midnight would go wrong
  // in autumn: 25 October 2026 has 25 hours, so the result would be 23:00 on the same date.
  for (year_month_day start : {2026y / March / 28, 2026y / October / 24}) {
    openDiet(start);
    std::string previous = fitnessDateKey(start);
    for (int step = 1; step <= 3; ++step) {
      press("diet-next-day");
      // The expected day is counted in sys_days, which know no time zone: three steps from 28
      // March give the 29th, 30th and 31st.
      const std::string expected = "Meal date: " + fitnessDateKey(year_month_day{sys_days{start} + days{step}}) + "\n";
      waitUntil([&] { return dateButton() == expected; }, expected);
    }
    closePage();
  }
}

}  // namespace
}  // namespace diro::wellbeing::testing
