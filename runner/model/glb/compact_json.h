#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Lookups over compact JSON text (no white space between a key, its colon and its value).
// Models are read by their textual form instead of a general JSON tree: the reader only needs
// a few numbers and arrays, and every form it accepts is spelled out here.
namespace diro::model::compact_json {

// The text between the bracket of the first `"key":[` and its matching closing bracket
// (brackets inside string literals do not count). False when the form does not occur or the
// bracket is never closed.
bool json_array(std::string_view text, std::string_view key, std::string_view& out);

// The top-level objects of `text`, each from its opening brace to its matching closing brace;
// braces inside string literals do not count and anything between objects is ignored.
std::vector<std::string_view> json_objects(std::string_view text);

enum class UintForm { found, absent, overflow };

// Looks for the first `"key":` immediately followed by decimal digits and converts the digits.
// `absent` when the form does not occur; `overflow` when it does but the number does not fit.
UintForm find_uint(std::string_view text, std::string_view key, uint64_t& out);

// True only when the form occurs and fits.
bool json_uint(std::string_view text, std::string_view key, uint64_t& out);

// The number after the first occurrence of `prefix` that is immediately followed by digits
// (for forms such as `"baseColorTexture":{"index":7`). False when absent or too large.
bool uint_after(std::string_view text, std::string_view prefix, uint64_t& out);

// Whether `text` holds `word` in double quotes.
bool contains_quoted(std::string_view text, std::string_view word);

// Whether `text` holds `"key":"value"` for one of `values`; `which` receives its position in
// `values` for the first such occurrence.
bool quoted_value(std::string_view text, std::string_view key, const std::vector<std::string_view>& values,
                  std::size_t& which);

// The base colour factor of a material: true and (1, 1, 1, 1) when the material has none;
// otherwise true only for `"baseColorFactor":[a,b,c,d]` written compactly with four finite
// numbers within 0 .. 1.
bool parse_color(std::string_view material, float color[4]);

}  // namespace diro::model::compact_json
