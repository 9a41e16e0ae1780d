#pragma once

// DiroFoodCatalog: the foods the meal generator chooses from, read from the packaged asset that
// lists diets with their foods in categories. The same food named in several diets, categories
// or spellings becomes one DiroFood that records its diets; its allergens come from its name.

#include <diro/platform/errors.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::wellbeing {

struct DiroFood {
  std::string id;                      // unique in the catalogue
  std::string name;                    // the first spelling met
  std::vector<std::string> diets;      // distinct, in the order first met
  std::vector<std::string> allergens;  // distinct, in allergen table order

  bool operator==(const DiroFood&) const = default;
};

class DiroFoodCatalog {
 public:
  // Where the application's packaged assets keep the catalogue.
  static constexpr const char* kAssetName = "assets/fitness/foods_across_50_diets.json";

  // The catalogue read from the asset's text; any malformed content is a FormatError and nothing
  // is kept.
  static DiroFoodCatalog fromJsonString(std::string_view text);

  // Sorted by id.
  const std::vector<DiroFood>& foods() const { return foods_; }

  // Lower-case; "&" read as "and"; every run of other characters than a-z and 0-9 one "_";
  // no "_" at either end ("Fish & Chips" gives fish_and_chips).
  static std::string foodIdOf(std::string_view name);
  // As the id, with spaces in place of "_" (the keys of the expansion table).
  static std::string expansionKeyOf(std::string_view name);
  // The allergen words a food's name carries, by plain substring search of the lower-cased name.
  static std::vector<std::string> allergensOf(std::string_view name);

 private:
  explicit DiroFoodCatalog(std::vector<DiroFood> foods) : foods_(std::move(foods)) {}

  std::vector<DiroFood> foods_;
};

}  // namespace diro::wellbeing
