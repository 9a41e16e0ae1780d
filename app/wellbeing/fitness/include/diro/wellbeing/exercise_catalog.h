#pragma once

// DiroExerciseCatalog: the 128 built-in exercises the Fitness screen browses, searches and builds
// workouts from. Every exercise is built in memory from a fixed name list by fixed rules (id,
// category, measurements, aliases, country tags, cited source, instructions); nothing is read
// from a file. The list, the id index and the search texts are each built once, on first use.

#include <diro/wellbeing/exercise.h>

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace diro::wellbeing {

class DiroExerciseCatalog {
 public:
  // The 128 exercises in name-list order.
  static const std::vector<DiroExercise>& all();
  // The exercise with that id ("push_up"), or null.
  static const DiroExercise* byId(std::string_view id);
  // The exercises whose search text (name, aliases, category, countries) contains the normalised
  // query, in catalogue order; all of them for a query that normalises to nothing.
  static std::vector<const DiroExercise*> search(std::string_view query);

  // Lower-case, every run of characters other than a-z and 0-9 one space, trimmed.
  static std::string normalize(std::string_view text);
  // The normalised text with spaces as "_" ("Bird-dog" gives bird_dog).
  static std::string idOf(std::string_view name);
};

namespace detail {

// One row of the step table: four step sentences of one exercise, in order.
struct ExerciseStepRow {
  std::string_view name;
  std::vector<std::string_view> steps;
};

// The steps of `name` from `table`; a StateError "Missing dedicated exercise instructions for
// <name>." when the name has no row or fewer than four steps.
std::vector<std::string> dedicatedSteps(std::string_view name, std::span<const ExerciseStepRow> table);

}  // namespace detail

}  // namespace diro::wellbeing
