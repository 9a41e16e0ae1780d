#pragma once

// The reading rules the library's records share: lists of objects are strict, every other
// member falls back to its default.

#include <diro/platform/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace diro::codex::detail {

using platform::OrderedJson;

// The member, or null when absent (or `object` is not an object).
const OrderedJson& member(const OrderedJson& object, const char* key);
// The value when it is an object, else FormatError "Expected a JSON object.".
const OrderedJson& requireMap(const OrderedJson& value);
// Null: empty; not an array: "Expected a JSON array."; else every element through requireMap.
std::vector<OrderedJson> maps(const OrderedJson& value);
std::string stringOr(const OrderedJson& value, const std::string& fallback = {});
// The string elements of an array, in order; anything else gives none.
std::vector<std::string> strings(const OrderedJson& value);
// An integer, or a text of an optional sign and digits; anything else gives none.
std::optional<std::int64_t> integer(const OrderedJson& value);
// "authors" when it holds strings, else ["author"] when that is a string, else none.
std::vector<std::string> authors(const OrderedJson& object);
// The value's ordinary text form (strings as they are, 12 as "12", 12.5 as "12.5").
std::string textForm(const OrderedJson& value);

}  // namespace diro::codex::detail
