#pragma once

// DiroPreparedRecipe: a recipe prepared from a meal request by the recipe service, kept in the
// Fitness state (placed on a day, or saved to the personal menu) and only read there.

#include <diro/platform/json.h>
#include <diro/wellbeing/fitness_timestamp.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace diro::wellbeing {

struct DiroPreparedRecipe {
  std::string id;
  std::string title;
  std::string mealType;
  std::vector<std::string> ingredients;  // none blank; may be empty
  std::string body;
  std::vector<std::string> sourceBooks;  // none blank; may be empty
  DiroTimestamp preparedAt;              // written in the zone it is held in

  // All seven fields equal: texts exactly, the lists in order, the same instant and zone flag.
  bool operator==(const DiroPreparedRecipe&) const = default;
  std::size_t hash() const;

  platform::OrderedJson toJson() const;
  // Texts must be strings that are not blank, the lists arrays of such strings, and
  // "preparedAt" a date-time; anything else is a FormatError "Invalid prepared recipe.". The
  // texts are kept as written (untrimmed).
  static DiroPreparedRecipe fromJson(const platform::OrderedJson& object);
};

}  // namespace diro::wellbeing

template <>
struct std::hash<diro::wellbeing::DiroPreparedRecipe> {
  std::size_t operator()(const diro::wellbeing::DiroPreparedRecipe& recipe) const noexcept {
    return recipe.hash();
  }
};
