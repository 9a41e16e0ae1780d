// The Fitness page's Exercises segment and its load, as the user meets them.

#include <diro/sound/os_sound_scope.h>
#include <diro/testing/os_sound_engine_harness.h>
#include <diro/testing/presentations.h>
#include <diro/ui/keys.h>
#include <diro/ui/route.h>
#include <diro/wellbeing/exercise_catalog.h>

#include <fstream>
#include <set>

#include "fitness_page_fixture.h"

namespace diro::wellbeing::testing {
namespace {

using diro::testing::find;
using diro::testing::maybeFind;

class FitnessExercisesTest : public FitnessPageTest {};

// Opening alone must not create the state file, so its absence is checked last, after the load has
// ended.
TEST_F(FitnessExercisesTest, WithoutAStateFileTheBrowserOpensEmptyAndQuiet) {
  installFoods();
  open();
  EXPECT_TRUE(maybeFind(window, "fitness-create-daily-plan"));
  EXPECT_TRUE(showsText(find(window, "fitness-my-workout"), "Your exercises and progress"));
  EXPECT_EQ(messageText(), "");
  EXPECT_FALSE(std::filesystem::exists(stateFile()));
}

// Follows a plan from the level choice to the file and the cards, then makes a second one and
// cancels it at the replace question.
TEST_F(FitnessExercisesTest, TheEasyDailyPlanBecomesAWorkoutOfThreeCards) {
  installFoods();
  open();
  press("fitness-create-daily-plan");
  Gtk::Widget& easy = waitFor("fitness-level-easy");
  EXPECT_TRUE(showsText(easy, "Easy"));
  EXPECT_TRUE(showsText(easy, "3 exercises · 1 set each"));
  EXPECT_TRUE(showsText(easy, "10 reps per set"));
  EXPECT_TRUE(showsText(find(window, "fitness-level-intermediate"), "5 exercises · 2 sets each"));
  EXPECT_FALSE(sensitive("fitness-my-workout")) << "the page ignores input while the plan is made";
  press("fitness-level-easy");
  waitFor("fitness-workout-progress");
  // The test waits on the file, not on the screen, so the ids read next come from a finished
  // write.
  waitForState([](const DiroFitnessState& state) { return state.workout().size() == 3; }, "three items stored");
  const DiroFitnessState stored = storedState();
  for (const DiroWorkoutItem& item : stored.workout()) {
    EXPECT_TRUE(waitFor("fitness-workout-" + item.exerciseId()).get_mapped()) << item.exerciseId();
  }
  // Three exercises of one set each leave 3 sets.
  EXPECT_TRUE(showsText(find(window, "fitness-workout-progress"), "3 sets remaining"));

  // A second plan asks first; Cancel keeps the workout.
  press("fitness-back-to-exercises");
  // The raw bytes are kept, so even a rewrite with equal content but another layout would be
  // noticed.
  const std::string before = readState();
  press("fitness-create-daily-plan");
  press("fitness-level-hard");
  waitFor("fitness-replace-dialog");
  EXPECT_TRUE(showsText(window, "Replace your current workout?"));
  press("fitness-replace-cancel");
  // The button becomes usable again when the creation has ended; comparing earlier could miss a
  // late write.
  waitUntil([&] { return sensitive("fitness-create-daily-plan"); }, "the creation ended");
  EXPECT_EQ(readState(), before);
}

// Covers the life of a workout: queued taps, an exercise unknown to the catalogue, undo, and the
// move into the history.
TEST_F(FitnessExercisesTest, QuickTapsCompleteSetsInOrderAndTheWorkoutFinishesIntoTheHistory) {
  installFoods();
  // Three sets of 12 repetitions and one set of 90 seconds: 4 sets in all, the timed one shown as
  // 1 min 30 sec.
  writeState(stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 3), DiroWorkoutItem("mystery_move", DiroDuration{90}, 1)}));
  // Comes before open(), which hands the page the holding script.
  holdWrites();
  open();
  // A stored workout opens the list.
  waitFor("fitness-workout-progress");
  EXPECT_TRUE(showsText(find(window, "fitness-workout-progress"), "4 sets remaining"));
  EXPECT_TRUE(showsText(find(window, "fitness-set-progress-push_up"), "Set 1 of 3 · 12 reps"));

  // Three taps while the first write is held: each step applies to what the one before saved.
  for (int tap = 0; tap < 3; ++tap) press("fitness-complete-set-push_up");
  // Nothing is on disk yet, so the card still shows the first set after three taps. The presses
  // get through because settle() only draws a frame while writes are held.
  EXPECT_TRUE(showsText(find(window, "fitness-set-progress-push_up"), "Set 1 of 3 · 12 reps"));
  releaseWrites();
  // If the taps had all started from the state on screen, each would have stored 1 completed set;
  // 3 shows that they build on one another.
  waitForState([](const DiroFitnessState& state) { return state.workout().at(0).completedSets() == 3; }, "three sets stored");
  waitUntil([&] { return !sensitive("fitness-complete-set-push_up"); }, "the bar is disabled once complete");
  EXPECT_TRUE(showsText(find(window, "fitness-set-progress-push_up"), "3 sets complete · 12 reps"));
  // Of the 4 sets 3 are done. The finish button stays away until the last one is recorded too.
  EXPECT_TRUE(showsText(find(window, "fitness-workout-progress"), "1 set remaining"));
  EXPECT_FALSE(maybeFind(window, "fitness-finish-workout"));

  // An exercise that is not in the catalogue shows its id; it can be completed, not explained.
  Gtk::Widget& unknown = waitFor("fitness-workout-mystery_move");
  EXPECT_TRUE(showsText(unknown, "mystery_move"));
  EXPECT_TRUE(showsText(unknown, "Set 1 of 1 · 1 min 30 sec"));
  // Both controls need catalogue data, which this id lacks.
  EXPECT_FALSE(sensitive("fitness-how-to-mystery_move"));
  EXPECT_FALSE(sensitive("fitness-edit-mystery_move"));
  press("fitness-complete-set-mystery_move");
  waitFor("fitness-finish-workout");
  EXPECT_TRUE(showsText(find(window, "fitness-workout-progress"), "Workout complete"));

  // Undo takes one set back; the next tap records it again.
  press("fitness-undo-set-mystery_move");
  // The second item is back from 1 completed set to 0, and its undo button goes with the last
  // completed set.
  waitForState([](const DiroFitnessState& state) { return state.workout().at(1).completedSets() == 0; }, "the set undone");
  waitUntil([&] { return !maybeFind(window, "fitness-undo-set-mystery_move"); }, "no undo without a completed set");
  press("fitness-complete-set-mystery_move");

  press("fitness-finish-workout");
  // Both conditions are asked of one stored state, so the workout has left the list and entered
  // the history.
  waitForState([](const DiroFitnessState& state) { return state.workout().empty() && state.workoutHistory().size() == 1; },
               "the workout in the history");
  // The exercise without a catalogue entry is kept in the history as well.
  EXPECT_EQ(storedState().workoutHistory().at(0).items.size(), 2u);
  EXPECT_TRUE(showsText(waitFor("fitness-workouts-saved"), "1 completed workouts saved"));
  // An emptied workout counts 0 sets and is not reported as complete.
  EXPECT_TRUE(showsText(find(window, "fitness-workout-progress"), "0 sets remaining"));
  EXPECT_TRUE(maybeFind(window, "fitness-workout-empty"));
}

// Holds a write to look at the page between a tap and its save: what would leave or change the
// list is disabled, while the other set bars still work.
TEST_F(FitnessExercisesTest, WhileSetsArePendingNavigationWaitsAndTheBarsStayUsable) {
  installFoods();
  writeState(stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 3), DiroWorkoutItem("mystery_move", DiroRepetitions{5}, 2)}));
  holdWrites();
  open();
  press("fitness-complete-set-push_up");
  // The disabled back button is the sign that the tap has been taken up; the checks below rely on
  // it.
  waitUntil([&] { return !sensitive("fitness-back-to-exercises"); }, "navigation waits for the set");
  EXPECT_FALSE(sensitive("fitness-segment-diet"));
  EXPECT_FALSE(sensitive("fitness-remove-mystery_move"));
  EXPECT_TRUE(sensitive("fitness-complete-set-mystery_move"));
  // The shown count waits for the disk.
  EXPECT_TRUE(showsText(find(window, "fitness-set-progress-push_up"), "Set 1 of 3 · 12 reps"));
  releaseWrites();
  // The back button returns once the write has ended, and by then the card has moved from set 1 to
  // set 2.
  waitUntil([&] { return sensitive("fitness-back-to-exercises"); }, "the set recorded");
  EXPECT_TRUE(showsText(find(window, "fitness-set-progress-push_up"), "Set 2 of 3 · 12 reps"));

  // A page closed while a set is written still gets it on disk.
  holdWrites();
  press("fitness-complete-set-push_up");
  // Makes sure that the tap has started its work before the page is closed.
  waitUntil([&] { return !sensitive("fitness-back-to-exercises"); }, "the second set on its way");
  // The page goes while its write is still held, so the write has to finish without it. From here
  // on only the file is watched.
  closePage();
  releaseWrites();
  // One set from the first tap and one from the tap before closing make 2.
  waitForState([](const DiroFitnessState& state) { return state.workout().at(0).completedSets() == 2; }, "the set written");
}

TEST_F(FitnessExercisesTest, RemovingAnItemTakesItOutOfTheStoredWorkout) {
  installFoods();
  writeState(stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 3), DiroWorkoutItem("mystery_move", DiroRepetitions{5}, 2)}));
  open();
  // Removing an item takes it out of the stored workout.
  press("fitness-remove-mystery_move");
  // The file is checked first, then the card, which may go a little later.
  waitForState([](const DiroFitnessState& state) { return state.workout().size() == 1; }, "the item removed");
  waitUntil([&] { return !maybeFind(window, "fitness-workout-mystery_move"); }, "the card gone");
}

// Goes from the search through the selection card and the prescription dialog to the stored item,
// with refused numbers on the way.
TEST_F(FitnessExercisesTest, AnExerciseIsSearchedChosenAndAddedWithCheckedNumbers) {
  installFoods();
  open();
  diro::testing::typeInto(find(window, "fitness-search"), "zzzz nothing");
  // A text that matches nothing hides the category rows, but the daily plan button stays.
  waitUntil([&] { return !maybeFind(window, "fitness-category-Conditioning"); }, "no result rows");
  EXPECT_TRUE(maybeFind(window, "fitness-create-daily-plan"));
  // The same entry must survive the rebuilt results, or the user would lose the focus while
  // typing.
  Gtk::Entry& entry = find<Gtk::Entry>(window, "fitness-search-input");
  EXPECT_TRUE(entry.has_focus()) << "typing kept the field";
  // Ctrl+A selects the old text so that typing replaces it; without it the search would be for
  // both texts joined.
  diro::testing::pressKey(entry, GDK_KEY_a, GDK_CONTROL_MASK);
  diro::testing::typeInto(entry, "push-up");
  Gtk::Widget& row = waitFor("fitness-exercise-push_up");
  EXPECT_TRUE(showsText(row, "Push-up"));
  press("fitness-exercise-push_up");
  EXPECT_TRUE(showsText(waitFor("fitness-selection-card"), "Push-up selected"));
  press("fitness-choose-exercise");
  waitFor("fitness-prescription-dialog");
  EXPECT_TRUE(showsText(window, "Choose Push-up"));

  // Numbers out of range keep the dialog open.
  for (const char* sets : {"0", "100", "two"}) {
    Gtk::Entry& field = find<Gtk::Entry>(window, "fitness-sets-input");
    diro::testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
    diro::testing::typeInto(field, sets);
    press("fitness-prescription-confirm");
    // Gives a dialog that wrongly accepted the value the chance to close before it is looked for.
    diro::testing::pump();
    EXPECT_TRUE(maybeFind(window, "fitness-prescription-dialog")) << sets;
  }
  Gtk::Entry& field = find<Gtk::Entry>(window, "fitness-sets-input");
  diro::testing::pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
  diro::testing::typeInto(field, "4");
  press("fitness-prescription-confirm");
  waitForState([](const DiroFitnessState& state) { return state.workout().size() == 1; }, "the exercise added");
  // Only the 4 sets were typed; the 10 repetitions are what the dialog offered for this exercise.
  EXPECT_EQ(storedState().workout().at(0), DiroWorkoutItem("push_up", DiroRepetitions{10}, 4));
  EXPECT_TRUE(showsText(waitFor("fitness-set-progress-push_up"), "Set 1 of 4 · 10 reps"));
}

// Tries one edit that is refused and one that is stored, both on an item with sets already
// completed.
TEST_F(FitnessExercisesTest, EditingKeepsTheCompletedSetsAndAValueOutOfBoundsSavesNothing) {
  installFoods();
  // The fourth argument is the number of completed sets: 3 - 2 leaves 1, and with the 2 of the
  // burpee that makes the 3 sets remaining shown below.
  writeState(stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 3, 2), DiroWorkoutItem("burpee", DiroRepetitions{8}, 2)}));
  open();
  press("fitness-back-to-exercises");
  EXPECT_TRUE(showsText(waitFor("fitness-my-workout"), "2 exercises · 3 sets remaining"));
  press("fitness-my-workout");
  press("fitness-edit-push_up");
  waitFor("fitness-prescription-dialog");
  EXPECT_TRUE(maybeFind(window, "fitness-prescription-confirm"));
  EXPECT_TRUE(showsText(window, "Save Changes"));
  Gtk::Entry& value = find<Gtk::Entry>(window, "fitness-value-input");
  diro::testing::pressKey(value, GDK_KEY_a, GDK_CONTROL_MASK);
  // Unlike a bad number of sets, this value does not keep the dialog open: it closes, and the item
  // is refused afterwards.
  diro::testing::typeInto(value, "86401");
  // Read before confirming, so that the comparison covers whatever the confirmation does.
  const std::string before = readState();
  press("fitness-prescription-confirm");
  waitUntil([&] { return !maybeFind(window, "fitness-prescription-dialog"); }, "the dialog closed");
  diro::testing::pump();
  EXPECT_EQ(readState(), before) << "the item failed its check";

  press("fitness-edit-push_up");
  // The dialog has been opened anew, so its field is looked up inside it again.
  Gtk::Entry& sets = find<Gtk::Entry>(waitFor("fitness-prescription-dialog"), "fitness-sets-input");
  diro::testing::pressKey(sets, GDK_KEY_a, GDK_CONTROL_MASK);
  diro::testing::typeInto(sets, "5");
  press("fitness-prescription-confirm");
  // The edited item keeps its two sets and moves to the end.
  waitForState([](const DiroFitnessState& state) { return state.workout().back().exerciseId() == "push_up"; }, "the edit stored");
  // Still 12 repetitions, since the refused value left no trace, and still 2 completed sets, now
  // out of 5.
  EXPECT_EQ(storedState().workout().back(), DiroWorkoutItem("push_up", DiroRepetitions{12}, 5, 2));
}

TEST_F(FitnessExercisesTest, TheInstructionsShowEveryCatalogueSection) {
  installFoods();
  writeState(stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 3)}));
  open();
  press("fitness-how-to-push_up");
  Gtk::Widget& dialog = waitFor("fitness-instructions-dialog");
  // The expected texts come from the catalogue itself, so rewording an exercise does not break the
  // test. The id must exist there, as the pointer is followed at once.
  const DiroExercise& exercise = *DiroExerciseCatalog::byId("push_up");
  for (const char* title : {"How to do it", "Breathing", "Tempo", "Alignment and form", "Common mistakes", "Safety",
                            "Easier / harder variations", "Rep / time guidance", "Sources"}) {
    EXPECT_TRUE(showsText(dialog, title)) << title;
  }
  // Steps are numbered from 1 with an empty line between them; the exercise needs at least two
  // steps for this to match.
  EXPECT_NE(textOf(dialog).find("1. " + exercise.instructions.steps[0] + "\n\n2. "), std::string::npos);
  EXPECT_NE(textOf(dialog).find(exercise.sources[0].title + "\n" + exercise.sources[0].url), std::string::npos);
  press("fitness-instructions-close");
  waitUntil([&] { return !maybeFind(window, "fitness-instructions-dialog"); }, "the dialog closed");
}

// A file the page could not read stays as it was, whatever the user changes afterwards.
TEST_F(FitnessExercisesTest, ACorruptStateFileIsNeverOverwritten) {
  installFoods();
  // The text ends inside an open array, so it cannot be parsed.
  writeState("{\"version\": 4, \"workout\": [");
  // Kept as bytes, because this file cannot be compared as a state.
  const std::string corrupt = readState();
  open();
  waitForMessage("Your Fitness state could not be opened. Nothing was overwritten.");
  endMessage();
  EXPECT_TRUE(showsText(find(window, "fitness-my-workout"), "Your exercises and progress"));
  press("fitness-create-daily-plan");
  press("fitness-level-easy");
  // The reason for the failed load is repeated as the reason for the refused save.
  waitForMessage("Workout plan could not be saved: Your Fitness state could not be opened. Nothing was overwritten.");
  EXPECT_EQ(readState(), corrupt);
}

// The state and the catalogue are read at once; when both fail, the page tells the state's
// failure, the one that refuses every save.
TEST_F(FitnessExercisesTest, WithACorruptStateAndNoCatalogueThePageTellsTheState) {
  // No catalogue and a broken file, so both reads of the load fail.
  installFoods(std::nullopt);
  writeState("{\"version\": 4, \"workout\": [");
  const std::string corrupt = readState();
  open();
  waitForMessage("Your Fitness state could not be opened. Nothing was overwritten.");
  EXPECT_EQ(readState(), corrupt);
}

TEST_F(FitnessExercisesTest, AMissingFoodCatalogueShowsItsFailureAndKeepsTheFile) {
  installFoods(std::nullopt);
  writeState(stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 3)}));
  // The stored file is valid here; only the catalogue is missing, and the file must still come
  // through unchanged.
  const std::string stored = readState();
  open();
  waitForMessage("Data that comes with the program could not be read.");
  endMessage();
  // Nothing was applied: the stored workout is not shown, and a change is refused.
  EXPECT_TRUE(showsText(find(window, "fitness-my-workout"), "Your exercises and progress"));
  press("fitness-create-daily-plan");
  press("fitness-level-easy");
  // rfind() from position 0 tests for a beginning: the reason after the prefix is left open.
  waitUntil([&] { return messageText().rfind("Workout plan could not be saved: ", 0) == 0; }, "the refused save");
  EXPECT_EQ(readState(), stored);
  press("fitness-segment-diet");
  // Without foods there is nothing to make a diet from, so the button is disabled.
  EXPECT_FALSE(sensitive("diet-generate"));
}

// With a stored workout the page opens on the list, but coming back from the diet segment shows
// the browser, not the list left before.
TEST_F(FitnessExercisesTest, SegmentsOpenTheirFirstViewAndTheAboutDialogBelongsToExercises) {
  installFoods();
  writeState(stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 3)}));
  open();
  waitFor("fitness-workout-progress");
  EXPECT_TRUE(maybeFind(window, "fitness-about"));
  press("fitness-segment-diet");
  waitFor("diet-generate");
  EXPECT_FALSE(maybeFind(window, "fitness-about"));
  press("fitness-segment-exercises");
  waitFor("fitness-create-daily-plan");
  press("fitness-about");
  EXPECT_TRUE(showsText(waitFor("fitness-about-dialog"), "Orvonix Fitness"));
}

TEST_F(FitnessExercisesTest, ControlsPlayThePressSoundAfterTheirAction) {
  diro::testing::OsSoundEngineHarness sounds;
  sounds.clock.advanceOnEveryReading();
  // Attached to the root before open(), so the page is built inside the scope. It must stay in a
  // variable, as the attachment ends with it.
  const ui::ScopeAttachment scope = sound::DiroOsSoundScope::attach(root, *sounds.engine);
  installFoods();
  writeState(stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 3)}));
  open();
  press("fitness-complete-set-push_up");
  // The counts add up over the test: 1 after the set bar, 2 after the back button.
  waitUntil([&] { return sounds.count(sound::DiroOsSoundEvent::primaryPress) == 1; }, "the bar's press sound");
  waitForState([](const DiroFitnessState& state) { return state.workout().at(0).completedSets() == 1; }, "the set");
  press("fitness-back-to-exercises");
  waitUntil([&] { return sounds.count(sound::DiroOsSoundEvent::primaryPress) == 2; }, "the back button's press sound");
  // The engine and the scope are locals and end before the fixture does, so the page has to be
  // closed here.
  closePage();
}

// The workout's cards are some 260 px tall: the list builds the cards in view and those of the
// cache area just below it, never more only to let them go at the next layout. Every widget that
// joins a row of the list is seen as it gets its parent.
TEST_F(FitnessExercisesTest, TheWorkoutListBuildsNoCardBelowTheScreenOnlyToDropIt) {
  installFoods();
  std::vector<DiroWorkoutItem> items;
  // Ten cards of about 260 px come to some 2600 px, well beyond the window's 720.
  for (int i = 0; i < 10; ++i) items.emplace_back("move_" + std::to_string(i), DiroRepetitions{10}, 2);
  writeState(stateWith(items));
  std::set<std::string> built;
  // The hook sees the signal of every GTK widget in the process and is set before open(), so the
  // first cards are not missed.
  const gulong hook = g_signal_add_emission_hook(
      g_signal_lookup("parent-set", GTK_TYPE_WIDGET), 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
        auto* widget = GTK_WIDGET(g_value_get_object(&values[0]));
        const std::string name = gtk_widget_get_name(widget);
        // GTK also emits the signal when a widget loses its parent; asking for the parent keeps
        // only those that join one.
        if (name.rfind("fitness-workout-move_", 0) == 0 && gtk_widget_get_parent(widget)) {
          static_cast<std::set<std::string>*>(data)->insert(name);
        }
        // TRUE keeps the hook in place; FALSE would remove it after the first emission.
        return TRUE;
      },
      &built, nullptr);
  open();
  waitFor("fitness-workout-progress");
  settle();
  // A few more layouts, in which cards built too early would be dropped.
  for (int frame = 0; frame < 5; ++frame) diro::testing::pumpFrame(window.window());
  // The hook holds a pointer to the local `built`, so it must be gone before the function returns.
  g_signal_remove_emission_hook(g_signal_lookup("parent-set", GTK_TYPE_WIDGET), hook);
  std::set<std::string> held;
  for (const DiroWorkoutItem& item : items) {
    if (!ui::findAllByKey(*page, "fitness-workout-" + item.exerciseId(), ui::Reach::all).empty()) {
      held.insert("fitness-workout-" + item.exerciseId());
    }
  }
  // Without this, two empty sets would pass the comparison below.
  EXPECT_FALSE(held.empty());
  EXPECT_LT(held.size(), items.size()) << "the cards far below the screen wait";
  // A card that was built and then dropped would be in `built` but not in `held`.
  EXPECT_EQ(built, held) << "every card built is still held";
}

// 759 pixels is a phone, 760 a tablet, and without a presentation a phone at any width.
TEST(FitnessLayoutTest, TheTabletLayoutStartsAt760PixelsUnderAPresentation) {
  // These tests have no fixture, so they set up home, HOME and the foods themselves. The order
  // matters: HOME is restored before its directory is deleted.
  diro::testing::TemporaryDirectory home{"fitness-home"};
  ScopedEnvironment homeVariable("HOME", home.path().string());
  FoodsAsset foods;
  struct Case {
    int width;
    bool presented;
    bool tablet;
  };
  // The first two cases sit on either side of the limit; the third is far above it but has no
  // presentation.
  for (const Case& c : {Case{759, true, false}, Case{760, true, true}, Case{1440, false, false}}) {
    SCOPED_TRACE(c.width);
    PresentedFitnessPage shown(c.width, 900, c.presented ? &diro::testing::allPresentations().front() : nullptr);
    DiroFitnessPage& page = shown.open("fitness-create-daily-plan");
    // The layout follows the width once it is allocated: a few painted frames later it stands.
    for (int frame = 0; frame < 3; ++frame) diro::testing::pumpFrame(shown.window.window());
    shown.waitFor("fitness-create-daily-plan");
    EXPECT_EQ(page.tabletLayout(), c.tablet);
    // The header must agree with what the page says of its own layout.
    EXPECT_EQ(maybeFind(shown.window, "fitness-tablet-header") != nullptr, c.tablet);
  }
}

// Turning to the tablet form moves the views, not builds them again: the search keeps its text.
TEST(FitnessLayoutTest, TheViewsKeepTheirStateWhenTheLayoutSwitches) {
  diro::testing::TemporaryDirectory home{"fitness-home"};
  ScopedEnvironment homeVariable("HOME", home.path().string());
  FoodsAsset foods;
  // 700 pixels is below the 760 limit, so the page starts in the phone form; the later resize to
  // 1000 takes it across.
  PresentedFitnessPage shown(700, 900, &diro::testing::allPresentations().front());
  DiroFitnessPage& page = shown.open("fitness-create-daily-plan");
  diro::testing::typeInto(find(shown.window, "fitness-search"), "push");
  shown.waitFor("fitness-exercise-push_up");
  // An assertion that stops the test: starting in the tablet form, it would prove nothing about
  // switching.
  ASSERT_FALSE(page.tabletLayout());
  shown.window.window().resize(1000, 900);
  ASSERT_TRUE(diro::testing::pumpUntil([&] { return page.tabletLayout(); }, "the tablet form"));
  shown.waitFor("fitness-tablet-header");
  // Views built anew would have an empty field and no result row for the search.
  EXPECT_EQ(find<Gtk::Entry>(shown.window, "fitness-search-input").get_text(), "push");
  EXPECT_TRUE(maybeFind(shown.window, "fitness-exercise-push_up"));
}

TEST(FitnessScreenshotTest, TheWorkoutListInEveryPresentation) {
  diro::testing::TemporaryDirectory home{"fitness-home"};
  ScopedEnvironment homeVariable("HOME", home.path().string());
  FoodsAsset foods;
  std::filesystem::create_directories(home / ".local/share/diro/fitness");
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // a page reads it. The three items show a started, an untouched and a finished exercise.
  std::ofstream(home / ".local/share/diro/fitness/state.json")
      << stateWith({DiroWorkoutItem("push_up", DiroRepetitions{12}, 3, 1), DiroWorkoutItem("forearm_plank", DiroDuration{45}, 2),
                    DiroWorkoutItem("burpee", DiroRepetitions{10}, 2, 2)})
             .toJson()
             .dump();
  struct Size {
    int width, height;
    const char* name;
  };
  for (const Size& size : {Size{360, 720, "fitness-workout-360x720"}, Size{1440, 900, "fitness-workout-1440x900"}}) {
    for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
      SCOPED_TRACE(look.name);
      PresentedFitnessPage shown(size.width, size.height, &look);
      // The started exercise still has sets to do, so its bar is a sure sign that the list is up.
      shown.open("fitness-complete-set-push_up");
      // Size and presentation both go into the name, which keeps the pictures apart.
      diro::testing::saveScreenshot(shown.window.window(), look.screenshotName(size.name));
    }
  }
}

TEST(FitnessScreenshotTest, TheBrowserAndTheDietInEveryPresentation) {
  for (const diro::testing::PresentationCase& look : diro::testing::allPresentations()) {
    SCOPED_TRACE(look.name);
    // Home and foods are made anew in each pass, so nothing saved under one presentation shows up
    // in the next.
    diro::testing::TemporaryDirectory home{"fitness-home"};
    ScopedEnvironment homeVariable("HOME", home.path().string());
    FoodsAsset foods;
    PresentedFitnessPage shown(360, 720, &look);
    shown.open("fitness-create-daily-plan");
    diro::testing::saveScreenshot(shown.window.window(), look.screenshotName("fitness-browser-360x720"));
    // This press does not settle by itself; the waits before it have already let the work end and
    // a frame be drawn.
    diro::testing::press(shown.window, "fitness-segment-diet");
    shown.waitFor("diet-generate");
    diro::testing::press(shown.window, "diet-generate");
    // The first ingredient shows that the diet has been made, so the picture is not taken too
    // early.
    shown.waitFor("diet-ingredient-0");
    diro::testing::saveScreenshot(shown.window.window(), look.screenshotName("fitness-diet-360x720"));
  }
}

}  // namespace
}  // namespace diro::wellbeing::testing
