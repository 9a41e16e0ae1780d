/*
 * Walks a JSON text once and throws FormatError when an object repeats a key, something a decoder
 * may otherwise settle silently by keeping one of the values. A recursive descent moves a single
 * position, pos_, through the text, and each method leaves it just past what it has read. Number
 * grammar and string contents beyond plain ASCII are not judged here.
 */
#include "json_duplicate_key_scanner.h"

#include <diro/platform/errors.h>
#include <diro/platform/json.h>

#include <algorithm>
#include <set>
#include <string>

namespace diro::sound::detail {
namespace {

// The manifest nests five levels; a bound keeps a hostile file from exhausting the stack.
constexpr int kMaximumDepth = 64;

class DuplicateKeyScanner {
 public:
  explicit DuplicateKeyScanner(std::string_view text) : text_(text) {}

  void scan() {
    skipWhitespace();
    value(0);
    skipWhitespace();
    // One value must fill the whole text, so "{} {}" fails at the second brace.
    if (pos_ != text_.size()) fail("Unexpected data after OS sound manifest");
  }

 private:
  [[noreturn]] static void fail(const std::string& message) { throw FormatError(message); }

  bool atEnd() const { return pos_ >= text_.size(); }
  bool at(char c) const { return !atEnd() && text_[pos_] == c; }

  void skipWhitespace() {
    while (!atEnd()) {
      char c = text_[pos_];
      if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return;
      ++pos_;
    }
  }

  void value(int depth) {
    if (atEnd()) fail("Unexpected end of OS sound manifest");
    // The outermost value has depth 0, so 64 levels below it are allowed and the next one fails
    // before recursing further.
    if (depth > kMaximumDepth) fail("Invalid JSON structure");
    switch (text_[pos_]) {
      case '"': string(); return;
      case '[': array(depth); return;
      case '{': object(depth); return;
      case 't': literal("true"); return;
      case 'f': literal("false"); return;
      case 'n': literal("null"); return;
      default: number(); return;
    }
  }

  void literal(std::string_view word) {
    // substr shortens at the end of the text, so a cut-off "tru" simply compares unequal.
    if (text_.substr(pos_, word.size()) != word) fail("Invalid JSON literal");
    pos_ += word.size();
  }

  // Only the run of number characters; its grammar is the decoder's to check.
  void number() {
    const std::size_t start = pos_;
    while (!atEnd()) {
      char c = text_[pos_];
      const bool numberChar = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
      if (!numberChar) break;
      ++pos_;
    }
    if (pos_ == start) fail("Invalid JSON value");
  }

  // Returns the decoded text, so that keys are compared by what they mean.
  std::string string() {
    const std::size_t start = pos_;
    ++pos_;
    while (true) {
      if (atEnd()) fail("JSON string is unterminated");
      const char c = text_[pos_];
      if (c == '\\') {
        if (pos_ + 1 >= text_.size()) fail("JSON escape is incomplete");
        pos_ += 2;
        continue;
      }
      if (c == '"') {
        ++pos_;
        break;
      }
      if (static_cast<unsigned char>(c) < 0x20) fail("JSON string contains a control byte");
      ++pos_;
    }
    const std::string_view quoted = text_.substr(start, pos_ - start);
    // Plain ASCII without escapes decodes to itself; only the rest needs the decoder.
    if (std::all_of(quoted.begin(), quoted.end(), [](char c) { return c != '\\' && static_cast<unsigned char>(c) < 0x80; })) {
      return std::string(quoted.substr(1, quoted.size() - 2));
    }
    const platform::Json decoded = platform::parseJsonExplainingFaults(quoted);
    if (!decoded.is_string()) fail("JSON string is invalid");
    return decoded.get<std::string>();
  }

  void object(int depth) {
    ++pos_;
    skipWhitespace();
    if (at('}')) {
      ++pos_;
      return;
    }
    // A new set for each object: the same key may appear in a nested or neighbouring object.
    std::set<std::string> keys;
    while (true) {
      // Also reached after a comma, so a trailing comma as in {"a":1,} fails here.
      if (!at('"')) fail("JSON object key must be a string");
      std::string key = string();
      if (!keys.insert(key).second) fail("Duplicate JSON key: " + key);
      skipWhitespace();
      if (!at(':')) fail("Invalid JSON structure");
      ++pos_;
      skipWhitespace();
      value(depth + 1);
      skipWhitespace();
      if (at('}')) {
        ++pos_;
        return;
      }
      if (!at(',')) fail("Invalid JSON structure");
      ++pos_;
      skipWhitespace();
    }
  }

  void array(int depth) {
    ++pos_;
    skipWhitespace();
    if (at(']')) {
      ++pos_;
      return;
    }
    while (true) {
      // After a trailing comma, as in [1,], the bracket is taken for a number and fails as an
      // invalid value.
      value(depth + 1);
      skipWhitespace();
      if (at(']')) {
        ++pos_;
        return;
      }
      if (!at(',')) fail("Invalid JSON structure");
      ++pos_;
      skipWhitespace();
    }
  }

  // A view, not a copy, so the text must outlive the scan.
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

void scanForDuplicateKeys(std::string_view text) { DuplicateKeyScanner(text).scan(); }

}  // namespace diro::sound::detail
