#pragma once

// DiroDailyWorkoutPlan: a fresh random workout for one of six levels, over distinct catalogue
// exercises, each with the level's sets and repetitions (or 30 seconds for exercises that allow
// no repetitions). The first four levels draw from four exercise groups in turn; the top two
// from the bodyweight conditioning, cardio and core exercises.
//
//   std::vector<DiroWorkoutItem> workout = DiroDailyWorkoutPlan::generate(DiroWorkoutLevel::easy);

#include <diro/wellbeing/exercise.h>
#include <diro/wellbeing/workout_item.h>

#include <cstdint>
#include <random>
#include <string_view>
#include <vector>

namespace diro::wellbeing {

enum class DiroWorkoutLevel { easy, intermediate, hard, extreme, crucified, eternal };

struct DiroWorkoutLevelTraits {
  std::string_view label;  // "Easy" ... "Eternal"
  int exercises;
  int sets;
  int repetitions;
  int jumpingJackRepetitions;

  static const DiroWorkoutLevelTraits& of(DiroWorkoutLevel level);
};

class DiroDailyWorkoutPlan {
 public:
  // The source every shuffle draws from; tests pass one with a fixed seed.
  using RandomSource = std::mt19937_64;

  // A new workout from a source of its own, so repeated calls differ. A StateError "Not enough
  // distinct bodyweight exercises." when a top level cannot be filled.
  static std::vector<DiroWorkoutItem> generate(DiroWorkoutLevel level);
  static std::vector<DiroWorkoutItem> generate(DiroWorkoutLevel level, RandomSource& random);

  // The workout item of one exercise at a level, validated against the exercise.
  static DiroWorkoutItem itemFor(const DiroExercise& exercise, DiroWorkoutLevel level);
};

}  // namespace diro::wellbeing
