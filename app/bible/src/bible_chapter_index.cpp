/*
 * Finds where the JSON object of each chapter begins and ends inside a Bible text, without
 * building a JSON tree. The scanners take the text, a position and an exclusive end, and answer
 * the position just after what they consumed, so indexObject can chain them; malformed input found
 * on the way goes through refuse. indexBibleChapters runs indexObject on the root and again on
 * each book, then keeps byte ranges instead of copied text. Those ranges mean something only
 * against the very text that was indexed.
 */
#include <diro/bible/bible_chapter_index.h>

#include <diro/platform/errors.h>
#include <diro/platform/utf16_text.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>
#include <vector>

namespace diro::bible {
namespace {

using Members = std::vector<std::pair<std::string, DiroBibleChapterRange>>;

// Being noreturn lets walkString and scanValueEnd end in a refuse call with no return value after
// it.
[[noreturn]] void refuse(const std::string& sentence) { throw FormatError(sentence); }

bool isWhitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// Answers end when nothing but whitespace is left, so a caller must compare the result with end
// before reading the character there.
std::size_t skipWhitespace(std::string_view text, std::size_t at, std::size_t end) {
  while (at < end && isWhitespace(text[at])) ++at;
  return at;
}

// The -1 for other characters lies outside 0 to 15, which lets walkString test for a negative
// digit.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Walks a string from its opening quote at `at`; answers the position after its closing quote.
// With `decoded`, also gathers the string's text (escapes resolved; \u gives one UTF-16 unit, so
// a pair arrives as two escapes).
std::size_t walkString(std::string_view text, std::size_t at, std::size_t end, std::string* decoded) {
  std::u16string pendingUnits;  // consecutive \u units, joined so that pairs combine
  // Has to run before any other character is appended and again at the closing quote; otherwise
  // the joined units would land after text that follows them, or be lost.
  auto flushUnits = [&] {
    if (decoded && !pendingUnits.empty()) *decoded += platform::fromUtf16(pendingUnits);
    pendingUnits.clear();
  };
  for (std::size_t i = at + 1; i < end; ++i) {
    char c = text[i];
    if (c == '"') {
      flushUnits();
      return i + 1;
    }
    if (c != '\\') {
      flushUnits();
      if (decoded) decoded->push_back(c);
      continue;
    }
    if (i + 1 >= end) refuse("Bible JSON string escape is incomplete.");
    char escape = text[++i];
    if (escape == 'u') {
      // Here i stands on the 'u', so the digits occupy i + 1 to i + 4. Since i is below end, the
      // subtraction cannot wrap around.
      if (end - (i + 1) < 4) refuse("Bible JSON unicode escape is incomplete.");
      unsigned unit = 0;
      for (std::size_t k = 1; k <= 4; ++k) {
        int digit = hexValue(text[i + k]);
        if (digit < 0) refuse("Bible JSON unicode escape is invalid.");
        // Each digit shifts the earlier ones up by one hex place: 00e9 goes 0, 0, 14, then 14 * 16
        // + 9 = 233.
        unit = unit * 16 + static_cast<unsigned>(digit);
      }
      // Leaves i on the last hex digit; the loop's own increment then moves past it.
      i += 4;
      pendingUnits.push_back(static_cast<char16_t>(unit));
      continue;
    }
    flushUnits();
    char plain = 0;
    switch (escape) {
      case '"': plain = '"'; break;
      case '/': plain = '/'; break;
      case '\\': plain = '\\'; break;
      case 'b': plain = '\b'; break;
      case 'f': plain = '\f'; break;
      case 'n': plain = '\n'; break;
      case 'r': plain = '\r'; break;
      case 't': plain = '\t'; break;
      default: refuse("Bible JSON string escape is invalid.");
    }
    if (decoded) decoded->push_back(plain);
  }
  refuse("Bible JSON string is incomplete.");
}

// The quote is tested here because walkString starts reading at the position after it and takes
// the opening quote for granted.
std::size_t skipString(std::string_view text, std::size_t at, std::size_t end) {
  if (at >= end || text[at] != '"') refuse("Bible JSON string is missing.");
  return walkString(text, at, end, nullptr);
}

std::pair<std::size_t, std::string> readKey(std::string_view text, std::size_t at, std::size_t end) {
  if (at >= end || text[at] != '"') refuse("Bible JSON key is not a string.");
  std::string key;
  std::size_t after = walkString(text, at, end, &key);
  return {after, std::move(key)};
}

// Finds how far a value extends, not whether it is fully valid: a number or literal is whatever
// runs up to whitespace, a comma or a closing bracket, and a container has its brackets matched
// and its strings walked.
std::size_t scanValueEnd(std::string_view text, std::size_t start, std::size_t end) {
  if (start >= end) refuse("Bible JSON value is missing.");
  char first = text[start];
  if (first == '"') return skipString(text, start, end);
  if (first == '[' || first == '{') {
    // A stack of the closers still awaited. For {"a":[1]} starting at 0 it holds }, then }], then
    // } again, and is empty at position 8, so the answer is 9.
    std::string closers(1, first == '[' ? ']' : '}');
    std::size_t i = start + 1;
    while (i < end) {
      char c = text[i];
      // Strings are passed over whole, so a bracket or brace inside one never touches the stack.
      if (c == '"') {
        i = skipString(text, i, end);
        continue;
      }
      if (c == '[' || c == '{') {
        closers.push_back(c == '[' ? ']' : '}');
      } else if (c == ']' || c == '}') {
        if (c != closers.back()) refuse("Bible JSON nesting is invalid.");
        closers.pop_back();
        if (closers.empty()) return i + 1;
      }
      ++i;
    }
    refuse("Bible JSON value is incomplete.");
  }
  std::size_t i = start;
  while (i < end && !isWhitespace(text[i]) && text[i] != ',' && text[i] != ']' && text[i] != '}') ++i;
  // Nothing was consumed, as when a comma stands where the value should be.
  if (i == start) refuse("Bible JSON value is invalid.");
  return i;
}

// The members of the object that occupies exactly [start, end), in file order.
Members indexObject(std::string_view text, std::size_t start, std::size_t end) {
  // The range test comes first so that both character reads stay inside the text.
  if (start >= end || text[start] != '{' || text[end - 1] != '}') refuse("Bible JSON member is not an object.");
  Members members;
  std::size_t at = start + 1;
  while (true) {
    at = skipWhitespace(text, at, end);
    if (at >= end) refuse("Bible JSON object is incomplete.");
    if (text[at] == '}') {
      // An empty object returns here with no members. The brace must be the last character of the
      // range.
      if (at == end - 1) return members;
      refuse("Bible JSON object closes early.");
    }
    // Named, not bound: clang 14 cannot capture a structured binding in the lambda below.
    auto read = readKey(text, at, end);
    std::string key = std::move(read.second);
    at = skipWhitespace(text, read.first, end);
    if (at >= end || text[at] != ':') refuse("Bible JSON member has no colon.");
    std::size_t valueStart = skipWhitespace(text, at + 1, end);
    std::size_t valueEnd = scanValueEnd(text, valueStart, end);
    bool seen = std::any_of(members.begin(), members.end(), [&](const auto& member) { return member.first == key; });
    if (seen) refuse("Bible JSON key is duplicated: " + key);
    members.push_back({std::move(key), {valueStart, valueEnd}});
    at = skipWhitespace(text, valueEnd, end);
    if (at >= end) refuse("Bible JSON object is incomplete.");
    if (text[at] == ',') {
      ++at;
      continue;
    }
    if (text[at] == '}' && at == end - 1) return members;
    refuse("Bible JSON object has an invalid delimiter.");
  }
}

// A chapter key: plain decimal digits reading as a number of at least 1.
std::optional<int> chapterNumber(const std::string& key) {
  int value = 0;
  // The digit test is needed because from_chars would take a leading minus. "007" passes and reads
  // as 7; a number too large for int leaves an error set and gives no value.
  if (key.empty() || !std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  auto [stop, error] = std::from_chars(key.data(), key.data() + key.size(), value);
  if (error != std::errc() || stop != key.data() + key.size() || value < 1) return std::nullopt;
  return value;
}

}  // namespace

// In {"Ruth":{"1":{}}} the book's range is [8, 16) and chapter 1 gets [13, 15), braces included.
DiroBibleChapterIndex indexBibleChapters(std::string_view text) {
  const std::size_t end = text.size();
  const std::size_t rootStart = skipWhitespace(text, 0, end);
  const std::size_t rootEnd = scanValueEnd(text, rootStart, end);
  if (skipWhitespace(text, rootEnd, end) != end) refuse("Bible asset has data after its root object.");
  DiroBibleChapterIndex index;
  for (const auto& [book, bookRange] : indexObject(text, rootStart, rootEnd)) {
    Members chapters = indexObject(text, bookRange.start, bookRange.end);
    if (chapters.empty()) refuse("Bible book has no chapters: " + book);
    // Creates the book's entry. indexObject has already refused repeated book keys, so the map
    // starts empty here.
    std::map<int, DiroBibleChapterRange>& ranges = index[book];
    for (const auto& [key, range] : chapters) {
      std::optional<int> number = chapterNumber(key);
      if (!number) refuse("Bible chapter key is invalid: " + book + "/" + key);
      // Reading this character is within bounds because scanValueEnd refuses a value that starts
      // at or after the end.
      if (text[range.start] != '{') refuse("Bible chapter is not an object: " + book + " " + std::to_string(*number));
      ranges[*number] = range;  // a later spelling of the same number wins
    }
  }
  return index;
}

}  // namespace diro::bible
