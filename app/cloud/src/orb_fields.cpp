/*
 * Reads the typed JSON values that Firestore's REST interface uses, where a value is wrapped in a
 * member naming its type. It offers two routes: diroReadOrbPage unwraps a whole query reply into
 * plain maps for the diroOrbMap readers, while the diroOrbDoc readers look up one field in a raw
 * document. The routes differ on absence: a missing counter is an error in a decoded map but 0 in
 * a raw document. Both parse integers through diroParseOrbInteger and reject negative counters.
 */
#include <diro/cloud/orb_fields.h>

#include <diro/platform/errors.h>

#include <charconv>
#include <string>

namespace diro::cloud {
namespace {

using platform::Json;

// Unwraps one value by looking for known type members in a fixed order. A type not handled here,
// or a number or boolean with the wrong content, becomes null instead of an error, so one odd
// field does not spoil the record.
Json decodeValue(const Json& value) {
  if (!value.is_object()) throw FormatError("Invalid Orb field");
  if (auto text = value.find("stringValue"); text != value.end()) return *text;
  if (auto integer = value.find("integerValue"); integer != value.end()) {
    std::optional<std::int64_t> parsed;
    // Firestore sends 64-bit integers as text, for example {"integerValue": "42"}; a real JSON
    // integer is accepted too. Text that does not parse gives null, which diroOrbMapCounter later
    // refuses.
    if (integer->is_string()) parsed = diroParseOrbInteger(integer->get<std::string>());
    if (integer->is_number_integer()) parsed = integer->get<std::int64_t>();
    return parsed ? Json(*parsed) : Json();
  }
  if (auto number = value.find("doubleValue"); number != value.end()) return number->is_number() ? *number : Json();
  if (auto flag = value.find("booleanValue"); flag != value.end()) return flag->is_boolean() ? *flag : Json();
  if (auto map = value.find("mapValue"); map != value.end()) {
    if (!map->is_object()) return Json::object();
    auto fields = map->find("fields");
    // An empty map may arrive without its fields member, so that is an empty object, while a
    // fields member of the wrong type is an error.
    if (fields == map->end()) return Json::object();
    if (!fields->is_object()) throw FormatError("Invalid Orb field");
    return diroDecodeOrbFields(*fields);
  }
  return Json();
}

// Finds the wrapped value of a field, or null when the document, its fields or the key is absent
// or not an object. The pointer leads into doc and is valid only while doc lives unchanged.
const Json* fieldOf(const Json* doc, std::string_view key) {
  if (!doc || !doc->is_object()) return nullptr;
  auto fields = doc->find("fields");
  if (fields == doc->end() || !fields->is_object()) return nullptr;
  auto field = fields->find(std::string(key));
  if (field == fields->end() || !field->is_object()) return nullptr;
  return &*field;
}

}  // namespace

std::optional<std::int64_t> diroParseOrbInteger(std::string_view text) {
  std::string_view digits = text;
  // std::from_chars does not take a leading plus, so one is removed first: "+42" gives 42, while
  // "++42" and "+" are refused.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  if (digits.empty() || digits.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole text must be used up, so "12a" fails although its first digits parse. A value
  // outside 64 bits, such as 9223372036854775808, fails through the error code.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

// Decodes nested maps too, since decodeValue calls back here for a mapValue.
Json diroDecodeOrbFields(const Json& fields) {
  Json map = Json::object();
  for (const auto& [key, value] : fields.items()) map[key] = decodeValue(value);
  return map;
}

DiroOrbPage diroReadOrbPage(std::string_view body, std::string_view documentPrefix, std::string_view uid) {
  const Json rows = platform::parseJsonOrDiscarded(body);
  if (!rows.is_array()) throw FormatError("Invalid Orb storage response");
  // A document's full name must be this prefix plus its id: with documentPrefix "p/", uid "u1" and
  // id "7" it is "p/u1_7".
  const std::string prefix = std::string(documentPrefix) + std::string(uid) + "_";
  DiroOrbPage page;
  page.maps.reserve(rows.size());
  for (const Json& row : rows) {
    if (!row.is_object()) throw FormatError("Invalid Orb storage row");
    auto document = row.find("document");
    // A query reply can hold rows without a document, such as one with just a read time; these are
    // skipped, not refused.
    if (document == row.end()) continue;
    if (!document->is_object()) throw FormatError("Invalid Orb document");
    auto fields = document->find("fields");
    if (fields == document->end() || !fields->is_object()) throw FormatError("Invalid Orb document");
    Json map = diroDecodeOrbFields(*fields);
    const auto owner = diroOrbMapString(map, "uid");
    const auto id = diroOrbMapString(map, "id");
    const auto name = document->find("name");
    // Owner, id and document name must agree. One mismatch rejects the whole page, so a caller
    // never gets part of it.
    if (owner != uid || !id || name == document->end() || !name->is_string() ||
        name->get<std::string>() != prefix + *id) {
      throw FormatError("Invalid Orb document identity");
    }
    page.maps.push_back(std::move(map));
    // Ends up as the name of the last document on the page, and keeps its initial value when there
    // is none.
    page.lastName = name->get<std::string>();
  }
  return page;
}

std::int64_t diroOrbMapCounter(const Json& map, std::string_view key) {
  std::optional<std::int64_t> value;
  auto member = map.find(std::string(key));
  if (member != map.end()) {
    if (member->is_number_integer()) value = member->get<std::int64_t>();
    if (member->is_string()) value = diroParseOrbInteger(member->get<std::string>());
  }
  // Missing, unparsable and negative values are treated alike here: they throw.
  if (!value || *value < 0) throw FormatError("Invalid Orb counter");
  return *value;
}

std::optional<std::string> diroOrbMapString(const Json& map, std::string_view key) {
  auto member = map.find(std::string(key));
  if (member == map.end() || !member->is_string()) return std::nullopt;
  return member->get<std::string>();
}

std::optional<std::string> diroOrbDocString(const Json* doc, std::string_view key) {
  const Json* field = fieldOf(doc, key);
  if (!field) return std::nullopt;
  auto text = field->find("stringValue");
  if (text == field->end() || !text->is_string()) return std::nullopt;
  return text->get<std::string>();
}

// A field that is absent counts as 0, which suits documents that have no counter yet. A field that
// is present but unreadable or negative throws, so damaged totals are not taken for empty ones.
std::int64_t diroOrbDocCounter(const Json* doc, std::string_view key) {
  const Json* field = fieldOf(doc, key);
  if (!field) return 0;
  std::optional<std::int64_t> value;
  if (auto text = field->find("stringValue"); text != field->end()) {
    if (text->is_string()) value = diroParseOrbInteger(text->get<std::string>());
  } else if (auto integer = field->find("integerValue"); integer != field->end()) {
    if (integer->is_string()) value = diroParseOrbInteger(integer->get<std::string>());
    if (integer->is_number_integer()) value = integer->get<std::int64_t>();
  }
  if (!value || *value < 0) throw FormatError("Invalid Orb counter");
  return *value;
}

// Accepts the text "true" as well as a boolean true. Other content, including "TRUE" or the number
// 1, reads as false.
bool diroOrbDocFlag(const Json* doc, std::string_view key) {
  const Json* field = fieldOf(doc, key);
  if (!field) return false;
  if (auto text = field->find("stringValue"); text != field->end() && *text == "true") return true;
  if (auto flag = field->find("booleanValue"); flag != field->end() && *flag == true) return true;
  return false;
}

}  // namespace diro::cloud
