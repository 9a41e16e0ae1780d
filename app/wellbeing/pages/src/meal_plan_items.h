#pragma once

// One line of the meal plan sections that both Diet views end with.

#include <string>

namespace diro::wellbeing {

struct PlanItem {
  enum class Kind { space, title, day, dayHeading, meal, note, heading };
  Kind kind = Kind::note;
  std::string key;     // the row's key, and the element key where the line has one
  std::string text;
  std::string detail;  // a planned meal's ingredient names
  int height = 0;      // the height of a space
  bool operator==(const PlanItem&) const = default;
};

}  // namespace diro::wellbeing
