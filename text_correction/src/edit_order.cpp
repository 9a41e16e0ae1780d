#include "edit_order.h"

#include <algorithm>

namespace diro::wendril {

void SortAndCheckEdits(Result& result) {
  std::stable_sort(result.edits.begin(), result.edits.end(), [](const Edit& a, const Edit& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  for (std::size_t i = 0; i + 1 < result.edits.size(); ++i) {
    if (result.edits[i].end > result.edits[i + 1].start) {
      result.edits.clear();
      result.ok = false;
      return;
    }
  }
}

}  // namespace diro::wendril
