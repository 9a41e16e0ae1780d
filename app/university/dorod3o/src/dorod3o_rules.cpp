/*
 * Holds the checks that the Dorod 3O records and client apply to JSON values. Each one returns the
 * value in its C++ type or throws FormatError with a fixed message, and none corrects or shortens
 * its input.
 */
#include <diro/university/dorod3o/dorod3o_rules.h>

#include <diro/platform/errors.h>
#include <diro/platform/pattern_cache.h>
#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <cmath>
#include <regex>

namespace diro::university {

// Length counts UTF-16 units, so an emoji outside the basic plane counts as 2. Blank text is
// refused, and accepted text is returned untrimmed.
std::string microText(const OrderedJson& value, int maximum) {
  if (!value.is_string()) throw FormatError(kDorod3oInvalidText);
  const std::string& text = value.get_ref<const std::string&>();
  if (platform::diroIsBlank(text) || platform::utf16Length(text) > maximum) throw FormatError(kDorod3oInvalidText);
  return text;
}

std::string microId(const OrderedJson& value) {
  std::string text = microText(value, 128);
  if (!std::regex_match(text, platform::diroPattern("^[a-zA-Z0-9_-]+$"))) throw FormatError(kDorod3oInvalidId);
  return text;
}

OrderedJson microObject(const OrderedJson& value) {
  if (!value.is_object()) throw FormatError(kDorod3oInvalidObject);
  return value;
}

std::vector<std::string> microStrings(const OrderedJson& value, int itemMaximum, std::size_t listMaximum) {
  if (!value.is_array() || value.size() > listMaximum) throw FormatError(kDorod3oInvalidList);
  std::vector<std::string> items;
  items.reserve(value.size());
  for (const OrderedJson& item : value) items.push_back(microText(item, itemMaximum));
  return items;
}

// Integers are accepted too. The finite test matters for scenarios built from local doubles, where
// NaN would slip past both comparisons.
double microNumber(const OrderedJson& value, double maximum) {
  if (!value.is_number()) throw FormatError(kDorod3oInvalidNumber);
  const double number = value.get<double>();
  if (!std::isfinite(number) || number < 0 || number > maximum) throw FormatError(kDorod3oInvalidNumber);
  return number;
}

// Only JSON integers count: 3 passes, 3.0 is refused.
std::int64_t microCount(const OrderedJson& value, std::int64_t minimum, std::int64_t maximum) {
  if (!value.is_number_integer()) throw FormatError(kDorod3oInvalidCount);
  // Compared as unsigned before the cast: 18446744073709551615 would otherwise turn into -1 and
  // could pass a negative minimum.
  if (value.is_number_unsigned()) {
    const std::uint64_t count = value.get<std::uint64_t>();
    if (maximum < 0 || count > static_cast<std::uint64_t>(maximum) ||
        (minimum > 0 && count < static_cast<std::uint64_t>(minimum))) {
      throw FormatError(kDorod3oInvalidCount);
    }
    return static_cast<std::int64_t>(count);
  }
  const std::int64_t count = value.get<std::int64_t>();
  if (count < minimum || count > maximum) throw FormatError(kDorod3oInvalidCount);
  return count;
}

// An explicit null is treated like a missing key.
bool microFlag(const OrderedJson& value, std::optional<bool> whenAbsent) {
  if (value.is_null() && whenAbsent) return *whenAbsent;
  if (!value.is_boolean()) throw FormatError(kDorod3oInvalidFlag);
  return value.get<bool>();
}

// The result refers into the map or to a shared null, so the map must outlive it; don't pass a
// temporary and keep the reference.
const OrderedJson& dorod3oField(const OrderedJson& map, std::string_view key) {
  static const OrderedJson absent;
  if (!map.is_object()) return absent;
  const auto found = map.find(key);
  return found == map.end() ? absent : *found;
}

}  // namespace diro::university
