#pragma once

// Field values of the Cloud Dara documents. Everything this system writes is a string value;
// what it reads may be typed by another writer, so reading follows two rules: the decoded maps
// of query results, and the raw documents read one by one before a change.

#include <diro/platform/json.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::cloud {

// The "fields" of a queried document as plain values: each value by its first present kind of
// stringValue, integerValue, doubleValue, booleanValue, mapValue (decoded the same way); any
// other kind is null. FormatError "Invalid Orb field" for a value that is not an object.
platform::Json diroDecodeOrbFields(const platform::Json& fields);

// A counter of a decoded map: an integer, or text that parses as one; 0 or more. FormatError
// "Invalid Orb counter" otherwise (also when absent).
std::int64_t diroOrbMapCounter(const platform::Json& map, std::string_view key);

// A string member of a decoded map, or nothing.
std::optional<std::string> diroOrbMapString(const platform::Json& map, std::string_view key);

// One page of a query's reply: the decoded field maps of its documents in order, and the name
// of the last one.
struct DiroOrbPage {
  std::vector<platform::Json> maps;
  std::optional<std::string> lastName;
};

// Reads a query reply's body whose documents must be `uid`'s and named
// `documentPrefix` + uid + "_" + id. FormatError "Invalid Orb storage response" / "Invalid Orb
// storage row" / "Invalid Orb document" / "Invalid Orb field" / "Invalid Orb document
// identity" for anything else; rows without a document are skipped.
DiroOrbPage diroReadOrbPage(std::string_view body, std::string_view documentPrefix, std::string_view uid);

// ---- A document as read (the whole reply of a get, or nothing when it does not exist) ----

// The field's "stringValue", or nothing.
std::optional<std::string> diroOrbDocString(const platform::Json* doc, std::string_view key);
// The field's "stringValue" or "integerValue" as a decimal integer of 0 or more; 0 when the
// field or the document is absent. FormatError "Invalid Orb counter" otherwise.
std::int64_t diroOrbDocCounter(const platform::Json* doc, std::string_view key);
// Set when its "stringValue" is "true" or its "booleanValue" is true.
bool diroOrbDocFlag(const platform::Json* doc, std::string_view key);

// A decimal integer ("-12", "+5", "7"), or nothing.
std::optional<std::int64_t> diroParseOrbInteger(std::string_view text);

}  // namespace diro::cloud
