#pragma once

// The ranges of a text that correction never touches: quoted and back-ticked literals, web
// and mail addresses, paths, command options, code, numbers, mixed-case identifiers, stretched
// words and a few slang words. Offsets count UTF-16 units.

#include <string_view>
#include <vector>

namespace diro::correction {

struct DiroWendrilProtectedSpan {
  int start = 0;
  int end = 0;
  // An insertion exactly at `start` (or `end`) counts as inside the range.
  bool includesStart = false;
  bool includesEnd = false;

  bool operator==(const DiroWendrilProtectedSpan&) const = default;
};

class DiroWendrilProtectedText {
 public:
  // Every protected range, sorted by start, not overlapping and not touching.
  static std::vector<DiroWendrilProtectedSpan> all(std::u16string_view text);
  // The quoted and back-ticked literals, in text order.
  static std::vector<DiroWendrilProtectedSpan> literals(std::u16string_view text);
};

}  // namespace diro::correction
