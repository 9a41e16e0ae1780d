/*
 * Generates many workout plans from fixed seeds and checks their size, their prescriptions and the
 * pool of exercises they draw from. The four lower levels are checked against a table of exercise
 * groups, the two top levels against the catalogue's categories and a list of excluded ids. Both
 * tests pass each plan through expectPrescriptions() and collect the drawn ids over all runs, so
 * that the exact size of each pool can be compared at the end. A last test covers labels, seeding
 * and unseeded calls.
 */
#include <diro/wellbeing/daily_workout_plan.h>

#include <diro/wellbeing/exercise_catalog.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace diro::wellbeing {
namespace {

using Level = DiroWorkoutLevel;

// The pool sizes below are exact, so there must be enough runs for every exercise of a pool to
// turn up at least once. Lowering this can make those checks fail with nothing wrong in the
// generator.
constexpr int kRuns = 300;

// The groups as the first four levels may draw them, by exercise id.
std::map<std::string, int> groupOfEveryName() {
  // The position of a list is its group number, 0 to 3. The lists hold 9, 9, 9 and 6 names, 33 in
  // all, which is also the pool size expected for the hard level.
  const std::vector<std::vector<std::string>> groups = {
      {"Air Squat", "Squat to Reach", "Glute Bridge", "Tibialis Raise", "Reverse Lunge", "Split Squat",
       "Lateral Lunge", "Bodyweight Single-leg Romanian Deadlift", "Cossack Squat"},
      {"Dead Bug", "Bird-dog", "Heel Tap", "Forearm Plank", "Reverse Crunch", "Bicycle Crunch", "Side Plank",
       "Hollow Body Hold", "Flutter Kick"},
      {"Power March", "Lateral Step Jack", "Skater Step", "Jumping Jack", "Jog in Place", "Fast Feet", "High Knees",
       "Mountain Climber", "Burpee"},
      {"Scapular Push-up", "Push-up", "Plank Shoulder Tap", "Pike Push-up", "Close-grip Push-up",
       "Hand-release Push-up"},
  };
  std::map<std::string, int> groupOf;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (const std::string& name : groups[g]) groupOf[DiroExerciseCatalog::idOf(name)] = static_cast<int>(g);
  }
  return groupOf;
}

// Catalogue ids, not display names. The three categories allowed at the top levels hold 41, 12 and
// 14 exercises, 67 together, and taking away these 18 leaves the 49 expected below.
const std::set<std::string> kExcluded = {
    "shrimp_squat", "reverse_nordic_curl", "single_leg_glute_bridge", "single_leg_calf_raise", "arch_body_hold",
    "tuck_l_sit_hold", "ski_abs", "lateral_bound", "nordic_hamstring_curl", "copenhagen_adduction_hold",
    "archer_push_up", "sphinx_push_up", "pseudo_planche_push_up", "squat_jump", "decline_push_up",
    "incline_push_up", "rear_foot_elevated_split_squat", "hamstring_walkout"};

// Checks what every generated item must be: a catalogue exercise, the level's sets, the level's
// repetitions (Jumping Jack's own) or 30 seconds for an exercise that allows no repetitions.
void expectPrescriptions(const std::vector<DiroWorkoutItem>& items, Level level) {
  const DiroWorkoutLevelTraits& traits = DiroWorkoutLevelTraits::of(level);
  std::set<std::string> ids;
  for (const DiroWorkoutItem& item : items) {
    const DiroExercise* exercise = DiroExerciseCatalog::byId(item.exerciseId());
    // A failed ASSERT leaves this helper only, and the calling test carries on with its next
    // statement.
    ASSERT_NE(exercise, nullptr);
    ids.insert(item.exerciseId());
    EXPECT_EQ(item.sets(), traits.sets);
    EXPECT_EQ(item.completedSets(), 0);
    // Repetitions take precedence: an exercise that allows both repetitions and duration must not
    // come out with a time.
    if (exercise->allows(DiroPrescriptionKind::repetitions)) {
      const int expected = item.exerciseId() == "jumping_jack" ? traits.jumpingJackRepetitions : traits.repetitions;
      // The expected value is wrapped in the variant type so that kind and number are compared
      // together; 30 repetitions would not equal 30 seconds.
      EXPECT_EQ(item.prescription(), DiroPrescription(DiroRepetitions{expected})) << item.exerciseId();
    } else {
      EXPECT_EQ(item.prescription(), DiroPrescription(DiroDuration{30})) << item.exerciseId();
    }
  }
  // An empty list would pass this too, so callers assert the number of items first.
  EXPECT_EQ(ids.size(), items.size()) << "an exercise repeats";
}

TEST(DailyWorkoutPlanTest, GroupedLevelsDrawEachGroupInTurn) {
  const std::map<std::string, int> groupOf = groupOfEveryName();
  struct Case {
    Level level;
    std::vector<int> itemsPerGroup;  // sorted
  };
  // Drawing from the groups in turn keeps their counts within one of each other. Easy has 3 items,
  // so one group gets none; extreme has 10, which split into 2, 2, 3 and 3.
  const Case cases[] = {
      {Level::easy, {0, 1, 1, 1}},
      {Level::intermediate, {1, 1, 1, 2}},
      {Level::hard, {1, 2, 2, 2}},
      {Level::extreme, {2, 2, 3, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(DiroWorkoutLevelTraits::of(c.level).label));
    std::set<std::string> drawn;
    for (int run = 0; run < kRuns; ++run) {
      DiroDailyWorkoutPlan::RandomSource random(static_cast<std::uint64_t>(run));
      const std::vector<DiroWorkoutItem> items = DiroDailyWorkoutPlan::generate(c.level, random);
      ASSERT_EQ(items.size(), static_cast<std::size_t>(DiroWorkoutLevelTraits::of(c.level).exercises));
      expectPrescriptions(items, c.level);
      std::vector<int> perGroup(4, 0);
      for (const DiroWorkoutItem& item : items) {
        // Checked first because at() on the next line throws for an id outside the table.
        ASSERT_TRUE(groupOf.contains(item.exerciseId())) << item.exerciseId();
        ++perGroup[static_cast<std::size_t>(groupOf.at(item.exerciseId()))];
        drawn.insert(item.exerciseId());
      }
      // Which groups get the extra item is not fixed, so the counts are compared in sorted order.
      std::sort(perGroup.begin(), perGroup.end());
      EXPECT_EQ(perGroup, c.itemsPerGroup);
    }
    // Names of the higher columns never reach the lower levels.
    if (c.level == Level::easy) EXPECT_EQ(drawn.size(), 12u);
    if (c.level == Level::intermediate) EXPECT_EQ(drawn.size(), 22u);
    // All 33 names of the table are reached here. Extreme has no size check of its own, but the
    // lookup above confines it to the same names.
    if (c.level == Level::hard) EXPECT_EQ(drawn.size(), 33u);
  }
}

TEST(DailyWorkoutPlanTest, TopLevelsDrawDistinctBodyweightExercisesAndLeaveOutTheAdvancedOnes) {
  for (Level level : {Level::crucified, Level::eternal}) {
    SCOPED_TRACE(std::string(DiroWorkoutLevelTraits::of(level).label));
    std::set<std::string> drawn;
    for (int run = 0; run < kRuns; ++run) {
      // Seeds run from 1000 to 1299, apart from the 0 to 299 of the grouped levels.
      DiroDailyWorkoutPlan::RandomSource random(static_cast<std::uint64_t>(run) + 1000);
      const std::vector<DiroWorkoutItem> items = DiroDailyWorkoutPlan::generate(level, random);
      ASSERT_EQ(items.size(), static_cast<std::size_t>(DiroWorkoutLevelTraits::of(level).exercises));
      expectPrescriptions(items, level);
      for (const DiroWorkoutItem& item : items) {
        EXPECT_FALSE(kExcluded.contains(item.exerciseId())) << item.exerciseId();
        const std::string& category = DiroExerciseCatalog::byId(item.exerciseId())->category;
        EXPECT_TRUE(category == "Conditioning" || category == "Cardio" || category == "Abs") << category;
        drawn.insert(item.exerciseId());
      }
    }
    EXPECT_EQ(drawn.size(), 49u);
    EXPECT_TRUE(drawn.contains("jumping_jack"));
    EXPECT_TRUE(drawn.contains("bear_crawl"));
  }
  const DiroExercise& bearCrawl = *DiroExerciseCatalog::byId("bear_crawl");
  EXPECT_EQ(DiroDailyWorkoutPlan::itemFor(bearCrawl, Level::eternal).prescription(), DiroPrescription(DiroDuration{30}));
  const DiroExercise& jumpingJack = *DiroExerciseCatalog::byId("jumping_jack");
  EXPECT_EQ(DiroDailyWorkoutPlan::itemFor(jumpingJack, Level::eternal).prescription(),
            DiroPrescription(DiroRepetitions{100}));
}

TEST(DailyWorkoutPlanTest, LevelsCarryTheirLabelsAndUnseededCallsDiffer) {
  const char* labels[] = {"Easy", "Intermediate", "Hard", "Extreme", "Crucified", "Eternal"};
  // The cast ties the labels to the order in which the levels are declared, so reordering the enum
  // breaks this check.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(DiroWorkoutLevelTraits::of(static_cast<Level>(i)).label, labels[i]);

  // Forty of forty-nine exercises in the same order twice is as good as impossible.
  EXPECT_NE(DiroDailyWorkoutPlan::generate(Level::eternal), DiroDailyWorkoutPlan::generate(Level::eternal));
  // Each call gets its own source with the same seed, so neither call's draws can affect the
  // other, whichever is evaluated first.
  DiroDailyWorkoutPlan::RandomSource first(7);
  DiroDailyWorkoutPlan::RandomSource second(7);
  EXPECT_EQ(DiroDailyWorkoutPlan::generate(Level::hard, first), DiroDailyWorkoutPlan::generate(Level::hard, second));
}

}  // namespace
}  // namespace diro::wellbeing
