/*
 * Decodes a subset of TOON, an indented text notation, into an ordered JSON object and gives no
 * value for input outside that subset. decodeBitrefillToon cuts the text into trimmed lines with
 * their indents, and Decoder walks them with one cursor that only moves forward. block reads the
 * lines at one indent, parseHeader splits each of them, and plain or array takes the value, using
 * up deeper lines where needed. Lines, headers and cells are views into the caller's text, which
 * must outlive the decode.
 */
#include <diro/rings/bitrefill_toon.h>

#include "unicode_text.h"

#include <diro/platform/utf16_text.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace diro::rings {
namespace {

using platform::OrderedJson;

constexpr int kMaxTextUnits = 1048576;
constexpr std::size_t kMaxLines = 10000;
// block calls itself once for each level, so this bounds the stack. The root has depth 0, so 31
// nested levels pass and the next one fails.
constexpr int kMaxDepth = 30;
constexpr std::uint64_t kMaxArrayItems = 5000;

// Ends a decode; the reason is kept for whoever debugs a reply, never shown.
class ToonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using Members = std::vector<std::pair<const std::string, OrderedJson>>;

// content is trimmed and not empty; indent keeps the count of leading characters that trimming
// removed.
struct Line {
  std::size_t indent = 0;
  std::string_view content;
};

// One parsed line. bracketed tells an empty array, key[0]:, from a plain key:, since length is 0
// in both. The views point into the line.
struct Header {
  std::string_view key;
  bool bracketed = false;
  std::uint64_t length = 0;
  char delimiter = ',';
  std::optional<std::string_view> fields;
  std::string_view value;
};

bool isKeyStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool isKeyChar(char c) { return isKeyStart(c) || (c >= '0' && c <= '9') || c == '-'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isKey(std::string_view text) {
  if (text.empty() || !isKeyStart(text[0])) return false;
  for (char c : text.substr(1)) {
    if (!isKeyChar(c)) return false;
  }
  return true;
}

// The rest of a line after "key...:" must be one line in the regular-expression sense: no
// carriage return or Unicode line or paragraph separator may remain in it.
bool isSingleLine(std::string_view text) {
  return text.find('\r') == std::string_view::npos &&
         text.find("\u2028") == std::string_view::npos &&
         text.find("\u2029") == std::string_view::npos;
}

// key, then optionally [N], [N,] [N|] or [N;] with an optional {fields}, then ':' and the value.
Header parseHeader(std::string_view content) {
  Header header;
  std::size_t at = 0;
  if (content.empty() || !isKeyStart(content[0])) throw ToonError("Unsupported TOON");
  while (at < content.size() && isKeyChar(content[at])) ++at;
  header.key = content.substr(0, at);
  if (at < content.size() && content[at] == '[') {
    std::size_t digits = at + 1;
    std::size_t end = digits;
    while (end < content.size() && isDigit(content[end])) ++end;
    if (end == digits) throw ToonError("Unsupported TOON");
    std::uint64_t length = 0;
    // Stops growing at kMaxArrayItems + 1, so a long run of digits cannot overflow. For [99999]
    // the value goes 9, 99, 999, 5001, 5001, and array then refuses it as over the limit.
    for (std::size_t i = digits; i < end; ++i) {
      length = std::min<std::uint64_t>(length * 10 + static_cast<unsigned>(content[i] - '0'),
                                       kMaxArrayItems + 1);
    }
    at = end;
    // The character before the bracket closes sets the separator for the field list and the rows
    // alike, as in items[2|]{id|name}:. Without one, the comma holds.
    if (at < content.size() && (content[at] == ',' || content[at] == '|' || content[at] == ';')) {
      header.delimiter = content[at];
      ++at;
    }
    if (at >= content.size() || content[at] != ']') throw ToonError("Unsupported TOON");
    ++at;
    header.bracketed = true;
    header.length = length;
    if (at < content.size() && content[at] == '{') {
      std::size_t close = content.find('}', at + 1);
      // An empty field list {} is refused along with one that is not closed.
      if (close == std::string_view::npos || close == at + 1) throw ToonError("Unsupported TOON");
      header.fields = content.substr(at + 1, close - at - 1);
      at = close + 1;
    }
  }
  if (at >= content.size() || content[at] != ':') throw ToonError("Unsupported TOON");
  std::string_view value = content.substr(at + 1);
  value.remove_prefix(detail::leadingSpace(value).bytes);
  if (!isSingleLine(value)) throw ToonError("Unsupported TOON");
  header.value = value;
  return header;
}

// Splits at delimiters outside double quotes and trims each cell. Quotes and backslashes stay in
// place for scalar to interpret: 1,"a,b",c gives three cells, the second still quoted. An empty
// text gives one empty cell, not none.
std::vector<std::string_view> cells(std::string_view text, char delimiter) {
  std::vector<std::string_view> result;
  bool quoted = false;
  bool escaped = false;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (escaped) {
      escaped = false;
    } else if (c == '\\' && quoted) {
      escaped = true;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == delimiter && !quoted) {
      result.push_back(detail::trimText(text.substr(start, i - start)));
      start = i + 1;
    }
  }
  if (quoted) throw ToonError("Unclosed cell");
  result.push_back(detail::trimText(text.substr(start)));
  return result;
}

// An integer as written (sign, decimal digits or 0x hexadecimal) within 64 bits.
std::optional<std::int64_t> integerOf(std::string_view text) {
  bool negative = false;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  // Needs at least one character after the prefix, so a bare 0x is read as decimal, fails at the x
  // and ends up as plain text in scalar.
  if (text.size() - at > 2 && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    base = 16;
    at += 2;
  }
  if (at >= text.size()) return std::nullopt;
  // Before each step the magnitude is at most 2^63, so multiplying by 16 and adding a digit fits
  // easily in 128 bits.
  unsigned __int128 magnitude = 0;
  for (std::size_t i = at; i < text.size(); ++i) {
    char c = text[i];
    int digit;
    if (isDigit(c)) {
      digit = c - '0';
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // Lets 2^63 itself through, because -9223372036854775808 is a valid 64-bit value. Without the
    // minus sign the same digits are refused further down, and scalar then reads them as a double.
    if (magnitude > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max()) + 1) {
      return std::nullopt;
    }
  }
  if (negative) return static_cast<std::int64_t>(-static_cast<__int128>(magnitude));
  if (magnitude > static_cast<unsigned __int128>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(magnitude);
}

// A decimal number with optional fraction and exponent, NaN or Infinity (with a sign).
std::optional<double> floatingOf(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  std::string_view body = text.substr(at);
  if (body == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (body == "Infinity") {
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
  }
  // The form is checked by hand because strtod is more lenient: it would also take hexadecimal or
  // inf and ignore trailing text. 1. and .5 pass, while a lone point, 1e and 1.5x do not.
  std::size_t i = 0;
  std::size_t whole = 0;
  while (i < body.size() && isDigit(body[i])) ++i, ++whole;
  std::size_t fraction = 0;
  if (i < body.size() && body[i] == '.') {
    ++i;
    while (i < body.size() && isDigit(body[i])) ++i, ++fraction;
  }
  if (whole == 0 && fraction == 0) return std::nullopt;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++exponent;
    if (exponent == 0) return std::nullopt;
  }
  if (i != body.size()) return std::nullopt;
  // strtod needs a terminated string, which a view into the middle of the text does not give.
  std::string copy(text);
  errno = 0;
  return std::strtod(copy.c_str(), nullptr);
}

// Tries the narrowest reading first and falls back to plain text, so an empty cell becomes an
// empty string. Integers come before doubles to keep large values exact. An unquoted 007 becomes
// the number 7; quoted, it remains a string.
OrderedJson scalar(std::string_view raw) {
  std::string_view text = detail::trimText(raw);
  if (text == "null") return nullptr;
  if (text == "true") return true;
  if (text == "false") return false;
  if (!text.empty() && text.front() == '"') {
    // Exactly one JSON string literal; a malformed one throws and ends the decode.
    OrderedJson literal = platform::parseOrderedJsonOrDiscarded(text);
    if (!literal.is_string()) throw ToonError("Invalid string literal");
    return literal;
  }
  if (std::optional<std::int64_t> integer = integerOf(text)) return *integer;
  if (std::optional<double> number = floatingOf(text)) return *number;
  return std::string(text);
}

class Decoder {
 public:
  explicit Decoder(std::vector<Line> lines) : lines_(std::move(lines)) {}

  // block stops at the first line with another indent, so leftover lines reveal bad nesting. With
  // indents 0, 4, 2 the inner block ends at the third line, the outer one does not accept it
  // either, and the decode fails.
  bool consumedAll() const { return next_ == lines_.size(); }
  OrderedJson block(std::size_t indent, int depth) {
    if (depth > kMaxDepth) throw ToonError("Nesting limit");
    OrderedJson object = OrderedJson::object();
    // The ordered object looks keys up one by one; a set keeps long objects linear.
    std::unordered_set<std::string_view> keys;
    // Appends through the underlying vector, which skips the search that the ordered object makes
    // on insertion. The set above takes over the check for duplicates.
    auto& members = static_cast<Members&>(object.get_ref<OrderedJson::object_t&>());
    while (next_ < lines_.size() && lines_[next_].indent == indent) {
      const Header header = parseHeader(lines_[next_++].content);
      if (!keys.insert(header.key).second) throw ToonError("Duplicate key");
      OrderedJson value = header.bracketed ? array(header, indent) : plain(header, indent, depth);
      members.emplace_back(std::string(header.key), std::move(value));
    }
    return object;
  }

 private:
  // A value on the line itself is a scalar. Otherwise deeper lines form a nested object, whose
  // first line fixes its indent. With neither, the result is an empty string.
  OrderedJson plain(const Header& header, std::size_t indent, int depth) {
    if (!header.value.empty()) return scalar(header.value);
    if (next_ < lines_.size() && lines_[next_].indent > indent) {
      return block(lines_[next_].indent, depth + 1);
    }
    return "";
  }

  // Reads two layouts: values on the line, tags[2]: a,b, and a table, items[2]{id,name}:, with one
  // row on each following line. The declared length must match in both.
  OrderedJson array(const Header& header, std::size_t indent) {
    if (header.length > kMaxArrayItems) throw ToonError("Array limit");
    OrderedJson list = OrderedJson::array();
    if (header.fields) {
      std::vector<std::string_view> fields = cells(*header.fields, header.delimiter);
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!isKey(fields[i])) throw ToonError("Invalid keys");
        for (std::size_t j = 0; j < i; ++j) {
          if (fields[j] == fields[i]) throw ToonError("Invalid keys");
        }
      }
      for (std::uint64_t row = 0; row < header.length; ++row) {
        // Rows need only be deeper than the header, not equally indented. Exactly length rows are
        // taken; an extra one stays behind, and consumedAll then rejects the text.
        if (next_ >= lines_.size() || lines_[next_].indent <= indent) {
          throw ToonError("Missing row");
        }
        std::vector<std::string_view> values = cells(lines_[next_++].content, header.delimiter);
        if (values.size() != fields.size()) throw ToonError("Row width");
        OrderedJson item = OrderedJson::object();
        for (std::size_t i = 0; i < fields.size(); ++i) {
          item[std::string(fields[i])] = scalar(values[i]);
        }
        list.push_back(std::move(item));
      }
      return list;
    }
    // An empty value is right only for length 0. It is handled apart because cells would return
    // one empty cell and fail the length test below.
    if (header.value.empty()) {
      if (header.length > 0) throw ToonError("Unsupported expanded array");
      return list;
    }
    std::vector<std::string_view> values = cells(header.value, header.delimiter);
    if (values.size() != header.length) throw ToonError("Array length");
    for (std::string_view value : values) list.push_back(scalar(value));
    return list;
  }

  std::vector<Line> lines_;
  std::size_t next_ = 0;
};

}  // namespace

// Returns no value, and does not throw, when the text breaks a limit or cannot be decoded, so
// callTool can try it on arbitrary reply text.
std::optional<OrderedJson> decodeBitrefillToon(std::string_view text) {
  if (platform::utf16Length(text) > kMaxTextUnits) return std::nullopt;
  std::vector<Line> lines;
  std::size_t start = 0;
  // The last line needs no line break: its end is set to the text size, and start then moves one
  // past that, which ends the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    std::string_view content = detail::trimText(line);
    if (content.empty()) continue;
    // Indents are compared as character counts, in which a tab has no clear width. A tab anywhere
    // in a line with content ends the decode, even inside a value.
    if (line.find('\t') != std::string_view::npos) return std::nullopt;
    if (lines.size() == kMaxLines) return std::nullopt;
    lines.push_back({detail::leadingSpace(line).characters, content});
  }
  // The root block is read at indent 0, so a first line that is indented cannot belong to it.
  if (lines.empty() || lines.front().indent != 0) return std::nullopt;
  try {
    Decoder decoder(std::move(lines));
    OrderedJson object = decoder.block(0, 0);
    if (!decoder.consumedAll()) return std::nullopt;
    return object;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace diro::rings
