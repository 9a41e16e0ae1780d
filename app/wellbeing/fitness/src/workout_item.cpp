/*
 * Turns workout items, their prescriptions and finished workouts into JSON and back, and keeps the
 * number of done sets within range. Reading accepts numbers outside the allowed ranges, and
 * validate() is a separate step that checks an item against its exercise. A count outside its
 * range may be stored, but completedSets() clamps it, and comparison, writing and set changes all
 * go through that clamp.
 */
#include <diro/wellbeing/workout_item.h>

#include <diro/wellbeing/exercise.h>

#include "fitness_json.h"

#include <algorithm>

namespace diro::wellbeing {

using platform::OrderedJson;

// The variant's index is cast directly, so the enumerators must stay in the same order as the
// variant's alternatives.
DiroPrescriptionKind kindOf(const DiroPrescription& prescription) {
  return static_cast<DiroPrescriptionKind>(prescription.index());
}

std::int64_t valueOf(const DiroPrescription& prescription) {
  return std::visit([](const auto& measure) { return measure.value; }, prescription);
}

const char* prescriptionKindName(DiroPrescriptionKind kind) {
  switch (kind) {
    case DiroPrescriptionKind::repetitions: return "repetitions";
    case DiroPrescriptionKind::duration: return "duration";
    case DiroPrescriptionKind::distance: return "distance";
  }
  return "repetitions";
}

OrderedJson prescriptionToJson(const DiroPrescription& prescription) {
  OrderedJson object = OrderedJson::object();
  object["kind"] = prescriptionKindName(kindOf(prescription));
  object["value"] = valueOf(prescription);
  return object;
}

// The kind is settled before the value is read, so an unknown kind is reported even if the value
// is bad too. Fractions are cut toward zero, 30.9 to 30, and the range is left to validate().
DiroPrescription prescriptionFromJson(const OrderedJson& object) {
  platform::requireObject(object, "The prescription");
  auto kind = object.find("kind");
  const std::string name = kind != object.end() && kind->is_string() ? kind->get<std::string>() : "";
  if (name == "repetitions") return DiroRepetitions{detail::requireTruncated(object, "value")};
  if (name == "duration") return DiroDuration{detail::requireTruncated(object, "value")};
  if (name == "distance") return DiroDistance{detail::requireTruncated(object, "value")};
  throw FormatError("Unknown workout prescription.");
}

std::int64_t DiroWorkoutItem::completedSets() const {
  // std::clamp is undefined when its upper bound lies below the lower one, so a negative sets_ is
  // raised to 0 first. With 3 sets, a recorded 7 reads as 3.
  return std::clamp<std::int64_t>(recordedCompletedSets_, 0, std::max<std::int64_t>(sets_, 0));
}

DiroWorkoutItem DiroWorkoutItem::withSetChange(int change) const {
  // Starts from the clamped count: 7 recorded of 3 sets, changed by -1, gives 2 and not 6.
  return DiroWorkoutItem(exerciseId_, prescription_, sets_, completedSets() + change);
}

void DiroWorkoutItem::validate(const DiroExercise& exercise) const {
  if (exercise.id != exerciseId_ || !exercise.allows(kindOf(prescription_))) {
    throw ArgumentError("This measurement does not fit the exercise.");
  }
  if (sets_ < 1 || sets_ > 99) throw ArgumentError("Sets must be 1\u201399.");
  const std::int64_t value = valueOf(prescription_);
  if (value < 1 || value > 86400) throw ArgumentError("Prescription must be positive and bounded.");
}

OrderedJson DiroWorkoutItem::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["exerciseId"] = exerciseId_;
  object["sets"] = sets_;
  object["completed"] = completed();
  object["completedSets"] = completedSets();
  object["prescription"] = prescriptionToJson(prescription_);
  return object;
}

DiroWorkoutItem DiroWorkoutItem::fromJson(const OrderedJson& object) {
  platform::requireObject(object, "The workout item");
  std::string exerciseId = platform::requireString(object, "exerciseId");
  const std::int64_t sets = detail::optionalTruncated(object, "sets").value_or(1);
  const bool completed = platform::optionalBool(object, "completed").value_or(false);
  // A stored completedSets wins. The completed flag only fills in when it is absent, so 3 sets
  // with completed true read as 3 done.
  const std::int64_t done = detail::optionalTruncated(object, "completedSets").value_or(completed ? sets : 0);
  DiroPrescription prescription = prescriptionFromJson(platform::requireObjectMember(object, "prescription"));
  return DiroWorkoutItem(std::move(exerciseId), prescription, sets, done);
}

bool DiroWorkoutItem::operator==(const DiroWorkoutItem& other) const {
  // Comparing clamped counts makes 7 of 3 equal to 3 of 3, so an item still equals its copy after
  // toJson() has written the clamped number.
  return exerciseId_ == other.exerciseId_ && prescription_ == other.prescription_ && sets_ == other.sets_ &&
         completedSets() == other.completedSets();
}

OrderedJson DiroCompletedWorkout::toJson() const {
  OrderedJson object = OrderedJson::object();
  object["completedAt"] = completedAt.toUtc().toIso8601();
  OrderedJson list = OrderedJson::array();
  for (const DiroWorkoutItem& item : items) list.push_back(item.toJson());
  object["items"] = std::move(list);
  return object;
}

DiroCompletedWorkout DiroCompletedWorkout::fromJson(const OrderedJson& object) {
  platform::requireObject(object, "The completed workout");
  DiroCompletedWorkout workout;
  workout.completedAt = DiroTimestamp::parse(platform::requireString(object, "completedAt"));
  for (const OrderedJson& item : platform::requireArray(object, "items")) {
    // An exception from one item abandons the whole workout, so no partial history entry is
    // returned.
    workout.items.push_back(DiroWorkoutItem::fromJson(item));
  }
  return workout;
}

}  // namespace diro::wellbeing
