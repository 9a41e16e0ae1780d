#pragma once

// One entry of a workout (an exercise, what one set asks for, how many sets and how many are
// done) and a finished workout.

#include <diro/platform/json.h>
#include <diro/wellbeing/fitness_timestamp.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace diro::wellbeing {

struct DiroExercise;

// The measurements an exercise can be prescribed in.
enum class DiroPrescriptionKind { repetitions, duration, distance };

struct DiroRepetitions {
  std::int64_t value = 0;  // repetitions per set
  bool operator==(const DiroRepetitions&) const = default;
};
struct DiroDuration {
  std::int64_t value = 0;  // seconds per set
  bool operator==(const DiroDuration&) const = default;
};
struct DiroDistance {
  std::int64_t value = 0;  // metres per set
  bool operator==(const DiroDistance&) const = default;
};
using DiroPrescription = std::variant<DiroRepetitions, DiroDuration, DiroDistance>;

DiroPrescriptionKind kindOf(const DiroPrescription& prescription);
std::int64_t valueOf(const DiroPrescription& prescription);
// "repetitions", "duration", "distance".
const char* prescriptionKindName(DiroPrescriptionKind kind);

platform::OrderedJson prescriptionToJson(const DiroPrescription& prescription);
// A FormatError "Unknown workout prescription." for any other kind; the value is truncated.
DiroPrescription prescriptionFromJson(const platform::OrderedJson& object);

class DiroWorkoutItem {
 public:
  DiroWorkoutItem(std::string exerciseId, DiroPrescription prescription, std::int64_t sets,
                  std::int64_t recordedCompletedSets = 0)
      : exerciseId_(std::move(exerciseId)),
        prescription_(prescription),
        sets_(sets),
        recordedCompletedSets_(recordedCompletedSets) {}

  const std::string& exerciseId() const { return exerciseId_; }
  const DiroPrescription& prescription() const { return prescription_; }
  std::int64_t sets() const { return sets_; }
  // The recorded count kept within 0..sets (0 when sets is below 1).
  std::int64_t completedSets() const;
  bool completed() const { return sets_ > 0 && completedSets() == sets_; }
  std::int64_t remainingSets() const { return sets_ - completedSets(); }

  // The same item with `change` added to its completed sets (saturating at 0 and sets).
  DiroWorkoutItem withSetChange(int change) const;

  // Checks the item against a catalogue exercise; an ArgumentError "This measurement does not
  // fit the exercise.", "Sets must be 1–99." or "Prescription must be positive and bounded.".
  void validate(const DiroExercise& exercise) const;

  platform::OrderedJson toJson() const;
  static DiroWorkoutItem fromJson(const platform::OrderedJson& object);

  bool operator==(const DiroWorkoutItem& other) const;

 private:
  std::string exerciseId_;
  DiroPrescription prescription_;
  std::int64_t sets_;
  std::int64_t recordedCompletedSets_;
};

struct DiroCompletedWorkout {
  DiroTimestamp completedAt;
  std::vector<DiroWorkoutItem> items;  // the workout as it was when finished

  platform::OrderedJson toJson() const;
  static DiroCompletedWorkout fromJson(const platform::OrderedJson& object);
  bool operator==(const DiroCompletedWorkout&) const = default;
};

}  // namespace diro::wellbeing
