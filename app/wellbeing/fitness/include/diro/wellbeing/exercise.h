#pragma once

// One exercise of the built-in catalogue, with its instructions and cited source.

#include <diro/wellbeing/workout_item.h>

#include <algorithm>
#include <string>
#include <vector>

namespace diro::wellbeing {

struct DiroExerciseInstructions {
  std::vector<std::string> steps;  // at least four, in order
  std::string breathing;
  std::string tempo;
  std::vector<std::string> commonMistakes;
  std::vector<std::string> safetyCautions;
  std::vector<std::string> variations;  // easier to harder
  std::string alignment;
  std::string repGuidance;
};

struct DiroFitnessSource {
  std::string title;  // the citation line shown to the user
  std::string url;
};

struct DiroExercise {
  std::string id;
  std::string name;
  std::vector<std::string> aliases;  // ordered, distinct
  std::string category;  // "Conditioning", "Cardio", "Abs", "Martial arts", "Resistance bands"
  std::vector<std::string> countries;  // ordered, distinct
  std::vector<DiroPrescriptionKind> prescriptionKinds;  // ordered, distinct
  DiroExerciseInstructions instructions;
  std::vector<DiroFitnessSource> sources;  // exactly one

  bool allows(DiroPrescriptionKind kind) const {
    return std::find(prescriptionKinds.begin(), prescriptionKinds.end(), kind) != prescriptionKinds.end();
  }
};

}  // namespace diro::wellbeing
