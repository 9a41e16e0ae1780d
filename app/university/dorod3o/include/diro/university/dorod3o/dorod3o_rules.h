#pragma once

// The checks every value from the Dorod 3O Brain passes before anything uses it. Each rule
// takes one decoded JSON value and returns it in its checked form, or throws a FormatError with
// the rule's sentence. An absent key reads as null (dorod3oField), which every rule without a
// default refuses. Lengths count UTF-16 code units.
//
//   std::string name = microText(dorod3oField(map, "entity_name"), 100);
//   double energy = microNumber(dorod3oField(map, "energy"), 100);

#include <diro/platform/json.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::university {

using platform::OrderedJson;

inline constexpr const char* kDorod3oInvalidText = "Invalid Dorod 3O text.";
inline constexpr const char* kDorod3oInvalidId = "Invalid experience identifier.";
inline constexpr const char* kDorod3oInvalidObject = "Invalid Dorod 3O object.";
inline constexpr const char* kDorod3oInvalidList = "Invalid Dorod 3O list.";
inline constexpr const char* kDorod3oInvalidNumber = "Invalid Dorod 3O number.";
inline constexpr const char* kDorod3oInvalidCount = "Invalid Dorod 3O count.";
inline constexpr const char* kDorod3oInvalidFlag = "Invalid Dorod 3O flag.";

// A string that is not blank and at most `maximum` units long (untrimmed); returned unchanged.
std::string microText(const OrderedJson& value, int maximum = 1000);
// microText of at most 128 units made only of ASCII letters, digits, "_" and "-".
std::string microId(const OrderedJson& value);
// A JSON object, copied.
OrderedJson microObject(const OrderedJson& value);
// A list of at most `listMaximum` items, each microText of at most `itemMaximum`.
std::vector<std::string> microStrings(const OrderedJson& value, int itemMaximum, std::size_t listMaximum = 100);
// A finite JSON number from 0 to `maximum`.
double microNumber(const OrderedJson& value, double maximum);
// A JSON integer from `minimum` to `maximum` (a number written with a fraction or an exponent
// is not one).
std::int64_t microCount(const OrderedJson& value, std::int64_t minimum, std::int64_t maximum);
// A JSON boolean; with a default, null (or absent) takes it.
bool microFlag(const OrderedJson& value, std::optional<bool> whenAbsent = std::nullopt);

// The member `key` of the object `map`, or null when it has none.
const OrderedJson& dorod3oField(const OrderedJson& map, std::string_view key);

}  // namespace diro::university
