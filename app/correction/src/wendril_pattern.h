#pragma once

// A regular expression of text correction (GLib's GRegex: look-ahead and back-references),
// compiled once, matched against UTF-16 texts with every offset answered in UTF-16 units.
// Never multi-line or dot-all; "$" matches only at the very end of the text.

#include <glib.h>

#include <string>
#include <string_view>
#include <vector>

namespace diro::correction {

struct Utf16Match {
  int start = 0;
  int end = 0;
};

class WendrilPattern {
 public:
  enum class Case { sensitive, ignored };
  WendrilPattern(const char* source, Case matchCase);
  ~WendrilPattern();
  WendrilPattern(const WendrilPattern&) = delete;
  WendrilPattern& operator=(const WendrilPattern&) = delete;

  // Whether the pattern matches somewhere in the text.
  bool matches(std::string_view utf8) const;
  bool matches(std::u16string_view units) const;
  // Every match from the start of the text, left to right, not overlapping.
  std::vector<Utf16Match> allMatches(std::u16string_view units) const;

 private:
  GRegex* regex_;
};

}  // namespace diro::correction
