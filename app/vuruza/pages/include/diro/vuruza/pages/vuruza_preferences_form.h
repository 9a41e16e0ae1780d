#pragma once

// The rules of the Vuruza preferences page without the toolkit: the 120 interests offered as
// chips, the options a search shows (own interests among them), and the form's texts read as
// new preferences.
//
//   std::optional<VuruzaPreferences> saved = vuruzaPreferencesFromForm({.area = " Oslo ", ...});
//   if (!saved) error = kVuruzaPreferencesInvalid;

#include <diro/vuruza/vuruza_records.h>

#include <optional>
#include <string>
#include <vector>

namespace diro::vuruza {

inline constexpr const char* kVuruzaPreferencesInvalid =
    "Enter an area, a radius from 1 to 2000 km, a valid spending limit and a three-letter currency.";

// The catalogue of interest names, in their listed order.
const std::vector<std::string>& vuruzaInterestCatalogue();

// The chips to show: the catalogue and every selected interest not in it, those whose lower-case
// form contains the lower-case search (not trimmed), sorted by character codes.
std::vector<std::string> vuruzaInterestOptions(const std::vector<std::string>& selected, const std::string& search);

// The label of a budget level (vuruzaBudgetLevels() gives them in order): "onceInLifetime" is
// "Once in a Lifetime"; the level itself for one that is unknown.
std::string vuruzaBudgetLabel(const std::string& level);

struct VuruzaPreferencesForm {
  std::string area;
  std::string radius;
  std::string budget = "inexpensive";
  std::string spend;
  std::string currency;
  std::vector<std::string> interests;
};

// The form's texts shown for `preferences` ("150.0" for a limit of 150, empty without one).
VuruzaPreferencesForm vuruzaPreferencesForm(const VuruzaPreferences& preferences);

// The preferences the form holds, or none when any field is refused: an empty area, a radius
// that is not a whole number from 1 to 2000, a limit that is no finite number of 0 or more, a
// currency that is not three letters (small ones are made capitals), a blank interest.
std::optional<VuruzaPreferences> vuruzaPreferencesFromForm(const VuruzaPreferencesForm& form);

}  // namespace diro::vuruza
