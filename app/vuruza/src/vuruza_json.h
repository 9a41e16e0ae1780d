#pragma once

// The member readers of the Vuruza records and files: each names the record's own sentence
// when a member is missing or of the wrong kind.

#include <diro/platform/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace diro::vuruza::detail {

using platform::OrderedJson;

// The member, or null when the object has none.
const OrderedJson* member(const OrderedJson& object, std::string_view key);
bool absentOrNull(const OrderedJson* value);
// A string member, not blank unless `empty`; otherwise FormatError "Invalid Vuruza <key>.".
std::string text(const OrderedJson& object, std::string_view key, bool empty = false);
// Absent or null: none; a finite number not below 0; else "Invalid Vuruza cost estimate.".
std::optional<double> money(const OrderedJson* value);
// A number written without fraction or exponent, within 64 bits; else none.
std::optional<std::int64_t> integer(const OrderedJson* value);
// Compact JSON text (no white space), as every Vuruza file and request is written.
std::string compact(const OrderedJson& value);

}  // namespace diro::vuruza::detail
