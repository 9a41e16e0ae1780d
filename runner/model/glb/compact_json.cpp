/*
 * Pulls single values out of JSON text by searching for exact character forms, without building a
 * tree. A key must be followed directly by its colon and value, so a space between them prevents a
 * match. json_array and json_objects cut the text into smaller views, which the finders can then
 * search; a finder also matches keys of nested objects. The returned views point into the caller's
 * text, which must outlive them.
 */
#include "compact_json.h"

#include <charconv>
#include <cmath>
#include <string>

namespace diro::model::compact_json {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string quoted(std::string_view word) {
  std::string result;
  result.reserve(word.size() + 2);
  result += '"';
  result += word;
  result += '"';
  return result;
}

// Converts a run of digits; false when it does not fit in 64 bits.
bool digits_to_uint(std::string_view digits, uint64_t& out) {
  uint64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // An empty run or one beyond 64 bits sets error: 18446744073709551615 still fits, one more does
  // not. out is written only on success.
  if (error != std::errc() || end != digits.data() + digits.size()) return false;
  out = value;
  return true;
}

// The run of digits that starts at `at` (possibly empty).
std::string_view digits_at(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return text.substr(at, end - at);
}

// Looks for the first occurrence of `prefix` that is followed by at least one digit.
UintForm find_digits_after(std::string_view text, std::string_view prefix, uint64_t& out) {
  for (std::size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
    std::string_view digits = digits_at(text, at + prefix.size());
    // An occurrence without a digit is skipped, as with a value of -4. The first one with digits
    // settles the result, even when it overflows.
    if (digits.empty()) continue;
    return digits_to_uint(digits, out) ? UintForm::found : UintForm::overflow;
  }
  return UintForm::absent;
}

// `-?\d+(\.\d+)?([eE][+-]?\d+)?` starting at `at`; returns its length, 0 when none.
std::size_t number_length(std::string_view text, std::size_t at) {
  std::size_t i = at;
  if (i < text.size() && text[i] == '-') ++i;
  std::size_t digits = digits_at(text, i).size();
  if (digits == 0) return 0;
  i += digits;
  // A dot counts only with a digit behind it, so "1." has length 1 and the caller then stumbles
  // over the dot.
  if (i + 1 < text.size() && text[i] == '.' && is_digit(text[i + 1])) {
    i += 1 + digits_at(text, i + 1).size();
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exponent = digits_at(text, j).size();
    // The exponent is taken only when it has digits: "-1.5e+3" has length 7, but "2e+" has length
    // 1.
    if (exponent > 0) i = j + exponent;
  }
  return i - at;
}

// Reads `[a,b,c,d]` at `at` into `numbers`; false when the form does not match.
bool four_numbers_at(std::string_view text, std::size_t at, std::string_view numbers[4]) {
  if (at >= text.size() || text[at] != '[') return false;
  std::size_t i = at + 1;
  for (int n = 0; n < 4; ++n) {
    std::size_t length = number_length(text, i);
    if (length == 0) return false;
    numbers[n] = text.substr(i, length);
    i += length;
    char expected = n < 3 ? ',' : ']';
    if (i >= text.size() || text[i] != expected) return false;
    ++i;
  }
  return true;
}

bool unit_float(std::string_view number, float& out) {
  float value = 0;
  auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return false;
  // Both 0 and 1 are allowed, and "-0" passes because negative zero is not less than zero.
  if (!std::isfinite(value) || value < 0.0f || value > 1.0f) return false;
  out = value;
  return true;
}

}  // namespace

bool json_array(std::string_view text, std::string_view key, std::string_view& out) {
  const std::string form = quoted(key) + ":[";
  std::size_t at = text.find(form);
  if (at == std::string_view::npos) return false;
  const std::size_t start = at + form.size();
  // Starts at 1 for the bracket that form already consumed. For the key a in {"a":[1,[2],"]"]}
  // depth goes 1, 2, 1, 0, the quoted bracket is ignored, and out becomes 1,[2],"]".
  int64_t depth = 1;
  bool in_string = false;
  for (std::size_t i = start; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      // Skips the escaped character too, so an escaped quote does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']' && --depth == 0) {
      out = text.substr(start, i - start);
      return true;
    }
  }
  return false;
}

// Collects the outermost objects with their braces: {"a":{}},{"b":1} gives two views, and the
// inner {} stays part of the first. An object that is never closed is left out.
std::vector<std::string_view> json_objects(std::string_view text) {
  std::vector<std::string_view> objects;
  int64_t depth = 0;
  bool in_string = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (in_string) {
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{') {
      // Tests the depth before raising it, so start is set by an outermost brace alone.
      if (depth++ == 0) start = i;
    } else if (c == '}' && depth > 0 && --depth == 0) {
      objects.push_back(text.substr(start, i - start + 1));
    }
  }
  return objects;
}

// Keeps a missing number apart from one that is too large; json_uint reports both as false.
UintForm find_uint(std::string_view text, std::string_view key, uint64_t& out) {
  return find_digits_after(text, quoted(key) + ":", out);
}

bool json_uint(std::string_view text, std::string_view key, uint64_t& out) {
  return find_uint(text, key, out) == UintForm::found;
}

// Takes the prefix as it stands, adding neither quotes nor a colon.
bool uint_after(std::string_view text, std::string_view prefix, uint64_t& out) {
  return find_digits_after(text, prefix, out) == UintForm::found;
}

bool contains_quoted(std::string_view text, std::string_view word) {
  return text.find(quoted(word)) != std::string_view::npos;
}

bool quoted_value(std::string_view text, std::string_view key, const std::vector<std::string_view>& values,
                  std::size_t& which) {
  const std::string prefix = quoted(key) + ":\"";
  for (std::size_t at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix, at + 1)) {
    std::string_view rest = text.substr(at + prefix.size());
    for (std::size_t v = 0; v < values.size(); ++v) {
      // The size test makes the closing quote readable, and the quote keeps a listed "ab" from
      // matching "abc". An unlisted value moves the search on to the next occurrence.
      if (rest.size() > values[v].size() && rest.substr(0, values[v].size()) == values[v] &&
          rest[values[v].size()] == '"') {
        which = v;
        return true;
      }
    }
  }
  return false;
}

// A material without the key succeeds and leaves color as the caller set it.
bool parse_color(std::string_view material, float color[4]) {
  if (!contains_quoted(material, "baseColorFactor")) return true;
  const std::string prefix = "\"baseColorFactor\":";
  for (std::size_t at = material.find(prefix); at != std::string_view::npos;
       at = material.find(prefix, at + 1)) {
    std::string_view numbers[4];
    if (!four_numbers_at(material, at + prefix.size(), numbers)) continue;
    float values[4];
    for (int n = 0; n < 4; ++n) {
      // A well-formed list with a number outside 0 to 1 fails at once, while a malformed one above
      // only moves the search on. The copy to color waits until all four have passed, so a failure
      // leaves it unchanged.
      if (!unit_float(numbers[n], values[n])) return false;
    }
    for (int n = 0; n < 4; ++n) color[n] = values[n];
    return true;
  }
  return false;
}

}  // namespace diro::model::compact_json
