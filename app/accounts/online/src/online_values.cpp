/*
 * Translates between Firestore's typed JSON, where a value sits under a key naming its kind, and
 * plain JSON. Both directions recurse through lists and maps, so one member that cannot be
 * translated fails the whole value. Decoding reports malformed input as an OnlineFailure, while
 * the timestamp check turns a parse error into false.
 */
#include <diro/accounts/online/online_values.h>

#include <diro/accounts/online/online_failure.h>
#include <diro/messenger/chat_bubble_layout.h>
#include <diro/platform/iso_time.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace diro::accounts {
namespace {

[[noreturn]] void unavailable() { throw OnlineFailure(OnlineSentences::kValueUnavailable); }

std::int64_t integerFrom(const platform::Json& value) {
  if (value.is_number_integer()) {
    // A number above INT64_MAX is held as unsigned, and reading it as signed would give a negative
    // value: 9223372036854775808 would come out as the lowest int64. It is refused before the
    // conversion.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > INT64_MAX) unavailable();
    return value.get<std::int64_t>();
  }
  if (!value.is_string()) unavailable();
  const std::string& text = value.get_ref<const std::string&>();
  std::int64_t result = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
  // from_chars stops at the first character that does not fit without reporting an error, so the
  // end position counts too: "12a" yields 12 with one character left over and is refused.
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) unavailable();
  return result;
}

double doubleFrom(const platform::Json& value) {
  if (value.is_number()) return value.get<double>();
  if (!value.is_string()) unavailable();
  const std::string& text = value.get_ref<const std::string&>();
  // The service writes the three special values as text.
  if (text == "NaN") return std::nan("");
  if (text == "Infinity") return INFINITY;
  if (text == "-Infinity") return -INFINITY;
  try {
    std::size_t used = 0;
    double result = std::stod(text, &used);
    // The same check for trailing text: "1.5x" gives 1.5 with 3 of 4 characters used. Text without
    // a number, or beyond the range of a double, makes stod throw a logic_error, which ends in the
    // same failure below.
    if (used != text.size()) unavailable();
    return result;
  } catch (const std::logic_error&) {
    unavailable();
  }
}

}  // namespace

platform::Json OnlineValues::decode(const Json& typed) {
  if (!typed.is_object()) unavailable();
  if (typed.contains("nullValue")) return nullptr;
  if (auto found = typed.find("integerValue"); found != typed.end()) return integerFrom(*found);
  if (auto found = typed.find("doubleValue"); found != typed.end()) return doubleFrom(*found);
  for (const char* kind : {"stringValue", "booleanValue", "timestampValue", "referenceValue",
                           "bytesValue", "geoPointValue"}) {
    // The payload is handed on unchanged, so a timestamp or reference becomes plain text. Encoding
    // that text again gives a stringValue, since the kind is not kept.
    if (auto found = typed.find(kind); found != typed.end()) return *found;
  }
  if (auto found = typed.find("arrayValue"); found != typed.end()) {
    if (!found->is_object()) unavailable();
    Json list = Json::array();
    // A list without "values" decodes to an empty array and a map without "fields" to an empty
    // object; only a wrong type there is a failure.
    if (auto values = found->find("values"); values != found->end()) {
      if (!values->is_array()) unavailable();
      for (const Json& member : *values) list.push_back(decode(member));
    }
    return list;
  }
  if (auto found = typed.find("mapValue"); found != typed.end()) {
    if (!found->is_object()) unavailable();
    Json map = Json::object();
    if (auto fields = found->find("fields"); fields != found->end()) {
      if (!fields->is_object()) unavailable();
      for (const auto& [name, member] : fields->items()) map[name] = decode(member);
    }
    return map;
  }
  unavailable();
}

platform::Json OnlineValues::encode(const Json& plain) {
  if (plain.is_null()) return Json{{"nullValue", nullptr}};
  if (plain.is_string()) return Json{{"stringValue", plain}};
  if (plain.is_boolean()) return Json{{"booleanValue", plain}};
  if (plain.is_number_integer()) {
    // Integers travel as decimal text, the form integerFrom parses. The unsigned branch keeps a
    // value above INT64_MAX from being printed as negative.
    return Json{{"integerValue", plain.is_number_unsigned()
                                     ? std::to_string(plain.get<std::uint64_t>())
                                     : std::to_string(plain.get<std::int64_t>())}};
  }
  if (plain.is_number_float()) return Json{{"doubleValue", plain}};
  if (plain.is_array()) {
    Json values = Json::array();
    for (const Json& member : plain) values.push_back(encode(member));
    return Json{{"arrayValue", {{"values", values}}}};
  }
  if (plain.is_object()) {
    Json fields = Json::object();
    for (const auto& [name, member] : plain.items()) fields[name] = encode(member);
    return Json{{"mapValue", {{"fields", fields}}}};
  }
  throw OnlineFailure(OnlineSentences::kUnsupportedValue);
}

bool OnlineValues::isSafeIdentifier(std::string_view text) {
  // The same rule as the ids of a stored bubble grouping.
  return messenger::DiroChatBubbleLayout::validId(text);
}

bool OnlineValues::isTimestamp(const Json& value) {
  if (!value.is_string()) return false;
  try {
    platform::parseIsoDateTime(value.get<std::string>());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace diro::accounts
