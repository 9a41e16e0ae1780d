/*
 * Checks lists of edits against a UTF-16 text, applies them, and tests edits against protected
 * spans. applyOrderedEdits() checks nothing itself and relies on a list in the state that
 * orderedApplicableEdits() returns, which accepts or refuses all edits together.
 */
#include "wendril_edits.h"

#include <diro/correction/wendril_text.h>
#include <diro/platform/utf16_text.h>

#include <algorithm>

namespace diro::correction {

std::optional<std::vector<DiroWendrilEdit>> orderedApplicableEdits(std::u16string_view text,
                                                                   const std::vector<DiroWendrilEdit>& edits) {
  std::vector<DiroWendrilEdit> ordered = edits;
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const DiroWendrilEdit& a, const DiroWendrilEdit& b) { return a.start < b.start; });
  const DiroWendrilEdit* previous = nullptr;
  for (const DiroWendrilEdit& edit : ordered) {
    if (edit.start < 0 || edit.end < edit.start || edit.end > static_cast<int>(text.size())) return std::nullopt;
    // Edits may touch, as 0 to 2 and 2 to 4 do. Two with the same start are refused, even if one
    // is an insertion, because their order would be unclear.
    if (previous != nullptr && (edit.start < previous->end || edit.start == previous->start)) return std::nullopt;
    if (!isUtf16Boundary(text, edit.start) || !isUtf16Boundary(text, edit.end)) return std::nullopt;
    previous = &edit;
  }
  return ordered;
}

std::u16string applyOrderedEdits(std::u16string text, const std::vector<DiroWendrilEdit>& ordered) {
  // Working from the back keeps the earlier offsets valid. If 0 to 1 were replaced by "abc" first,
  // an edit at 5 would land two units too early.
  for (auto edit = ordered.rbegin(); edit != ordered.rend(); ++edit) {
    text.replace(static_cast<std::size_t>(edit->start), static_cast<std::size_t>(edit->end - edit->start),
                 toUtf16(edit->replacement));
  }
  return text;
}

int replacementLength(const DiroWendrilEdit& edit) { return platform::utf16Length(edit.replacement); }

}  // namespace diro::correction

namespace diro::correction {

bool overlaps(const DiroWendrilEdit& edit, const DiroWendrilProtectedSpan& span) {
  // An insertion covers no unit, so the range test below does not suit it. For a span 2 to 5, an
  // insertion at 3 counts regardless, one at 2 only with includesStart.
  if (edit.start == edit.end) {
    const int at = edit.start;
    return (span.start < at || (span.includesStart && at == span.start)) &&
           (at < span.end || (span.includesEnd && at == span.end));
  }
  // Ends are exclusive, so an edit 0 to 2 does not touch a span 2 to 5.
  return edit.start < span.end && span.start < edit.end;
}

bool isWhitespaceUnit(char16_t unit) {
  switch (unit) {
    case u'\t': case u'\n': case u'\v': case u'\f': case u'\r': case u' ':
    case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000: case 0xFEFF:
      return true;
    default:
      return unit >= 0x2000 && unit <= 0x200A;
  }
}

}  // namespace diro::correction
