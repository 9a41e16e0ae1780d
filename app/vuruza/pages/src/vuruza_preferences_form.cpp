/*
 * Turns stored preferences into the plain texts of an edit form and back, and supplies the
 * interest choices and budget labels shown beside them. Going out, numbers become text; coming
 * back, the texts are trimmed, parsed and handed to the VuruzaPreferences constructor, which has
 * the last word. Bad input of any field the form checks ends in the same empty result, so a caller
 * learns that the form was refused but not which field caused it.
 */
#include <diro/vuruza/pages/vuruza_preferences_form.h>

#include <diro/platform/text_helpers.h>
#include <diro/platform/errors.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace diro::vuruza {
namespace {

std::string lower(std::string text) {
  // The cast matters because a plain char may be negative, and std::tolower is undefined for such
  // values.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A whole decimal number with an optional sign, blanks around it ignored.
std::optional<std::int64_t> wholeNumber(const std::string& text) {
  std::string digits = platform::diroTrimmedText(text);
  // std::from_chars does not accept a leading plus, so it is removed first: " +25 " gives 25.
  if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
  // Eighteen characters, a minus sign included, always fit into 64 bits.
  if (digits.empty() || digits.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Parsing has to reach the end of the text; "12km" stops at the k and is refused.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// A decimal number in the usual syntax (a point, an exponent; no comma), or none.
std::optional<double> realNumber(const std::string& text) {
  if (text.empty()) return std::nullopt;
  for (char c : text) {
    // The filter keeps out what strtod would otherwise take: leading blanks, hexadecimal numbers,
    // "inf" and "nan".
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) {
      return std::nullopt;
    }
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The filter looks at single characters only, so "12-5" gets past it; strtod then stops at the
  // minus and the text is refused here.
  if (end != text.c_str() + text.size()) return std::nullopt;
  return value;
}

// The shortest text that reads back as the same number, with ".0" for a whole one.
std::string realText(double value) {
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, end);
  // So 50 is written as "50.0", while "2.5" and "1e+25" stay as they are.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

const std::vector<std::string>& vuruzaInterestCatalogue() {
  // Built on the first call and shared afterwards. Entries are matched by their exact text, so
  // after rewording one, a stored choice with the old wording appears as an extra option beside
  // the new one.
  static const std::vector<std::string> catalogue = {
      "Meeting people", "Friendship", "Dating", "Family outings", "Community", "Volunteering", "Food",
      "Fine dining", "Street food", "Cooking", "Baking", "Coffee", "Tea", "Farmers markets", "Live music",
      "Jazz", "Classical music", "Opera", "Rock", "Gospel", "Concerts", "Singing", "Dancing", "Salsa",
      "Ballroom dancing", "Theater", "Comedy", "Cinema", "Film festivals", "Art", "Museums", "Painting",
      "Drawing", "Sculpture", "Photography", "Design", "Architecture", "Nature", "Hiking", "Walking",
      "Camping", "Birdwatching", "Gardens", "Wildlife", "Stargazing", "Beaches", "Swimming", "Snorkeling",
      "Diving", "Surfing", "Kayaking", "Sailing", "Fishing", "Cycling", "Running", "Climbing", "Yoga",
      "Fitness", "Tennis", "Golf", "Basketball", "Soccer", "Baseball", "Bowling", "Skating", "Skiing",
      "Snowboarding", "Horseback riding", "Sports events", "Travel", "Road trips", "Train journeys",
      "Cruises", "National parks", "Historic towns", "Language learning", "History", "Science", "Astronomy",
      "Technology", "Robotics", "Coding", "Literature", "Poetry", "Writing", "Book clubs", "Libraries",
      "Lectures", "Workshops", "Faith", "Zozaziian fellowship", "Church events", "Retreats", "Service",
      "Spiritual reflection", "Crafts", "Pottery", "Woodworking", "Sewing", "Gardening", "Flower arranging",
      "Jewelry making", "Board games", "Chess", "Puzzles", "Escape rooms", "Trivia", "Video games",
      "Festivals", "Aquariums", "Zoos", "Amusement parks", "Wellness", "Quiet time", "Personal growth",
      "Adventure", "Learning new skills", "Local culture", "Cultural exchange", "Celebrations"};
  return catalogue;
}

std::vector<std::string> vuruzaInterestOptions(const std::vector<std::string>& selected, const std::string& search) {
  std::vector<std::string> options = vuruzaInterestCatalogue();
  for (const std::string& interest : selected) {
    // Chosen interests outside the catalogue are added, otherwise the user could not see or
    // deselect them.
    if (std::find(options.begin(), options.end(), interest) == options.end()) options.push_back(interest);
  }
  const std::string needle = lower(search);
  // Matching ignores case and accepts any part of the text; an empty search keeps every option.
  std::erase_if(options, [&](const std::string& option) { return lower(option).find(needle) == std::string::npos; });
  // The order is by byte, capitals before small letters. With "seafood" selected, a search for
  // "FOOD" gives "Food", "Street food", "seafood".
  std::sort(options.begin(), options.end());
  return options;
}

std::string vuruzaBudgetLabel(const std::string& level) {
  if (level == "free") return "Free";
  if (level == "inexpensive") return "Inexpensive";
  if (level == "moderate") return "Moderate";
  if (level == "expensive") return "Expensive";
  if (level == "onceInLifetime") return "Once in a Lifetime";
  // A level without a line above is shown by its raw code, so a new level needs its label added
  // here.
  return level;
}

VuruzaPreferencesForm vuruzaPreferencesForm(const VuruzaPreferences& preferences) {
  // An unset spending limit becomes an empty text, which vuruzaPreferencesFromForm reads back as
  // unset.
  return VuruzaPreferencesForm{.area = preferences.area(),
                               .radius = std::to_string(preferences.radiusKm()),
                               .budget = preferences.budget(),
                               .spend = preferences.maxSpend() ? realText(*preferences.maxSpend()) : std::string(),
                               .currency = preferences.currency(),
                               .interests = preferences.interests()};
}

std::optional<VuruzaPreferences> vuruzaPreferencesFromForm(const VuruzaPreferencesForm& form) {
  VuruzaPreferencesFields fields;
  const std::string spend = platform::diroTrimmedText(form.spend);
  // A blank limit is allowed and leaves maxSpend unset, whereas text that is not a number refuses
  // the whole form.
  if (!spend.empty()) {
    std::optional<double> limit = realNumber(spend);
    if (!limit) return std::nullopt;
    fields.maxSpend = *limit;
  }
  fields.area = platform::diroTrimmedText(form.area);
  if (fields.area.empty()) return std::nullopt;
  std::optional<std::int64_t> radius = wholeNumber(form.radius);
  if (!radius) return std::nullopt;
  fields.radiusKm = *radius;
  fields.interests = form.interests;
  fields.budget = form.budget;
  fields.currency = platform::diroTrimmedText(form.currency);
  // Typing " usd " therefore stores "USD".
  for (char& c : fields.currency) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The form has no such choice, so preferences built here carry false whatever the ones it was
  // filled from had.
  fields.travel = false;
  try {
    return VuruzaPreferences(std::move(fields));
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

}  // namespace diro::vuruza
