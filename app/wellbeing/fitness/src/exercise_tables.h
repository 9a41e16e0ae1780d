#pragma once

// The catalogue's written content: four steps for every exercise, and the full instruction rows
// of the exercises that need more than the general guidance.

#include <diro/wellbeing/exercise_catalog.h>

#include <span>
#include <string_view>
#include <vector>

namespace diro::wellbeing::detail {

std::span<const ExerciseStepRow> exerciseStepTable();

struct ExerciseOverrideRow {
  std::string_view name;
  std::string_view alignment;
  std::string_view breathing;
  std::vector<std::string_view> commonMistakes;
  std::string_view repGuidance;
  std::vector<std::string_view> safetyCautions;
  std::string_view tempo;
  std::vector<std::string_view> variations;
};

std::span<const ExerciseOverrideRow> exerciseOverrideTable();

}  // namespace diro::wellbeing::detail
