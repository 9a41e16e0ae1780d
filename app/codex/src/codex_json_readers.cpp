/*
 * Reads values out of parsed JSON without trusting their types. Most readers start from member,
 * whose null result for an absent key flows into the others as a default or an empty list; only
 * requireMap and maps throw on a wrong shape.
 */
#include "codex_json_readers.h"

#include <charconv>

namespace diro::codex::detail {

const OrderedJson& member(const OrderedJson& object, const char* key) {
  // Static, so the reference returned for an absent key stays valid. A reference to a found member
  // lasts only as long as the object it came from.
  static const OrderedJson none;
  if (!object.is_object()) return none;
  auto found = object.find(key);
  return found == object.end() ? none : *found;
}

const OrderedJson& requireMap(const OrderedJson& value) {
  if (!value.is_object()) throw FormatError("Expected a JSON object.");
  return value;
}

std::vector<OrderedJson> maps(const OrderedJson& value) {
  std::vector<OrderedJson> objects;
  if (value.is_null()) return objects;
  if (!value.is_array()) throw FormatError("Expected a JSON array.");
  objects.reserve(value.size());
  for (const OrderedJson& element : value) objects.push_back(requireMap(element));
  return objects;
}

std::string stringOr(const OrderedJson& value, const std::string& fallback) {
  return value.is_string() ? value.get<std::string>() : fallback;
}

std::vector<std::string> strings(const OrderedJson& value) {
  std::vector<std::string> texts;
  if (!value.is_array()) return texts;
  for (const OrderedJson& element : value) {
    if (element.is_string()) texts.push_back(element.get<std::string>());
  }
  return texts;
}

std::optional<std::int64_t> integer(const OrderedJson& value) {
  if (value.is_number_integer()) {
    // Unsigned values above INT64_MAX do not fit the result and give none instead of turning
    // negative.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      return std::nullopt;
    }
    return value.get<std::int64_t>();
  }
  if (!value.is_string()) return std::nullopt;
  const std::string& text = value.get_ref<const std::string&>();
  std::size_t start = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // A lone sign or an empty text has no digits: for "-", start and size are both 1.
  if (start == text.size()) return std::nullopt;
  for (std::size_t i = start; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  std::int64_t number = 0;
  // std::from_chars takes a minus but no plus, so "+12" is read from its second character while
  // "-12" is read whole. Digits beyond the 64-bit range end in an error and give none.
  const char* first = text.data() + (text[0] == '+' ? 1 : 0);
  auto [end, error] = std::from_chars(first, text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

std::vector<std::string> authors(const OrderedJson& object) {
  std::vector<std::string> listed = strings(member(object, "authors"));
  // An "authors" member that is empty or holds no strings falls through to the single "author".
  if (!listed.empty()) return listed;
  const OrderedJson& single = member(object, "author");
  if (single.is_string()) return {single.get<std::string>()};
  return {};
}

std::string textForm(const OrderedJson& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "null";
  return value.dump();
}

}  // namespace diro::codex::detail
