#pragma once

// Checking and applying a list of edits to a UTF-16 text: the rules every consumer of a
// correction enforces, since the runner's order and overlap are never taken on trust.

#include <diro/correction/wendril_result.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::correction {

// A copy of `edits` in order of start when every edit lies in `text` on UTF-16 boundaries and
// none starts before the previous one ends or at the same start; none otherwise.
std::optional<std::vector<DiroWendrilEdit>> orderedApplicableEdits(std::u16string_view text,
                                                                   const std::vector<DiroWendrilEdit>& edits);

// `text` with `ordered` edits applied, from the last to the first.
std::u16string applyOrderedEdits(std::u16string text, const std::vector<DiroWendrilEdit>& ordered);

// The UTF-16 length of an edit's replacement.
int replacementLength(const DiroWendrilEdit& edit);

}  // namespace diro::correction

#include <diro/correction/wendril_protected_text.h>

namespace diro::correction {

// Whether `edit` touches the protected `span`: an insertion counts at a boundary the span
// includes, any other edit when the ranges share a unit.
bool overlaps(const DiroWendrilEdit& edit, const DiroWendrilProtectedSpan& span);

// One whitespace character, as the pattern "\s" of the editing toolkit reads it.
bool isWhitespaceUnit(char16_t unit);

}  // namespace diro::correction
