#pragma once

// JSON helpers over nlohmann::json and nlohmann::ordered_json. The readers are strict: a
// missing member or one of the wrong type raises FormatError with a message naming it.
//
//   auto reply = parseJson(body, "The profile reply");
//   std::string name = requireString(reply, "displayName");
//   std::optional<std::int64_t> age = optionalInt(reply, "age");

#include <diro/platform/errors.h>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::platform {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

namespace detail {
[[noreturn]] void throwMemberError(std::string_view key, std::string_view expected, bool missing);
[[noreturn]] void throwValueError(std::string_view what, std::string_view expected);
}  // namespace detail

// The deepest nesting of lists and objects that the parsers here take. Copying, comparing and
// writing a value go down it one call per level, so a deeper document from outside would use up
// the stack; no format this system reads comes near it. Text from outside (replies, files,
// stored settings, other programs' output) is parsed only here, never with nlohmann's own
// parse().
inline constexpr std::size_t kJsonDepthLimit = 512;

// Parses `text`; `what` names it in the FormatError ("The profile reply is not valid JSON."),
// also for a document nested deeper than kJsonDepthLimit.
Json parseJson(std::string_view text, std::string_view what = "The data");
OrderedJson parseOrderedJson(std::string_view text, std::string_view what = "The data");
// The same parse without an exception: a discarded value (is_discarded()) for text that is not
// JSON or is nested deeper than kJsonDepthLimit.
Json parseJsonOrDiscarded(std::string_view text);
OrderedJson parseOrderedJsonOrDiscarded(std::string_view text);
// Parses `text` and requires a JSON object at the top.
Json parseJsonObject(std::string_view text, std::string_view what = "The data");
// The same parse for callers whose message is the reader's own account of the fault: the
// FormatError says where and what ("[json.exception.parse_error.101] parse error at line 1,
// column 4: ..."), or that the document is nested deeper than kJsonDepthLimit.
Json parseJsonExplainingFaults(std::string_view text);
OrderedJson parseOrderedJsonExplainingFaults(std::string_view text);

template <class J>
const J& requireObject(const J& value, std::string_view what = "The value") {
  if (!value.is_object()) detail::throwValueError(what, "an object");
  return value;
}

template <class J>
const J& requireMember(const J& object, std::string_view key) {
  if (!object.is_object()) detail::throwValueError("The value", "an object");
  auto found = object.find(key);
  if (found == object.end()) detail::throwMemberError(key, "present", true);
  return *found;
}

template <class J>
const std::string& requireString(const J& object, std::string_view key) {
  const J& member = requireMember(object, key);
  if (!member.is_string()) detail::throwMemberError(key, "a string", false);
  return member.template get_ref<const std::string&>();
}

// A string that must also not be empty.
template <class J>
const std::string& requireNonEmptyString(const J& object, std::string_view key) {
  const std::string& text = requireString(object, key);
  if (text.empty()) detail::throwMemberError(key, "a non-empty string", false);
  return text;
}

template <class J>
std::int64_t requireInt(const J& object, std::string_view key) {
  const J& member = requireMember(object, key);
  if (!member.is_number_integer()) detail::throwMemberError(key, "an integer", false);
  if (member.is_number_unsigned() &&
      member.template get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    detail::throwMemberError(key, "an integer in range", false);
  }
  return member.template get<std::int64_t>();
}

template <class J>
double requireNumber(const J& object, std::string_view key) {
  const J& member = requireMember(object, key);
  if (!member.is_number()) detail::throwMemberError(key, "a number", false);
  return member.template get<double>();
}

template <class J>
bool requireBool(const J& object, std::string_view key) {
  const J& member = requireMember(object, key);
  if (!member.is_boolean()) detail::throwMemberError(key, "true or false", false);
  return member.template get<bool>();
}

template <class J>
const J& requireArray(const J& object, std::string_view key) {
  const J& member = requireMember(object, key);
  if (!member.is_array()) detail::throwMemberError(key, "a list", false);
  return member;
}

template <class J>
const J& requireObjectMember(const J& object, std::string_view key) {
  const J& member = requireMember(object, key);
  if (!member.is_object()) detail::throwMemberError(key, "an object", false);
  return member;
}

template <class J>
std::vector<std::string> requireStringList(const J& object, std::string_view key) {
  const J& list = requireArray(object, key);
  std::vector<std::string> items;
  items.reserve(list.size());
  for (const J& item : list) {
    if (!item.is_string()) detail::throwMemberError(key, "a list of strings", false);
    items.push_back(item.template get<std::string>());
  }
  return items;
}

// The optional readers: an absent or null member gives nullopt; a member of the wrong type is
// still a FormatError.
template <class J>
bool hasValue(const J& object, std::string_view key) {
  if (!object.is_object()) detail::throwValueError("The value", "an object");
  auto found = object.find(key);
  return found != object.end() && !found->is_null();
}

template <class J>
std::optional<std::string> optionalString(const J& object, std::string_view key) {
  if (!hasValue(object, key)) return std::nullopt;
  return requireString(object, key);
}

template <class J>
std::optional<std::int64_t> optionalInt(const J& object, std::string_view key) {
  if (!hasValue(object, key)) return std::nullopt;
  return requireInt(object, key);
}

template <class J>
std::optional<double> optionalNumber(const J& object, std::string_view key) {
  if (!hasValue(object, key)) return std::nullopt;
  return requireNumber(object, key);
}

template <class J>
std::optional<bool> optionalBool(const J& object, std::string_view key) {
  if (!hasValue(object, key)) return std::nullopt;
  return requireBool(object, key);
}

}  // namespace diro::platform
