/*
 * Reads phone number fields from JSON as trimmed text and joins the place names for display.
 */
#include <diro/sound/phone_records.h>

namespace diro::sound {
namespace {

std::string trim(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  // For " a b " first is 1 and the last kept position is 3, giving length 3 and "a b".
  return text.substr(first, text.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

}  // namespace

std::string diroPhoneText(const platform::Json& map, const char* key) {
  if (!map.is_object()) return "";
  auto found = map.find(key);
  if (found == map.end() || found->is_null()) return "";
  // Values that are not strings are kept as their JSON text, so the number 42 becomes "42".
  return trim(found->is_string() ? found->get<std::string>() : found->dump());
}

DiroPhoneNumber DiroPhoneNumber::fromMap(const platform::Json& map) {
  return {diroPhoneText(map, "phoneNumber"), diroPhoneText(map, "displayNumber"), diroPhoneText(map, "locality"),
          diroPhoneText(map, "region")};
}

// The comma appears only when both parts are present; if both are empty the result is empty.
std::string DiroPhoneNumber::location() const {
  if (locality.empty()) return region;
  if (region.empty()) return locality;
  return locality + ", " + region;
}

}  // namespace diro::sound
