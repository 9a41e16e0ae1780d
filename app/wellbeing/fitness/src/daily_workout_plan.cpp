/*
 * Picks distinct exercises at random for a level and turns each into a workout item with that
 * level's numbers. The two top levels draw from a filtered list of the catalogue, the others from
 * four hand-written groups visited in turn; both paths end in itemFor, which chooses the
 * measurement and validates the item. Chance comes solely from the source passed down by
 * reference, so the order of the shuffles decides what a seed yields. A level that cannot be
 * filled throws rather than giving a shorter workout.
 */
#include <diro/wellbeing/daily_workout_plan.h>

#include <diro/wellbeing/exercise_catalog.h>

#include <algorithm>
#include <array>

namespace diro::wellbeing {
namespace {

using Names = std::vector<std::string_view>;

// Indexed by the enumerator's value, so the rows must stay in the order of DiroWorkoutLevel.
const std::array<DiroWorkoutLevelTraits, 6> kLevels = {{
    {"Easy", 3, 1, 10, 20},
    {"Intermediate", 5, 2, 20, 30},
    {"Hard", 7, 3, 30, 40},
    {"Extreme", 10, 5, 40, 50},
    {"Crucified", 20, 10, 50, 75},
    {"Eternal", 40, 20, 60, 100},
}};

// The four groups of the first four levels: base names, names added from intermediate up, and
// names added for hard and extreme.
struct Group {
  Names base;
  Names fromIntermediate;
  Names hardAndExtreme;
};

// Every entry must be spelled exactly as in the catalogue, or exerciseNamed throws when it is
// drawn. Each name stands in one group only, which keeps a workout free of repeats.
const Group kGroups[] = {
    // Legs and hips.
    {{"Air Squat", "Squat to Reach", "Glute Bridge", "Tibialis Raise"},
     {"Reverse Lunge", "Split Squat", "Lateral Lunge"},
     {"Bodyweight Single-leg Romanian Deadlift", "Cossack Squat"}},
    // Core.
    {{"Dead Bug", "Bird-dog", "Heel Tap"},
     {"Forearm Plank", "Reverse Crunch", "Bicycle Crunch"},
     {"Side Plank", "Hollow Body Hold", "Flutter Kick"}},
    // Cardio.
    {{"Power March", "Lateral Step Jack", "Skater Step", "Jumping Jack"},
     {"Jog in Place", "Fast Feet"},
     {"High Knees", "Mountain Climber", "Burpee"}},
    // Upper body.
    {{"Scapular Push-up"},
     {"Push-up", "Plank Shoulder Tap"},
     {"Pike Push-up", "Close-grip Push-up", "Hand-release Push-up"}},
};

// Advanced or equipment-dependent exercises the long top-level workouts leave out.
const Names kExcludedFromTopLevels = {
    "shrimp_squat", "reverse_nordic_curl", "single_leg_glute_bridge", "single_leg_calf_raise", "arch_body_hold",
    "tuck_l_sit_hold", "ski_abs", "lateral_bound", "nordic_hamstring_curl", "copenhagen_adduction_hold",
    "archer_push_up", "sphinx_push_up", "pseudo_planche_push_up", "squat_jump", "decline_push_up",
    "incline_push_up", "rear_foot_elevated_split_squat", "hamstring_walkout"};

bool among(std::string_view value, const Names& names) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

const DiroExercise& exerciseNamed(std::string_view name) {
  const DiroExercise* exercise = DiroExerciseCatalog::byId(DiroExerciseCatalog::idOf(name));
  // Ids ignore case and punctuation, so the name is compared too: "Push up" would find push_up but
  // fail here against "Push-up".
  if (!exercise || exercise->name != name) {
    throw StateError("The workout groups name an exercise the catalogue lacks: " + std::string(name) + ".");
  }
  return *exercise;
}

std::vector<DiroWorkoutItem> fromGroups(DiroWorkoutLevel level, DiroDailyWorkoutPlan::RandomSource& random) {
  const bool fromIntermediate = level != DiroWorkoutLevel::easy;
  const bool hardOrExtreme = level == DiroWorkoutLevel::hard || level == DiroWorkoutLevel::extreme;
  std::vector<Names> groups;
  for (const Group& group : kGroups) {
    // The additions build up: the upper body group has 1 name on easy, 3 on intermediate and 6 on
    // hard or extreme.
    Names names = group.base;
    if (fromIntermediate) names.insert(names.end(), group.fromIntermediate.begin(), group.fromIntermediate.end());
    if (hardOrExtreme) names.insert(names.end(), group.hardAndExtreme.begin(), group.hardAndExtreme.end());
    std::shuffle(names.begin(), names.end(), random);
    groups.push_back(std::move(names));
  }
  // Easy takes three names from four groups, so this shuffle decides which group is left out; on
  // intermediate it decides which group gives two.
  std::shuffle(groups.begin(), groups.end(), random);

  std::vector<DiroWorkoutItem> items;
  const int count = DiroWorkoutLevelTraits::of(level).exercises;
  for (int i = 0; i < count; ++i) {
    // This must be a reference: names are popped from the stored group, so none comes up twice.
    // Extreme takes its 10 names as 3, 3, 2 and 2, and its smallest group holds 6.
    Names& group = groups[static_cast<std::size_t>(i) % groups.size()];
    if (group.empty()) throw StateError("Not enough distinct bodyweight exercises.");
    const std::string_view name = group.back();
    group.pop_back();
    items.push_back(DiroDailyWorkoutPlan::itemFor(exerciseNamed(name), level));
  }
  return items;
}

std::vector<DiroWorkoutItem> fromCandidates(DiroWorkoutLevel level, DiroDailyWorkoutPlan::RandomSource& random) {
  std::vector<const DiroExercise*> candidates;
  for (const DiroExercise& exercise : DiroExerciseCatalog::all()) {
    const bool bodyweight =
        exercise.category == "Conditioning" || exercise.category == "Cardio" || exercise.category == "Abs";
    const bool measurable = exercise.allows(DiroPrescriptionKind::repetitions) || exercise.allows(DiroPrescriptionKind::duration);
    // The exclusions are ids, not names. The catalogue's rules leave 49 candidates and eternal
    // needs 40, so a tenth further exclusion would make that level throw below.
    if (bodyweight && measurable && !among(exercise.id, kExcludedFromTopLevels)) candidates.push_back(&exercise);
  }
  std::shuffle(candidates.begin(), candidates.end(), random);
  const auto count = static_cast<std::size_t>(DiroWorkoutLevelTraits::of(level).exercises);
  if (candidates.size() < count) throw StateError("Not enough distinct bodyweight exercises.");

  std::vector<DiroWorkoutItem> items;
  for (std::size_t i = 0; i < count; ++i) items.push_back(DiroDailyWorkoutPlan::itemFor(*candidates[i], level));
  return items;
}

}  // namespace

const DiroWorkoutLevelTraits& DiroWorkoutLevelTraits::of(DiroWorkoutLevel level) {
  // at() throws std::out_of_range for a value outside the enumerators.
  return kLevels.at(static_cast<std::size_t>(level));
}

std::vector<DiroWorkoutItem> DiroDailyWorkoutPlan::generate(DiroWorkoutLevel level) {
  std::random_device entropy;
  std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
  RandomSource random(seed);
  return generate(level, random);
}

std::vector<DiroWorkoutItem> DiroDailyWorkoutPlan::generate(DiroWorkoutLevel level, RandomSource& random) {
  if (level == DiroWorkoutLevel::crucified || level == DiroWorkoutLevel::eternal) return fromCandidates(level, random);
  return fromGroups(level, random);
}

DiroWorkoutItem DiroDailyWorkoutPlan::itemFor(const DiroExercise& exercise, DiroWorkoutLevel level) {
  const DiroWorkoutLevelTraits& traits = DiroWorkoutLevelTraits::of(level);
  // Thirty seconds stands unless repetitions are allowed: at hard, Forearm Plank gets 30 seconds,
  // Push-up 30 repetitions and Jumping Jack 40.
  DiroPrescription prescription = DiroDuration{30};
  if (exercise.allows(DiroPrescriptionKind::repetitions)) {
    prescription = DiroRepetitions{exercise.id == "jumping_jack" ? traits.jumpingJackRepetitions : traits.repetitions};
  }
  DiroWorkoutItem item(exercise.id, prescription, traits.sets);
  item.validate(exercise);
  return item;
}

}  // namespace diro::wellbeing
