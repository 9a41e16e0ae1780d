/*
 * Turns the gathered edits into an order that can be applied in one walk through the text; sorting
 * has to come before joining, which looks only at neighbours.
 */
#include "edit_order.h"

#include <algorithm>

namespace diro::wendril {

void SortAndCheckEdits(Result& result) {
  std::stable_sort(result.edits.begin(), result.edits.end(), [](const Edit& a, const Edit& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  for (std::size_t i = 0; i + 1 < result.edits.size(); ++i) {
    // Comparing neighbours is enough once the starts ascend; edits that merely touch, such as [0,
    // 4) and [4, 6), pass.
    if (result.edits[i].end > result.edits[i + 1].start) {
      result.edits.clear();
      result.ok = false;
      return;
    }
  }
}

void JoinInsertionsWithFollowingEdits(Result& result, std::size_t maxReplacementBytes) {
  std::vector<Edit>& edits = result.edits;
  std::vector<Edit> joined;
  joined.reserve(edits.size());
  for (Edit& edit : edits) {
    if (!joined.empty()) {
      Edit& previous = joined.back();
      const bool insertionAtStart = previous.start == previous.end && previous.end == edit.start;
      // For "early.we" the insertion [6, 6) " " and the edit [6, 8) "We" become [6, 8) " We".
      if (insertionAtStart &&
          previous.replacement.size() + edit.replacement.size() <= maxReplacementBytes) {
        previous.end = edit.end;
        previous.replacement += edit.replacement;
        continue;
      }
    }
    joined.push_back(std::move(edit));
  }
  edits = std::move(joined);
}

}  // namespace diro::wendril
